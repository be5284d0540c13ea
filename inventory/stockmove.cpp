#include "stockmove.h"

#include "globalparam.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "stockunits.h"

#include <QHash>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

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
    if (!RecordSql::run(q, sql, values))
        return false;
    if (affected)
        *affected = q.numRowsAffected();
    return true;
}

QString itemChange(const QString& amount)
{
    return QStringLiteral("`quantity` = ROUND(COALESCE(`quantity`, 0) + (%1), %2), `money` = ROUND(`quantity` * "
                          "COALESCE(`price_out`, 0), %3)")
        .arg(amount, QString::number(StockUnits::quantityDecimals()),
            QString::number(qMax(0, cachedPrecision(MoneyPrecision))));
}

bool lockItems(const QList<int>& ids)
{
    QList<int> sorted;
    for (int id : ids)
        if (id > 0)
            sorted << id;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.isEmpty())
        return true;
    QVariantList values;
    for (int id : std::as_const(sorted))
        values << id;
    return exec(QStringLiteral("SELECT `id` FROM `inventory` WHERE `id` IN (%1) ORDER BY `id` FOR UPDATE")
                    .arg(RecordSql::marks(int(values.size()))),
        values);
}

bool lockItemsOf(const QString& select, const QVariantList& values)
{
    const QList<int> ids = RecordSql::ids(select, values);
    if (ids.isEmpty() && RecordSql::lastStatementFailed())
        return false;
    return lockItems(ids);
}

bool item(int itemId, double delta, bool* reached)
{
    if (reached)
        *reached = true;
    if (itemId < 0)
        return true;
    int changed = 0;
    if (!exec(QStringLiteral("UPDATE `inventory` SET %1 WHERE `id` = ?").arg(itemChange(QStringLiteral("?"))),
            { StockUnits::quantity(delta), itemId }, &changed))
        return false;
    // An item left as it was (a delta of nothing) and a missing one both change no row: look.
    if (reached && changed == 0) {
        const QVariant found
            = RecordSql::value(QStringLiteral("SELECT 1 FROM `inventory` WHERE `id` = ? FOR UPDATE"), { itemId });
        if (!found.isValid() && RecordSql::lastStatementFailed())
            return false;
        *reached = found.isValid();
    }
    return true;
}

