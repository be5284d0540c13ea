#include "paymodel.h"

#include "columncaptions.h"
#include "globalparam.h"
#include "gridedits.h"
#include "listpages.h"
#include "ordermodel.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "sqlfilter.h"
#include "transactionguard.h"
#include "xsqltabelmodel.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace {
// The order row is the lock every write of a payment takes first, so two workstations entering or
// changing payments of one order run one after the other and each recompute sees the other's row. Beyond it a
// payment reads and changes the order's payments only: the lines and extra costs, which a line save of the same
// order may be holding, are not read.
bool lockOrder(int orderId)
{
    // A payment belongs to a stored order: no temporary id stands for one.
    return orderId >= 0 && OrderModel::lock(orderId);
}

QString whereClause(const QString& filter)
{
    return filter.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter;
}
}

PayModel::PayModel(QObject* parent)
    : QSqlTableModel(parent)
    , pages(new ListPages(this))
{
    setTable(QStringLiteral("pay"));
    setNew();
    setColumnCaptions(this,
        {
            { "order_id", QT_TR_NOOP("OrderId") },
            { "order_code", QT_TR_NOOP("订单号") },
            { "customer", QT_TR_NOOP("客户") },
            { "money_sum", QT_TR_NOOP("总金额") },
            { "money_cut", QT_TR_NOOP("优惠") },
            { "money_get", QT_TR_NOOP("已付") },
            { "pay_money", QT_TR_NOOP("本次付款") },
            { "pay_date", QT_TR_NOOP("付款日期") },
            { "money_left", QT_TR_NOOP("余款") },
            { "payee", QT_TR_NOOP("收款人") },
            { "usage", QT_TR_NOOP("用途") },
            { "method", QT_TR_NOOP("付款方式") },
            { "note", QT_TR_NOOP("备注") },
        });
}

PayModel::PayModel(int payId)
    : QSqlTableModel(nullptr)
{
    setNew();
    if (payId >= 0)
        load(payId);
}

PayModel::~PayModel() = default;

void PayModel::setNew()
{
    order_code.clear();
    customer.clear();
    money_sum = money_cut = money_get = pay_money = money_left = 0;
    pay_date = QDate::currentDate();
    payee.clear();
    usage.clear();
    method.clear();
    note.clear();
    forgetStoredRow();
}

void PayModel::describeColumns(RecordColumns& c)
{
    c("order_id", order_id)("order_code", order_code)("customer", customer)("money_sum", money_sum)(
        "money_cut", money_cut)("money_get", money_get)("pay_money", pay_money)("pay_date", pay_date)(
        "money_left", money_left)("payee", payee)("usage", usage)("method", method)("note", note);
}

bool PayModel::load(int payId)
{
    id = payId;
    return loadRecord(payId);
}

// Payments of neighbouring orders entered at once can deadlock on the payment index's gaps (the
// recompute's read of an order's payments locks them): the road runs the loser again.
bool PayModel::save()
{
    return RetryingTransaction::run({ this }, [this] { return saveOnce(); });
}

bool PayModel::saveOnce()
{
    TransactionGuard guard;
    // Locks first, reads after: the first plain read of a transaction fixes what its later plain reads see, so a
    // payment removed elsewhere while this save waited for the order would still seem there. The order the payment
    // is saved to is held first, then the payment itself, read with a locking read that sees it as it is now.
    if (!lockOrder(order_id)) {
        setSaveError(whyNoRow());
        return false;
    }
    const QVariant storedOrder = id >= 0
        ? RecordSql::value(QStringLiteral("SELECT `order_id` FROM `pay` WHERE `id` = ? FOR UPDATE"), { id })
        : QVariant();
    if (id >= 0 && !storedOrder.isValid()) {
        setSaveError(whyNoRow());
        return false;
    }
    // A payment moved to another order changes the money of both; the other order is held too (a deadlock with a
    // save that holds it and waits for this one is run again by the road).
    QList<int> orders { order_id };
    if (storedOrder.isValid() && storedOrder.toInt() != order_id) {
        if (!lockOrder(storedOrder.toInt())) {
            setSaveError(whyNoRow());
            return false;
        }
        orders << storedOrder.toInt();
    }
    if (!saveRecord())
        return false;
    for (int orderId : std::as_const(orders)) {
        if (!OrderModel::reCalculatePaid(orderId)) {
            setSaveError(DatabaseError);
            return false;
        }
    }
    if (!guard.commit()) {
        setSaveError(DatabaseError);
        return false;
    }
    return true;
}

bool PayModel::enter()
{
    return RetryingTransaction::run({ this }, [this] { return enterOnce(); });
}

