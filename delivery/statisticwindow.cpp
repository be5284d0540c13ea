#include "statisticwindow.h"

#include "localsetting.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "stadelivery.h"
#include "staorder.h"
#include "staorderitem.h"
#include "staoutitem.h"
#include "stapay.h"

#include <QCloseEvent>
#include <QSplitter>

namespace {
QString stateKey(const QSplitter* splitter)
{
    return splitter->objectName() + QStringLiteral("/geometry/state");
}
}

StatisticWindow::StatisticWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setupUi(this);
    toolBar->setOrientation(Qt::Horizontal);

    staOrder = new StaOrder(this);
    staOrderItem = new StaOrderItem(this);
    staOutItem = new StaOutItem(this);
    upperSplitter = new QSplitter;
    lowerSplitter = new QSplitter(Qt::Horizontal);
    mainSplitter = new QSplitter(Qt::Vertical);
    // Each splitter keeps its sizes under its own name.
    upperSplitter->setObjectName(QStringLiteral("staUpperSplitter"));
    lowerSplitter->setObjectName(QStringLiteral("staLowerSplitter"));
    mainSplitter->setObjectName(QStringLiteral("staMainSplitter"));
    mainSplitter->addWidget(upperSplitter);
    mainSplitter->addWidget(lowerSplitter);
    upperSplitter->addWidget(staOrder);
    lowerSplitter->addWidget(staOrderItem);
    lowerSplitter->addWidget(staOutItem);
    setCentralWidget(mainSplitter);
    staOrder->setGeometry(900, 120, 800, 500);
    staOrderItem->setGeometry(1800, 20, 800, 500);
    staOutItem->setGeometry(2500, 20, 800, 500);
    for (QSplitter* splitter : { upperSplitter, lowerSplitter, mainSplitter })
        splitter->restoreState(LocalSetting::value(stateKey(splitter)).toByteArray());

    connect(staOrder->view, &XTableView::filterDone, this, &StatisticWindow::filteStaOrderItem);
    connect(staOrderItem->view, &XTableView::filterDone, this, &StatisticWindow::filterStaOutItem);
    connect(aOrder, &QAction::triggered, staOrder, &QWidget::setVisible);
    connect(aOrderItem, &QAction::triggered, staOrderItem, &QWidget::setVisible);
    connect(aOutItem, &QAction::triggered, staOutItem, &QWidget::setVisible);
    connect(aMake, &QAction::triggered, this, &StatisticWindow::showMakePanel);
    connect(aPay, &QAction::triggered, this, &StatisticWindow::showPayPanel);
    connect(aDelivery, &QAction::triggered, this, &StatisticWindow::showDeliveryPanel);
    // waits for: StaMake
    aMake->setEnabled(false);
}

StatisticWindow::~StatisticWindow()
{
    for (QSplitter* splitter : { upperSplitter, lowerSplitter, mainSplitter })
        LocalSetting::setValue(stateKey(splitter), splitter->saveState());
}

StaPay* StatisticWindow::payPanel() const
{
    return staPay;
}

StaDelivery* StatisticWindow::deliveryPanel() const
{
    return staDelivery;
}

void StatisticWindow::closeEvent(QCloseEvent* event)
{
    hide();
    event->ignore();
}

void StatisticWindow::filteStaOrderItem()
{
    // The order list's condition goes on as a subquery: the same lines as the orders' ids, without
    // writing tens of thousands of ids into the statement.
    staOrderItem->view->filterByOrderCondition(staOrder->view->orderModel()->filter());
}

void StatisticWindow::filterStaOutItem()
{
    staOutItem->view->showOrderItemsWhere(staOrderItem->view->itemModel()->filter());
}

void StatisticWindow::showMakePanel() { }

void StatisticWindow::showPayPanel()
{
    if (!staPay) {
        staPay = new StaPay(this);
        connect(staPay, &QDockWidget::visibilityChanged, aPay, &QAction::setChecked);
    }
    staPay->show();
    aPay->setChecked(true);
}

void StatisticWindow::showDeliveryPanel()
{
    if (!staDelivery) {
        staDelivery = new StaDelivery(this);
        connect(staDelivery, &QDockWidget::visibilityChanged, aDelivery, &QAction::setChecked);
    }
    staDelivery->show();
    aDelivery->setChecked(true);
}
