#include "orderstatistics.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

OrderTotals OrderStatistics::compute(const QList<int>& orderIds)
{
    OrderTotals totals;
    if (orderIds.isEmpty())
        return totals;
    // The ids are integers formatted here, never outside text.
    QStringList parts;
    parts.reserve(orderIds.size());
    for (int id : orderIds)
        parts << QString::number(id);
    const QString ids = parts.join(QLatin1Char(','));

    QSqlQuery money;
    if (money.exec(QStringLiteral("SELECT SUM(`money_sum`), SUM(`money_get`) FROM `order` WHERE `id` IN (%1)").arg(ids))
        && money.next()) {
        totals.moneySum = money.value(0).toDouble();
        totals.moneyGet = money.value(1).toDouble();
    }
    QSqlQuery items;
    if (items.exec(
            QStringLiteral("SELECT SUM(`order_item`.`quantity`), SUM(`door`.`count`), SUM(`door_ext`.`suit_count`) "
                           "FROM `order_item` JOIN `door` ON `door`.`order_item_id` = `order_item`.`id` "
                           "JOIN `door_ext` ON `door_ext`.`door_id` = `door`.`id` "
                           "WHERE `order_item`.`order_id` IN (%1)")
                .arg(ids))
        && items.next()) {
        totals.quantity = items.value(0).toDouble();
        totals.doorCount = items.value(1).toInt();
        totals.doorSuit = items.value(2).toInt();
    }
    return totals;
}