bool leftover(int pieceId, double delta, int lineId, bool checkScrap)
{
    if (pieceId < 0)
        return true;
    const int d = StockUnits::sumDecimals();
    int changed = 0;
    if (!exec(QStringLiteral("UPDATE `inventory_left` SET `length_left` = ROUND(COALESCE(`length_left`, 0) + ?, %1) "
                             "WHERE `id` = ?")
                  .arg(d),
            { delta, pieceId }, &changed))
        return false;
    if (delta < 0) {
        // A piece that is gone (taken below its scrap length, kept aside for another line) gives
        // nothing: the take fails instead of passing, or a later give-back would add length.
        if (changed == 0
            && !RecordSql::value(QStringLiteral("SELECT 1 FROM `inventory_left` WHERE `id` = ?"), { pieceId })
                    .isValid()) {
            qWarning("stock statement failed: leftover piece %d is no longer in stock", pieceId);
            return false;
        }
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
    if (changed > 0)
        return true;
    // The piece is kept aside: it gets the length there, and comes back to stock when this line's take
    // removed it or it is long enough again.
    int kept = 0;
    if (!exec(
            QStringLiteral("UPDATE `inventory_left_removed` SET `length_left` = ROUND(COALESCE(`length_left`, 0) + ?, "
                           "%1) WHERE `piece_id` = ?")
                .arg(d),
            { delta, pieceId }, &kept))
        return false;
    if (kept == 0)
        return true;
    const QString back
        = QStringLiteral("`piece_id` = ? AND (`removed_by` = ? OR `length_left` >= COALESCE(`trash`, 0))");
    int restored = 0;
    if (!exec(
            QStringLiteral("INSERT IGNORE INTO `inventory_left` (%1) SELECT %2 FROM `inventory_left_removed` WHERE %3")
                .arg(QLatin1String(kPieceColumns), QLatin1String(kKeptColumns), back),
            { pieceId, lineId }, &restored))
        return false;
    return restored == 0
        || exec(QStringLiteral("DELETE FROM `inventory_left_removed` WHERE ") + back, { pieceId, lineId });
}

bool releaseLines(const QString& condition, const QVariantList& values)
{
    return releaseSelected(
        QStringLiteral("SELECT `id`, `inventory_type`, `inventory_id`, `quantity` FROM `stock_out_item` WHERE %1")
            .arg(condition),
        values);
}

bool releaseSelected(const QString& select, const QVariantList& values)
{
    // The lines first, by the query's indexes, with what they took; every statement after names them
    // by id, so none of them looks through the stock-out lines of other orders. Nothing to give back
    // is the common case of a line saved for the first time: one look.
    QSqlQuery found;
    found.setForwardOnly(true);
    if (!RecordSql::run(found, select, values))
        return false;
    QVariantList ids;
    // What the lines took of each item (type 0, or none), summed in the order the lines come.
    QList<int> itemIds;
    QHash<int, double> itemTakes;
    // The same of each piece (type 1).
    QList<int> pieceIds;
    QHash<int, double> pieceTakes;
    while (found.next()) {
        ids << found.value(0);
        const bool piece = found.value(1).toInt() == 1;
        const bool stored = !found.value(2).isNull() && found.value(2).toInt() > 0;
        if (piece && stored) {
            const int id = found.value(2).toInt();
            if (!pieceTakes.contains(id))
                pieceIds << id;
            pieceTakes[id] += found.value(3).toDouble();
        }
        if (found.value(1).toInt() == 0 && stored) {
            const int item = found.value(2).toInt();
            if (!itemTakes.contains(item))
                itemIds << item;
            itemTakes[item] += found.value(3).toDouble();
        }
    }
    if (ids.isEmpty())
        return true;
    QStringList marks;
    for (int i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    const QString lines = marks.join(QLatin1String(", "));
    const int d = StockUnits::sumDecimals();
    // Pieces these lines took below their scrap length come back first, then every piece and item
    // gets its sum back, then the pieces these lines' bars left go, then the lines. Other lines' takes
    // stay as they are: a piece another line took below its scrap length gets its length back where it
    // is kept aside (and returns to stock once long enough again), and a piece these lines' bars left
    // that another line cut from stays in stock for that line.
    if (!pieceIds.isEmpty()) {
        int restored = 0;
        if (!exec(QStringLiteral("INSERT IGNORE INTO `inventory_left` (%1) SELECT %2 FROM `inventory_left_removed` "
                                 "FORCE INDEX (`idx_inventory_left_removed_by`) WHERE `removed_by` IN (%3)")
                      .arg(QLatin1String(kPieceColumns), QLatin1String(kKeptColumns), lines),
                ids, &restored))
            return false;
        if (restored > 0
            && !exec(QStringLiteral("DELETE `inventory_left_removed` FROM `inventory_left_removed` FORCE INDEX "
                                    "(`idx_inventory_left_removed_by`) WHERE `removed_by` IN (%1)")
                         .arg(lines),
                ids))
            return false;
        // Every piece by its key, whatever share of the pieces these are: the pieces in stock, then those
        // kept aside for other lines.
        const QString pieceMarks = RecordSql::marks(int(pieceIds.size()));
        const auto addBack = [&](const char* table, const char* key, const char* index, int* changed) {
            QString amounts = QStringLiteral("CASE `%1`").arg(QLatin1String(key));
            QVariantList values;
            for (int piece : std::as_const(pieceIds)) {
                amounts += QStringLiteral(" WHEN ? THEN ?");
                values << piece << pieceTakes.value(piece);
            }
            for (int piece : std::as_const(pieceIds))
                values << piece;
            return exec(QStringLiteral("UPDATE `%1` FORCE INDEX (%2) SET `length_left` = ROUND(COALESCE(`length_left`, "
                                       "0) + %3 END, %4) WHERE `%5` IN (%6)")
                            .arg(QLatin1String(table), QLatin1String(index), amounts, QString::number(d),
                                QLatin1String(key), pieceMarks),
                values, changed);
        };
        int keptByOthers = 0;
        if (!addBack("inventory_left", "id", "PRIMARY", nullptr)
            || !addBack("inventory_left_removed", "piece_id", "`idx_inventory_left_removed_piece`", &keptByOthers))
            return false;
        if (keptByOthers > 0) {
            const QString usable
                = QStringLiteral("`piece_id` IN (%1) AND `length_left` >= COALESCE(`trash`, 0)").arg(pieceMarks);
            QVariantList values;
            for (int piece : std::as_const(pieceIds))
                values << piece;
            int back = 0;
            if (!exec(
                    QStringLiteral("INSERT IGNORE INTO `inventory_left` (%1) SELECT %2 FROM "
                                   "`inventory_left_removed` FORCE INDEX (`idx_inventory_left_removed_piece`) WHERE %3")
                        .arg(QLatin1String(kPieceColumns), QLatin1String(kKeptColumns), usable),
                    values, &back))
                return false;
            if (back > 0
                && !exec(QStringLiteral("DELETE `inventory_left_removed` FROM `inventory_left_removed` FORCE INDEX "
                                        "(`idx_inventory_left_removed_piece`) WHERE %1")
                             .arg(usable),
                    values))
                return false;
        }
    }
    if (!itemIds.isEmpty()) {
        QString amounts = QStringLiteral("CASE `id`");
        QVariantList values;
        QStringList itemMarks;
        for (int item : std::as_const(itemIds)) {
            amounts += QStringLiteral(" WHEN ? THEN ?");
            values << item << itemTakes.value(item);
            itemMarks << QStringLiteral("?");
        }
        for (int item : std::as_const(itemIds))
            values << item;
        if (!exec(QStringLiteral("UPDATE `inventory` FORCE INDEX (PRIMARY) SET %1 WHERE `id` IN (%2)")
                      .arg(itemChange(amounts + QStringLiteral(" END")), itemMarks.join(QLatin1String(", "))),
                values))
            return false;
    }
    // Pieces these lines' bars left go, unless another line cut from them: such a piece stays for that
    // line, passed on to it as if its cut had left it, so that it goes when the last line holding a cut
    // of it gives its stock back (a leftover line may hold such a piece too).
    {
        const QString otherTakers
            = QStringLiteral("FROM `stock_out_item` o FORCE INDEX (`idx_stock_out_item_inventory`) "
                             "WHERE o.`inventory_type` = 1 AND o.`inventory_id` = %1 AND o.`id` "
                             "NOT IN (%2)");
        if (!exec(QStringLiteral(
                      "DELETE `inventory_left` FROM `inventory_left` FORCE INDEX (`idx_inventory_left_made_by`) "
                      "WHERE `stock_out_item_id` IN (%1) AND NOT EXISTS (SELECT 1 %2)")
                      .arg(lines, otherTakers.arg(QStringLiteral("`inventory_left`.`id`"), lines)),
                ids + ids))
            return false;
        const struct {
            const char* table;
            const char* piece;
            const char* index;
        } kept[] = { { "inventory_left", "`inventory_left`.`id`", "`idx_inventory_left_made_by`" },
            { "inventory_left_removed", "`inventory_left_removed`.`piece_id`",
                "`idx_inventory_left_removed_made_by`" } };
        for (const auto& k : kept)
            if (!exec(QStringLiteral("UPDATE `%1` FORCE INDEX (%2) SET `stock_out_item_id` = (SELECT MIN(o.`id`) %3) "
                                     "WHERE `stock_out_item_id` IN (%4)")
                          .arg(QLatin1String(k.table), QLatin1String(k.index),
                              otherTakers.arg(QLatin1String(k.piece), lines), lines),
                    ids + ids))
                return false;
    }
    return exec(QStringLiteral("DELETE s FROM %1 l STRAIGHT_JOIN `stock_out_item` s ON s.`id` = l.`id`")
                    .arg(RecordSql::idTable(int(ids.size()))),
        ids);
}
}
