#pragma once

#include <QListWidget>

class QAction;

// The picture library as a grid of icons, each item's tooltip holding its picture id.
class PicListView : public QListWidget {
    Q_OBJECT
public:
    explicit PicListView(QWidget* parent = nullptr);

    void loadAll();
    void refresh();
    QListWidgetItem* addPicItem(int id);
    void addPicAndScroll(int id);
    static int idOf(const QListWidgetItem* item);

signals:
    void openWaySelected(int id);

public slots:
    void search(const QString& text);
    void selectPic(QListWidgetItem* item);
    void add();
    void edit();
    void del();
    void changeBgColor();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applyBgColor(const QColor& color);

    QAction* bgColorAction;
};
