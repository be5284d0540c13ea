/*
 * Shows the customer table in a view whose model reads rows in pages, and runs the commands on it.
 * Keyword searches and the filter panel both end in applyFilter, which has the rows read away from
 * the GUI thread; searchNames alone filters on the spot, because its caller needs the result at
 * once. Code that walks the rows must fetch the remaining pages first, since the model counts just
 * those already read. Add, edit, delete and import finish with refresh, which brings back the
 * scroll position. Column 0 holds the id and column 1 the name throughout.
 */
#include "customerview.h"

#include "customerfilter.h"
#include "customerform.h"
#include "customerimporter.h"
#include "customermodel.h"
#include "excelhelper.h"
#include "listpages.h"
#include "localsetting.h"
#include "progressjob.h"
#include "record.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"
#include "xsqltabelmodel.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {
// The customer list reads its rows a page at a time as the view scrolls.
class CustomerListModel : public CustomerModel {
public:
    using CustomerModel::CustomerModel;
    // selectStatement() carries the model's current filter and sort order, so a plain select()
    // keeps both.
    bool select() override { return ListPages::select(this, selectStatement()); }
    void fetchMore(const QModelIndex& parent = QModelIndex()) override
    {
        // The base class fetches the next rows only when ListPages reports that it did not handle
        // the request itself.
        if (!ListPages::fetchMoreElsewhere(this, parent))
            CustomerModel::fetchMore(parent);
    }
};

// How long typing must pause before the list is filtered by the keyword.
constexpr int typingPauseMs = 300;

}

CustomerView::CustomerView(QWidget* parent)
    : QTableView(parent)
    , m_model(new CustomerListModel(this))
    , keywordTimer(new QTimer(this))
{
    keywordTimer->setSingleShot(true);
    keywordTimer->setInterval(typingPauseMs);
    // The lambda reads pendingKeyword when the timer fires, not when it was started, so the latest
    // text is the one searched.
    connect(keywordTimer, &QTimer::timeout, this, [this] { searchByKeywords(pendingKeyword); });
    setModel(m_model);
    m_model->select();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    createActions();
    // Columns can be hidden only once the model is set. The id stays readable through the model,
    // and edit() and del() depend on that.
    hideColumn(0);
    emit filterDone();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CustomerView::createActions()
{
    actFilter = new QAction(tr("筛选"), this);
    connect(actFilter, &QAction::triggered, this, &CustomerView::showFilterPanel);
    actImport = new QAction(tr("导入"), this);
    connect(actImport, &QAction::triggered, this, &CustomerView::importData);
    actExport = new QAction(tr("导出"), this);
    connect(actExport, &QAction::triggered, this, &CustomerView::exportData);
}

void CustomerView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu lives just for this call. The actions belong to the view, so they outlive it and
    // can be shown again.
    QMenu menu;
    menu.addAction(actFilter);
    menu.addAction(actImport);
    menu.addAction(actExport);
    menu.exec(event->globalPos());
}

void CustomerView::hideEvent(QHideEvent* event)
{
    // The panel is null until showFilterPanel() is first called. It floats as a window of its own,
    // so it is hidden explicitly together with the list.
    if (filterPanel)
        filterPanel->hide();
    QTableView::hideEvent(event);
}

void CustomerView::refresh()
{
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    // Selecting again starts over with the first rows, so both scroll values have to be taken
    // before this point.
    m_model->select();
    // Rows come a page at a time; bring in enough of them to scroll back.
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    // With the bar counting rows, a position of 120, a viewport 600 pixels high and rows of 30
    // give 120 + 20 + 1 = 141 rows to fetch. With fewer rows present, setValue would be cut down
    // to the shorter range. The qMax above keeps a section size of zero from causing a division by
    // zero.
    const int wanted = v + viewport()->height() / rowHeight + 1;
    XSqlTabelModel::fetchAll(m_model, wanted);
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

void CustomerView::add(const QString& name)
{
    CustomerForm form(this);
    form.setName(name);
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void CustomerView::edit()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择一个客户"));
        return;
    }
    CustomerForm form(this);
    // The id comes from column 0 of the current row, whichever cell was clicked.
    form.load(m_model->index(current.row(), 0).data().toInt());
    if (form.exec() == QDialog::Accepted)
        refresh();
}

