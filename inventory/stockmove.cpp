#include "stockmove.h"

#include "autostockutil.h"
#include "globalparam.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "stockclaim.h"
#include "stockcode.h"
#include "stockunits.h"

#include <QCoreApplication>

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>

namespace {
// A piece's columns, and the same columns of a piece kept aside (its own id as `piece_id`).
const char* const kPieceColumns
    = "`id`, `inventory_id`, `name`, `spec`, `color`, `unit`, `length`, `length_left`, `left_date`, `trash`, "
      "`stock_out_item_id`, `length_made`, `bar_piece_id`";
// Ids locked by one statement: well below the thousand at which the server turns an IN list into a table
// of its own to join.
constexpr qsizetype kLockBatch = 500;
const char* const kKeptColumns
    = "`piece_id`, `inventory_id`, `name`, `spec`, `color`, `unit`, `length`, `length_left`, `left_date`, `trash`, "
      "`stock_out_item_id`, `length_made`, `bar_piece_id`";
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

bool lockStock(const QList<int>& items, const QList<int>& pieces, const QList<int>& keptPieces, QVariantList* keptRows)
{
    StockClaim::noteStock(items, pieces + keptPieces);
    const auto sorted = [](QList<int> ids) {
        ids.removeIf([](int id) { return id < 1; });
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    };
    // Through the key in bounded batches: a long IN list, or one that is a large share of the table, the
    // server would rather scan, and a locking scan locks every material's stock. What each batch found is
    // read as it stands now.
    const auto lockEach = [](const QList<int>& ids, const QString& sql, QList<int>* found) {
        for (qsizetype from = 0; from < ids.size(); from += kLockBatch) {
            QVariantList values;
            for (int id : ids.mid(from, kLockBatch))
                values << id;
            QSqlQuery q;
            q.setForwardOnly(true);
            if (!RecordSql::run(q, sql.arg(RecordSql::marks(int(values.size()))), values))
                return false;
            while (found && q.next())
                *found << q.value(0).toInt();
        }
        return true;
    };
    // Pieces kept aside are not looked for in stock: a locking look for a row that is not there locks the
    // gap where pieces come back to stock.
    QList<int> inStockWanted = sorted(pieces);
    const QList<int> candidates = sorted(keptPieces);
    if (!candidates.isEmpty()) {
        QVariantList values;
        for (int id : candidates)
            values << id;
        QList<int> aside = sorted(RecordSql::ids(QStringLiteral("SELECT `piece_id` FROM `inventory_left_removed` FORCE "
                                                                "INDEX (`idx_inventory_left_removed_piece`) WHERE "
                                                                "`piece_id` IN (%1)")
                                                     .arg(RecordSql::marks(int(values.size()))),
            values));
        if (aside.isEmpty() && RecordSql::lastStatementFailed())
            return false;
        inStockWanted.removeIf([&](int id) { return std::binary_search(aside.cbegin(), aside.cend(), id); });
    }
    QList<int> inStock;
    if (!lockEach(sorted(items),
            QStringLiteral("SELECT `id` FROM `inventory` FORCE INDEX (PRIMARY) WHERE `id` IN (%1) ORDER BY `id` FOR "
                           "UPDATE"),
            nullptr)
        || !lockEach(inStockWanted,
            QStringLiteral("SELECT `id` FROM `inventory_left` FORCE INDEX (PRIMARY) WHERE `id` IN (%1) ORDER BY `id` "
                           "FOR UPDATE"),
            &inStock))
        return false;
    // The pieces of keptPieces that are not in stock are looked for where pieces are kept aside, by their
    // key: every later change of them names the rows found here by their own.
    QList<int> kept = sorted(keptPieces);
    kept.removeIf([&](int id) { return std::binary_search(inStock.cbegin(), inStock.cend(), id); });
    if (kept.isEmpty())
        return true;
    QList<int> rows;
    if (!lockEach(kept,
            QStringLiteral("SELECT `id` FROM `inventory_left_removed` FORCE INDEX (`idx_inventory_left_removed_piece`) "
                           "WHERE `piece_id` IN (%1) ORDER BY `piece_id` FOR UPDATE"),
            &rows))
        return false;
    if (keptRows)
        for (int row : std::as_const(rows))
            *keptRows << row;
    return true;
}

bool lockItems(const QList<int>& ids)
{
    return lockStock(ids, {});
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

bool leftover(int pieceId, double delta, int lineId, bool checkScrap, PieceTake* take)
{
    if (take)
        *take = PieceTake::Taken;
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
        // A piece that is gone (taken below its scrap length, kept aside for another line, gone back with
        // its bar) gives nothing: the take fails instead of passing, or a later give-back would add
        // length. Looked for by a locking read, which sees the piece as it stands now: a plain read sees
        // it as the transaction's first read did, before another station took it.
        if (changed == 0
            && !RecordSql::value(
                QStringLiteral("SELECT 1 FROM `inventory_left` WHERE `id` = ? FOR UPDATE"), { pieceId })
                    .isValid()) {
            if (take && !RecordSql::lastStatementFailed())
                *take = PieceTake::Gone;
            return false;
        }
        // Nor does a piece give more than it holds: the same length would be issued twice.
        if (changed > 0) {
            const QVariant held = RecordSql::value(
                QStringLiteral("SELECT `length_left` FROM `inventory_left` WHERE `id` = ? FOR UPDATE"), { pieceId });
            if (!held.isValid())
                return false;
            if (held.toDouble() < -StockUnits::lengthTolerance()) {
                if (take)
                    *take = PieceTake::Short;
                return false;
            }
        }
        if (!checkScrap)
            return true;
        // Below its scrap length the piece leaves the stock, kept aside for the line that took it.
        return keepAside({ { pieceId, lineId } });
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

bool keepAside(const QHash<int, int>& takers, int* kept)
{
    if (kept)
        *kept = 0;
    if (takers.isEmpty())
        return true;
    QVariantList ids;
    for (auto it = takers.cbegin(); it != takers.cend(); ++it)
        ids << it.key();
    const QString below = QStringLiteral("`id` IN (%1) AND `length_left` < COALESCE(`trash`, 0)")
                              .arg(RecordSql::marks(int(ids.size())));
    // Read (the caller holds the pieces) and written row by row as values: an INSERT ... SELECT would hold
    // the table's counter of ids to its end, and two stations' such statements deadlock over it.
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!RecordSql::run(q,
            QStringLiteral("SELECT %1 FROM `inventory_left` FORCE INDEX (PRIMARY) WHERE %2 ORDER BY `id`")
                .arg(QLatin1String(kPieceColumns), below),
            ids))
        return false;
    QStringList rows;
    QVariantList values;
    // The record is made anew at each call: asked once, not for every value.
    const int columns = q.record().count();
    const QString row = QStringLiteral("(%1?)").arg(QStringLiteral("?, ").repeated(columns));
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            values << q.value(c);
        const int taker = takers.value(q.value(0).toInt());
        values << (taker > 0 ? QVariant(taker) : QVariant());
        rows << row;
    }
    if (rows.isEmpty())
        return true;
    if (kept)
        *kept = int(rows.size());
    return exec(QStringLiteral("INSERT INTO `inventory_left_removed` (%1, `removed_by`) VALUES ")
                       .arg(QLatin1String(kKeptColumns))
                   + rows.join(QLatin1String(", ")),
               values)
        && exec(
            QStringLiteral(
                "DELETE p FROM %1 t STRAIGHT_JOIN `inventory_left` p FORCE INDEX (PRIMARY) ON p.`id` = t.`id` WHERE "
                "p.`length_left` < COALESCE(p.`trash`, 0)")
                .arg(RecordSql::idTable(int(ids.size()))),
            ids);
}

bool releaseLines(const QString& condition, const QVariantList& values)
{
    return releaseSelected(
        QStringLiteral("SELECT `id`, `inventory_type`, `inventory_id`, `quantity` FROM `stock_out_item` WHERE %1")
            .arg(condition),
        values);
}

namespace {
    // The stock-out lines a give-back selects: what they took of each item and piece, and the pieces their
    // bars made.
    struct Selected {
        QVariantList ids;
        QList<int> itemIds;
        QHash<int, double> itemTakes;
        QList<int> pieceIds;
        QHash<int, double> pieceTakes;
        QList<int> made;
        QList<int> madeKept;

