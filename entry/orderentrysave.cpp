#include "orderentrysave.h"

#include "autostockout.h"
#include "autostockutil.h"
#include "cutitem.h"
#include "cutmeasure.h"
#include "doorextmodel.h"
#include "doormodel.h"
#include "globalparam.h"
#include "materialstock.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "ordersummary.h"
#include "outitemmodel.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "stepitemmodel.h"
#include "stockclaim.h"
#include "stockmove.h"
#include "stockoutitemmodel.h"
#include "systemparam.h"
#include "transactionguard.h"
#include "workstationsession.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <functional>
#include <optional>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("OrderEntrySave", text);
}

bool fail(QString* error, const QString& why)
{
    if (error && error->isEmpty())
        *error = why;
    return false;
}

QString databaseFailure()
{
    if (RecordSql::lastFailureBeyondTheRoad())
        return RecordSql::failureText();
    const QString detail = RecordSql::lastError();
    return tr("数据库出错,没有保存任何内容。") + (detail.isEmpty() ? QString() : QLatin1Char('\n') + detail);
}

bool byPieces()
{
    return g_auto_inventory_stock_out && !g_auto_stock_by_meter;
}

bool byMetres()
{
    return g_auto_inventory_stock_out && g_auto_stock_by_meter;
}

// Column names of `out_item` an edit may name; anything else is refused, never formatted in.
bool isRowColumn(const QString& column)
{
    static const QSet<QString> columns { QStringLiteral("name"), QStringLiteral("size"), QStringLiteral("area"),
        QStringLiteral("count"), QStringLiteral("total"), QStringLiteral("note"), QStringLiteral("color"),
        QStringLiteral("spec"), QStringLiteral("item_name") };
    return columns.contains(column);
}

// Writes the edited cells of listed rows. A cell another workstation changed since the list was read
// (seen: what the user saw) is refused, and so is a row it deleted; why goes to error.
bool writeRowEdits(const QHash<int, QVariantMap>& edits, const QHash<int, QVariantMap>& seen, QString* error)
{
    for (auto row = edits.constBegin(); row != edits.constEnd(); ++row) {
        QVariantMap cells = *row;
        // A size, 面积, count or 小计 typed alone brings the cells that follow it along, by how the row's stock
        // item is counted: the row stored is the row its stock is taken for.
        static const struct {
            const char* column;
            int typed;
        } kMoving[] = { { "size", CutMeasure::SizeTyped }, { "area", CutMeasure::AreaTyped },
            { "count", CutMeasure::CountTyped }, { "total", CutMeasure::TotalTyped } };
        int typed = 0;
        for (const auto& m : kMoving)
            if (cells.contains(QLatin1String(m.column)))
                typed |= m.typed;
        if (typed) {
            QVariantList stored;
            if (!RecordSql::loadRow(QStringLiteral("SELECT `size`, `area`, `count`, `total`, `item_name`, `spec`, "
                                                   "`color` FROM `out_item` WHERE `id` = ? FOR UPDATE"),
                    { row.key() }, &stored)) {
                if (RecordSql::lastStatementFailed())
                    return fail(error, databaseFailure());
                return fail(error, tr("保存失败:下料单中的一行已被其他用户删除。请重新打开这个产品后再修改。"));
            }
            const CutMeasure::Cells before { stored.at(0).toString(), stored.at(1).toDouble(), stored.at(2).toInt(),
                stored.at(3).toDouble() };
            const CutMeasure::Cells now { cells.value(QStringLiteral("size")).toString(),
                cells.value(QStringLiteral("area")).toDouble(), cells.value(QStringLiteral("count")).toInt(),
                cells.value(QStringLiteral("total")).toDouble() };
            MaterialStock stock;
            const int material = stock.add(cells.value(QStringLiteral("item_name"), stored.at(4)).toString(),
                cells.value(QStringLiteral("spec"), stored.at(5)).toString(),
                cells.value(QStringLiteral("color"), stored.at(6)).toString());
            if (!stock.load(false))
                return fail(error, databaseFailure());
            const CutMeasure::Cells after = CutMeasure::follow(stock.kind(material), before, now, typed);
            const auto keep = [&](const char* column, const QVariant& value, bool changed) {
                if (changed || cells.contains(QLatin1String(column)))
                    cells.insert(QLatin1String(column), value);
            };
            keep("size", after.size, after.size != before.size);
            keep("area", after.area, after.area != before.area);
            keep("count", after.count, after.count != before.count);
            keep("total", after.total, after.total != before.total);
        }
        QStringList columns;
        for (auto cell = cells.constBegin(); cell != cells.constEnd(); ++cell)
            if (isRowColumn(cell.key()))
                columns << cell.key();
        if (columns.isEmpty())
            continue;
        QStringList quoted;
        for (const QString& column : std::as_const(columns))
            quoted << QLatin1Char('`') + column + QLatin1Char('`');
        QVariantList stored;
        if (!RecordSql::loadRow(QStringLiteral("SELECT %1 FROM `out_item` WHERE `id` = ? FOR UPDATE")
                                    .arg(quoted.join(QStringLiteral(", "))),
                { row.key() }, &stored)) {
            if (RecordSql::rowExists(QStringLiteral("out_item"), row.key()))
                return fail(error, databaseFailure());
            return fail(error, tr("保存失败:下料单中的一行已被其他用户删除。请重新打开这个产品后再修改。"));
        }
        QStringList sets;
        QVariantList values;
        QStringList conflicts;
        for (int i = 0; i < columns.size(); ++i) {
            const QString& column = columns.at(i);
            const QVariant mine = cells.value(column);
            const QVariant before = seen.value(row.key()).value(column, stored.at(i));
            const QString now = stored.at(i).toString();
            if (now != before.toString() && now != mine.toString()) {
                conflicts << tr("“%1”已保存的值:%2").arg(OutItemModel::caption(column), now);
                continue;
            }
            sets << QStringLiteral("`%1` = ?").arg(column);
            values << mine;
        }
        if (!conflicts.isEmpty())
            return fail(error,
                tr("保存失败:其他用户刚修改了下料单中的同一项内容。\n%1\n请重新打开这个产品后再修改。")
                    .arg(conflicts.join(QLatin1Char('\n'))));
        values << row.key();
        if (!RecordSql::exec(
                QStringLiteral("UPDATE `out_item` SET %1 WHERE `id` = ?").arg(sets.join(QStringLiteral(", "))), values))
            return fail(error, databaseFailure());
    }
    return true;
}

