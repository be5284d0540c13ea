#include "statisticwindow.h"

#include "localsetting.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "stadelivery.h"
#include "stamake.h"
#include "staorder.h"
#include "staorderitem.h"
#include "staoutitem.h"
#include "stapay.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QSplitter>

namespace {
// The assignment window reports no visibility of its own; its show and hide events set the check
// mark of the action that opens it, as the docks' visibility does for theirs.
class VisibilityMark : public QObject {
public:
    VisibilityMark(QWidget* watched, QAction* action)
        : QObject(watched)
        , action(action)
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window's actions go before its children when it is destroyed.
        if (action && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            action->setChecked(static_cast<QWidget*>(watched)->isVisible());
        return false;
    }

private:
    QPointer<QAction> action;
};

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
}

StatisticWindow::~StatisticWindow()
{
    for (QSplitter* splitter : { upperSplitter, lowerSplitter, mainSplitter })
        LocalSetting::setValue(stateKey(splitter), splitter->saveState());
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
    // Lines of the listed orders: their rows are the rows of those orders, whose totals the orders'
    // summaries hold. The line list reads its pages in key order exactly when it holds the lines of
    // every order.
    QString orders;
    if (staOrderItem->view->showsOrdersWhere(&orders))
        staOutItem->view->showOrdersWhere(orders);
    else
        staOutItem->view->showOrderItemsWhere(
            staOrderItem->view->itemModel()->filter(), staOrderItem->view->itemModel()->pagesInKeyOrder());
}

void StatisticWindow::showMakePanel()
{
    if (!staMake) {
        staMake = new StaMake(this);
        new VisibilityMark(staMake, aMake);
        connect(staMake, &StaMake::stepsChanged, this, &StatisticWindow::stepsChanged);
    }
    staMake->show();
    // Refused to a user who may not assign work: the mark stays as the window is.
    aMake->setChecked(staMake->isVisible());
}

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
