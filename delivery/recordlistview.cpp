/*
 * Builds SQL conditions from a day, or from a keyword and a period, and has the model read the
 * list under them. Both ways pass through settlePendingEdits(), where a subclass can delay or drop
 * the read, and then applyFilter(), which emits filterDone(). A keyword search may read in the
 * background, so filterDone() can come before the new rows; isReadingRows() tells whether they are
 * still due. Columns 0 and 1 are the key columns, and column 0 supplies the ids of selected rows.
 */
#include "recordlistview.h"

#include "columnfitter.h"
#include "listpages.h"
#include "sqlfilter.h"
#include "xsqltabelmodel.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QSqlTableModel>

RecordListView::RecordListView(
    QSqlTableModel* model, const QString& dateColumn, const QStringList& keywordColumns, QWidget* parent)
    : XTableView(parent)
    , m_model(model)
    , hideAction(new QAction(tr("隐藏此列(&H)"), this))
    , showAction(new QAction(tr("显示隐藏(&S)"), this))
    , m_dateColumn(dateColumn)
    , m_keywordColumns(keywordColumns)
{
    // PayView builds its model without a parent, as the view does not exist yet at that point;
    // from here on the view owns the model and deletes it.
    m_model->setParent(this);
    setModel(m_model);
    connect(hideAction, &QAction::triggered, this, &RecordListView::hideCol);
    connect(showAction, &QAction::triggered, this, &RecordListView::showCol);
    // Every list read, and every page fetched, fits the columns to the rows on screen (money as money), so
    // that a long amount is never cut; rows scrolled into view widen them.
    const auto fit = [this] { ColumnFitter::fit(this); };
    connect(m_model, &QAbstractItemModel::modelReset, this, fit);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, fit);
}

void RecordListView::hideKeyColumns()
{
    setColumnHidden(0, true);
    setColumnHidden(1, true);
}

QList<int> RecordListView::selectedIds() const
{
    QList<int> ids;
    if (!selectionModel())
        return ids;
    for (const QModelIndex& index : selectionModel()->selectedRows(0))
        ids << m_model->data(m_model->index(index.row(), 0)).toInt();
    return ids;
}

QString RecordListView::dayFilter(const QDate& day) const
{
    // For 5 March 2024 and the column pay_date this gives `pay_date` = '2024-03-05'.
    return QStringLiteral("`%1` = '%2'").arg(m_dateColumn, day.toString(QStringLiteral("yyyy-MM-dd")));
}

QString RecordListView::keywordFilter(QString& keyword, const QDate& from, const QDate& to) const
{
    const QString period = QStringLiteral("( `%1` >= '%2' AND `%1` <= '%3' )")
                               .arg(m_dateColumn, from.toString(QStringLiteral("yyyy-MM-dd")),
                                   to.toString(QStringLiteral("yyyy-MM-dd")));
    QStringList columns;
    for (const QString& c : m_keywordColumns)
        columns << QLatin1Char('`') + c + QLatin1Char('`');
    // The blanks are removed for the caller and for the empty test, while the search uses the text
    // as typed: for "ab cd" the caller gets back "abcd", but the condition looks for "ab cd".
    const QString typed = keyword;
    keyword.remove(QLatin1Char(' '));
    if (keyword.isEmpty())
        return period;
    // The parentheses keep the keyword alternatives together; AND binds tighter than OR, so
    // without them a match in one column could bring in rows outside the period.
    return QStringLiteral("( %1 ) AND %2").arg(SqlFilter::contains(columns, typed), period);
}

void RecordListView::doFilter(const QString& filter)
{
    // The filter is captured by value, because a subclass may run this after doFilter() has
    // returned.
    settlePendingEdits([this, filter] { applyFilter(filter, false); });
}

void RecordListView::filterByDate(const QDate& day)
{
    doFilter(dayFilter(day));
}

void RecordListView::filterByKeywords(QString& keyword, const QDate& from, const QDate& to)
{
    // Built before the edits are settled: keyword refers to a variable of the caller that may be
    // gone by the time the lambda runs.
    const QString filter = keywordFilter(keyword, from, to);
    settlePendingEdits([this, filter] { applyFilter(filter, true); });
}

void RecordListView::applyFilter(const QString& filter, bool inBackground)
{
    // Pages are used just for a background request on a list that has them; doFilter() asks for
    // none, so it goes through refilter() under a wait cursor even on a paged list.
    if (ListPages* pages = inBackground ? ListPages::of(m_model) : nullptr) {
        pages->filterInBackground(filter);
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        XSqlTabelModel::refilter(m_model, filter);
        QApplication::restoreOverrideCursor();
    }
    // The condition is the list's now: its totals follow it.
    emit filterDone();
}

bool RecordListView::isReadingRows() const
{
    const ListPages* pages = ListPages::of(m_model);
    // A list without pages has no background read to wait for.
    return pages && pages->isReadingRows();
}

void RecordListView::hideCol()
{
    if (currentIndex().isValid())
        setColumnHidden(currentIndex().column(), true);
}

void RecordListView::showCol()
{
    for (int column = 0; column < m_model->columnCount(); ++column)
        setColumnHidden(column, false);
    // The loop above has shown the key columns too, so they are hidden again.
    hideKeyColumns();
}
