#include "orderitemview.h"

#include "backreasondlg.h"
#include "columnfitter.h"
#include "costdetaildlg.h"
#include "extcostdlg.h"
#include "floatingdock.h"
#include "moneydelegate.h"
#include "orderentrysave.h"
#include "orderform.h"
#include "orderitemfilter.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "privilegecheck.h"
#include "recordsql.h"
#include "usermodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"
#include "xsqltabelmodel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
enum Column { ColId = 0, ColOrderId = 1, ColCost = 10 };

// The same privilege as the order list's command for additional costs.
const char* const privExtCost = "右键菜单->其他费用";

std::function<bool(QWidget*)>& colorDialog()
{
    static std::function<bool(QWidget*)> run;
    return run;
}

bool ownsOrder(int orderId)
{
    UserModel* user = UserModel::currentUser();
    return user->isSuperUser() || OrderModel::belongsTo(orderId, user->username);
}
}

void OrderItemView::setColorDialog(const std::function<bool(QWidget*)>& run)
{
    colorDialog() = run;
}

OrderItemView::OrderItemView(QWidget* parent)
    : XTableView(parent)
    , m_model(new OrderItemModel(this))
{
    actionAdd = new QAction(tr("新增(&A)"), this);
    actionDel = new QAction(tr("删除(&D)"), this);
    actionEdit = new QAction(tr("编辑产品(&E)"), this);
    actionCost = new QAction(tr("计算成本(&C)"), this);
    actionPrint = new QAction(tr("打印所选(&P)"), this);
    actionColor = new QAction(tr("颜色配置(&S)"), this);
    actionBack = new QAction(tr("设置返工(&B)"), this);
    actionExtCost = new QAction(tr("其它费用"), this);
    connect(actionAdd, &QAction::triggered, this, &OrderItemView::add);
    connect(actionDel, &QAction::triggered, this, &OrderItemView::del);
    connect(actionEdit, &QAction::triggered, this, &OrderItemView::edit);
    connect(actionCost, &QAction::triggered, this, &OrderItemView::cost);
    connect(actionPrint, &QAction::triggered, this, &OrderItemView::print);
    connect(actionColor, &QAction::triggered, this, &OrderItemView::configColor);
    connect(actionBack, &QAction::triggered, this, &OrderItemView::setBackReason);
    connect(actionExtCost, &QAction::triggered, this, &OrderItemView::extCost);
    actionCost->setEnabled(false);
    actionColor->setEnabled(bool(colorDialog()));

    // Only read: its rows come a page at a time as the list scrolls, however many lines it lists.
    m_model->setReadInPages(true);
    setModel(m_model);
    MoneyDelegate::install(this);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setColumnHidden(ColId, true);
    setColumnHidden(ColOrderId, true);
    fitNumberColumns();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHeaderRenamable(true);
    setWindowTitle(tr("产品列表"));

    connect(this, &QAbstractItemView::clicked, this, &OrderItemView::sendItemSelected);
    // The arrow keys and the picture dock move the current line without a click: the docks that follow
    // the line follow it all the same.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &OrderItemView::sendItemSelected);
    connect(this, &QAbstractItemView::doubleClicked, this, &OrderItemView::edit);
    // Rows read on the list's own thread are fitted when they come.
    connect(m_model, &XSqlTabelModel::rowsRead, this, &OrderItemView::fitNumberColumns);
}

int OrderItemView::idAt(int row) const
{
    return m_model->data(m_model->index(row, ColId)).toInt();
}

bool OrderItemView::isReadingRows() const
{
    return m_model->isReadingRows();
}

QList<int> OrderItemView::getAllIds() const
{
    // From the database, in the order the list shows: the model holds only the rows fetched so far.
    const QString filter = m_model->filter();
    QString order;
    const int section = horizontalHeader()->sortIndicatorSection();
    if (isSortingEnabled() && section >= 0 && section < m_model->columnCount())
        order = QStringLiteral(" ORDER BY `%1` %2")
                    .arg(m_model->record().fieldName(section),
                        horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral("ASC")
                                                                                       : QStringLiteral("DESC"));
    return RecordSql::ids(QStringLiteral("SELECT `id` FROM `order_item`%1%2")
                              .arg(filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter, order));
}

