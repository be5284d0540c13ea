/*
 * Moves stock as the lines of stock-out documents are saved or removed, and finds such lines by
 * document or cutting-list row. A save hands saveMoving a callback that puts back what the stored
 * row took and then takes the new quantity, both through StockMove. remove and delByOutItem leave
 * the give-back and the delete to releaseLines, because a line that cut bars needs more than its
 * own quantity returned.
 */
#include "stockoutitemmodel.h"

#include "recordsql.h"
#include "stockmove.h"
#include "stocktext.h"
#include "transactionguard.h"

namespace {
// stockOutSum in StockOutModel names the same four tables and columns itself, so a rename has to
// be made there too.
const StockLineModel::Tables outLineTables { QStringLiteral("stock_out_item"), QStringLiteral("stock_out_id"),
    QStringLiteral("stock_out"), QStringLiteral("out_date") };

// A negative delta takes out, a positive one gives back. Only the item branch can report a missing
// object through reached, which is why it is preset to true; a piece reports through take instead.
// Any other type moves nothing and succeeds.
bool move(
    int type, int objectId, double delta, int lineId, bool* reached = nullptr, StockMove::PieceTake* take = nullptr)
{
    if (reached)
        *reached = true;
    if (type == StockOutItemModel::Item)
        return StockMove::item(objectId, delta, reached);
    if (type == StockOutItemModel::Leftover)
        return StockMove::leftover(objectId, delta, lineId, true, take);
    return true;
}
}

StockOutItemModel::StockOutItemModel(QObject* parent)
    : StockLineModel(outLineTables,
        { { "stock_out_id", QStringLiteral("StockOutId") }, { "length", tr("长度(米)") }, { "note", tr("备注") } },
        parent)
{
}

StockOutItemModel::StockOutItemModel(int id)
    : StockLineModel(outLineTables)
{
    if (id >= 0)
        load(id);
}

StockOutItemModel::~StockOutItemModel() = default;

bool StockOutItemModel::save()
{
    clearItemGone();
    TransactionGuard guard;
    QVariantList stored;
    const bool wasStored = id >= 0;
    if (wasStored && !lockStoredRow(QStringLiteral("`inventory_id`, `inventory_type`, `quantity`"), &stored))
        return false;
    // A NULL object would read as 0; -1 is what StockMove::item takes as no item.
    const int storedObject = wasStored && !stored.at(0).isNull() ? stored.at(0).toInt() : -1;
    // A line taken again as it was moves nothing, so an item deleted since does not stop the
    // document's other changes; any other take must reach its item.
    const bool unchanged = wasStored && storedObject == inventory_id && stored.at(1).toInt() == inventory_type
        && stored.at(2).toDouble() == quantity;
    // What the stored row took goes back where it came from, whatever the line names now.
    return saveMoving(guard, unchanged, [&](bool* reached) {
        // The give-back must come first. With 1 m left of a piece and a line raised from 2 to 2.5
        // m, the piece goes to 3 m and then to 0.5 m; taking first would be refused as Short.
        // reached is not passed, so an old item deleted since does not stop the change.
        if (wasStored && !move(stored.at(1).toInt(), storedObject, stored.at(2).toDouble(), id))
            return false;
        // A failed statement leaves this at Taken, so a database error gets no refusal text about
        // the piece.
        StockMove::PieceTake take = StockMove::PieceTake::Taken;
        if (move(inventory_type, inventory_id, -quantity, id, reached, &take))
            return true;
        // A piece is named by its number, as no two pieces share one: of one profile there are many of a length.
        if (take == StockMove::PieceTake::Gone)
            setRefusal(tr("余料(编号%1)已不在库存中,已被取用或已随整支退回").arg(inventory_id));
        else if (take == StockMove::PieceTake::Short)
            setRefusal(tr("余料(编号%1)剩余长度不够出库%2米").arg(inventory_id).arg(StockText::number(quantity)));
        return false;
    });
}

bool StockOutItemModel::lockStockObject()
{
    // The id stands in both lists because the piece may be in stock or, once used up, kept aside,
    // and lockStock looks for each case in its own list.
    if (inventory_type == Leftover)
        return StockMove::lockStock({}, { inventory_id }, { inventory_id });
    return StockLineModel::lockStockObject();
}

bool StockOutItemModel::remove()
{
    if (id < 0) {
        setSaveError(NotStored);
        return false;
    }
    TransactionGuard guard;
    // The lock makes a second removal of the same line wait and then find no row, so its quantity
    // is not given back twice.
    if (!RecordSql::value(QStringLiteral("SELECT `id` FROM `stock_out_item` WHERE `id` = ? FOR UPDATE"), { id })
             .isValid()) {
        setSaveError(RowMissing);
        return false;
    }
    if (!StockMove::releaseLines(QStringLiteral("`id` = ?"), { id }) || !guard.commit()) {
        setSaveError(DatabaseError);
        return false;
    }
    return true;
}

bool StockOutItemModel::removeRecord(int id)
{
    return removeLine(outLineTables, id);
}

double StockOutItemModel::storedQuantity(int id)
{
    return storedQuantityOf(outLineTables, id);
}

void StockOutItemModel::takeOut(double quantity)
{
    // Moves the amount given, not the line's own quantity, and writes no row.
    move(inventory_type, inventory_id, -quantity, id);
}

void StockOutItemModel::putIn(double quantity)
{
    move(inventory_type, inventory_id, quantity, id);
}

QList<int> StockOutItemModel::idsByStockOut(int stockOutId)
{
    return idsByDocument(outLineTables, stockOutId);
}

void StockOutItemModel::filterByStockOut(int stockOutId)
{
    filterByDocument(stockOutId);
}

int StockOutItemModel::stockOutIdOf(int id)
{
    const QVariant v
        = RecordSql::value(QStringLiteral("SELECT `stock_out_id` FROM `stock_out_item` WHERE `id` = ?"), { id });
    return v.isValid() ? v.toInt() : -1;
}

QList<int> StockOutItemModel::idsByOutItem(int outItemId)
{
    return RecordSql::ids(QStringLiteral("SELECT `id` FROM `stock_out_item` WHERE `out_item_id` = ?"), { outItemId });
}

bool StockOutItemModel::delByOutItem(int outItemId)
{
    TransactionGuard guard;
    return StockMove::releaseLines(QStringLiteral("`out_item_id` = ?"), { outItemId }) && guard.commit();
}
