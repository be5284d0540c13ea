/*
 * Turns a condition into the rows the order list shows, and menu commands into changes of the
 * orders behind them. Filters go to the model; ids and sums are then read by SQL built from the
 * model's own condition, so they also cover rows not fetched yet. Commands that change orders work
 * on current or selected ids and then call refresh, which reads the rows again and restores
 * selection and scroll position. Printing is passed to an object made by the installed hooks, so
 * the hooks must be set before a list is constructed.
 */
#include "orderview.h"

#include "extcostdlg.h"
#include "floatingdock.h"
#include "localsetting.h"
#include "orderdelegate.h"
#include "orderdescriptiondlg.h"
#include "orderfilter.h"
#include "ordermodel.h"
#include "orderprinting.h"
#include "privilegecheck.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "usermodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"
#include "xsqltabelmodel.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSqlQuery>

namespace {
// The static is built at the first call, so it is ready whichever caller comes first. Until
// setHooks has run, both functions in it are empty and test false, which the callers check before
// calling them.
OrderView::Hooks& installedHooks()
{
    static OrderView::Hooks hooks;
    return hooks;
}

// These texts are the privilege keys themselves, handed as written to the user checks, so unlike
// the captions they stay out of tr().
const char* const privPrint = "右键菜单->打印";
const char* const privEdit = "右键菜单->追加产品";
const char* const privExtCost = "右键菜单->其他费用";
const char* const privPay = "右键菜单->客户付款";
const char* const privConfirm = "右键菜单->财务确认";
const char* const privDelete = "工具栏->删除订单";
}

void OrderView::setHooks(const Hooks& hooks)
{
    installedHooks() = hooks;
}

const OrderView::Hooks& OrderView::hooks()
{
    return installedHooks();
}

OrderView::OrderView(QWidget* parent)
    : XTableView(parent)
    , m_model(new OrderModel(this))
{
    // The list is only read here: its rows come a page at a time in date order, found on the date key,
    // so every order listed shows its first screen without the server sorting them all.
    m_model->setReadInPages(true);
    setItemDelegate(new OrderDelegate(this));
    setModel(m_model);
    // getSelectedIds and del ask for selectedRows(0), which lists only rows selected over their
    // whole width, so selecting has to work by rows.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    actionPrint = new QAction(tr("打印(&R)"), this);
    actionEdit = new QAction(tr("追加产品(&E)"), this);
    actionExtCost = new QAction(tr("其它费用(&C)"), this);
    actionPay = new QAction(tr("客户付款(&P)"), this);
    actionConfirm = new QAction(tr("财务确认(&Q)"), this);
    actionColor = new QAction(tr("更改颜色(&Y)"), this);
    actionWorkNote = new QAction(tr("编辑订单描述"), this);

    // setModel gives the view a new selection model, so this connection has to come after it.
    // Clicks are connected too, because a Ctrl-click can change the selection without changing the
    // current row; sendOrderSelected drops the repeats this causes.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &OrderView::sendOrderSelected);
    connect(this, &QAbstractItemView::clicked, this, &OrderView::sendOrderSelected);
    connect(actionEdit, &QAction::triggered, this, &OrderView::edit);
    connect(actionExtCost, &QAction::triggered, this, &OrderView::extCost);
    connect(actionConfirm, &QAction::triggered, this, &OrderView::confirmPay);
    connect(actionColor, &QAction::triggered, this, &OrderView::changeColor);
    connect(actionWorkNote, &QAction::triggered, this, &OrderView::popWorkNote);
    connect(actionPrint, &QAction::triggered, this, &OrderView::report);
    connect(this, &QAbstractItemView::doubleClicked, this, &OrderView::edit);
    // Runs for a click on any column; popWorkNote itself returns unless the description column was
    // hit.
    connect(this, &QAbstractItemView::clicked, this, &OrderView::popWorkNote);

    // The columns are hidden, not removed: rowId still reads the id of each row from the model.
    setColumnHidden(OrderModel::ColPriority, true);
    setColumnHidden(OrderModel::ColContent, true);
    setColumnHidden(OrderModel::ColId, true);
    m_model->setEditStrategy(QSqlTableModel::OnFieldChange);
    // Must come before applyPrivileges, which enables the print action only when m_printing is
    // set.
    if (hooks().createPrinting)
        m_printing = hooks().createPrinting(this);
    applyPrivileges();
}