void CustomerView::del()
{
    // Gives one index per fully selected row, pointing at the id column. The indexes stay usable
    // during the loop because the model is read again only after it.
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择一个客户"));
        return;
    }
    if (!XQuestionDlg(tr("您确定要删除这%1个客户吗?").arg(rows.count()), this).ask())
        return;
    for (const QModelIndex& index : rows) {
        const int id = index.data().toInt();
        // Loaded before the row is removed, as the failure message needs the customer's code.
        const CustomerModel customer(id);
        if (!Record::removeFoundRow(QStringLiteral("customer"), id)) {
            // The rows after it stay: the list shows what is stored.
            QMessageBox::information(this, QString(),
                tr("Delete %1 failed").arg(customer.code) + QLatin1Char('\n')
                    + RecordSql::failureText(tr("这个客户已被其他用户删除。")),
                QMessageBox::Ok);
            break;
        }
    }
    // Runs after a failure too: rows deleted before the failing one are gone and must leave the
    // list.
    refresh();
}

void CustomerView::showAll()
{
    searchByKeywords(QString());
}

void CustomerView::showFilterPanel()
{
    // Built on first use and then kept, so needFilter is connected once and a filter is not
    // applied twice per request.
    if (!filterPanel) {
        filterPanel = new CustomerFilter(this);
        filterPanel->setFloating(true);
        connect(filterPanel, &CustomerFilter::needFilter, this, &CustomerView::doFilter);
    }
    filterPanel->show();
    filterPanel->setFocus(Qt::OtherFocusReason);
    filterPanel->setFloating(true);
    filterPanel->activateWindow();
}

void CustomerView::showAdvancedFilter()
{
    // This call must come first, because it creates the panel used on the next line.
    showFilterPanel();
    filterPanel->showMoreOptions();
}

void CustomerView::applyFilter(const QString& filter)
{
    // A keyword still waiting for its pause is dropped; otherwise it would fire up to 300 ms later
    // and replace the filter set here.
    keywordTimer->stop();
    // Read on the list's own thread: a keyword tests every customer of the firm.
    ListPages::filterElsewhere(m_model, filter);
}

QString CustomerView::keywordFilter(const QString& keyword)
{
    return SqlFilter::contains(
        { QStringLiteral("name"), QStringLiteral("code"), QStringLiteral("telephone"), QStringLiteral("address"),
            QStringLiteral("linkman"), QStringLiteral("phone"), QStringLiteral("fax"), QStringLiteral("region") },
        keyword);
}

void CustomerView::doFilter(const QString& filter)
{
    applyFilter(filter);
    // Filters from the panel are announced, while searchByKeywords() goes straight to
    // applyFilter() and emits nothing.
    emit filterDone();
}

void CustomerView::searchWhenTypingPauses(const QString& keyword)
{
    pendingKeyword = keyword;
    // Starting a running timer restarts it. Keys typed at 0, 200 and 400 ms lead to one search at
    // about 700 ms, with the last text.
    keywordTimer->start();
}

void CustomerView::searchByKeywords(const QString& keyword)
{
    applyFilter(keywordFilter(keyword));
}

QStringList CustomerView::searchNames(const QString& keyword)
{
    // The names are wanted now: read here.
    keywordTimer->stop();
    // This bypasses applyFilter(), which is why the timer is stopped separately above. The filter
    // stays on the list afterwards.
    XSqlTabelModel::refilter(m_model, keywordFilter(keyword));
    fetchAllRows();
    QStringList names;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString name = m_model->index(row, 1).data().toString();
        if (name.isEmpty())
            break;
        names << name;
    }
    return names;
}