bool PayModel::enterOnce()
{
    TransactionGuard guard;
    QVariantList order;
    if (!RecordSql::loadRow(QStringLiteral("SELECT `code`, `customer`, `money_sum`, `money_cut`, `money_get` "
                                           "FROM `order` WHERE `id` = ? FOR UPDATE"),
            { order_id }, &order)) {
        // A lock the server gave up on is not a deleted order.
        setSaveError(whyNoRow());
        return false;
    }
    id = -1;
    order_code = order.at(0).toString();
    customer = order.at(1).toString();
    money_sum = order.at(2).toDouble();
    money_cut = order.at(3).toDouble();
    money_get = order.at(4).toDouble();
    // Stored at the money precision, as every amount is: a difference of amounts carries binary noise.
    money_left = roundByPrecision(money_sum - money_cut - money_get - pay_money, MoneyPrecision);
    if (!saveRecord()) {
        id = -1;
        return false;
    }
    if (!OrderModel::reCalculatePaid(order_id) || !guard.commit()) {
        id = -1;
        setSaveError(DatabaseError);
        return false;
    }
    return true;
}

bool PayModel::remove()
{
    return remove(id);
}

bool PayModel::remove(int payId)
{
    // On the road: the order is held first, as every payment save holds it, and a lock given up runs again.
    return RetryingTransaction::run([payId] {
        const QVariant orderId
            = RecordSql::value(QStringLiteral("SELECT `order_id` FROM `pay` WHERE `id` = ?"), { payId });
        if (!orderId.isValid())
            return false;
        // A payment of an order deleted meanwhile still goes.
        if (!lockOrder(orderId.toInt()) && RecordSql::lastStatementFailed())
            return false;
        return RecordSql::affected(QStringLiteral("DELETE FROM `pay` WHERE `id` = ?"), { payId }) == 1
            && OrderModel::reCalculatePaid(orderId.toInt());
    });
}

double PayModel::sumPayByOrder(int orderId)
{
    return RecordSql::value(
        QStringLiteral("SELECT COALESCE(SUM(`pay_money`), 0) FROM `pay` WHERE `order_id` = ?"), { orderId })
        .toDouble();
}

double PayModel::sumPayByUsage(int orderId, const QString& usage)
{
    const QString text = usage.isEmpty() ? tr("订金") : usage;
    return RecordSql::value(QStringLiteral("SELECT COALESCE(SUM(`pay_money`), 0) FROM `pay` "
                                           "WHERE `order_id` = ? AND `usage` LIKE ? ESCAPE '!'"),
        { orderId, QStringLiteral("%") + SqlFilter::likeEscaped(text) + QStringLiteral("%") })
        .toDouble();
}

QMap<QString, double> PayModel::payList(int orderId)
{
    return payListByOrders({ orderId }).value(orderId);
}

QHash<int, QMap<QString, double>> PayModel::payListByOrders(const QList<int>& orderIds)
{
    QHash<int, QMap<QString, double>> payees;
    const QVariantList distinct = RecordSql::distinctIds(orderIds);
    if (distinct.isEmpty())
        return payees;
    // In the order they were entered: of several payments to one payee the last one's amount stays.
    const bool read = RecordSql::forEachRow(
        QStringLiteral("SELECT `order_id`, `payee`, `pay_money` FROM `pay` WHERE `order_id` IN (%1) ORDER BY `id`")
            .arg(RecordSql::marks(int(distinct.size()))),
        distinct,
        [&](const QSqlQuery& q) { payees[q.value(0).toInt()].insert(q.value(1).toString(), q.value(2).toDouble()); });
    if (!read)
        qWarning("payments of orders: %s", qPrintable(RecordSql::lastError()));
    return payees;
}

bool PayModel::select()
{
    return inPages && pages ? pages->select(selectStatement()) : QSqlTableModel::select();
}

void PayModel::fetchMore(const QModelIndex& parent)
{
    if (!inPages || !pages || !pages->fetchMore(parent))
        QSqlTableModel::fetchMore(parent);
}

QString PayModel::totalsStatement(const QString& filter)
{
    return QStringLiteral("SELECT COALESCE(SUM(`money_sum`), 0), COALESCE(SUM(`money_cut`), 0), "
                          "COALESCE(SUM(`pay_money`), 0), COALESCE(SUM(`money_left`), 0) FROM `pay`")
        + whereClause(filter);
}

PayModel::Totals PayModel::totalsOf(const QVariantList& row)
{
    Totals t;
    if (row.size() < 4)
        return t;
    t.moneySum = row.at(0).toDouble();
    t.moneyCut = row.at(1).toDouble();
    t.payMoney = row.at(2).toDouble();
    t.moneyLeft = row.at(3).toDouble();
    return t;
}

PayModel::Totals PayModel::totals(const QString& filter)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(totalsStatement(filter)) || !q.next())
        return Totals();
    return totalsOf({ q.value(0), q.value(1), q.value(2), q.value(3) });
}

bool PayModel::updateRowInTable(int row, const QSqlRecord& values)
{
    // Stored as the payment's own save stores it (its order held first, the order's money with it, on the
    // road), starting from the row as the list read it: a field another user changed since is refused.
    PayModel pay(-1);
    pay.takeEdit(GridEdits::readRow(this, row), values);
    if (!pay.save()) {
        const QString why
            = pay.saveError() == RowMissing ? tr("保存失败:这条付款记录已被其他用户删除。") : pay.saveErrorText();
        setLastError(QSqlError(why, QString(), QSqlError::StatementError));
        emit writeFailed(why);
        return false;
    }
    emit rowWritten(pay.order_id);
    return true;
}
