#include "staorderitem.h"

#include "orderitemmodel.h"
#include "statistictotals.h"

StaOrderItem::StaOrderItem(QWidget* parent)
    : QGroupBox(parent)
{
    setupUi(this);
    view->itemModel()->setReadInPages(true);
    connect(view, &XTableView::filterDone, this, &StaOrderItem::showStatisticInfo);
    connect(tbFilter, &QToolButton::clicked, view, &OrderItemView::showFilterPanel);
    connect(tbExcel, &QToolButton::clicked, view, &XTableView::toExcel);
}

StaOrderItem::~StaOrderItem() = default;

void StaOrderItem::showStatisticInfo()
{
    QString orders;
    const StatisticTotals::Lines t = view->showsOrdersWhere(&orders)
        ? StatisticTotals::linesOfOrders(orders)
        : StatisticTotals::lines(view->itemModel()->filter());
    // Totals that could not be read show nothing, never 0 or the last list's.
    if (!t.read) {
        for (QLabel* total : { lMoney, lArea, lPdtCount, lCost })
            total->clear();
        return;
    }
    lMoney->setText(tr("%1元").arg(t.money, 0, 'f', 2));
    lArea->setText(tr("%1平方").arg(t.quantity, 0, 'f', 2));
    lPdtCount->setText(tr("%1件").arg(t.pieces));
    lCost->setText(tr("%1元").arg(t.cost, 0, 'f', 2));
}