// A cutting-list row with a count or a size below nothing would move stock the wrong way: the first such
// row of the line's rows (under rowsId, edits written), named by its place in the list, is refused. The
// ids of the rows, in their order, to *ids.
bool refuseNegativeRows(int rowsId, QVariantList* ids, QString* error)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!RecordSql::execBound(q,
            QStringLiteral(
                "SELECT `id`, `name`, `size`, `count` FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id`"),
            { rowsId }))
        return fail(error, databaseFailure());
    // A minus that is a sign (not a dash between two numbers) before a number other than zero.
    static const QRegularExpression negative(QStringLiteral("(?:^|[^0-9.])-\\s*[0-9]*\\.?[0-9]*[1-9]"));
    for (int place = 1; q.next(); ++place) {
        *ids << q.value(0);
        const QString size = q.value(2).toString();
        const bool badCount = q.value(3).toInt() < 0;
        if (!badCount && !negative.match(size).hasMatch())
            continue;
        return fail(error,
            tr("下料单第%1行“%2”的%3是负数:%4。请改正后再保存。")
                .arg(QString::number(place), q.value(1).toString(), badCount ? tr("数量") : tr("尺寸"),
                    badCount ? q.value(3).toString() : size));
    }
    return true;
}

// Whether the row's cells still book it by the rule of that kind: a pane its 面积 times its count, pieces their
// length in millimetres.
bool bookedAs(CutMeasure::Kind kind, const OutItemText& r)
{
    if (kind == CutMeasure::Area)
        return r.area > 0 && std::abs(r.total - r.area * r.count) < 1e-6;
    if (kind == CutMeasure::Length) {
        const CutMeasure m = CutMeasure::read(kind, { r.size, r.area, r.count, r.total });
        return m.sizeRead && r.count > 0 && r.total >= m.length * r.count - 1e-6;
    }
    return false;
}

// What a typed row no longer matches of the item its stock-out lines took under the row's material: the item is
// now named otherwise (the row names no item in stock), or now counted by another rule than the unit the lines
// were booked in while the row's cells still follow the old rule. Empty when the row matches; a database failure
// to *failed.
QString heldMismatch(int rowId, const OutItemText& r, const MaterialStock& stock, int handle, bool* failed)
{
    QString out;
    *failed = !RecordSql::forEachRow(
        QStringLiteral("SELECT s.`unit`, i.`name`, i.`spec`, i.`color`, i.`unit`, i.`warehouse` FROM `stock_out_item` "
                       "s FORCE INDEX (`idx_stock_out_item_out_item`) JOIN `inventory` i ON i.`id` = s.`inventory_id` "
                       "WHERE s.`out_item_id` = ? AND COALESCE(s.`inventory_type`, 0) = 0 AND s.`name` = ? AND "
                       "COALESCE(s.`spec`, '') = ? AND COALESCE(s.`color`, '') = ?"),
        { rowId, r.item_name, r.spec, r.color }, [&](const QSqlQuery& q) {
            if (!out.isEmpty())
                return;
            const QString item = q.value(1).toString();
            const QString unitNow = q.value(4).toString();
            const QString warehouse = q.value(5).toString();
            if (!stock.exists(handle)) {
                QStringList named { item };
                for (int c : { 2, 3 })
                    if (!q.value(c).toString().isEmpty())
                        named << q.value(c).toString();
                out = tr("的物料“%1”在库存中找不到了:这一行出库的库存物料现在是“%2”。请改正这一行的物料名称、规格、"
                         "颜色后再保存。")
                          .arg(r.item_name, named.join(QLatin1Char(' ')));
                return;
            }
            const CutMeasure::Kind was = CutMeasure::kindOf(warehouse, q.value(0).toString());
            const CutMeasure::Kind now = CutMeasure::kindOf(warehouse, unitNow);
            if (was != now && (bookedAs(was, r) || (now == CutMeasure::Area && r.area <= 0)))
                out = tr("出库时按“%1”计,它的物料“%2”现在按“%3”计。请按“%3”改正这一行的面积、小计后再保存。")
                          .arg(q.value(0).toString(), item, unitNow);
        });
    return out;
}

