/*
 * Connects the stock-out form to the shared record panel and turns its keyword box into a filter
 * over the document list. A blank keyword falls back to the filter of the chosen day.
 */
#include "stockoutpanel.h"

#include "sqlfilter.h"

StockOutPanel::StockOutPanel(QWidget* parent)
    : StockRecordPanel(parent)
{
    setupUi(this);
    // Needs setupUi first, which creates these widgets. The order is that of Fields, and 9 is
    // fitColumns, as many as the detail query selects.
    bind({ dockWidgetContents, gbLog, gbDetail, deDate, view, tbAdd, tbEdit, tbDel, tbPrev, tbNext, twDetail, 9 });
    connect(leKeywords, &QLineEdit::returnPressed, this, &StockOutPanel::search);
    connect(tbShowAll, &QToolButton::clicked, this, &StockOutPanel::showAll);
}

void StockOutPanel::search()
{
    const QString keyword = leKeywords->text().trimmed();
    if (keyword.isEmpty()) {
        view->filterByDate(deDate->date());
        return;
    }
    view->doFilter(
        SqlFilter::contains({ QStringLiteral("`code`"), QStringLiteral("`order_code`"), QStringLiteral("`product`"),
                                QStringLiteral("`handler`"), QStringLiteral("`out_type`"), QStringLiteral("`note`") },
            keyword));
}

void StockOutPanel::showAll()
{
    leKeywords->clear();
    view->doFilter(QString());
}

void StockOutPanel::stockOut()
{
    view->add();
}

StockRecordPanel::LineTable StockOutPanel::lineTable() const
{
    return { QStringLiteral("stock_out_item"), QStringLiteral("stock_out_id") };
}