int OrderItemView::rowOfItem(int itemId)
{
    // The row is needed now, however far down the list it is.
    const XSqlTabelModel::FetchNow now(m_model);
    for (int row = 0;; ++row) {
        if (row >= m_model->rowCount()) {
            if (!m_model->canFetchMore())
                return -1;
            m_model->fetchMore();
            if (row >= m_model->rowCount())
                return -1;
        }
        if (idAt(row) == itemId)
            return row;
    }
}

void OrderItemView::filterByOrder(int orderId)
{
    m_currentOrderId = orderId;
    applyFilter(QStringLiteral("order_id = %1").arg(orderId));
}

void OrderItemView::filterByOrders(const QList<int>& orderIds)
{
    m_orderIds = orderIds;
    m_searchByOrderCondition = false;
    if (orderIds.isEmpty()) {
        // Temporary ids of unsaved orders are large negative numbers: -2 is no order.
        applyFilter(QStringLiteral("order_id = -2"));
    } else {
        QStringList parts;
        for (int id : orderIds)
            parts << QStringLiteral(" %1 ").arg(id);
        // The orders of a statistics list: as many as it holds, their lines read off the window's thread.
        applyFilter(QStringLiteral("order_id IN (") + parts.join(QLatin1Char(',')) + QLatin1Char(')'), false,
            Reading::InBackground);
    }
    emit filterDone();
}

void OrderItemView::filterByOrderCondition(const QString& orderCondition)
{
    m_orderIds.clear();
    const bool everyOrder = orderCondition.trimmed().isEmpty();
    const QString where = everyOrder ? QString() : QStringLiteral(" WHERE ") + orderCondition;
    // Every order: nearly every line is kept, and a page is found fastest walking the lines by id.
    applyFilter(
        QStringLiteral("order_id IN (SELECT `id` FROM `order`%1)").arg(where), everyOrder, Reading::InBackground);
    m_byOrderCondition = true;
    m_orderCondition = orderCondition.trimmed();
    m_searchByOrderCondition = true;
    emit filterDone();
}

bool OrderItemView::showsOrdersWhere(QString* orderCondition) const
{
    if (m_byOrderCondition && orderCondition)
        *orderCondition = m_orderCondition;
    return m_byOrderCondition;
}

void OrderItemView::filterBySelectedOrders(int orderId, const QList<int>& orderIds)
{
    m_currentOrderId = orderId;
    m_orderIds = orderIds.size() >= 2 ? orderIds : QList<int> { orderId };
    m_searchByOrderCondition = false;
    QStringList parts;
    for (int id : std::as_const(m_orderIds))
        parts << QStringLiteral(" order_id = %1 ").arg(id);
    // The lines of the orders chosen come from the list's own thread: the window answers while they come.
    applyFilter(parts.join(QStringLiteral(" OR ")), false, Reading::InBackground);
}

void OrderItemView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(actionPrint);
    menu.addAction(actionEdit);
    menu.addAction(actionColor);
    menu.addAction(actionCost);
    menu.addAction(exportAction());
    menu.exec(event->globalPos());
}

void OrderItemView::hideEvent(QHideEvent* event)
{
    if (m_filterPanel)
        m_filterPanel->hide();
    XTableView::hideEvent(event);
}

void OrderItemView::sendItemSelected()
{
    const QModelIndex current = currentIndex();
    emit itemSelected(current.isValid() ? idAt(current.row()) : 0);
}

void OrderItemView::add() { }

void OrderItemView::updateCost() { }

void OrderItemView::del()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        QMessageBox::information(this, tr("删除！"), tr("请选择需要删除的行。"), QMessageBox::Ok);
        return;
    }
    XQuestionDlg question(tr("您确定要删除第%1个产品吗？").arg(current.row() + 1), this);
    if (!question.ask())
        return;
    const int itemId = idAt(current.row());
    const int orderId = OrderItemModel::getOrderIdByItemId(itemId);
    if (!ownsOrder(orderId)) {
        XInfoDlg::information(
            this, tr("没有权限"), tr("改订单不属于 %1,不能操作").arg(UserModel::currentUser()->username));
        return;
    }
    // The stock its cutting list took goes back with the line, and the order's money follows the lines
    // that remain: all of it or nothing.
    QString error;
    if (!OrderEntrySave::removeLine(itemId, &error)) {
        XInfoDlg::information(this, tr("提示"), tr("删除失败") + QLatin1Char('\n') + error);
        return;
    }
    refresh();
}

