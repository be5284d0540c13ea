#pragma once

#include "ui_statisticpanel.h"

#include <QDockWidget>
#include <QList>

// Dock with the brief statistics of the orders the order list shows.
class StatisticPanel : public QDockWidget, public Ui::StatisticPanel {
    Q_OBJECT
public:
    explicit StatisticPanel(QWidget* parent = nullptr);

    // Sums money, received money, quantity, door leaves and door sets of those orders.
    void showStatistic(const QList<int>& orderIds);
    // The same, under the name the main window's order list hands its orders to.
    void setOrders(const QList<int>& orderIds) { showStatistic(orderIds); }
    static QString joinIds(const QList<int>& ids);
};