// The list owns the printing object through a plain pointer, so it is deleted here, while the
// list's own members still exist.
OrderView::~OrderView()
{
    delete m_printing;
}

// The states are worked out only when this is called, so call it again after the user or the hooks
// change. Printing and editing need both the privilege and the hook behind them.
void OrderView::applyPrivileges()
{
    UserModel* user = UserModel::currentUser();
    actionPrint->setEnabled(user->hasPrivilege(QString::fromUtf8(privPrint)) && m_printing);
    actionEdit->setEnabled(user->hasPrivilege(QString::fromUtf8(privEdit)) && hooks().runOrderForm);
    actionExtCost->setEnabled(user->hasPrivilege(QString::fromUtf8(privExtCost)));
    actionPay->setEnabled(user->hasPrivilege(QString::fromUtf8(privPay)));
    actionConfirm->setEnabled(user->hasPrivilege(QString::fromUtf8(privConfirm)));
}

int OrderView::rowId(int row) const
{
    return m_model->data(m_model->index(row, OrderModel::ColId), Qt::DisplayRole).toInt();
}

int OrderView::currentId() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? rowId(current.row()) : 0;
}

QList<int> OrderView::getAllIds() const
{
    // From the database: the model holds only the rows fetched so far.
    return RecordSql::ids(allIdsStatement());
}

QString OrderView::allIdsStatement() const
{
    const QString filter = m_model->filter();
    // Both texts go in through a single arg call, so a percent sign with a digit inside the
    // filter, as a LIKE pattern may have, is not taken for a placeholder. With the filter
    // order_date = '2024-05-01' the statement reads SELECT `id` FROM `order` WHERE order_date =
    // '2024-05-01', followed by the order clause.
    return QStringLiteral("SELECT `id` FROM `order`%1 %2")
        .arg(filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter, m_model->orderByClause());
}

QList<int> OrderView::getSelectedIds() const
{
    QList<int> ids;
    for (const QModelIndex& index : selectionModel()->selectedRows(0))
        ids << rowId(index.row());
    return ids;
}

QString OrderView::sumsStatement() const
{
    const QString filter = m_model->filter();
    // SUM over no rows is NULL; COALESCE turns it into 0, so an empty list still gives one row of
    // numbers.
    return QStringLiteral("SELECT COALESCE(SUM(`money_sum`), 0), COALESCE(SUM(`money_get`), 0), "
                          "COALESCE(SUM(`money_cut`), 0) FROM `order`%1")
        .arg(filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter);
}

bool OrderView::getSums(double& total, double& received, double& outstanding, double& discount) const
{
    QSqlQuery q;
    const bool read = q.exec(sumsStatement()) && q.next();
    if (read) {
        total += q.value(0).toDouble();
        received += q.value(1).toDouble();
        discount += q.value(2).toDouble();
    }
    // Unlike the other three this figure is set, not added to, and it is worked out from the
    // accumulated values. Starting from zeros, a total of 1000 with 300 received and 50 discount
    // leaves 650. After a failed read it follows from the figures passed in.
    outstanding = total - discount - received;
    return read;
}

void OrderView::applyFilter(const QString& filter)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    XSqlTabelModel::refilter(m_model, filter);
    QApplication::restoreOverrideCursor();
}

// An empty list of customers still replaces the condition, but filterDone is not emitted for it.
void OrderView::filterByCustomers(const QStringList& customers)
{
    // A customer's orders may be years of them: they come from the list's own thread, and the window answers
    // meanwhile. The condition is the list's now, for the figures and lists that follow it.
    m_model->filterInBackground(SqlFilter::inList(QStringLiteral("customer"), customers));
    if (!customers.isEmpty())
        emit filterDone();
}

QStringList OrderView::getMoneySumByCustomers(const QStringList& customers, double* sum)
{
    // The filter has to be set first, because getAllIds builds its statement from the model's
    // condition. The call therefore also changes what the list shows, and it emits no filterDone.
    applyFilter(SqlFilter::inList(QStringLiteral("customer"), customers));
    QStringList ids;
    for (int id : getAllIds())
        ids << QString::number(id);
    if (sum)
        *sum = m_model->getMoneySumByCustomers(customers);
    return ids;
}

QString OrderView::getCurrentCustomer() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return QString();
    return m_model->data(m_model->index(current.row(), OrderModel::ColCustomer), Qt::DisplayRole).toString();
}