        QString lines() const { return RecordSql::marks(int(ids.size())); }

        bool read(const QString& select, const QVariantList& values)
        {
            // The lines first, by the query's indexes, with what they took; every statement after names them
            // by id, so none of them looks through the stock-out lines of other orders. Nothing to give back
            // is the common case of a line saved for the first time: one look.
            QSqlQuery found;
            found.setForwardOnly(true);
            if (!RecordSql::run(found, select, values))
                return false;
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
            // The pieces these lines' bars made, in stock or kept aside for a line that cut them below their
            // scrap length: found through their maker's key, locked by their own.
            made = RecordSql::ids(
                QStringLiteral("SELECT `id` FROM `inventory_left` FORCE INDEX (`idx_inventory_left_made_by`) WHERE "
                               "`stock_out_item_id` IN (%1)")
                    .arg(lines()),
                ids);
            if (made.isEmpty() && RecordSql::lastStatementFailed())
                return false;
            madeKept = RecordSql::ids(
                QStringLiteral("SELECT `piece_id` FROM `inventory_left_removed` FORCE INDEX "
                               "(`idx_inventory_left_removed_made_by`) WHERE `stock_out_item_id` IN (%1)")
                    .arg(lines()),
                ids);
            if (madeKept.isEmpty() && RecordSql::lastStatementFailed())
                return false;
            // The rows and documents the lines belong to, and the items of the pieces they cut: a bar line
            // another line gives up while these lines hold a cut of its pieces passes to their row or
            // document, and goes back with them.
            QSqlQuery owners;
            owners.setForwardOnly(true);
            if (!RecordSql::run(owners,
                    QStringLiteral("SELECT `out_item_id`, `stock_out_id` FROM `stock_out_item` FORCE INDEX (PRIMARY) "
                                   "WHERE `id` IN (%1)")
                        .arg(lines()),
                    ids))
                return false;
            while (owners.next()) {
                if (!owners.value(0).isNull() && owners.value(0).toInt() > 0)
                    rows.insert(owners.value(0).toInt());
                documents.insert(owners.value(1).toInt());
            }
            if (!pieceIds.isEmpty()) {
                QVariantList values;
                for (int piece : std::as_const(pieceIds))
                    values << piece;
                const QString marks = RecordSql::marks(int(values.size()));
                pieceItems = RecordSql::ids(QStringLiteral("SELECT `inventory_id` FROM `inventory_left` WHERE `id` IN "
                                                           "(%1) UNION SELECT `inventory_id` FROM "
                                                           "`inventory_left_removed` WHERE `piece_id` IN (%1)")
                                                .arg(marks),
                    values + values);
                if (pieceItems.isEmpty() && RecordSql::lastStatementFailed())
                    return false;
            }
            return true;
        }