void CustomerView::fetchAllRows() const
{
    // Without this, rowCount() covers only the pages read so far and loops over the rows would
    // miss the rest.
    XSqlTabelModel::fetchAll(m_model);
}

QStringList CustomerView::listedNames() const
{
    fetchAllRows();
    QStringList names;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString name = m_model->index(row, 1).data().toString();
        // A blank name is skipped here but ends the loop in searchNames(): for the names A, blank,
        // B this returns A and B, the other only A.
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// Touches no widget or model, so it can run off the GUI thread. The connection passed in must
// belong to the calling thread, as Qt requires.
bool CustomerView::exportCustomers(QSqlDatabase& db, const QString& filter, const QList<int>& columns,
    const QStringList& headers, const QString& fileName, const std::function<void(int written)>& progress, int* dropped)
{
    // The filter is built by the list from escaped literals; the columns are the table's own.
    QSqlQuery query(db);
    // Has to be set before exec() to take effect; it spares the driver from caching rows that are
    // read once, in order.
    query.setForwardOnly(true);
    // SELECT * keeps the table's column order, so the column numbers taken from the model fit the
    // query's fields. An empty filter leaves out the WHERE clause altogether.
    query.exec(QStringLiteral("SELECT * FROM `customer`%1 ORDER BY `id`")
                   .arg(filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter));
    return ExcelHelper::exportQuery(query, columns, headers, fileName, progress, dropped);
}

void CustomerView::exportData()
{
    const QString fileName = ExcelHelper::askExportFile(this, tr("导出客户名单"), LocalSetting::getLastLocation());
    if (fileName.isEmpty())
        return;
    bool ok = false;
    int dropped = 0;
    // Any selection switches to exporting through the view; without one, everything under the
    // current filter is written.
    if (selectionModel()->hasSelection()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ok = ExcelHelper::exportView(this, fileName, true, &dropped);
        QApplication::restoreOverrideCursor();
    } else {
        // The whole list is read straight from the server on the work's own thread, in the list's
        // order, without a model in between.
        QList<int> columns;
        QStringList headers;
        for (int c = 0; c < m_model->columnCount(); ++c) {
            // A column and its caption are added together, an empty text standing in for a missing
            // caption, so both lists stay the same length and in step.
            if (!isColumnHidden(c)) {
                columns << c;
                const QVariant caption = m_model->headerData(c, Qt::Horizontal);
                headers << (caption.isNull() ? QString() : caption.toString());
            }
        }
        // Filter and row count are copied here, on the GUI thread, so that the job does not touch
        // the model.
        const QString filter = m_model->filter();
        const qint64 total = XSqlTabelModel::matchingRows(m_model);
        ok = runWithConnection(this, tr("正在导出客户数据..."), [&](QSqlDatabase& db, const ProgressReport& progress) {
            return exportCustomers(
                db, filter, columns, headers, fileName,
                [&](int written) { progress(total > 0 ? int(written * 100 / total) : 0); }, &dropped);
        });
    }
    QMessageBox::information(this, tr("提示"),
        ok ? tr("导出客户数据成功") + ExcelHelper::droppedNotice(dropped) : tr("导出客户数据失败"), QMessageBox::Ok);
    LocalSetting::setLastLocation(fileName);
}

void CustomerView::importData()
{
    const QString fileName = ExcelHelper::askImportFile(this, tr("导入客户数据"), LocalSetting::getLastLocation());
    if (fileName.isEmpty())
        return;
    CustomerImporter::Result result;
    // The job fills result by reference, and it is read below once this call has returned.
    runWithConnection(this, tr("正在导入客户数据..."), [&](QSqlDatabase& db, const ProgressReport& progress) {
        result = CustomerImporter::importFile(fileName, db, progress);
        return result.ok;
    });
    // The report is shown for failed imports too; only a successful one reads the list again.
    XInfoDlg::information(this, tr("提示"), CustomerImporter::report(result));
    if (result.ok)
        refresh();
    LocalSetting::setLastLocation(fileName);
}
