/*
 * Reads and writes the additional costs of orders, acting as the list model of table ext_cost or
 * as a single record depending on the constructor used. Saving a cost, or removing one that
 * exists, runs in a transaction that first holds the order's row, then changes the cost, then
 * recalculates the order's money, so both change together or not at all. The sums and reasons of
 * one order come from the same grouped reading that serves many.
 */
#include "extcostmodel.h"

#include "ordermodel.h"
#include "recordsql.h"
#include "retryingtransaction.h"

#include <QCoreApplication>
#include <QSqlQuery>

ExtCostModel::ExtCostModel(QObject* parent)
    : QSqlTableModel(parent)
{
    setTable(QStringLiteral("ext_cost"));
    const struct {
        const char* field;
        const char* caption;
    } captions[] = {
        { "order_id", QT_TRANSLATE_NOOP("ExtCostModel", "OrderId") },
        { "name", QT_TRANSLATE_NOOP("ExtCostModel", "名称") },
        { "price", QT_TRANSLATE_NOOP("ExtCostModel", "单价") },
        { "quantity", QT_TRANSLATE_NOOP("ExtCostModel", "数量") },
        { "money", QT_TRANSLATE_NOOP("ExtCostModel", "金额") },
        { "reason", QT_TRANSLATE_NOOP("ExtCostModel", "原因") },
        { "unit", QT_TRANSLATE_NOOP("ExtCostModel", "单位") },
    };
    // Needs setTable() first: fieldIndex() looks the names up in the table's fields and would
    // return -1 without them.
    for (const auto& c : captions)
        setHeaderData(
            fieldIndex(QLatin1String(c.field)), Qt::Horizontal, QCoreApplication::translate("ExtCostModel", c.caption));
}

ExtCostModel::ExtCostModel(int costId)
    : QSqlTableModel(nullptr)
{
    if (costId >= 0)
        load(costId);
}

ExtCostModel::~ExtCostModel() = default;

void ExtCostModel::describeColumns(RecordColumns& c)
{
    // The id is not listed here; the record reaches it through recordId().
    c("order_id", order_id)("name", name)("price", price)("quantity", quantity)("unit", unit)("money", money)(
        "reason", reason);
}

void ExtCostModel::load(int costId)
{
    id = costId;
    // After a failed load the object still names the cost asked for, whatever the attempt left in
    // id.
    if (!loadRecord(costId))
        id = costId;
}

bool ExtCostModel::save()
{
    // The order's money follows its costs in the same transaction, its row held first.
    // A cost is never stored under an order another workstation removed.
    return RetryingTransaction::run({ this }, [this] {
        // A false lock has two causes, told apart here: a statement that failed, or an order that
        // no longer exists.
        if (!OrderModel::lock(order_id)) {
            setSaveError(RecordSql::lastStatementFailed() ? DatabaseError : RowMissing);
            return false;
        }
        // The recalculation comes after the write so that it counts this cost; a negative order_id
        // has no order to update.
        return saveRecord() && (order_id < 0 || OrderModel::reCalculateMoney(order_id));
    });
}

bool ExtCostModel::saveAll(int orderId, const QList<ExtCostModel*>& costs)
{
    QList<Record*> records;
    for (ExtCostModel* cost : costs)
        records << cost;
    return RetryingTransaction::run(records, [&] {
        if (!OrderModel::lock(orderId))
            return false;
        // The first refusal fails the whole run: if the second of three costs is refused, the
        // first is undone and the third is not tried.
        for (ExtCostModel* cost : costs)
            if (!cost->save())
                return false;
        return true;
    });
}

bool ExtCostModel::remove()
{
    return remove(id);
}

bool ExtCostModel::remove(int costId, bool* found)
{
    bool removed = false;
    const bool done = RetryingTransaction::run([costId, &removed] {
        // Reset on each attempt, because a retry runs this body again and an earlier try may have
        // set it.
        removed = false;
        const QVariant orderId
            = RecordSql::value(QStringLiteral("SELECT `order_id` FROM `ext_cost` WHERE `id` = ?"), { costId });
        // No value means either that the select failed, which fails the run, or that no such cost
        // exists, which leaves removed false.
        if (!orderId.isValid())
            return !RecordSql::lastStatementFailed() && Record::removeRow(QStringLiteral("ext_cost"), costId);
        if (!OrderModel::lock(orderId.toInt()))
            return false;
        // Zero rows means the cost vanished after its order id was read: still a success, but not
        // found. A negative count is a failure.
        const int rows = RecordSql::affected(QStringLiteral("DELETE FROM `ext_cost` WHERE `id` = ?"), { costId });
        removed = rows > 0;
        return rows >= 0 && (orderId.toInt() < 0 || OrderModel::reCalculateMoney(orderId.toInt()));
    });
    // A delete undone by a failed recalculation must not be reported as found, hence both
    // conditions.
    if (found)
        *found = done && removed;
    return done;
}

double ExtCostModel::getMoneyByOrder(int orderId)
{
    // An order without costs has no entry, and value() then yields a default OrderCosts with money
    // 0.
    return getByOrders({ orderId }).value(orderId).money;
}

QStringList ExtCostModel::getReasons(int orderId)
{
    return getByOrders({ orderId }).value(orderId).reasons;
}

QString ExtCostModel::getReasonsText(int orderId)
{
    QString text;
    for (const QString& reason : getReasons(orderId))
        text += reason + QStringLiteral(";\n");
    return text;
}

QHash<int, ExtCostModel::OrderCosts> ExtCostModel::getByOrders(const QList<int>& orderIds)
{
    QHash<int, OrderCosts> out;
    const QVariantList ids = RecordSql::distinctIds(orderIds);
    // An empty IN list is not valid SQL, so nothing is asked for without ids.
    if (ids.isEmpty())
        return out;
    RecordSql::forEachRow(QStringLiteral("SELECT `order_id`, `money`, `reason` FROM `ext_cost` WHERE `order_id` IN "
                                         "(%1) ORDER BY `id`")
                              .arg(RecordSql::marks(int(ids.size()))),
        ids, [&](const QSqlQuery& q) {
            // The entry is created by the order's first row; rows of 20 and 5.5 add up to 25.5
            // with two reasons.
            OrderCosts& costs = out[q.value(0).toInt()];
            costs.money += q.value(1).toDouble();
            costs.reasons << q.value(2).toString();
        });
    return out;
}

QList<int> ExtCostModel::getIdsByOrderId(int orderId)
{
    return RecordSql::ids(
        QStringLiteral("SELECT `id` FROM `ext_cost` WHERE `order_id` = ? ORDER BY `id`"), { orderId });
}