        // The rows of `inventory_left_removed` that keep these lines' pieces aside, by their own key.
        QVariantList keptRows;
        QSet<int> rows;
        QSet<int> documents;
        QList<int> pieceItems;

        // Everything the give-back and the caller's take will touch, before the first change: every item
        // (those of the pieces cut too), then every piece, each in id order. Then the bar lines passed to
        // these lines meanwhile (found through the pieces they cut, now that no other save can pass one),
        // with the pieces they made.
        bool lock(const QList<int>& alsoItems, const QList<int>& alsoPieces)
        {
            if (!StockMove::lockStock(itemIds + pieceItems + alsoItems, pieceIds + made + madeKept + alsoPieces,
                    pieceIds + made + madeKept, &keptRows))
                return false;
            if (pieceIds.isEmpty())
                return true;
            QVariantList values;
            for (int piece : std::as_const(pieceIds))
                values << piece;
            const QString marks = RecordSql::marks(int(values.size()));
            QList<int> makers = RecordSql::ids(
                QStringLiteral(
                    "SELECT `stock_out_item_id` FROM `inventory_left` FORCE INDEX (PRIMARY) WHERE `id` IN (%1) "
                    "AND `stock_out_item_id` IS NOT NULL FOR UPDATE")
                    .arg(marks),
                values);
            if (makers.isEmpty() && RecordSql::lastStatementFailed())
                return false;
            if (!keptRows.isEmpty()) {
                const QList<int> keptMakers = RecordSql::ids(
                    QStringLiteral("SELECT `stock_out_item_id` FROM `inventory_left_removed` FORCE INDEX (PRIMARY) "
                                   "WHERE `id` IN (%1) AND `stock_out_item_id` IS NOT NULL FOR UPDATE")
                        .arg(RecordSql::marks(int(keptRows.size()))),
                    keptRows);
                if (keptMakers.isEmpty() && RecordSql::lastStatementFailed())
                    return false;
                makers << keptMakers;
            }
            QVariantList passed;
            for (int maker : std::as_const(makers))
                if (!ids.contains(QVariant(maker)) && !passed.contains(QVariant(maker)))
                    passed << maker;
            if (passed.isEmpty())
                return true;
            QSqlQuery q;
            q.setForwardOnly(true);
            if (!RecordSql::run(q,
                    QStringLiteral("SELECT `id`, `inventory_id`, `quantity`, `out_item_id`, `stock_out_id` FROM "
                                   "`stock_out_item` FORCE INDEX (PRIMARY) WHERE `id` IN (%1) AND "
                                   "COALESCE(`inventory_type`, 0) = 0 FOR UPDATE")
                        .arg(RecordSql::marks(int(passed.size()))),
                    passed))
                return false;
            QVariantList mine;
            while (q.next()) {
                const bool ofRow = !q.value(3).isNull() && q.value(3).toInt() > 0;
                if (ofRow ? !rows.contains(q.value(3).toInt()) : !documents.contains(q.value(4).toInt()))
                    continue;
                mine << q.value(0);
                const int item = q.value(1).toInt();
                if (!itemTakes.contains(item))
                    itemIds << item;
                itemTakes[item] += q.value(2).toDouble();
            }
            if (mine.isEmpty())
                return true;
            ids << mine;
            // Their pieces: those they cut off and what the line that gave them up had cut of their bars.
            const QString byMaker
                = QStringLiteral("`stock_out_item_id` IN (%1) FOR UPDATE").arg(RecordSql::marks(int(mine.size())));
            const QList<int> theirs = RecordSql::ids(
                QStringLiteral("SELECT `id` FROM `inventory_left` FORCE INDEX (`idx_inventory_left_made_by`) WHERE ")
                    + byMaker,
                mine);
            if (theirs.isEmpty() && RecordSql::lastStatementFailed())
                return false;
            const QList<int> theirsKept
                = RecordSql::ids(QStringLiteral("SELECT `piece_id` FROM `inventory_left_removed` FORCE INDEX "
                                                "(`idx_inventory_left_removed_made_by`) WHERE ")
                        + byMaker,
                    mine);
            if (theirsKept.isEmpty() && RecordSql::lastStatementFailed())
                return false;
            for (int piece : theirs)
                if (!made.contains(piece))
                    made << piece;
            for (int piece : theirsKept)
                if (!madeKept.contains(piece))
                    madeKept << piece;
            return StockMove::lockStock({}, {}, theirsKept, &keptRows);
        }
    };
}

// The bar line moves to a stock-out document of its own, made after the document it was on (its order and
// product named, coded anew, bound to no order line), holding the bars its pieces still hold.
static bool keepOnOwnDocument(int barLine, double bars, double money, const QString& report)
{
    const QString code = StockCode::take(StockCode::StockOut, QDate::currentDate());
    if (code.isEmpty())
        return false;
    QSqlQuery made;
    if (!RecordSql::run(made,
            QStringLiteral("INSERT INTO `stock_out` (`code`, `out_date`, `money`, `handler`, `out_type`, `note`, "
                           "`order_code`, `product`, `order_id`, `order_item_id`) SELECT ?, ?, ?, d.`handler`, "
                           "d.`out_type`, ?, d.`order_code`, d.`product`, -1, NULL FROM `stock_out_item` s JOIN "
                           "`stock_out` d ON d.`id` = s.`stock_out_id` WHERE s.`id` = ?"),
            { code, QDate::currentDate(), money, QCoreApplication::translate("StockMove", "余料已作废料清除"),
                barLine })
        || made.numRowsAffected() != 1 || !made.lastInsertId().isValid())
        return false;
    return exec(
        QStringLiteral(
            "UPDATE `stock_out_item` SET `stock_out_id` = ?, `out_item_id` = NULL, `cut_length` = "
            "NULL, `cut_count` = NULL, `cut_total` = NULL, `quantity` = ?, `money` = ?, `note` = ? WHERE `id` = ?"),
        { made.lastInsertId(), bars, money, report, barLine });
}

namespace {
    // One give-back of the selected lines, step by step; each step names what it gives back. The steps run in
    // the order releaseSelected lists them, after every lock is taken.
    class GiveBack {
    public:
        explicit GiveBack(Selected& selected)
            : ids(selected.ids)
            , itemIds(selected.itemIds)
            , itemTakes(selected.itemTakes)
            , pieceIds(selected.pieceIds)
            , pieceTakes(selected.pieceTakes)
            , made(selected.made)
            , madeKept(selected.madeKept)
            , lines(selected.lines())
            , d(StockUnits::sumDecimals())
            , kept(selected.keptRows)
            , keptMarks(RecordSql::marks(int(kept.size())))
            , deleted(ids)
        {
        }

