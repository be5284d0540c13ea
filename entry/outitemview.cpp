#include "outitemview.h"

#include "columnfitter.h"
#include "fitdelegate.h"
#include "floatingdock.h"
#include "listpages.h"
#include "orderentrysave.h"
#include "orderitemmodel.h"
#include "outitemfilter.h"
#include "outitemmodel.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "xinfodlg.h"
#include "xsqltabelmodel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSqlQuery>

namespace {
enum OutColumn { OutColId = 0, OutColOrderItemId = 1, OutColStockFlag = 11 };
}

OutItemView::OutItemView(QWidget* parent)
    : XTableView(parent)
    , m_model(new OutItemModel(this))
    , m_filterAction(new QAction(tr("筛选"), this))
{
    setModel(m_model);
    // Every line shown fits the columns to its rows, mostly the same texts again.
    FitDelegate::install(this);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The rows are shown here, not typed: a row typed outside its line's save would change without the
    // stock its pieces take following it.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setColumnHidden(OutColId, true);
    setColumnHidden(OutColOrderItemId, true);
    setColumnHidden(OutColStockFlag, true);
    setWindowTitle(tr("材料列表"));
    connect(m_filterAction, &QAction::triggered, this, &OutItemView::showFilterPanel);
    showByOrderItem(-1);
}

void OutItemView::showByOrderItem(int orderItemId)
{
    m_orderItemId = orderItemId;
    applyFilter(QStringLiteral("order_item_id = %1").arg(orderItemId));
    ColumnFitter::fit(this, { 4, 5, 6, 8, 9, 10 });
}

void OutItemView::showByOrderItem(OrderItemModel* item)
{
    if (item)
        showByOrderItem(item->id);
}

void OutItemView::showOrderItem(int orderItemId)
{
    m_byOrders = false;
    m_orderItemIds = { orderItemId };
    m_byCondition = false;
    m_conditionKeepsNearlyAll = false;
    showByOrderItem(orderItemId);
}

void OutItemView::showOrderItems(const QList<int>& orderItemIds)
{
    m_byOrders = false;
    m_orderItemIds = orderItemIds;
    m_byCondition = false;
    m_conditionKeepsNearlyAll = false;
    filterByKeywords(QString());
}

void OutItemView::showOrdersWhere(const QString& orderCondition)
{
    const QString condition = orderCondition.trimmed();
    const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    m_orderItemIds.clear();
    m_orderItemCondition = QStringLiteral("order_id IN (SELECT `id` FROM `order`%1)").arg(where);
    m_byCondition = true;
    m_conditionKeepsNearlyAll = condition.isEmpty();
    m_byOrders = true;
    m_orderCondition = condition;
    filterByKeywords(QString());
}

bool OutItemView::showsOrdersWhere(QString* orderCondition) const
{
    const bool byOrders = m_byOrders && m_byCondition && m_keyword.isEmpty();
    if (byOrders && orderCondition)
        *orderCondition = m_orderCondition;
    return byOrders;
}

void OutItemView::showOrderItemsWhere(const QString& orderItemCondition, bool keepsNearlyAll)
{
    m_byOrders = false;
    m_orderItemIds.clear();
    m_orderItemCondition = orderItemCondition;
    m_byCondition = true;
    m_conditionKeepsNearlyAll = keepsNearlyAll;
    filterByKeywords(QString());
}

void OutItemView::filterByKeywords(const QString& keyword)
{
    m_keyword = keyword;
    QStringList ids;
    for (int id : std::as_const(m_orderItemIds))
        ids << QString::number(id);
    const QString where
        = m_orderItemCondition.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_orderItemCondition;
    const QString idClause = m_byCondition
        ? QStringLiteral(" order_item_id IN (SELECT `id` FROM `order_item`%1)").arg(where)
        : QStringLiteral(" order_item_id IN ( %1 )")
              .arg(ids.isEmpty() ? QStringLiteral("-1") : ids.join(QLatin1Char(',')));
    QString filter = idClause;
    if (!keyword.isEmpty()) {
        // The keyword is matched as typed: quoted, and with its wildcard characters matching themselves.
        const QStringList columns { QStringLiteral("`name`"), QStringLiteral("`size`"), QStringLiteral("`note`"),
            QStringLiteral("`spec`"), QStringLiteral("`item_name`"), QStringLiteral("`color`") };
        filter = QStringLiteral(" ( %1 ) ").arg(SqlFilter::contains(columns, keyword)) + QStringLiteral(" AND ")
            + idClause;
    }
    // Without a keyword, the rows of nearly every line are nearly every row: a page is found fastest
    // walking the rows by id. Rows of some orders or lines (a month): their ids first, then the rows.
    const bool nearlyAll = m_byCondition && m_conditionKeepsNearlyAll && keyword.isEmpty();
    applyFilter(filter, nearlyAll, m_byCondition && !nearlyAll);
    emit filterDone();
}

void OutItemView::applyFilter(const QString& filter, bool keepsNearlyAll, bool keepsSome)
{
    m_model->setPagesInKeyOrder(keepsNearlyAll);
    m_model->setPagesByKeysFirst(keepsSome);
    // A list read in pages (the statistics window's rows of every order) reads them on its own thread; the rows
    // of one line are read here.
    ListPages::filterElsewhere(m_model, filter);
}

void OutItemView::showFilterPanel()
{
    if (!m_filterPanel) {
        m_filterPanel = new OutItemFilter(this);
        connect(m_filterPanel, &OutItemFilter::needFilter, this, &OutItemView::filterByKeywords);
        m_filterPanel->move(900, 450);
    }
    m_filterPanel->show();
    m_filterPanel->setFocus();
    m_filterPanel->setFloating(true);
    keepFloatingDockOffMenuBar(m_filterPanel);
    m_filterPanel->activateWindow();
}

void OutItemView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(m_filterAction);
    menu.addAction(exportAction());
    menu.exec(event->globalPos());
}

void OutItemView::hideEvent(QHideEvent* event)
{
    if (m_filterPanel)
        m_filterPanel->hide();
    XTableView::hideEvent(event);
}

void OutItemView::addRow()
{
    QString error;
    if (OrderEntrySave::addRow(m_orderItemId, &error) >= 0)
        refresh();
    else
        XInfoDlg::information(this, tr("提示"), error);
}

void OutItemView::delRow()
{
    if (!currentIndex().isValid())
        return;
    QList<int> ids;
    for (const QModelIndex& index : selectionModel()->selectedRows(OutColId))
        ids << index.data().toInt();
    for (int id : std::as_const(ids)) {
        QString error;
        if (!OrderEntrySave::removeRow(id, &error))
            XInfoDlg::information(this, tr("提示"), tr("删除失败") + QLatin1Char('\n') + error);
    }
    refresh();
}
