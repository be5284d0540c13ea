#pragma once

#include "ui_orderitempanel.h"

#include <QDockWidget>
#include <QList>

// The main window's dock of the lines of the orders selected in the order list, with printing,
// colours, export and editing. It tells the step and cutting-list docks which line was clicked, and
// the picture dock selects or edits a line in it by the line's id.
class OrderItemPanel : public QDockWidget, public Ui::OrderItemPanel {
    Q_OBJECT
public:
    explicit OrderItemPanel(QWidget* parent = nullptr);

    // Shows the lines of the selection and announces the first one (0 when there is none).
    void showOrders(int orderId, const QList<int>& orderIds);

signals:
    void itemSelected(int itemId);

public slots:
    // Selects the row of that line and edits it; nothing when the list does not show the line.
    void editOrderItem(int itemId);
    // Selects the row of that line; nothing when the list does not show it.
    void selectOrderItem(int itemId);
    void setSortEnable(bool on);

private:
    void applyPrivileges();

    // The orders asked for last: only their lines, once come, announce a line.
    quint64 ordersAsked = 0;
};