        // Pieces these lines took below their scrap length come back to stock first, before every piece gets its
        // sum back. Rows kept aside are changed by their own key, as found when they were locked: a look through
        // another key would lock the gaps where other lines put pieces aside.
        bool piecesKeptAsideForTheseLines()
        {
            if (pieceIds.isEmpty() || kept.isEmpty())
                return true;
            const QString mine = QStringLiteral("`id` IN (%1) AND `removed_by` IN (%2)").arg(keptMarks, lines);
            int restored = 0;
            if (!exec(QStringLiteral("INSERT IGNORE INTO `inventory_left` (%1) SELECT %2 FROM `inventory_left_removed` "
                                     "FORCE INDEX (PRIMARY) WHERE %3")
                          .arg(QLatin1String(kPieceColumns), QLatin1String(kKeptColumns), mine),
                    kept + ids, &restored))
                return false;
            return restored <= 0
                || exec(QStringLiteral("DELETE FROM `inventory_left_removed` WHERE ") + mine, kept + ids);
        }

        // Every piece gets its sum back, by its key, whatever share of the pieces these are: the pieces in stock,
        // then those kept aside for other lines. Other lines' takes stay as they are: a piece another line took
        // below its scrap length gets its length back where it is kept aside (and returns to stock once long
        // enough again).
        bool pieceLengths()
        {
            if (pieceIds.isEmpty())
                return true;
            return addBack("inventory_left", "id", QString(), {}, nullptr)
                && (kept.isEmpty()
                    || addBack("inventory_left_removed", "piece_id", QStringLiteral(" AND `id` IN (%1)").arg(keptMarks),
                        kept, &keptByOthers));
        }

