#pragma once

#include "ui_orderitempicpanel.h"

#include <QDockWidget>
#include <QList>
#include <QPointer>

#include "xsqltabelmodel.h"

class DesignBox;
class QHBoxLayout;
class QSqlTableModel;

// The main window's dock of the current order's lines as design pictures, one tile per line. A click
// on a tile selects its line in the line dock, a double-click edits it there; both name the line by
// its id, so the tile and the row always agree whatever the line dock lists or how it is sorted.
// An order's lines, their designs and the tiles' rows are read on the list's own thread
// (ListPages::readAside over listModel()): choosing an order never waits on the server, and the tiles
// of the last order chosen come when read.
class OrderItemPicPanel : public QDockWidget, public Ui::OrderItemPicPanel {
    Q_OBJECT
public:
    explicit OrderItemPicPanel(QWidget* parent = nullptr);

    // Asks for one tile per line of the order, in list order; nothing while the dock is hidden.
    void loadOrder(int orderId);
    // The list through which the dock reads on its own thread.
    QSqlTableModel* listModel() const { return list; }

    QList<DesignBox*> tiles() const;
    QList<int> itemIds() const { return m_itemIds; }

signals:
    void itemPicSelected(int itemId);
    void itemPicFocusedOn(int itemId);

public slots:
    void sendItemPicSelected();
    void sendItemPicFocusedOn();

private:
    // The line of the tile that sent the signal, else of the tile with the focus; -1 for none.
    int signalledItem() const;
    // The lines and their designs are in: reads the designs' rows.
    void readDesigns(quint64 number, const XSqlTabelModel::FirstPage& lines);
    // One tile per line, the designs' rows in rows.
    void showItems(const QList<int>& itemIds, const QList<int>& designIds, const XSqlTabelModel::FirstPage& rows);

    QHBoxLayout* tileLayout;
    QList<QPointer<DesignBox>> m_tiles;
    QList<int> m_itemIds;
    QSqlTableModel* list = nullptr;
    // Counts the orders asked for: only the last one's tiles are shown.
    quint64 asked = 0;
};
