/*
 * Lists cutting-list rows a page at a time and shows their summed count and total. A finished
 * filter starts a separate totals read, so the sums also cover rows not yet scrolled to; the
 * labels keep their old text until that read answers.
 */
#include "staoutitem.h"

#include "listpages.h"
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
    // An order condition names columns of the order table, so it needs the statement over
    // order_summary; the view's own filter fits out_item directly.
    const QString statement = view->showsOrdersWhere(&orders)
        ? StatisticTotals::cuttingRowsOfOrdersStatement(orders)
        : StatisticTotals::cuttingRowsStatement(view->outItemModel()->filter());
    // Summed on the list's own thread; totals that could not be read are not shown.
    ListPages::forModel(view->outItemModel())->readAside(statement, [this](const XSqlTabelModel::FirstPage& row) {
        StatisticTotals::CuttingRows t;
        // Needs two values, the count first and the total second; with fewer, both labels are
        // emptied.
        const bool read = StatisticTotals::cuttingRowsOf(row, &t);
        lQuantity->setText(read ? QString::number(t.total, 'f', 2) : QString());
        lCount->setText(read ? tr("%1件").arg(t.count) : QString());
    });
}
