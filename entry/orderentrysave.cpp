#include "orderentrysave.h"

#include "autostockout.h"
#include "autostockutil.h"
#include "cutitem.h"
#include "doorextmodel.h"
#include "doormodel.h"
#include "globalparam.h"
#include "materialstock.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "outitemmodel.h"
#include "recordsql.h"
#include "stepitemmodel.h"
#include "stockmove.h"
#include "systemparam.h"
#include "transactionguard.h"
#include "workstationsession.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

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
    if (RecordSql::lastServerUnreachable())
        return RecordSql::unreachableText();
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
        QStringList columns;
        for (auto cell = row->constBegin(); cell != row->constEnd(); ++cell)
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
            const QVariant mine = row->value(column);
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
// line instead of adding one; the lines no new row keeps give their stock back. Stock-out lines made for
// a stored row itself go back with it.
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
    if (!StockMove::releaseSelected(
            QStringLiteral("SELECT s.`id`, s.`inventory_type`, s.`inventory_id`, s.`quantity` FROM `out_item` o JOIN "
                           "`stock_out_item` s ON s.`out_item_id` = o.`id` WHERE o.`order_item_id` = ?"),
            { lineId }))
        return false;
    return RecordSql::exec(QStringLiteral("DELETE FROM `out_item` WHERE `order_item_id` = ?"), { lineId });
}

// Writes the cutting plan of each of the line's rows in front of its note, over the stock as it stands,
// the rows one after the other in id order as the form plans them: the stock of all the rows' materials
// read at once, the notes written with one statement.
bool planRows(int lineId)
{
    const QList<CutItem> rows = CutItem::ofOrderItem(lineId);
    MaterialStock stock;
    QList<int> handles;
    for (const CutItem& r : rows)
        handles << stock.add(r.itemName.trimmed(), r.spec.trimmed(), r.color.trimmed());
    if (!rows.isEmpty() && !stock.load(true))
        return false;
    QHash<int, QString> notes;
    for (int i = 0; i < rows.size(); ++i) {
        const CutItem& r = rows.at(i);
        const QString note
            = AutoStockUtil::withPlan(r.note, stock.plan(handles.at(i), r.size.toDouble() * 0.001, r.count));
        if (note != r.note)
            notes.insert(r.id, note);
    }
    return OutItemModel::setNotes(notes);
}

// Drops the line's processing stock-out documents that hold no line.
bool dropEmptyDocuments(int lineId)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `stock_out` WHERE `order_item_id` = ? AND `out_type` = ? AND "
                                          "NOT EXISTS (SELECT 1 FROM `stock_out_item` i WHERE i.`stock_out_id` = "
                                          "`stock_out`.`id`)"),
        { lineId, AutoStockOut::processingType() });
}
}

