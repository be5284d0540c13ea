#include "orderstatistics.h"

#include "recordsql.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
// Ids bound a batch at a time: the server reads a short list through the key, where one list of every
// order the list shows costs it more than a pass over the table.
constexpr int batchSize = 1000;
}

OrderTotals OrderStatistics::compute(const QList<int>& orderIds, const QSqlDatabase& db, const std::atomic_bool* stop)
{
    OrderTotals totals;
    // Each order once, as an IN list counts it, whatever batch it falls in.
    const QVariantList ids = RecordSql::distinctIds(orderIds);
    // A batch that fails leaves its figures at 0, never the part the other batches summed.
    bool moneyRead = true;
    bool itemsRead = true;
    for (qsizetype from = 0; from < ids.size(); from += batchSize) {
        if (stop && *stop)
            return OrderTotals();
        const QVariantList batch = ids.mid(from, batchSize);
        const QString marks = RecordSql::marks(int(batch.size()));
        QSqlQuery money(db);
        if (RecordSql::run(db, money,
                QStringLiteral("SELECT SUM(`money_sum`), SUM(`money_get`) FROM `order` WHERE `id` IN (%1)").arg(marks),
                batch)
            && money.next()) {
            totals.moneySum += money.value(0).toDouble();
            totals.moneyGet += money.value(1).toDouble();
        } else {
            moneyRead = false;
        }
        QSqlQuery items(db);
        if (RecordSql::run(db, items,
                QStringLiteral("SELECT SUM(`order_item`.`quantity`), SUM(`door`.`count`), SUM(`door_ext`.`suit_count`) "
                               "FROM `order_item` JOIN `door` ON `door`.`order_item_id` = `order_item`.`id` "
                               "JOIN `door_ext` ON `door_ext`.`door_id` = `door`.`id` "
                               "WHERE `order_item`.`order_id` IN (%1)")
                    .arg(marks),
                batch)
            && items.next()) {
            totals.quantity += items.value(0).toDouble();
            totals.doorCount += items.value(1).toInt();
            totals.doorSuit += items.value(2).toInt();
        } else {
            itemsRead = false;
        }
    }
    if (!moneyRead)
        totals.moneySum = totals.moneyGet = 0;
    if (!itemsRead) {
        totals.quantity = 0;
        totals.doorCount = totals.doorSuit = 0;
    }
    return totals;
}
