#include "stadelivery.h"

#include "deliverymodel.h"
#include "money.h"
#include "period.h"

#include <QCloseEvent>
#include <QTimer>

StaDelivery::StaDelivery(QWidget* parent)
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

    connect(cbMouthCount, &QComboBox::editTextChanged, this, &StaDelivery::doMonthChange);
    connect(deFrom, &QDateEdit::dateChanged, this, &StaDelivery::filter);
    connect(deTo, &QDateEdit::dateChanged, this, &StaDelivery::filter);
    connect(tbSearch, &QToolButton::clicked, this, &StaDelivery::filter);
    connect(tbPrev, &QToolButton::clicked, this, &StaDelivery::goPrev);
    connect(tbNext, &QToolButton::clicked, this, &StaDelivery::goNext);
    connect(deDate, &QDateEdit::dateChanged, view, &DeliveryView::filterByDate);
    connect(view, &XTableView::filterDone, this, &StaDelivery::showStatistic);
    // A delete reloads the list without a new filter; the total follows it too.
    connect(view, &XTableView::refreshed, this, &StaDelivery::showStatistic);
    connect(leKeywords, &QLineEdit::textChanged, typingPause, qOverload<>(&QTimer::start));
    connect(typingPause, &QTimer::timeout, this, &StaDelivery::filter);
    connect(leKeywords, &QLineEdit::returnPressed, this, &StaDelivery::filter);
    connect(tbExcel, &QToolButton::clicked, view, &XTableView::toExcel);
    connect(tbPrint, &QToolButton::clicked, view, &XTableView::print);
    connect(pbDel, &QPushButton::clicked, view, &DeliveryView::del);
    connect(pbSave, &QPushButton::clicked, this, &StaDelivery::save);

    // Every delivery until the first criterion changes.
    view->doFilter(QString());
}

StaDelivery::~StaDelivery() = default;

void StaDelivery::filter()
{
    typingPause->stop();
    QString keyword = leKeywords->text();
    view->filterByKeywords(keyword, deFrom->date(), deTo->date());
}

void StaDelivery::goNext()
{
    deDate->setDate(deDate->date().addDays(1));
}

void StaDelivery::goPrev()
{
    deDate->setDate(deDate->date().addDays(-1));
}

void StaDelivery::doMonthChange()
{
    deFrom->setDate(Period::startBefore(deTo->date(), cbMouthCount->currentText()));
}

void StaDelivery::showStatistic()
{
    leMoney->setText(Money::text(DeliveryModel::costTotal(view->tableModel()->filter())));
}

void StaDelivery::save()
{
    if (view->saveChanges())
        close();
}

void StaDelivery::closeEvent(QCloseEvent* event)
{
    // Closing over edits not written asks first, as a filter does.
    if (!view->settlePendingEdits()) {
        event->ignore();
        return;
    }
    QDockWidget::closeEvent(event);
}