void OrderView::contextMenuEvent(QContextMenuEvent* event)
{
    // The current cell decides which menu appears. With no current cell the column is -1, which
    // matches no special column and gives the general menu.
    const int column = currentIndex().isValid() ? currentIndex().column() : -1;
    // The menu lives only for this call. The actions added to it belong to the list, so they
    // outlast it.
    QMenu menu;
    if (column == OrderModel::ColPayStatus || column == OrderModel::ColProcessStatus) {
        menu.addAction(actionColor);
    } else if (column == OrderModel::ColDescription) {
        menu.addAction(actionWorkNote);
    } else {
        menu.addAction(actionPrint);
        menu.addAction(actionEdit);
        menu.addAction(actionExtCost);
        menu.addAction(actionPay);
        menu.addAction(actionConfirm);
        menu.addAction(exportAction());
    }
    menu.exec(event->globalPos());
}

void OrderView::hideEvent(QHideEvent* event)
{
    // The filter panel floats as a window of its own, so it is hidden together with the list here.
    // The pointer is null until the panel is first shown.
    if (m_filterPanel)
        m_filterPanel->hide();
    XTableView::hideEvent(event);
}

// Walks the rows from the top, fetching more whenever it reaches the end of those loaded, and
// stops once every id and the current order are found. An id that is no longer in the list keeps
// the walk going until nothing is left to fetch. A current of 0 or less means no current row is
// looked for.
void OrderView::selectIds(const QList<int>& ids, int current)
{
    if (ids.isEmpty() && current <= 0)
        return;
    // The rows are needed now, however far down the list they are.
    const XSqlTabelModel::FetchNow now(m_model);
    QList<int> wanted = ids;
    bool currentFound = current <= 0;
    QItemSelection selection;
    for (int row = 0;; ++row) {
        if (row >= m_model->rowCount()) {
            if (!m_model->canFetchMore() || (wanted.isEmpty() && currentFound))
                break;
            m_model->fetchMore();
            // A fetch that brought no row ends the walk; without this test the loop would go on to
            // read a row that is not there.
            if (row >= m_model->rowCount())
                break;
        }
        const int id = rowId(row);
        if (wanted.removeOne(id))
            selection.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
        if (!currentFound && id == current) {
            // NoUpdate moves the current cell and leaves the selection alone. After a model reset
            // there is no current cell and its column is -1, hence the qMax to column 0.
            selectionModel()->setCurrentIndex(
                m_model->index(row, qMax(0, currentIndex().column())), QItemSelectionModel::NoUpdate);
            currentFound = true;
        }
        if (wanted.isEmpty() && currentFound)
            break;
    }
    // The ranges were collected so that the selection changes once, not once per row. Select
    // without Clear adds them to whatever is selected already.
    selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void OrderView::refresh()
{
    // The same orders are selected again by id: rows move when others add or delete orders.
    const QList<int> ids = getSelectedIds();
    const int current = currentId();
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    // Reading the rows again drops the current row, and selectIds sets it anew. Disconnected,
    // these steps do not reach listeners as orders picked by the user; the connection is made
    // again before the signals at the end.
    disconnect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &OrderView::sendOrderSelected);
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    m_model->select();
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    // Rows needed to fill the viewport at the old scroll position. At y 900 with a viewport 600
    // high and rows of 30, that is 1500 / 30 + 1 = 51. The qMax above keeps the divisor from being
    // 0.
    const int wanted = (y + viewport()->height()) / rowHeight + 1;
    // The rows to scroll back to and the orders to select again are needed now, however far down they are.
    const XSqlTabelModel::FetchNow now(m_model);
    XSqlTabelModel::fetchAll(m_model, wanted);
    // A scroll bar limits its value to its range, so the range must take in the fetched rows
    // before the old positions are set.
    updateGeometries();
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
    selectIds(ids, current);
    // selectIds puts the current cell in column 0 when the reset left none, so the column from
    // before is restored here. The context menu and the colour command depend on it.
    if (currentIndex().isValid() && currentIndex().column() != column)
        selectionModel()->setCurrentIndex(m_model->index(currentIndex().row(), column), QItemSelectionModel::NoUpdate);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &OrderView::sendOrderSelected);
    emit refreshed();
    emit needStatistic();
}

