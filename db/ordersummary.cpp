#include "ordersummary.h"

#include "recordsql.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The upsert of the summary rows of the orders that meet orderCondition (a condition on `order` o, with
// bound values for its ? placeholders), each sum grouped over the lines of those orders only. byKeys: the
// lines and rows are read through their parent's key, from the order down, even where a table is small
// enough to scan, because the reads lock what they read, and a scan would lock every line and row of every
// order.
QString upsertSql(const QString& orderCondition, bool byKeys)
{
    const QString lines
        = byKeys ? QStringLiteral("`order_item` i FORCE INDEX (`order_id`)") : QStringLiteral("`order_item` i");
    const QString rows = byKeys ? QStringLiteral("STRAIGHT_JOIN `out_item` r FORCE INDEX (`order_item_id`)")
                                : QStringLiteral("JOIN `out_item` r");
    return QStringLiteral(
        "INSERT INTO `order_summary` (`order_id`, `line_money`, `line_quantity`, `line_pieces`, `line_cost`, "
        "`cut_count`, `cut_total`) "
        "SELECT o.`id`, COALESCE(l.`money`, 0), COALESCE(l.`quantity`, 0), COALESCE(l.`pieces`, 0), "
        "COALESCE(l.`cost`, 0), COALESCE(c.`count`, 0), COALESCE(c.`total`, 0) FROM `order` o "
        "LEFT JOIN (SELECT i.`order_id`, SUM(i.`money`) AS `money`, SUM(i.`quantity`) AS `quantity`, "
        "SUM(%2) AS `pieces`, SUM(i.`cost`) AS `cost` FROM `order` o JOIN %3 ON i.`order_id` = o.`id` "
        "WHERE %1 GROUP BY i.`order_id`) l ON l.`order_id` = o.`id` "
        "LEFT JOIN (SELECT i.`order_id`, SUM(r.`count`) AS `count`, SUM(r.`total`) AS `total` FROM `order` o "
        "JOIN %3 ON i.`order_id` = o.`id` %4 ON r.`order_item_id` = i.`id` "
        "WHERE %1 GROUP BY i.`order_id`) c ON c.`order_id` = o.`id` "
        "WHERE %1 "
        "ON DUPLICATE KEY UPDATE `line_money` = VALUES(`line_money`), `line_quantity` = VALUES(`line_quantity`), "
        "`line_pieces` = VALUES(`line_pieces`), `line_cost` = VALUES(`line_cost`), "
        "`cut_count` = VALUES(`cut_count`), `cut_total` = VALUES(`cut_total`)")
        .arg(orderCondition, OrderSummary::pieceCountSql(QStringLiteral("i.`spec`")), lines, rows);
}

bool run(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    return RecordSql::run(db, q, sql, values);
}

} // namespace

QString OrderSummary::pieceCountSql(const QString& column)
{
    // open: the first "("; close: the next ")" after it; inner: the text between them.
    const QString open = QStringLiteral("LOCATE('(', %1)").arg(column);
    const QString close = QStringLiteral("LOCATE(')', %1, %2 + 1)").arg(column, open);
    const QString inner = QStringLiteral("SUBSTRING(%1, %2 + 1, %3 - %2 - 1)").arg(column, open, close);
    return QStringLiteral(
        "(CASE WHEN %1 = 0 OR %2 = 0 THEN 0 "
        "WHEN %3 REGEXP '^ *[+-]?[0-9]{1,9} *$' THEN CAST(%3 AS SIGNED) "
        "WHEN %3 REGEXP '^ *[0-9]{1,9} *[*] *[0-9]{1,9} *$' "
        "THEN CAST(SUBSTRING_INDEX(%3, '*', 1) AS SIGNED) * CAST(SUBSTRING_INDEX(%3, '*', -1) AS SIGNED) "
        "ELSE 0 END)")
        .arg(open, close, inner);
}

bool OrderSummary::refresh(int orderId, const QSqlDatabase& db)
{
    if (orderId < 0)
        return true;
    return run(db, upsertSql(QStringLiteral("o.`id` = ?"), true), { orderId, orderId, orderId });
}

bool OrderSummary::remove(int orderId, const QSqlDatabase& db)
{
    return run(db, QStringLiteral("DELETE FROM `order_summary` WHERE `order_id` = ?"), { orderId });
}

bool OrderSummary::refreshAll(const QSqlDatabase& db)
{
    return run(db,
               QStringLiteral("DELETE s FROM `order_summary` s LEFT JOIN `order` o ON o.`id` = s.`order_id` "
                              "WHERE o.`id` IS NULL"),
               {})
        && run(db, upsertSql(QStringLiteral("1"), false), {});
}