        // The pieces kept aside for other lines that are long enough again come back to stock.
        bool piecesLongEnoughAgain()
        {
            if (keptByOthers <= 0)
                return true;
            const QString usable
                = QStringLiteral("`id` IN (%1) AND `length_left` >= COALESCE(`trash`, 0)").arg(keptMarks);
            int back = 0;
            if (!exec(QStringLiteral("INSERT IGNORE INTO `inventory_left` (%1) SELECT %2 FROM "
                                     "`inventory_left_removed` FORCE INDEX (PRIMARY) WHERE %3")
                          .arg(QLatin1String(kPieceColumns), QLatin1String(kKeptColumns), usable),
                    kept, &back))
                return false;
            return back <= 0 || exec(QStringLiteral("DELETE FROM `inventory_left_removed` WHERE ") + usable, kept);
        }

        // The pieces these lines' bars made, as they stand now that the lines' own cuts are back. One no other
        // line holds a cut of goes, and its bar comes back whole. One another line has cut from (shorter than
        // the cut left it, or kept aside for that line) stays as it is for that line, and so does its bar:
        // the bar line passes to the line holding the cut, keeping only the bars still held, and what these
        // lines cut of such a bar comes back as a leftover piece of that length, made by the passed line. So
        // when the last line holding a cut of the bar gives it back, the bar comes back whole. Pieces of one
        // bar (its rest and such a piece) are one bar held, and their bar's share is what none of them holds.
        bool readBarPieces()
        {
            const QList<int> madeNow = made + madeKept;
            if (madeNow.isEmpty())
                return true;
            QVariantList madeValues;
            for (int piece : madeNow)
                madeValues << piece;
            return readMade("inventory_left", "id", madeValues, true)
                && (kept.isEmpty() || readMade("inventory_left_removed", "piece_id", kept, false));
        }