void OrderView::sendOrderSelected()
{
    int id = currentId();
    if (id == 0)
        id = -1;
    const QList<int> ids = getSelectedIds();
    // A row change and the click that caused it both arrive here; the second finds the same
    // selection and is not announced again. Listeners get -1, not 0, when there is no current
    // order.
    if (ids == lastSelectedIds)
        return;
    lastSelectedIds = ids;
    emit orderSelected(id, ids);
}

void OrderView::doFilter(const QString& filter)
{
    // The copy without blanks only tests for emptiness. A filter of blanks alone clears the
    // condition, while any other is passed on with its blanks, which may be part of a keyword.
    QString blankless = filter;
    blankless.remove(QLatin1Char(' '));
    // A search may walk years of orders for a rare keyword: its rows come when they are read, and the
    // window answers meanwhile. The condition is the list's now, for the figures beside it.
    m_model->filterInBackground(blankless.isEmpty() ? QString() : filter);
    emit filterDone();
}

void OrderView::filterByDate(const QDate& date)
{
    // Kept because add proposes this date for a new order.
    m_filterDate = date;
    // One date's orders come from the list's own thread, as a search's: the table may be held by another session.
    m_model->filterInBackground(QStringLiteral("order_date = '%1'").arg(date.toString(QStringLiteral("yyyy-MM-dd"))));
    emit filterDone();
    // Nothing is selected now: the next order picked is announced, even the one picked last.
    lastSelectedIds.clear();
    emit orderSelected(-1, QList<int>());
}

void OrderView::showFilterPanel()
{
    // The panel is made at first use and then kept. Connecting inside this branch ties doFilter to
    // it once, so one search does not filter several times.
    if (!m_filterPanel) {
        m_filterPanel = new OrderFilter(this);
        m_filterPanel->setFloating(true);
        connect(m_filterPanel, &OrderFilter::needFilter, this, &OrderView::doFilter);
    }
    m_filterPanel->setFloating(true);
    m_filterPanel->activateWindow();
    m_filterPanel->show();
    keepFloatingDockOffMenuBar(m_filterPanel);
    m_filterPanel->setFocus();
}

bool OrderView::ownsOrder(int id) const
{
    UserModel* user = UserModel::currentUser();
    // A superuser passes without the order's owner being looked up.
    return user->isSuperUser() || OrderModel::belongsTo(id, user->username);
}

void OrderView::add()
{
    if (!hooks().runOrderForm)
        return;
    // The id -1 asks for a new order. The date is an invalid QDate until filterByDate has been
    // called.
    hooks().runOrderForm(this, -1, m_filterDate, QString());
    refresh();
}

void OrderView::edit()
{
    if (!currentIndex().isValid() || !hooks().runOrderForm)
        return;
    // A double-click reaches here without the menu entry, so the privilege is tested here.
    if (!checkPrivilege(this, QString::fromUtf8(privEdit), tr("您没有追加产品的权限")))
        return;
    const int id = currentId();
    const QString notice
        = ownsOrder(id) ? QString() : tr("改订单不属于 %1,不能操作").arg(UserModel::currentUser()->username);
    // An order of another user still opens, locked by the notice. An empty notice leaves the form
    // open for editing.
    hooks().runOrderForm(this, id, QDate(), notice);
    // The order's money is recalculated before its payment status is updated. Both steps run
    // however the form was closed.
    OrderModel::reCalculateMoney(id);
    OrderModel::updatePayStatus(id, -1);
    refresh();
    emit needRefreshOrderItem();
}

void OrderView::del()
{
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("请选择要删除的行"));
        return;
    }
    if (!checkPrivilege(this, QString::fromUtf8(privDelete), tr("您没有删除订单的权限")))
        return;
    XQuestionDlg question(tr("您确定要删除这%1个订单吗？").arg(rows.size()), this);
    if (!question.ask())
        return;
    // The ids are copied out first, so the loop with its message boxes does not depend on model
    // indexes.
    QList<int> ids;
    for (const QModelIndex& index : rows)
        ids << rowId(index.row());
    // Each order is checked and removed on its own: one that is refused or fails is reported, and
    // the rest are still tried.
    for (int id : ids) {
        if (!ownsOrder(id)) {
            XInfoDlg::information(
                this, tr("没有权限"), tr("改订单不属于 %1,不能操作").arg(UserModel::currentUser()->username));
            continue;
        }
        OrderModel order(id);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool removed = order.removeWithItems();
        QApplication::restoreOverrideCursor();
        if (!removed)
            XInfoDlg::information(this, tr("删除订单"),
                tr("删除订单 %1 失败:%2")
                    .arg(order.code,
                        order.saveError() == Record::RowMissing ? OrderModel::goneText() : RecordSql::failureText()));
    }
    refresh();
    emit orderSelected(-1, QList<int>());
}