// Rows that cannot be booked or printed as typed, the first of the line's rows (under rowsId, edits written)
// named by its place in the list:
// - a row whose stock is counted by length cuts pieces of its size: a size that does not read as one length
//   (cleared, or text that is no length) would book its pieces as nothing; only while the line books its stock;
// - a pane size typed that does not read as width × height would keep the pane's old 面积 beside it on the sheet
//   and in the stock, whether the line books its stock or not;
// - a typed row that no longer matches the item its stock was taken from (renamed, or counted otherwise).
bool refuseRowsThatDoNotRead(const OrderEntrySave::LineSave& line, QString* error)
{
    QList<OutItemText> rows;
    QList<int> ids;
    const bool read = RecordSql::forEachRow(
        QStringLiteral("SELECT `name`, `size`, `area`, `count`, `total`, `color`, `spec`, `item_name`, `id` FROM "
                       "`out_item` WHERE `order_item_id` = ? ORDER BY `id`"),
        { line.rowsId }, [&](const QSqlQuery& q) {
            OutItemText r;
            r.name = q.value(0).toString();
            r.size = q.value(1).toString();
            r.area = q.value(2).toDouble();
            r.count = q.value(3).toInt();
            r.total = q.value(4).toDouble();
            r.color = q.value(5).toString();
            r.spec = q.value(6).toString();
            r.item_name = q.value(7).toString();
            rows << r;
            ids << q.value(8).toInt();
        });
    if (!read)
        return fail(error, databaseFailure());
    MaterialStock stock;
    QList<int> handles;
    for (const OutItemText& r : std::as_const(rows))
        handles << stock.add(r.item_name, r.spec, r.color);
    if (!rows.isEmpty() && !stock.load(false))
        return fail(error, databaseFailure());
    const bool booked = g_auto_inventory_stock_out && line.item && line.item->back <= 0;
    for (int at = 0; at < rows.size(); ++at) {
        const OutItemText& r = rows.at(at);
        const QStringList typed = line.rowEdits.value(ids.at(at)).keys() + line.typedStored.value(ids.at(at));
        const CutMeasure m = CutMeasure::read(stock.kind(handles.at(at)), { r.size, r.area, r.count, r.total });
        const QString place = tr("下料单第%1行“%2”").arg(QString::number(at + 1), r.name);
        if (booked && m.unreadable())
            return fail(error,
                place
                    + tr("的尺寸“%1”读不出长度:它的物料按长度出库,尺寸须是一个长度,如1250。请改正后再保存。")
                          .arg(r.size));
        if (m.kind == CutMeasure::Area && !m.sizeRead && typed.contains(QStringLiteral("size")))
            return fail(error,
                place
                    + tr("的尺寸“%1”读不出宽×高:玻璃的尺寸须是宽*高,如1400*600,面积由它算出。请改正后再保存。")
                          .arg(r.size));
        if (!booked || typed.isEmpty())
            continue;
        bool failed = false;
        const QString mismatch
            = heldMismatch(line.madeFrom.value(ids.at(at), ids.at(at)), r, stock, handles.at(at), &failed);
        if (failed)
            return fail(error, databaseFailure());
        if (!mismatch.isEmpty())
            return fail(error, place + mismatch);
    }
    return true;
}

// Why the line's own save failed, as the user is told.
QString lineSaveFailure(const OrderItemModel& item)
{
    switch (item.saveError()) {
    case Record::RowMissing:
        return tr("保存失败:该产品已被其他用户删除。");
    case Record::Conflict:
        return item.saveErrorText();
    default:
        return item.serverUnreachable() ? RecordSql::unreachableText() : databaseFailure();
    }
}

struct Row {
    int id;
    QString material;
    int flag;
};

bool rowsOf(int ownerId, QList<Row>* out)
{
    QSqlQuery q;
    if (!RecordSql::execBound(q,
            QStringLiteral("SELECT `id`, `item_name`, `spec`, `color`, `stock_flag` FROM `out_item` "
                           "WHERE `order_item_id` = ? ORDER BY `id`"),
            { ownerId })) {
        qWarning("cutting-list rows not read: %s", qPrintable(q.lastError().text()));
        return false;
    }
    while (q.next())
        out->append({ q.value(0).toInt(),
            q.value(1).toString() + QChar(0) + q.value(2).toString() + QChar(0) + q.value(3).toString(),
            q.value(4).isNull() ? -1 : q.value(4).toInt() });
    return true;
}

