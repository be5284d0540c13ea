#include "stockoutpanel.h"

#include "sqlfilter.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"

StockOutPanel::StockOutPanel(QWidget* parent)
    : StockRecordPanel(parent)
{
    setupUi(this);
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

QList<StockLineModel*> StockOutPanel::linesOf(int documentId) const
{
    QList<StockLineModel*> lines;
    for (int id : StockOutModel(documentId).itemIds())
        lines << new StockOutItemModel(id);
    return lines;
}
