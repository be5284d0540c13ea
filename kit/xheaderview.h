#pragma once

#include <QHeaderView>

#include <QPoint>

class QAction;
class XSqlTabelModel;

// The horizontal header of XTableView: its context menu hides the column under the mouse, shows
// every hidden column again and, where the view allows it, renames the column's caption.
class XHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit XHeaderView(QWidget* parent = nullptr);

    void setRenamable(bool on) { renamable = on; }

    // Asks for a new caption of the model's section until one fits the caption table or the user cancels;
    // a caption too long is refused with the limit. True when a caption was stored.
    static bool askCaption(QWidget* parent, XSqlTabelModel* model, int section);

signals:
    void columnStateChanged();

public slots:
    void rename();
    void hideCol();
    void showHide();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int sectionAtMenuPoint() const;

    QAction* renameAction;
    QAction* hideAction;
    QAction* showAction;
    QPoint menuPoint;
    bool renamable = false;
};