// The stored rows of the line give way to the rows made under rowsId. Taken by metres, a new row keeps
// the stock-out line of a stored row of the same material, so that the next order save updates that
// line instead of adding one; the lines no new row keeps give their stock back. The stock-out lines made
// for a stored row itself are the line's stock road's: it passes them to a new row with the same pieces
// or gives them back.
bool replaceRows(int lineId, int rowsId)
{
    QList<Row> stored, made;
    if (!rowsOf(lineId, &stored) || !rowsOf(rowsId, &made))
        return false;
    QList<int> freeFlags;
    QHash<int, QString> flagMaterial;
    for (const Row& r : std::as_const(stored))
        if (r.flag > 0) {
            freeFlags << r.flag;
            flagMaterial.insert(r.flag, r.material);
        }
    if (byMetres()) {
        // Rows copied from the stored ones carry their line already.
        for (Row& r : made)
            if (r.flag > 0 && !freeFlags.removeOne(r.flag))
                r.flag = -1;
        for (Row& r : made) {
            if (r.flag > 0)
                continue;
            for (int i = 0; i < freeFlags.size(); ++i) {
                if (flagMaterial.value(freeFlags.at(i)) == r.material) {
                    r.flag = freeFlags.takeAt(i);
                    if (!RecordSql::exec(
                            QStringLiteral("UPDATE `out_item` SET `stock_flag` = ? WHERE `id` = ?"), { r.flag, r.id }))
                        return false;
                    break;
                }
            }
        }
    } else {
        for (const Row& r : std::as_const(made))
            if (r.flag > 0
                && !RecordSql::exec(QStringLiteral("UPDATE `out_item` SET `stock_flag` = -1 WHERE `id` = ?"), { r.id }))
                return false;
    }
    for (int flag : std::as_const(freeFlags))
        if (!StockMove::releaseLines(QStringLiteral("`id` = ?"), { flag }))
            return false;
    // By the rows' own keys: a delete through the line's key would lock the gaps where other lines' rows go.
    QVariantList ids;
    for (const Row& r : std::as_const(stored))
        ids << r.id;
    return ids.isEmpty()
        || RecordSql::exec(
            QStringLiteral("DELETE o FROM %1 t STRAIGHT_JOIN `out_item` o FORCE INDEX (PRIMARY) ON o.`id` = t.`id`")
                .arg(RecordSql::idTable(int(ids.size()))),
            ids);
}

// The order of a stored line (-1 for none: temporary orders have ids below -1) into *orderId; false
// when the statement failed.
bool orderOfLine(int lineId, int* orderId)
{
    const QVariant found
        = RecordSql::value(QStringLiteral("SELECT `order_id` FROM `order_item` WHERE `id` = ?"), { lineId });
    *orderId = found.isValid() ? found.toInt() : -1;
    return found.isValid() || !RecordSql::lastStatementFailed();
}

enum class Held { Yes, LineGone, OrderGone, Failed };

// Locks the stored line's order, then the line, before anything of either is read: under repeatable
// read the first plain read fixes what the transaction sees, and one made before the locks would miss
// what another workstation changed or removed while this one waited for them. *orderId is where the
// line was seen, read before the transaction; a line stored under another order since then is
// followed there.
Held lockLine(int lineId, int* orderId)
{
    for (int moved = 0; moved < 3; ++moved) {
        const bool orderHeld = OrderModel::lock(*orderId);
        if (!orderHeld && RecordSql::lastStatementFailed())
            return Held::Failed;
        const QVariant now = RecordSql::value(
            QStringLiteral("SELECT `order_id` FROM `order_item` WHERE `id` = ? FOR UPDATE"), { lineId });
        if (!now.isValid())
            return RecordSql::lastStatementFailed() ? Held::Failed : Held::LineGone;
        if (now.toInt() == *orderId)
            return orderHeld ? Held::Yes : Held::OrderGone;
        *orderId = now.toInt();
    }
    return Held::Failed;
}

// What the user is told when the line or its order was not held; failed names what was tried.
QString heldFailure(Held held, const QString& failed)
{
    switch (held) {
    case Held::LineGone:
        return failed + tr("该产品已被其他用户删除。");
    case Held::OrderGone:
        return failed + OrderModel::goneText();
    default:
        return databaseFailure();
    }
}

// Locks the order a new line goes under; false with why when it is gone, so nothing is stored under it.
bool lockOrderOfNewLine(int orderId, QString* error)
{
    if (OrderModel::lock(orderId))
        return true;
    return fail(error, RecordSql::lastStatementFailed() ? databaseFailure() : tr("保存失败:") + OrderModel::goneText());
}

// The stock step of a save that holds its order (what a payment and every save of the order take): the stock and the
// day's code are what such a save may have to wait for (another workstation's stock road, a station stuck holding a
// profile), so with the order held they are asked for without waiting, and noted in the claim. Held elsewhere, the
// try gives up, and the next one takes the claim before the order (runHoldingOrder), waiting there while it holds
// nothing of the order. Held where the claim does not reach (nothing new noted), the next try waits for it here, as
// it always did. Without a claim (inside a caller's transaction) the step just runs.
bool askStock(StockClaim* claim, const std::function<bool()>& step)
{
    if (!claim)
        return step();
    std::optional<RetryingTransaction::NoLockWait> noWait;
    if (claim->asksWithoutWaiting())
        noWait.emplace();
    // Counted by the road as they happen, whatever the step runs after the statement that met the lock.
    const auto lockFailures = [] {
        const RetryingTransaction::Counts counts = RetryingTransaction::counts();
        return counts.deadlocks + counts.lockTimeouts;
    };
    const qint64 failuresBefore = lockFailures();
    claim->startRecording();
    const bool done = step();
    claim->stopRecording();
    if (!done && noWait && lockFailures() > failuresBefore && !claim->grew())
        claim->waitFromNowOn();
    return done;
}