void OrderView::extCost()
{
    if (!checkPrivilege(this, QString::fromUtf8(privExtCost), tr("您没有编辑其它费用的权限")))
        return;
    const int id = currentId();
    ExtCostDlg dialog(this);
    dialog.setOrderId(id);
    // Every save of the dialog stored the order's money with its costs.
    dialog.exec();
    refresh();
}

void OrderView::confirmPay()
{
    if (!checkPrivilege(this, QString::fromUtf8(privConfirm), tr("您没有财务确认的权限")))
        return;
    XQuestionDlg question(tr("是否已经收款?"), this);
    const bool yes = question.ask();
    // The answer itself is stored, so answering no also writes to the order.
    if (!OrderModel::setCanProduce(currentId(), yes))
        XInfoDlg::information(this, tr("提示"), RecordSql::failureText());
    refresh();
}

void OrderView::changeColor()
{
    const QColor color = QColorDialog::getColor(Qt::red, this);
    if (!color.isValid())
        return;
    // The menu offers this command only on the two status columns, so any other column here means
    // the process status. The colour is kept in LocalSetting, not with the order.
    if (currentIndex().column() == OrderModel::ColPayStatus)
        LocalSetting::setPayStatusBgColor(color);
    else
        LocalSetting::setProcessStatusBgColor(color);
    refresh();
}

void OrderView::popWorkNote()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.column() != OrderModel::ColDescription)
        return;
    OrderDescriptionDlg dialog;
    dialog.setText(current.data(Qt::DisplayRole).toString());
    // A note saved without an edit is not written back as plain text: its markup stays.
    if (dialog.exec() != QDialog::Accepted || !dialog.isEdited())
        return;
    if (!OrderModel::setDescription(currentId(), dialog.text()))
        XInfoDlg::information(this, tr("提示"), RecordSql::failureText());
    refresh();
}

namespace {
// Only reads the setting. Callers also ask hasReportRoad, and unless both hold they print through
// the console.
bool reportRoad()
{
    return LocalSetting::value(QStringLiteral("report_system")).toBool();
}
}

void OrderView::report()
{
    if (!m_printing)
        return;
    if (reportRoad() && m_printing->hasReportRoad()) {
        report2();
        return;
    }
    // Without a selection the console still renders the orders it already holds.
    openPrintWizard();
    m_printing->showPrintReport();
}

void OrderView::printByOrderItems(const QList<int>& itemIds)
{
    if (!m_printing)
        return;
    if (reportRoad() && m_printing->hasReportRoad()) {
        report2(itemIds);
        return;
    }
    // The lines after the orders: handing over orders forgets the lines.
    openPrintWizard();
    // This order matters: the lines must be in place before the console renders its form.
    m_printing->setOrderItemIds(itemIds);
    m_printing->showPrintReport();
}

void OrderView::openPrintWizard()
{
    if (m_printing)
        m_printing->openPrintWizard();
}

// Callers must expect null when no printing object was installed. The other forwarding methods do
// nothing in that case.
QStandardItemModel* OrderView::fillItemModel(const QList<int>& itemIds)
{
    return m_printing ? m_printing->fillItemModel(itemIds) : nullptr;
}

void OrderView::fillExtCostModel(const QList<int>& orderIds)
{
    if (m_printing)
        m_printing->fillExtCostModel(orderIds);
}

void OrderView::report2()
{
    // An empty list stands for all lines of the selected orders.
    report2(QList<int>());
}

void OrderView::report2(const QList<int>& itemIds)
{
    if (m_printing)
        m_printing->report2(itemIds);
}

void OrderView::prepareLabelPrint(const QList<int>& itemIds)
{
    if (m_printing)
        m_printing->prepareLabelPrint(itemIds);
}

void OrderView::recordPrintLog(const QString& printName)
{
    if (m_printing)
        m_printing->recordPrintLog(printName);
}

void OrderView::toPrintWizard()
{
    if (m_printing)
        m_printing->toPrintWizard();
}

void OrderView::showPrintReport()
{
    if (m_printing)
        m_printing->showPrintReport();
}

void OrderView::toReportWizard()
{
    if (m_printing)
        m_printing->toReportWizard();
}
