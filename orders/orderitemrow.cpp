/*
 * Reads order lines with their door data and strips bracketed parts from descriptions.
 * loadByOrder() and loadByOrders() share readLines(), which keeps lines without a door and hands
 * on one row per line; loadWithDoorData() has its own query, which leaves such lines out. A failed
 * read is logged and the lines collected so far are returned, so an empty result can also mean a
 * failed read.
 */
#include "orderitemrow.h"

#include "recordsql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <functional>

QString OrderItemRow::plainDescription() const
{
    return withoutBrackets(description);
}

// Copies the text around the bracket pairs: "oak[left]door" becomes "oakdoor". Pairs do not nest,
// since the first "]" after a "[" ends the part: "a[b[c]d]e" gives "ad]e".
QString OrderItemRow::withoutBrackets(const QString& description)
{
    QString out;
    int pos = 0;
    while (pos < description.size()) {
        const int open = description.indexOf(QLatin1Char('['), pos);
        const int close = open < 0 ? -1 : description.indexOf(QLatin1Char(']'), open);
        if (open < 0 || close < 0) {
            out += description.mid(pos);
            break;
        }
        out += description.mid(pos, open - pos);
        pos = close + 1;
    }
    return out;
}

namespace {
// The lines of the orders whose ids are bound, with their first door and its first extra row, handed on
// by order id in line id order.
bool readLines(const QVariantList& orderIds, const std::function<void(int orderId, const OrderItemRow&)>& take)
{
    // An empty IN () is not valid SQL, so no orders means no query, and that counts as success.
    if (orderIds.isEmpty())
        return true;
    // Comparing with the previous id is enough because the rows are sorted by line id, so the
    // repeats of a line stand together. The further sorting by door and extra row id decides which
    // of them comes first.
    int lastId = -1;
    return RecordSql::forEachRow(
        QStringLiteral("SELECT i.`id`, i.`name`, i.`code`, i.`spec`, i.`description`, i.`quantity`, i.`unit`, "
                       "i.`price`, i.`money`, i.`order_code`, i.`customer`, d.`width`, d.`height`, d.`count`, "
                       "d.`product_size`, e.`color`, i.`order_id` FROM `order_item` i "
                       "LEFT JOIN `door` d ON d.`order_item_id` = i.`id` "
                       "LEFT JOIN `door_ext` e ON e.`door_id` = d.`id` WHERE i.`order_id` IN (%1) "
                       "ORDER BY i.`id`, d.`id`, e.`id`")
            .arg(RecordSql::marks(int(orderIds.size()))),
        orderIds, [&](const QSqlQuery& q) {
            const int id = q.value(0).toInt();
            // A line has one door and a door one extra row; should there be more, the first counts.
            if (id == lastId)
                return;
            lastId = id;
            // Values are read by position, so these numbers have to follow the SELECT list. For a
            // line without a door the LEFT JOINs give NULL, which turns into 0 or empty text.
            OrderItemRow l;
            l.id = id;
            l.name = q.value(1).toString();
            l.code = q.value(2).toString();
            l.spec = q.value(3).toString();
            l.description = q.value(4).toString();
            l.quantity = q.value(5).toDouble();
            l.unit = q.value(6).toString();
            l.price = q.value(7).toDouble();
            l.money = q.value(8).toDouble();
            l.order_code = q.value(9).toString();
            l.customer = q.value(10).toString();
            l.width = q.value(11).toInt();
            l.height = q.value(12).toInt();
            l.doorCount = q.value(13).toInt();
            l.productSize = q.value(14).toString();
            l.doorColor = q.value(15).toString();
            take(q.value(16).toInt(), l);
        });
}
}

QList<OrderItemRow> OrderItemRow::loadByOrder(int orderId)
{
    QList<OrderItemRow> lines;
    if (!readLines({ orderId }, [&](int, const OrderItemRow& l) { lines << l; }))
        qWarning("order lines of %d: %s", orderId, qPrintable(RecordSql::lastError()));
    return lines;
}

// The entry of an order is created with its first line, so an order without lines has no key;
// value() on the result then gives an empty list.
QHash<int, QList<OrderItemRow>> OrderItemRow::loadByOrders(const QList<int>& orderIds)
{
    QHash<int, QList<OrderItemRow>> lines;
    if (!readLines(RecordSql::distinctIds(orderIds), [&](int orderId, const OrderItemRow& l) { lines[orderId] << l; }))
        qWarning("order lines: %s", qPrintable(RecordSql::lastError()));
    return lines;
}

// The inner joins drop lines without a door or without an extra row. Fields outside the SELECT
// list, such as quantity and price, keep their defaults in these rows.
QList<OrderItemRow> OrderItemRow::loadWithDoorData(const QList<int>& orderIds, bool byColor)
{
    QList<OrderItemRow> lines;
    if (orderIds.isEmpty())
        return lines;
    QVariantList values;
    for (int orderId : orderIds)
        values << orderId;
    const bool read = RecordSql::forEachRow(
        QStringLiteral("SELECT i.`id`, i.`order_code`, i.`customer`, i.`name`, i.`code`, e.`color`, d.`width`, "
                       "d.`height`, i.`description` FROM `order_item` i "
                       "JOIN `door` d ON d.`order_item_id` = i.`id` JOIN `door_ext` e ON e.`door_id` = d.`id` "
                       "WHERE i.`order_id` IN (%1) ORDER BY %2")
            .arg(RecordSql::marks(int(values.size())),
                byColor ? QStringLiteral("e.`color`, i.`id`") : QStringLiteral("i.`id`")),
        values, [&](const QSqlQuery& q) {
            OrderItemRow l;
            l.id = q.value(0).toInt();
            l.order_code = q.value(1).toString();
            l.customer = q.value(2).toString();
            l.name = q.value(3).toString();
            l.code = q.value(4).toString();
            l.doorColor = q.value(5).toString();
            l.width = q.value(6).toInt();
            l.height = q.value(7).toInt();
            l.description = q.value(8).toString();
            lines << l;
        });
    if (!read)
        qWarning("lines with door data: %s", qPrintable(RecordSql::lastError()));
    return lines;
}
