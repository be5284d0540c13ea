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
    const PayModel::Totals t = PayModel::totals(view->tableModel()->filter());
    leMoneySum->setText(Money::text(t.moneySum));
    leMoneyCut->setText(Money::text(t.moneyCut));
    leMoneyGet->setText(Money::text(t.payMoney));
    leMoneyLeft->setText(Money::text(t.moneyLeft));
    for (QLineEdit* total : { leMoneySum, leMoneyCut, leMoneyGet, leMoneyLeft })
        MoneyText::fitText(total);
}
