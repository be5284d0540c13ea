#pragma once

#include "ui_statisticwindow.h"

#include <QMainWindow>
#include <QPointer>

class QSplitter;
class StaDelivery;
class StaMake;
class StaOrder;
class StaOrderItem;
class StaOutItem;
class StaPay;

// Narrows the business data step by step: the orders listed narrow the order lines, the lines listed
// narrow the cutting-list rows, each list with its totals. Opens the payment and delivery lists from
// its tool bar, and the batch work assignment window. Closing only hides it, so it is found again as it was.
class StatisticWindow : public QMainWindow, public Ui::StatisticWindow {
    Q_OBJECT
public:
    explicit StatisticWindow(QWidget* parent = nullptr);
    ~StatisticWindow() override;

signals:
    // Steps were finished, assigned or otherwise changed in this window's batch work assignment.
    void stepsChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    // The order lines of the orders the order list shows now.
    void filteStaOrderItem();
    // The cutting-list rows of the lines the line list shows now.
    void filterStaOutItem();
    void showMakePanel();
    void showPayPanel();
    void showDeliveryPanel();

private:
    StaOutItem* staOutItem;
    StaOrderItem* staOrderItem;
    StaOrder* staOrder;
    QPointer<StaDelivery> staDelivery;
    QPointer<StaPay> staPay;
    QPointer<StaMake> staMake;
    QSplitter* upperSplitter;
    QSplitter* lowerSplitter;
    QSplitter* mainSplitter;
};
