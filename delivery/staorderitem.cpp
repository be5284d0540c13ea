/*
 * Lists order lines a page at a time and shows sums over the whole list, which the pages read so
 * far may not cover. A finished filter picks a totals statement, has it read aside, and the labels
 * change when its row arrives.
 */
#include "staorderitem.h"

#include "listpages.h"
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
    // If the view shows the lines of orders meeting a condition, the sums come from order_summary,
    // which holds one row per order; otherwise the view's own filter is applied to order_item.
    const QString statement = view->showsOrdersWhere(&orders)
        ? StatisticTotals::linesOfOrdersStatement(orders)
        : StatisticTotals::linesStatement(view->itemModel()->filter());
    // Summed on the list's own thread; totals that could not be read are not shown.
    ListPages::forModel(view->itemModel())->readAside(statement, [this](const XSqlTabelModel::FirstPage& row) {
        StatisticTotals::Lines t;
        // False for a failed page, one without rows or one with fewer than four values; the labels
        // are then emptied.
        const bool read = StatisticTotals::linesOf(row, &t);
        lMoney->setText(read ? tr("%1元").arg(t.money, 0, 'f', 2) : QString());
        lArea->setText(read ? tr("%1平方").arg(t.quantity, 0, 'f', 2) : QString());
        lPdtCount->setText(read ? tr("%1件").arg(t.pieces) : QString());
        lCost->setText(read ? tr("%1元").arg(t.cost, 0, 'f', 2) : QString());
    });
}