        // The bar pieces no other line holds a cut of go: their bars come back whole with the items.
        bool wholeBars()
        {
            if (gone.isEmpty())
                return true;
            QVariantList values;
            for (int piece : std::as_const(gone))
                values << piece;
            return exec(
                QStringLiteral(
                    "DELETE p FROM %1 t STRAIGHT_JOIN `inventory_left` p FORCE INDEX (PRIMARY) ON p.`id` = t.`id`")
                    .arg(RecordSql::idTable(int(values.size()))),
                values);
        }

        // The bars other lines still hold a cut of: their bar lines pass on with the bars still held, and
        // what these lines cut of them comes back as leftover pieces.
        bool barsStillHeld()
        {
            if (heldOf.isEmpty())
                return true;
            QStringList rows;
            QVariantList shares;
            for (auto it = heldOf.cbegin(); it != heldOf.cend(); ++it) {
                const int barLine = it.key();
                QVariantList pieces;
                QList<double> rests;
                QList<int> bars;
                QHash<int, double> heldOfBar;
                QHash<int, QVariantList> itemOfBar;
                for (const Held& h : it.value()) {
                    pieces << h.piece;
                    rests << h.cutLeft;
                    if (!heldOfBar.contains(h.bar)) {
                        bars << h.bar;
                        itemOfBar.insert(h.bar, h.item);
                    }
                    heldOfBar[h.bar] += h.cutLeft;
                }
                QList<QVariantList> mine;
                for (int bar : std::as_const(bars)) {
                    const QVariantList& item = itemOfBar.value(bar);
                    const double share = StockUnits::metres(item.at(5).toDouble() - heldOfBar.value(bar));
                    if (share > 0)
                        mine << QVariantList { item.at(0), item.at(1), item.at(2), item.at(3), item.at(4), item.at(5),
                            share, QDate::currentDate(), item.at(6), barLine, share, bar };
                }
                // The first other line that holds a cut of these pieces: its document and row get the bar line.
                QVariantList holder;
                const bool found = RecordSql::loadRow(
                    QStringLiteral("SELECT `stock_out_id`, `out_item_id` FROM `stock_out_item` FORCE INDEX "
                                   "(`idx_stock_out_item_inventory`) WHERE `inventory_id` IN (%1) AND "
                                   "`inventory_type` = 1 AND `id` NOT IN (%2) ORDER BY `id` LIMIT 1 LOCK IN SHARE MODE")
                        .arg(RecordSql::marks(int(pieces.size())), lines),
                    pieces + ids, &holder);
                if (!found && RecordSql::lastStatementFailed())
                    return false;
                QVariantList line;
                if (!RecordSql::loadRow(QStringLiteral("SELECT `inventory_id`, `unit`, `length`, `price` FROM "
                                                       "`stock_out_item` WHERE `id` = ?"),
                        { barLine }, &line))
                    return false;
                const double keptBars
                    = StockUnits::fromBars(int(bars.size()), line.at(1).toString(), line.at(2).toDouble());
                const int item = line.at(0).toInt();
                if (itemTakes.contains(item))
                    itemTakes[item] -= keptBars;
                for (const QVariantList& share : std::as_const(mine)) {
                    rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
                    shares << share;
                }
                const double money = roundByPrecision(keptBars * line.at(3).toDouble(), MoneyPrecision);
                if (!found) {
                    // No line holds a cut of the bar any more (what it held was cleared as scrap, or the cut was
                    // taken after this transaction began to read): the bar stays off the rack, and its line stays
                    // with it, in a document of its own, still the maker of what is left of the bar.
                    QList<double> left;
                    for (const QVariantList& share : std::as_const(mine))
                        left << share.at(6).toDouble();
                    if (!keepOnOwnDocument(barLine, keptBars, money, AutoStockUtil::leftoverReport(left)))
                        return false;
                    deleted.removeAll(QVariant(barLine));
                    continue;
                }
                // It was taken for no piece of the holder's row: it goes with that row's lines, and never decides
                // whether they still match the row.
                if (!exec(QStringLiteral(
                              "UPDATE `stock_out_item` SET `stock_out_id` = ?, `out_item_id` = ?, `cut_length` = "
                              "NULL, `cut_count` = NULL, `cut_total` = NULL, `quantity` = ?, `money` = ?, `note` = ? "
                              "WHERE `id` = ?"),
                        { holder.at(0), holder.at(1), keptBars, money, AutoStockUtil::leftoverReport(rests), barLine })
                    || !exec(
                        QStringLiteral("UPDATE `stock_out` SET `money` = ROUND(COALESCE(`money`, 0) + ?, %1) WHERE "
                                       "`id` = ?")
                            .arg(qMax(0, g_money_precision)),
                        { money, holder.at(0) }))
                    return false;
                deleted.removeAll(QVariant(barLine));
            }
            return rows.isEmpty()
                || exec(QStringLiteral("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, `color`, `unit`, "
                                       "`length`, `length_left`, `left_date`, `trash`, `stock_out_item_id`, "
                                       "`length_made`, `bar_piece_id`) VALUES ")
                        + rows.join(QLatin1String(", ")),
                    shares);
        }

