#include "staoutitem.h"

#include "outitemmodel.h"
#include "statistictotals.h"

StaOutItem::StaOutItem(QWidget* parent)
    : QGroupBox(parent)
{
    setupUi(this);
    view->outItemModel()->setReadInPages(true);
    connect(tbFilter, &QToolButton::clicked, view, &OutItemView::showFilterPanel);
    connect(tbExcel, &QToolButton::clicked, view, &XTableView::toExcel);
    connect(view, &XTableView::filterDone, this, &StaOutItem::showStatisticInfo);
}

StaOutItem::~StaOutItem() = default;

void StaOutItem::showStatisticInfo()
{
    QString orders;
    const StatisticTotals::CuttingRows t = view->showsOrdersWhere(&orders)
        ? StatisticTotals::cuttingRowsOfOrders(orders)
        : StatisticTotals::cuttingRows(view->outItemModel()->filter());
    // Totals that could not be read show nothing, never 0 or the last list's.
    if (!t.read) {
        lQuantity->clear();
        lCount->clear();
        return;
    }
    lQuantity->setText(QString::number(t.total, 'f', 2));
    lCount->setText(tr("%1件").arg(t.count));
}
