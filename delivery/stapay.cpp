#include "stapay.h"

#include "money.h"
#include "moneytext.h"
#include "paymodel.h"

StaPay::StaPay(QWidget* parent)
    : RecordListPanel(parent)
{
    setupUi(this);
    // Every payment is listed at the opening: the rows come a page at a time as the user scrolls.
    view->payModel()->setReadInPages(true);
    bind({ cbMouthCount, deFrom, deTo, deDate, tbSearch, tbPrev, tbNext, leKeywords, tbExcel, tbPrint, view });
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

StaPay::~StaPay() = default;

void StaPay::showStatistic()
{
    readTotals(PayModel::totalsStatement(view->tableModel()->filter()), [this](const QVariantList& row) {
        const QList<QLineEdit*> totals { leMoneySum, leMoneyCut, leMoneyGet, leMoneyLeft };
        // Totals that could not be read show nothing, never the last list's beside these rows.
        if (row.isEmpty()) {
            for (QLineEdit* total : totals)
                total->clear();
            return;
        }
        const PayModel::Totals t = PayModel::totalsOf(row);
        leMoneySum->setText(Money::text(t.moneySum));
        leMoneyCut->setText(Money::text(t.moneyCut));
        leMoneyGet->setText(Money::text(t.payMoney));
        leMoneyLeft->setText(Money::text(t.moneyLeft));
        for (QLineEdit* total : totals)
            MoneyText::fitText(total);
    });
}
