#pragma once

#include "ui_orderitempicpanel.h"

#include <QDockWidget>
#include <QList>
#include <QPointer>

class DesignBox;
class QHBoxLayout;

// The main window's dock of the current order's lines as design pictures, one tile per line. A click
// on a tile selects its line in the line dock, a double-click edits it there; both name the line by
// its id, so the tile and the row always agree whatever the line dock lists or how it is sorted.
class OrderItemPicPanel : public QDockWidget, public Ui::OrderItemPicPanel {
    Q_OBJECT
public:
    explicit OrderItemPicPanel(QWidget* parent = nullptr);

    void loadOrder(int orderId);
    // One tile per line, in list order; nothing while the dock is hidden.
    void showItems(const QList<int>& itemIds);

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

    QHBoxLayout* tileLayout;
    QList<QPointer<DesignBox>> m_tiles;
    QList<int> m_itemIds;
};
