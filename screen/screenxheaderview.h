#pragma once

#include <QHeaderView>
#include <QPoint>

class QAction;

namespace workshop {

// The header of the screen program's table view. Its menu renames the column under the mouse (the
// caption is stored in the model's caption table: on the screen this changes the watched step), hides
// it, or shows every hidden column again.
class XHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit XHeaderView(QWidget* parent = nullptr);

    QAction* renameAction() const { return renameAct; }
    QAction* hideAction() const { return hideAct; }
    QAction* showAction() const { return showAct; }
    // The section under the last menu request (-1 beyond the last section).
    int sectionAtMenuPoint() const;
    // As if the menu had been asked for at pos (header coordinates).
    void setMenuPoint(const QPoint& pos) { menuPoint = pos; }

signals:
    void columnStateChanged();
    void renamed();

public slots:
    void rename();
    void hideCol();
    void showHide();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QAction* renameAct;
    QAction* hideAct;
    QAction* showAct;
    QPoint menuPoint;
};

} // namespace workshop
