/*
 * Wires a subclass's widgets to its list, so that a changed criterion reads the list anew. The
 * month count moves the from day, whose change runs the keyword and period filter; the previous
 * and next buttons move the single day, whose change runs the day filter instead. When the list
 * reports a filter or refresh, the subclass's showStatistic() runs and can fetch its sums through
 * readTotals(). The widget pointers are null until bind() has run, so it must come before the
 * slots are used.
 */
#include "recordlistpanel.h"

#include "listpages.h"
#include "numberfield.h"
#include "period.h"
#include "recordlistview.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTimer>
#include <QToolButton>

RecordListPanel::RecordListPanel(QWidget* parent)
    : QDockWidget(parent)
    , typingPause(new QTimer(this))
{
}

void RecordListPanel::bind(const Fields& fields)
{
    f = fields;
    setFloating(true);
    // The dates are set before their signals are connected below, so filling them in starts no
    // filter.
    f.to->setDate(QDate::currentDate());
    f.from->setDate(QDate::currentDate().addMonths(-1));
    f.day->setDate(QDate::currentDate());
    typingPause->setSingleShot(true);
    typingPause->setInterval(Period::typingPauseMs);

    connect(f.months, &QComboBox::editTextChanged, this, &RecordListPanel::doMonthChange);
    connect(f.from, &QDateEdit::dateChanged, this, &RecordListPanel::filter);
    connect(f.to, &QDateEdit::dateChanged, this, &RecordListPanel::filter);
    connect(f.search, &QToolButton::clicked, this, &RecordListPanel::filter);
    connect(f.prev, &QToolButton::clicked, this, &RecordListPanel::goPrev);
    connect(f.next, &QToolButton::clicked, this, &RecordListPanel::goNext);
    connect(f.day, &QDateEdit::dateChanged, f.list, &RecordListView::filterByDate);
    connect(f.list, &XTableView::filterDone, this, &RecordListPanel::showStatistic);
    // A delete reloads the list without a new filter; the totals follow it too.
    connect(f.list, &XTableView::refreshed, this, &RecordListPanel::showStatistic);
    // Starting a running timer restarts it: keys at 0, 200 and 400 ms give one filter, at 700 ms.
    // The overload without arguments keeps the interval set above.
    connect(f.keywords, &QLineEdit::textChanged, typingPause, qOverload<>(&QTimer::start));
    connect(typingPause, &QTimer::timeout, this, &RecordListPanel::filter);
    connect(f.keywords, &QLineEdit::returnPressed, this, &RecordListPanel::filter);
    connect(f.excel, &QToolButton::clicked, f.list, &XTableView::toExcel);
    connect(f.print, &QToolButton::clicked, f.list, &XTableView::print);
    // Comes last, so that the filterDone() of this first read already reaches showStatistic().
    f.list->doFilter(QString());
}

void RecordListPanel::readTotals(const QString& statement, const std::function<void(const QVariantList& row)>& show)
{
    QSqlTableModel* model = f.list->tableModel();
    if (ListPages* pages = ListPages::of(model)) {
        pages->readAside(statement, [show, model](const XSqlTabelModel::FirstPage& page) {
            // The list's rows came before: totals beside a list that could not be read are not shown either.
            QVariantList row;
            // The first fields.count() values make up the one row; a failed or empty page leaves
            // it empty.
            if (page.ok && page.rows > 0 && model->query().isActive())
                row = QVariantList(page.values.begin(), page.values.begin() + page.fields.count());
            show(row);
        });
        return;
    }
    QSqlQuery q;
    q.setForwardOnly(true);
    QVariantList row;
    if (q.exec(statement) && q.next()) {
        for (int c = 0; c < q.record().count(); ++c)
            row << q.value(c);
    }
    show(row);
}

void RecordListPanel::filter()
{
    // A date change, the search button or Return can come while the pause still runs; without the
    // stop the same filter would run a second time.
    typingPause->stop();
    // A copy, because filterByKeywords() strips the blanks from the string it is given; the box
    // keeps what was typed.
    QString keyword = f.keywords->text();
    f.list->filterByKeywords(keyword, f.from->date(), f.to->date());
}

void RecordListPanel::goNext()
{
    // Moving the day is enough: its dateChanged signal runs the day filter.
    f.day->setDate(f.day->date().addDays(1));
}

void RecordListPanel::goPrev()
{
    f.day->setDate(f.day->date().addDays(-1));
}

void RecordListPanel::doMonthChange()
{
    // A count that is no whole number is refused naming the box, never taken as 0 months.
    int months = 0;
    // Setting the from day runs filter() through dateChanged; if the day stays the same, no signal
    // comes and the list is not read again.
    if (NumberField::readCount(f.months, &months))
        f.from->setDate(Period::startBefore(f.to->date(), months));
}