        // What the lines took of each item, less the bars still held, in one statement.
        bool itemQuantities()
        {
            if (itemIds.isEmpty())
                return true;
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
            return exec(QStringLiteral("UPDATE `inventory` FORCE INDEX (PRIMARY) SET %1 WHERE `id` IN (%2)")
                            .arg(itemChange(amounts + QStringLiteral(" END")), itemMarks.join(QLatin1String(", "))),
                values);
        }

        // The lines go, but for bar lines passed on or kept on a document of their own.
        bool deleteLines()
        {
            return deleted.isEmpty()
                || exec(
                    QStringLiteral(
                        "DELETE s FROM %1 l STRAIGHT_JOIN `stock_out_item` s FORCE INDEX (PRIMARY) ON s.`id` = l.`id`")
                        .arg(RecordSql::idTable(int(deleted.size()))),
                    deleted);
        }

    private:
        struct Held {
            int piece;
            int bar;
            double cutLeft;
            // The piece's item columns and bar length: those of a share piece of its bar.
            QVariantList item;
        };

        bool addBack(const char* table, const char* key, const QString& where, const QVariantList& rows, int* changed)
        {
            QString amounts = QStringLiteral("CASE `%1`").arg(QLatin1String(key));
            QVariantList values;
            for (int piece : std::as_const(pieceIds)) {
                amounts += QStringLiteral(" WHEN ? THEN ?");
                values << piece << pieceTakes.value(piece);
            }
            for (int piece : std::as_const(pieceIds))
                values << piece;
            return exec(QStringLiteral("UPDATE `%1` FORCE INDEX (PRIMARY) SET `length_left` = "
                                       "ROUND(COALESCE(`length_left`, 0) + %2 END, %3) WHERE `%4` IN (%5)%6")
                            .arg(QLatin1String(table), amounts, QString::number(d), QLatin1String(key),
                                RecordSql::marks(int(pieceIds.size())), where),
                values + rows, changed);
        }