// The road of a save that holds its order while it moves stock: every try first takes what an earlier try found
// held (askStock), then runs the work. In one order for the whole save: the stock items, the leftover pieces, the
// days' codes (the claim), then the order and what lies under it.
bool runHoldingOrder(const QList<Record*>& records, const std::function<bool(StockClaim*)>& work)
{
    StockClaim claim;
    // Inside a caller's transaction a try is not run again: the stock is waited for where it is met.
    StockClaim* const claimed = TransactionGuard::inTransaction() ? nullptr : &claim;
    const auto once = [&] { return (!claimed || claimed->take()) && work(claimed); };
    return records.isEmpty() ? RetryingTransaction::run(once) : RetryingTransaction::run(records, once);
}

// One try of a line's save, inside the road's transaction: the order's row first, then the line and
// its rows, then the stock (its items, then its pieces, then the day's stock-out code).
bool saveLineOnce(const OrderEntrySave::LineSave& line, int oldId, int* orderId, StockClaim* claim, QString* error)
{
    OrderItemModel* item = line.item;
    if (oldId >= 0) {
        const Held held = lockLine(oldId, orderId);
        if (held != Held::Yes)
            return fail(error, heldFailure(held, tr("保存失败:")));
    } else if (!lockOrderOfNewLine(item->order_id, error)) {
        return false;
    }
    QVariantList rows;
    if (!writeRowEdits(line.rowEdits, line.rowSeen, error) || !refuseNegativeRows(line.rowsId, &rows, error)
        || !refuseRowsThatDoNotRead(line, error))
        return false;
    if (!item->save())
        return fail(error, lineSaveFailure(*item));
    const int id = item->id;
    // A note that took 整支 away lets the row cut leftovers again: it is planned anew (one that gives 整支 the
    // stock road sees by itself). Typed in place the edit says so; a row made anew in place of a stored one
    // says so against the stored row whose pieces it has, whose lines it would take over.
    QSet<int> relieved;
    for (auto edit = line.rowEdits.cbegin(); edit != line.rowEdits.cend(); ++edit)
        if (edit->contains(QStringLiteral("note"))
            && AutoStockUtil::wholeBarsOnly(line.rowSeen.value(edit.key()).value(QStringLiteral("note")).toString())
            && !AutoStockUtil::wholeBarsOnly(edit->value(QStringLiteral("note")).toString()))
            relieved.insert(edit.key());
    if (oldId >= 0 && line.rowsId != id) {
        const QList<CutItem> stored = CutItem::ofOrderItem(id);
        const QList<CutItem> made = stored.isEmpty() ? QList<CutItem>() : CutItem::ofOrderItem(line.rowsId);
        if (RecordSql::lastStatementFailed())
            return fail(error, databaseFailure());
        for (const CutItem& row : made)
            for (const CutItem& was : stored)
                if (!AutoStockUtil::wholeBarsOnly(row.note) && AutoStockUtil::wholeBarsOnly(was.note)
                    && row.itemName == was.itemName && row.spec == was.spec && row.color == was.color
                    && row.pieces() == was.pieces())
                    relieved.insert(row.id);
    }
    if (line.rowsId != id) {
        if (oldId >= 0 && !replaceRows(id, line.rowsId))
            return fail(error, databaseFailure());
        // The rows by their own keys, as the form made them: a change through the key of the line would
        // lock the gaps where other lines' rows go.
        if (!rows.isEmpty()
            && !RecordSql::exec(QStringLiteral("UPDATE %1 t STRAIGHT_JOIN `out_item` o FORCE INDEX (PRIMARY) ON o.`id` "
                                               "= t.`id` SET o.`order_item_id` = ?")
                                    .arg(RecordSql::idTable(int(rows.size()))),
                rows + QVariantList { id }))
            return fail(error, databaseFailure());
    }
    // The steps count the rows now stored under the line. A new line's stock takes the same rows: this
    // transaction holds them, and nothing changes them before it.
    StepSource steps;
    QList<CutItem> cuts;
    if (!item->storedStepSource(&steps, &cuts) || !StepItemModel::createSteps(steps, item->workSteps))
        return fail(error, databaseFailure());
    // The stock follows the rows as they are stored now: the stock code decides what goes back, what
    // stays and what is taken.
    QString why;
    const bool stocked = askStock(claim, [&] {
        return AutoStockOut::bringLineStock(
            id, line.handler, &why, AutoStockOut::Take::Missing, oldId < 0, oldId < 0 ? &cuts : nullptr, &relieved);
    });
    if (!stocked)
        return fail(error, why.isEmpty() ? databaseFailure() : why);
    // A line of a stored order changes the order's money and summary with it.
    if (item->order_id >= 0
        && (!OrderModel::reCalculateMoney(item->order_id) || !OrderSummary::refresh(item->order_id)))
        return fail(error, databaseFailure());
    return true;
}