void OrderItemView::edit()
{
    if (!m_editPrivilege.isEmpty() && !checkPrivilege(this, m_editPrivilege, tr("您没有编辑产品的权限")))
        return;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int itemId = idAt(current.row());
    // The line's own order: the list may show the lines of several orders.
    const int orderId = m_model->data(m_model->index(current.row(), ColOrderId)).toInt();
    OrderForm form(this);
    form.loadOrder(orderId);
    // The form lists the order's lines in its own order, whatever this list is sorted by: the
    // line is found by its id, never by the row number it has here.
    const OrderItemModel* lines = form.orderItemModel();
    for (int row = 0; row < lines->rowCount(); ++row) {
        if (lines->index(row, ColId).data().toInt() == itemId) {
            form.selectItemRow(row);
            break;
        }
    }
    if (!ownsOrder(orderId))
        form.lockWithNotice(tr("改订单不属于 %1,不能操作").arg(UserModel::currentUser()->username));
    form.exec();
    refresh();
}

void OrderItemView::print()
{
    const QModelIndexList rows = selectionModel()->selectedRows(ColId);
    if (rows.isEmpty()) {
        XInfoDlg::information(this, tr("打印"), tr("请选择需要打印的产品"));
        return;
    }
    QList<int> ids;
    for (const QModelIndex& index : rows)
        ids << idAt(index.row());
    emit needPrint(ids);
}

void OrderItemView::cost()
{
    CostDetailDlg dialog(this);
    dialog.exec();
}

void OrderItemView::setBackReason()
{
    BackReasonDlg dialog(this);
    dialog.exec();
}

void OrderItemView::configColor()
{
    if (colorDialog() && colorDialog()(this))
        refresh();
}

void OrderItemView::extCost()
{
    if (!checkPrivilege(this, QString::fromUtf8(privExtCost), tr("您没有编辑其它费用的权限")))
        return;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int orderId = m_model->data(m_model->index(current.row(), ColOrderId)).toInt();
    ExtCostDlg dialog(this);
    dialog.setOrderId(orderId);
    // Every save of the dialog stored the order's money with its costs.
    dialog.exec();
    refresh();
}

void OrderItemView::doFilter(const QString& filter)
{
    // A search tests texts of every line of its orders: its rows come when they are found.
    applyFilter(filter.trimmed().isEmpty() ? QString() : filter, false, Reading::InBackground);
    emit filterDone();
}

void OrderItemView::applyFilter(const QString& filter, bool keepsNearlyAll, Reading reading)
{
    m_byOrderCondition = false;
    m_model->setPagesInKeyOrder(keepsNearlyAll);
    if (reading == Reading::InBackground) {
        m_model->filterInBackground(filter);
        if (m_model->isReadingRows())
            return;
    } else {
        XSqlTabelModel::refilter(m_model, filter);
    }
    fitNumberColumns();
}

void OrderItemView::fitNumberColumns()
{
    // Fitted to the rows shown, not only to the captions: "7234.50" must not read "7…".
    ColumnFitter::fit(this, { 6, 7, 8, 9, 10, 11 });
    setColumnWidth(ColCost, 50);
}

void OrderItemView::showFilterPanel()
{
    if (!m_filterPanel) {
        m_filterPanel = new OrderItemFilter(this);
        connect(m_filterPanel, &OrderItemFilter::needFilter, this, &OrderItemView::doFilter);
        m_filterPanel->move(20, 400);
    }
    m_filterPanel->orderIds = m_orderIds;
    m_filterPanel->byOrderCondition = m_searchByOrderCondition;
    m_filterPanel->orderCondition = m_orderCondition;
    m_filterPanel->show();
    m_filterPanel->setFocus();
    m_filterPanel->setFloating(true);
    keepFloatingDockOffMenuBar(m_filterPanel);
    m_filterPanel->activateWindow();
}
