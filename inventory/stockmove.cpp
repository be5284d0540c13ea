#include "stockmove.h"

#include "stockunits.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// A piece's columns, and the same columns of a piece kept aside (its own id as `piece_id`).
const char* const kPieceColumns
    = "`id`, `inventory_id`, `name`, `spec`, `color`, `unit`, `length`, `length_left`, `left_date`, `trash`, "
      "`stock_out_item_id`";
const char* const kKeptColumns
    = "`piece_id`, `inventory_id`, `name`, `spec`, `color`, `unit`, `length`, `length_left`, `left_date`, `trash`, "
      "`stock_out_item_id`";
}

namespace StockMove {

bool exec(const QString& sql, const QVariantList& values, int* affected)
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("stock statement failed: %s: %s", qPrintable(sql.simplified()), qPrintable(q.lastError().text()));
        return false;
    }
    if (affected)
        *affected = q.numRowsAffected();
    return true;
}

bool item(int itemId, double delta)
{
    if (itemId < 0)
        return true;
    // Assignments of one table run left to right: the money takes the new quantity.
    return exec(QStringLiteral("UPDATE `inventory` SET `quantity` = COALESCE(`quantity`, 0) + ?, "
                               "`money` = `quantity` * COALESCE(`price_out`, 0) WHERE `id` = ?"),
        { delta, itemId });
}

bool leftover(int pieceId, double delta, int lineId, bool checkScrap)
{
    if (pieceId < 0)
        return true;
    const int d = StockUnits::lengthDecimals();
    int changed = 0;
    if (!exec(QStringLiteral("UPDATE `inventory_left` SET `length_left` = ROUND(COALESCE(`length_left`, 0) + ?, %1) "
                             "WHERE `id` = ?")
                  .arg(d),
            { delta, pieceId }, &changed))
        return false;
    if (delta < 0) {
        if (!checkScrap)
            return true;
        // Below its scrap length the piece leaves the stock, kept aside for the line that took it.
        int kept = 0;
        if (!exec(QStringLiteral("REPLACE INTO `inventory_left_removed` (%1, `removed_by`) SELECT %2, ? "
                                 "FROM `inventory_left` WHERE `id` = ? AND `length_left` < COALESCE(`trash`, 0)")
                      .arg(QLatin1String(kKeptColumns), QLatin1String(kPieceColumns)),
                { lineId, pieceId }, &kept))
            return false;
        return kept == 0
            || exec(
                QStringLiteral("DELETE FROM `inventory_left` WHERE `id` = ? AND `length_left` < COALESCE(`trash`, 0)"),
                { pieceId });
    }
    if (changed > 0 || lineId < 0)
        return true;
    // The piece is gone: bring it back if this line's take removed it.
    int restored = 0;
    if (!exec(QStringLiteral("INSERT IGNORE INTO `inventory_left` (%1) SELECT `piece_id`, `inventory_id`, `name`, "
                             "`spec`, `color`, `unit`, `length`, ROUND(COALESCE(`length_left`, 0) + ?, %2), "
                             "`left_date`, `trash`, `stock_out_item_id` FROM `inventory_left_removed` WHERE "
                             "`piece_id` = ? AND `removed_by` = ?")
                  .arg(QLatin1String(kPieceColumns))
                  .arg(d),
            { delta, pieceId, lineId }, &restored))
        return false;
    return restored == 0
        || exec(QStringLiteral("DELETE FROM `inventory_left_removed` WHERE `piece_id` = ? AND `removed_by` = ?"),
            { pieceId, lineId });
}

bool releaseLines(const QString& condition, const QVariantList& values)
{
    const QString lines = QStringLiteral("SELECT `id` FROM `stock_out_item` WHERE %1").arg(condition);
    const int d = StockUnits::lengthDecimals();
    // Pieces these lines took below their scrap length come back first, then every piece and item
    // gets its sum back, then the pieces these lines' bars left go, then the lines.
    int restored = 0;
    if (!exec(QStringLiteral("INSERT IGNORE INTO `inventory_left` (%1) SELECT %2 FROM `inventory_left_removed` "
                             "WHERE `removed_by` IN (%3)")
                  .arg(QLatin1String(kPieceColumns), QLatin1String(kKeptColumns), lines),
            values, &restored))
        return false;
    if (restored > 0
        && !exec(QStringLiteral("DELETE FROM `inventory_left_removed` WHERE `removed_by` IN (%1)").arg(lines), values))
        return false;
    if (!exec(QStringLiteral("UPDATE `inventory_left` p JOIN (SELECT `inventory_id`, SUM(`quantity`) AS q FROM "
                             "`stock_out_item` WHERE (%1) AND `inventory_type` = 1 GROUP BY `inventory_id`) s "
                             "ON p.`id` = s.`inventory_id` SET p.`length_left` = ROUND(COALESCE(p.`length_left`, 0) "
                             "+ s.q, %2)")
                  .arg(condition)
                  .arg(d),
            values))
        return false;
    int items = 0;
    if (!exec(QStringLiteral("UPDATE `inventory` i JOIN (SELECT `inventory_id`, SUM(`quantity`) AS q FROM "
                             "`stock_out_item` WHERE (%1) AND COALESCE(`inventory_type`, 0) = 0 GROUP BY "
                             "`inventory_id`) s ON i.`id` = s.`inventory_id` SET i.`quantity` = "
                             "COALESCE(i.`quantity`, 0) + s.q")
                  .arg(condition),
            values, &items))
        return false;
    // A statement over several tables sets its columns in no promised order: the money follows apart.
    if (items > 0
        && !exec(QStringLiteral("UPDATE `inventory` SET `money` = `quantity` * COALESCE(`price_out`, 0) WHERE `id` IN "
                                "(SELECT `inventory_id` FROM `stock_out_item` WHERE (%1) AND "
                                "COALESCE(`inventory_type`, 0) = 0)")
                     .arg(condition),
            values))
        return false;
    if (!exec(QStringLiteral("DELETE FROM `inventory_left` WHERE `stock_out_item_id` IN (%1)").arg(lines), values))
        return false;
    return exec(QStringLiteral("DELETE FROM `stock_out_item` WHERE %1").arg(condition), values);
}
}