namespace OrderEntrySave {

bool saveLine(const Line& line, QString* error)
{
    OrderItemModel* item = line.item;
    DoorModel* door = item->door();
    const int oldId = item->id;
    // A failure after the records' own saves rolls their writes back: they must write them again.
    const Record::State oldItem = item->recordState();
    const Record::State oldDoor = door->recordState();
    const Record::State oldExt = door->doorExt()->recordState();
    const auto undo = [&](const QString& why) {
        item->restoreRecordState(oldItem);
        door->restoreRecordState(oldDoor);
        door->doorExt()->restoreRecordState(oldExt);
        return fail(error, why);
    };
    TransactionGuard guard;
    if (!guard.isActive())
        return undo(databaseFailure());
    // A stored line saved again with its rows and rework mark as they were keeps the stock it took: taking
    // it anew would move leftovers that other lines may have cut from since.
    const QVariant storedBack = oldId >= 0
        ? RecordSql::value(QStringLiteral("SELECT `back` FROM `order_item` WHERE `id` = ?"), { oldId })
        : QVariant();
    const bool stockChanged
        = oldId < 0 || line.rowsId != oldId || !line.rowEdits.isEmpty() || (storedBack.toInt() > 0) != (item->back > 0);
    QString refused;
    if (!writeRowEdits(line.rowEdits, line.rowSeen, &refused))
        return undo(refused);
    if (!item->save())
        return undo(lineSaveFailure(*item));
    const int id = item->id;
    if (line.rowsId != id) {
        if (oldId >= 0 && !replaceRows(id, line.rowsId))
            return undo(databaseFailure());
        if (!RecordSql::exec(QStringLiteral("UPDATE `out_item` SET `order_item_id` = ? WHERE `order_item_id` = ?"),
                { id, line.rowsId }))
            return undo(databaseFailure());
    }
    // The steps count the rows now stored under the line.
    if (!StepItemModel::createSteps(item->storedStepSource(), item->workSteps))
        return undo(databaseFailure());
    if (byPieces() && stockChanged) {
        QString why;
        // The new rows of a stored line were planned while the line still held its stock: they are planned
        // again over the stock it gives back.
        if (oldId >= 0 && line.rowsId != oldId && item->back <= 0
            && (!AutoStockOut::releaseOrderItem(id, &why) || !planRows(id)))
            return undo(why.isEmpty() ? databaseFailure() : why);
        const bool ok = item->back > 0 ? AutoStockOut::releaseOrderItem(id, &why)
                                       : AutoStockOut::stockOutOrderItem(id, line.handler, &why, oldId < 0);
        if (!ok)
            return undo(why.isEmpty() ? databaseFailure() : why);
        // A new line's stock-out keeps no empty document of its own.
        if (oldId >= 0 && !dropEmptyDocuments(id))
            return undo(databaseFailure());
    } else if (byPieces()
        && !RecordSql::exec(QStringLiteral("UPDATE `stock_out` SET `product` = ? WHERE `order_item_id` = ? AND "
                                           "`out_type` = ?"),
            { item->code, id, AutoStockOut::processingType() })) {
        return undo(databaseFailure());
    }
    // A line of a stored order changes the order's money with it.
    if ((item->order_id >= 0 && !OrderModel::reCalculateMoney(item->order_id)) || !guard.commit())
        return undo(databaseFailure());
    return true;
}

bool saveOrder(const Order& in, QString* error)
{
    OrderModel* order = in.order;
    const int oldId = order->id;
    TransactionGuard guard;
    if (!guard.isActive())
        return fail(error, databaseFailure());
    const auto undo = [&](const QString& why) {
        // The record forgets what the rolled-back save made it believe about the stored row.
        if (oldId >= 0)
            order->load(oldId);
        else
            order->id = oldId;
        return fail(error, why);
    };
    if (!order->save())
        return undo(order->saveMessage());
    const int id = order->id;
    if (!RecordSql::exec(QStringLiteral("UPDATE `order_item` SET `order_id` = ?, `order_code` = ?, `customer` = ? "
                                        "WHERE `order_id` = ?"),
            { id, order->code, order->customer, oldId }))
        return undo(databaseFailure());
    if (byPieces()) {
        if (!RecordSql::exec(
                QStringLiteral("UPDATE `stock_out` s JOIN `order_item` i ON s.`order_item_id` = i.`id` "
                               "SET s.`order_id` = i.`order_id`, s.`order_code` = ?, s.`product` = i.`code` "
                               "WHERE i.`order_id` = ? AND s.`out_type` = ?"),
                { order->code, id, AutoStockOut::processingType() }))
            return undo(databaseFailure());
    } else if (byMetres()) {
        QString why;
        // A line marked as rework takes nothing: what it took before goes back.
        for (int lineId :
            RecordSql::ids(QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ? AND `back` > 0"), { id }))
            if (!AutoStockOut::releaseOrderItem(lineId, &why))
                return undo(why);
        if (!AutoStockOut::stockOutOrder(id, in.handler, &why))
            return undo(why.isEmpty() ? databaseFailure() : why);
    }
    // The order's money comes from its stored lines, additional costs and payments, whichever window saved it.
    if (!StepItemModel::updateOrderInfo(id) || !OrderModel::reCalculateMoney(id) || !guard.commit())
        return undo(databaseFailure());
    order->load(id);
    return true;
}

int copyLine(int lineId, const QString& handler, QString* error)
{
    TransactionGuard guard;
    if (!guard.isActive()) {
        fail(error, databaseFailure());
        return -1;
    }
    OrderItemModel copy(lineId);
    // The copy's rows are new rows: the stock-out lines of the source's rows stay the source's.
    for (OutItemModel* row : copy.outItems())
        row->stock_flag = -1;
    copy.id = -1;
    copy.copyMark = true;
    const QStringList steps = copy.workSteps;
    if (!copy.save()) {
        fail(error, databaseFailure());
        return -1;
    }
    // A plan names the leftover pieces the source's rows were cut from: the copy's pieces are planned
    // over the stock as it stands now.
    if (byPieces() && copy.back <= 0 && !planRows(copy.id)) {
        fail(error, databaseFailure());
        return -1;
    }
    QString why;
    // The copy adds to its order's money as a line saved under it does.
    if (!StepItemModel::createSteps(copy.storedStepSource(), steps)
        || (byPieces() && copy.back <= 0 && !AutoStockOut::stockOutOrderItem(copy.id, handler, &why, true))
        || (copy.order_id >= 0 && !OrderModel::reCalculateMoney(copy.order_id)) || !guard.commit()) {
        fail(error, why.isEmpty() ? databaseFailure() : why);
        return -1;
    }
    return copy.id;
}

bool removeLine(int lineId, QString* error)
{
    OrderItemModel line(lineId);
    return line.removeWithChildren() || fail(error, databaseFailure());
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
        TransactionGuard guard;
        const QList<int> tempIds = RecordSql::ids(
            QStringLiteral("SELECT `temp_id` FROM `entry_temp_id` WHERE `session` = ? FOR UPDATE"), { session });
        for (int tempId : tempIds) {
            // Lines stored under an order that was never saved, then rows made for a line that was not.
            for (int lineId :
                RecordSql::ids(QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ?"), { tempId }))
                if (!OrderItemModel(lineId).removeWithChildren())
                    return fail(error, databaseFailure());
            if (!OrderItemModel(tempId).removeWithChildren())
                return fail(error, databaseFailure());
        }
        if (!RecordSql::exec(QStringLiteral("DELETE FROM `entry_temp_id` WHERE `session` = ?"), { session })
            || !guard.commit())
            return fail(error, databaseFailure());
    }
    return true;
}
}