// What a save the road gave up on tells the user: another user held the same rows to the end, or why
// the last try failed.
bool refused(QString* error, const QString& why)
{
    // Words a try kept (from a try before the server went, or before the commit a restore refused) give way to
    // what stopped the last one.
    if (RecordSql::lastFailureBeyondTheRoad())
        return fail(error, RecordSql::failureText());
    return fail(error, why.isEmpty() ? databaseFailure() : why);
}
}

namespace OrderEntrySave {

bool saveLine(const LineSave& line, QString* error)
{
    OrderItemModel* item = line.item;
    DoorModel* door = item->door();
    const int oldId = item->id;
    int orderId = item->order_id;
    if (oldId >= 0 && !orderOfLine(oldId, &orderId))
        return fail(error, databaseFailure());
    QString why;
    // A try rolled back puts the records back as they were, so the next try writes them again.
    if (runHoldingOrder({ item, door, door->doorExt() }, [&](StockClaim* claim) {
            why.clear();
            return saveLineOnce(line, oldId, &orderId, claim, &why);
        }))
        return true;
    return refused(error, why);
}

bool saveOrder(const Order& in, QString* error)
{
    OrderModel* order = in.order;
    const int oldId = order->id;
    QString why;
    const bool saved = runHoldingOrder({ order }, [&](StockClaim* claim) {
        why.clear();
        // The order's row before its lines, as every save of its lines takes them.
        if (!OrderModel::lock(oldId))
            return fail(
                &why, RecordSql::lastStatementFailed() ? databaseFailure() : tr("保存失败:") + OrderModel::goneText());
        if (!order->save())
            return fail(&why, order->saveMessage());
        const int id = order->id;
        // The lines, and their documents, through their order's key from the order down, however large a
        // share of the tables they are: a scan would lock the lines and documents of every order.
        if (!RecordSql::exec(QStringLiteral("UPDATE `order_item` FORCE INDEX (`order_id`) SET `order_id` = ?, "
                                            "`order_code` = ?, `customer` = ? WHERE `order_id` = ?"),
                { id, order->code, order->customer, oldId }))
            return fail(&why, databaseFailure());
        if (byPieces()) {
            if (!RecordSql::exec(
                    QStringLiteral("UPDATE `order_item` i FORCE INDEX (`order_id`) STRAIGHT_JOIN `stock_out` s FORCE "
                                   "INDEX (`idx_stock_out_order_item`) ON s.`order_item_id` = i.`id` "
                                   "SET s.`order_id` = i.`order_id`, s.`order_code` = ?, s.`product` = i.`code` "
                                   "WHERE i.`order_id` = ? AND s.`out_type` = ?"),
                    { order->code, id, AutoStockOut::processingType() }))
                return fail(&why, databaseFailure());
        } else if (byMetres()) {
            QString stockWhy;
            // A line marked as rework takes nothing: what it took before goes back.
            const QList<int> rework = RecordSql::ids(
                QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ? AND `back` > 0 ORDER BY `id`"),
                { id });
            if (rework.isEmpty() && RecordSql::lastStatementFailed())
                return fail(&why, databaseFailure());
            const bool stocked = askStock(claim, [&] {
                for (int lineId : rework)
                    if (!AutoStockOut::releaseOrderItem(lineId, &stockWhy))
                        return false;
                return AutoStockOut::stockOutOrder(id, in.handler, &stockWhy);
            });
            if (!stocked)
                return fail(&why, stockWhy.isEmpty() ? databaseFailure() : stockWhy);
        }
        // The order's money comes from its stored lines, additional costs and payments, whichever window
        // saved it; its summary from the lines it now holds.
        if (!StepItemModel::updateOrderInfo(id) || !OrderModel::reCalculateMoney(id) || !OrderSummary::refresh(id))
            return fail(&why, databaseFailure());
        return true;
    });
    // A rolled-back try left the record as it was before the save.
    if (!saved)
        return refused(error, why);
    order->load(order->id);
    return true;
}

int copyLine(int lineId, const QString& handler, QString* error)
{
    int copyId = -1;
    int orderId = -1;
    if (!orderOfLine(lineId, &orderId)) {
        fail(error, databaseFailure());
        return -1;
    }
    QString why;
    const bool copied = runHoldingOrder({}, [&](StockClaim* claim) {
        why.clear();
        const Held held = lockLine(lineId, &orderId);
        if (held != Held::Yes)
            return fail(&why, heldFailure(held, tr("复制失败:")));
        OrderItemModel copy(lineId);
        // The copy's rows are new rows: the stock-out lines of the source's rows stay the source's.
        QList<int> sources;
        for (OutItemModel* row : copy.outItems()) {
            row->stock_flag = -1;
            sources << row->id;
        }
        copy.id = -1;
        copy.copyMark = true;
        const QStringList steps = copy.workSteps;
        if (!copy.save())
            return fail(&why, databaseFailure());
        // Each copied row is checked as a typed row is: a pane's size that reads as no pane (a pane without a
        // size keeps its 面积), an item renamed or counted otherwise since the source's stock was taken.
        OrderEntrySave::LineSave copied;
        copied.item = &copy;
        copied.rowsId = copy.id;
        const QList<OutItemModel*> made = copy.outItems();
        for (int i = 0; i < made.size() && i < sources.size(); ++i) {
            copied.madeFrom.insert(made.at(i)->id, sources.at(i));
            QStringList cells { QStringLiteral("area"), QStringLiteral("count"), QStringLiteral("total") };
            if (!made.at(i)->size.trimmed().isEmpty())
                cells << QStringLiteral("size");
            copied.typedStored.insert(made.at(i)->id, cells);
        }
        QString unread;
        if (!refuseRowsThatDoNotRead(copied, &unread))
            return fail(&why, unread);
        QString stockWhy;
        // The copy's rows take their stock as a new line's do: a plan naming leftover pieces the source's
        // rows were cut from is booked only where such pieces are still in stock, else planned anew. The
        // copy adds to its order's money and summary as a line saved under it does.
        if (!StepItemModel::createSteps(copy.storedStepSource(), steps)
            || !askStock(claim,
                [&] {
                    return AutoStockOut::bringLineStock(copy.id, handler, &stockWhy, AutoStockOut::Take::Missing, true);
                })
            || (copy.order_id >= 0
                && (!OrderModel::reCalculateMoney(copy.order_id) || !OrderSummary::refresh(copy.order_id))))
            return fail(&why, stockWhy.isEmpty() ? databaseFailure() : stockWhy);
        copyId = copy.id;
        return true;
    });
    if (!copied) {
        refused(error, why);
        return -1;
    }
    return copyId;
}

bool removeLine(int lineId, QString* error)
{
    int orderId = -1;
    if (!orderOfLine(lineId, &orderId))
        return fail(error, databaseFailure());
    QString why;
    if (runHoldingOrder({}, [&](StockClaim* claim) {
            why.clear();
            // A line whose order is gone (left by an earlier version) still goes, with what it took.
            const Held held = lockLine(lineId, &orderId);
            if (held == Held::LineGone || held == Held::Failed)
                return fail(&why, heldFailure(held, tr("删除失败:")));
            OrderItemModel line(lineId);
            return askStock(claim, [&] { return line.removeWithChildren(); })
                && (line.order_id < 0 || OrderModel::reCalculateMoney(line.order_id));
        }))
        return true;
    return refused(error, why);
}

bool saveLineFields(OrderItemModel& line, QString* error)
{
    int orderId = -1;
    if (!orderOfLine(line.id, &orderId))
        return fail(error, databaseFailure());
    QString why;
    if (RetryingTransaction::run({ &line }, [&] {
            why.clear();
            const Held held = line.id >= 0 ? lockLine(line.id, &orderId) : Held::Yes;
            if (held != Held::Yes)
                return fail(&why, heldFailure(held, tr("保存失败:")));
            return line.save()
                && (line.order_id < 0
                    || (OrderModel::reCalculateMoney(line.order_id) && OrderSummary::refresh(line.order_id)));
        }))
        return true;
    if (line.saveError() == Record::Conflict || line.saveError() == Record::RowMissing)
        return fail(error, lineSaveFailure(line));
    return refused(error, why);
}

int addRow(int lineId, QString* error)
{
    int rowId = -1;
    int orderId = -1;
    if (!orderOfLine(lineId, &orderId)) {
        fail(error, databaseFailure());
        return -1;
    }
    QString why;
    if (RetryingTransaction::run([&] {
            why.clear();
            const Held held = lockLine(lineId, &orderId);
            if (held != Held::Yes)
                return fail(&why, heldFailure(held, tr("保存失败:")));
            OutItemModel row;
            row.order_item_id = lineId;
            if (!row.save() || !OrderSummary::refresh(orderId))
                return false;
            rowId = row.id;
            return true;
        }))
        return rowId;
    refused(error, why);
    return -1;
}

bool removeRow(int rowId, QString* error)
{
    // Where the row was seen, read before the transaction as lockLine asks.
    QVariantList seen;
    if (!RecordSql::loadRow(QStringLiteral("SELECT o.`order_item_id`, i.`order_id` FROM `out_item` o LEFT JOIN "
                                           "`order_item` i ON i.`id` = o.`order_item_id` WHERE o.`id` = ?"),
            { rowId }, &seen)) {
        if (RecordSql::lastStatementFailed())
            return fail(error, databaseFailure());
        seen = { -1, -1 };
    }
    int lineId = seen.at(0).toInt();
    int orderId = seen.at(1).isNull() ? -1 : seen.at(1).toInt();
    const QString rowGone = tr("删除失败:下料单中的这一行已被其他用户删除。");
    QString why;
    if (runHoldingOrder({}, [&](StockClaim* claim) {
            why.clear();
            // The row's line and order, then the row; a row moved to another line since it was seen is
            // followed there.
            bool lineHeld = false;
            for (int moved = 0;; ++moved) {
                const Held held = lineId >= 0 ? lockLine(lineId, &orderId) : Held::LineGone;
                lineHeld = held == Held::Yes || held == Held::OrderGone;
                if (held == Held::Failed)
                    return fail(&why, databaseFailure());
                const QVariant now = RecordSql::value(
                    QStringLiteral("SELECT `order_item_id` FROM `out_item` WHERE `id` = ? FOR UPDATE"), { rowId });
                if (!now.isValid())
                    return fail(&why, RecordSql::lastStatementFailed() ? databaseFailure() : rowGone);
                if (now.toInt() == lineId)
                    break;
                if (moved == 2)
                    return fail(&why, databaseFailure());
                lineId = now.toInt();
            }
            OutItemModel row(rowId);
            QString stockWhy;
            const bool stocked = askStock(claim, [&] {
                // By metres the row names its one line in its stock flag, which goes back with it; by pieces the
                // line's stock road gives back what the row took, whatever the automatic stock-out switch says.
                if (row.stock_flag > 0 && RecordSql::rowExists(QStringLiteral("stock_out_item"), row.stock_flag)) {
                    StockOutItemModel line(row.stock_flag);
                    if (!line.remove())
                        return false;
                }
                // A row of no stored line (one being made, or left by a line that is gone) took nothing through it.
                return (lineHeld ? OutItemModel::remove(rowId) : row.remove())
                    && (!lineHeld
                        || AutoStockOut::bringLineStock(lineId, QString(), &stockWhy, AutoStockOut::Take::Nothing));
            });
            if (!stocked)
                return fail(&why, stockWhy);
            return OrderSummary::refresh(orderId);
        }))
        return true;
    return refused(error, why);
}

OrphanRemoval orphanRemoval()
{
    return { OrderItemModel::deleteOrphans, OutItemModel::deleteOrphans };
}

QStringList repairRowStock(
    const QString& handler, const std::function<void(int done, int of)>& progress, QString* error)
{
    QStringList codes;
    if (!byPieces())
        return codes;
    const QList<int> lines = RecordSql::ids(
        QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` >= 0 AND EXISTS (SELECT 1 FROM `out_item` o "
                       "JOIN `stock_out_item` s ON s.`out_item_id` = o.`id` WHERE o.`order_item_id` = "
                       "`order_item`.`id`) ORDER BY `id`"));
    if (lines.isEmpty() && RecordSql::lastStatementFailed()) {
        fail(error, databaseFailure());
        return codes;
    }
    for (int at = 0; at < lines.size(); ++at) {
        if (progress)
            progress(at, int(lines.size()));
        const int lineId = lines.at(at);
        int orderId = -1;
        if (!orderOfLine(lineId, &orderId)) {
            fail(error, databaseFailure());
            return codes;
        }
        QString why;
        QString code;
        // The line and its order held before its rows and stock are read, as a save holds them.
        const bool done = RetryingTransaction::run([&] {
            why.clear();
            code.clear();
            const Held held = lockLine(lineId, &orderId);
            if (held == Held::LineGone)
                return true;
            if (held == Held::Failed)
                return fail(&why, databaseFailure());
            bool failed = false;
            const QSet<int> outOfLine = AutoStockOut::rowsOutOfLine(lineId, &failed);
            if (failed)
                return fail(&why, databaseFailure());
            if (outOfLine.isEmpty())
                return true;
            if (!AutoStockOut::bringLineStock(
                    lineId, handler, &why, AutoStockOut::Take::Missing, false, nullptr, &outOfLine))
                return false;
            code = RecordSql::value(QStringLiteral("SELECT `order_code` FROM `order_item` WHERE `id` = ?"), { lineId })
                       .toString();
            return true;
        });
        if (!done) {
            refused(error, why);
            return codes;
        }
        if (!code.isEmpty() && !codes.contains(code))
            codes << code;
    }
    if (progress)
        progress(int(lines.size()), int(lines.size()));
    return codes;
}

int newTempId()
{
    const int tempId = SystemParam::nextTempId();
    // Marked with this run, so that a later start can tell whether the form that drew it still works.
    if (!WorkstationSession::markTempId(tempId))
        qWarning("temporary id %d is not marked with this run", tempId);
    return tempId;
}

bool removeAbandoned(QString* error)
{
    for (const QString& session : WorkstationSession::goneRuns()) {
        // One run's leftovers go, with the stock they took, all or nothing.
        const bool removed = RetryingTransaction::run([&] {
            const QList<int> tempIds = RecordSql::ids(
                QStringLiteral("SELECT `temp_id` FROM `entry_temp_id` WHERE `session` = ? FOR UPDATE"), { session });
            if (tempIds.isEmpty() && RecordSql::lastStatementFailed())
                return false;
            for (int tempId : tempIds) {
                // Lines stored under an order that was never saved, then rows made for a line that was not.
                for (int lineId :
                    RecordSql::ids(
                        QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ? ORDER BY `id`"), { tempId }))
                    if (!OrderItemModel(lineId).removeWithChildren())
                        return false;
                if (!OrderItemModel(tempId).removeWithChildren())
                    return false;
            }
            return RecordSql::exec(QStringLiteral("DELETE FROM `entry_temp_id` WHERE `session` = ?"), { session });
        });
        if (!removed)
            return refused(error, QString());
    }
    return true;
}
}
