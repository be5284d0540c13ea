#include "stapay.h"

#include "money.h"
#include "paymodel.h"
#include "period.h"

#include <QTimer>

StaPay::StaPay(QWidget* parent)
    : QDockWidget(parent)
    , typingPause(new QTimer(this))
{
    setupUi(this);
    setFloating(true);
    deTo->setDate(QDate::currentDate());
    deFrom->setDate(QDate::currentDate().addMonths(-1));
    deDate->setDate(QDate::currentDate());
    typingPause->setSingleShot(true);
    typingPause->setInterval(Period::typingPauseMs);

    connect(cbMouthCount, &QComboBox::editTextChanged, this, &StaPay::doMonthChange);
    connect(deFrom, &QDateEdit::dateChanged, this, &StaPay::filter);
    connect(deTo, &QDateEdit::dateChanged, this, &StaPay::filter);
    connect(tbSearch, &QToolButton::clicked, this, &StaPay::filter);
    connect(tbPrev, &QToolButton::clicked, this, &StaPay::goPrev);
    connect(tbNext, &QToolButton::clicked, this, &StaPay::goNext);
    connect(deDate, &QDateEdit::dateChanged, view, &PayView::filterByDate);
    connect(view, &XTableView::filterDone, this, &StaPay::showStatistic);
    // A delete reloads the list without a new filter; the totals follow it too.
    connect(view, &XTableView::refreshed, this, &StaPay::showStatistic);
    connect(leKeywords, &QLineEdit::textChanged, typingPause, qOverload<>(&QTimer::start));
    connect(typingPause, &QTimer::timeout, this, &StaPay::filter);
    connect(leKeywords, &QLineEdit::returnPressed, this, &StaPay::filter);
    connect(tbExcel, &QToolButton::clicked, view, &XTableView::toExcel);
    connect(tbPrint, &QToolButton::clicked, view, &XTableView::print);

    // Every payment until the first criterion changes.
    view->doFilter(QString());
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

StaPay::~StaPay() = default;

void StaPay::filter()
{
    typingPause->stop();
    QString keyword = leKeywords->text();
    view->filterByKeywords(keyword, deFrom->date(), deTo->date());
}

void StaPay::goNext()
{
    deDate->setDate(deDate->date().addDays(1));
}

void StaPay::goPrev()
{
    deDate->setDate(deDate->date().addDays(-1));
}

void StaPay::doMonthChange()
{
    deFrom->setDate(Period::startBefore(deTo->date(), cbMouthCount->currentText()));
}

void StaPay::showStatistic()
{
    const PayModel::Totals t = PayModel::totals(view->tableModel()->filter());
    leMoneySum->setText(Money::text(t.moneySum));
    leMoneyCut->setText(Money::text(t.moneyCut));
    leMoneyGet->setText(Money::text(t.payMoney));
    leMoneyLeft->setText(Money::text(t.moneyLeft));
}