        bool readMade(const char* table, const char* piece, const QVariantList& rows, bool inStock)
        {
            QSqlQuery q;
            q.setForwardOnly(true);
            if (!RecordSql::run(q,
                    QStringLiteral("SELECT `%1`, `stock_out_item_id`, %2, `length_made`, `length`, `inventory_id`, "
                                   "`name`, `spec`, `color`, `unit`, `trash`, COALESCE(`bar_piece_id`, `%1`) FROM `%3` "
                                   "FORCE INDEX (PRIMARY) WHERE `id` IN (%4) AND `stock_out_item_id` IN (%5) FOR "
                                   "UPDATE")
                        .arg(QLatin1String(piece), StockUnits::pieceLength(), QLatin1String(table),
                            RecordSql::marks(int(rows.size())), lines),
                    rows + ids))
                return false;
            while (q.next()) {
                const int piece = q.value(0).toInt();
                const double now = q.value(2).toDouble();
                double cutLeft = q.value(3).toDouble();
                if (q.value(3).isNull()) {
                    // Made before pieces kept what their cut left: that is what they hold now with the other
                    // lines' cuts of them.
                    const QVariant others = RecordSql::value(
                        QStringLiteral("SELECT COALESCE(SUM(`quantity`), 0) FROM `stock_out_item` FORCE INDEX "
                                       "(`idx_stock_out_item_inventory`) WHERE `inventory_id` = ? AND "
                                       "`inventory_type` = 1 AND `id` NOT IN (%1)")
                            .arg(lines),
                        QVariantList { piece } + ids);
                    if (!others.isValid())
                        return false;
                    cutLeft = now + others.toDouble();
                }
                if (inStock && now >= cutLeft - StockUnits::lengthTolerance()) {
                    gone << piece;
                    continue;
                }
                heldOf[q.value(1).toInt()] << Held { piece, q.value(11).toInt(), cutLeft,
                    { q.value(5), q.value(6), q.value(7), q.value(8), q.value(9), q.value(4), q.value(10) } };
            }
            return true;
        }

        const QVariantList& ids;
        QList<int>& itemIds;
        QHash<int, double>& itemTakes;
        const QList<int>& pieceIds;
        const QHash<int, double>& pieceTakes;
        const QList<int>& made;
        const QList<int>& madeKept;
        const QString lines;
        const int d;
        const QVariantList& kept;
        const QString keptMarks;
        int keptByOthers = 0;
        QList<int> gone;
        QHash<int, QList<Held>> heldOf;
        QVariantList deleted;
    };
}

bool releaseSelected(
    const QString& select, const QVariantList& values, const QList<int>& alsoItems, const QList<int>& alsoPieces)
{
    Selected selected;
    if (!selected.read(select, values) || !selected.lock(alsoItems, alsoPieces))
        return false;
    if (selected.ids.isEmpty())
        return true;
    GiveBack back(selected);
    return back.piecesKeptAsideForTheseLines() && back.pieceLengths() && back.piecesLongEnoughAgain()
        && back.readBarPieces() && back.wholeBars() && back.barsStillHeld() && back.itemQuantities()
        && back.deleteLines();
}
}
