#include "stockinitemmodel.h"

#include "recordsql.h"
#include "stockmove.h"
#include "transactionguard.h"

namespace {
const StockLineModel::Tables stockInTables { QStringLiteral("stock_in_item"), QStringLiteral("stock_in_id"),
    QStringLiteral("stock_in"), QStringLiteral("in_date") };
}

StockInItemModel::StockInItemModel(QObject* parent)
    : StockLineModel(stockInTables, { { "stock_in_id", QStringLiteral("StockInId") } }, parent)
{
}

StockInItemModel::StockInItemModel(int id)
    : StockLineModel(stockInTables)
{
    if (id >= 0)
        load(id);
}

StockInItemModel::~StockInItemModel() = default;

bool StockInItemModel::save()
{
    clearItemGone();
    TransactionGuard guard;
    QVariantList stored;
    const bool wasStored = id >= 0;
    if (wasStored && !lockStoredRow(QStringLiteral("`inventory_id`, `quantity`"), &stored))
        return false;
    const int storedItem = wasStored && !stored.at(0).isNull() ? stored.at(0).toInt() : -1;
    // A line put back as it was moves nothing, so an item deleted since does not stop the document's
    // other changes; any other put must reach its item.
    const bool unchanged = wasStored && storedItem == inventory_id && stored.at(1).toDouble() == quantity;
    return saveMoving(guard, unchanged, [&](bool* reached) {
        return (!wasStored || StockMove::item(storedItem, -stored.at(1).toDouble()))
            && StockMove::item(inventory_id, quantity, reached);
    });
}

bool StockInItemModel::remove()
{
    if (id < 0) {
        setSaveError(NotStored);
        return false;
    }
    TransactionGuard guard;
    QVariantList stored;
    if (!lockStoredRow(QStringLiteral("`inventory_id`, `quantity`"), &stored))
        return false;
    if (!StockMove::item(stored.at(0).isNull() ? -1 : stored.at(0).toInt(), -stored.at(1).toDouble())
        || !removeRecord(id) || !guard.commit()) {
        setSaveError(DatabaseError);
        return false;
    }
    return true;
}

bool StockInItemModel::removeRecord(int id)
{
    return removeLine(stockInTables, id);
}

double StockInItemModel::storedQuantity(int id)
{
    return storedQuantityOf(stockInTables, id);
}

void StockInItemModel::takeOut(double quantity)
{
    StockMove::item(inventory_id, -quantity);
}

void StockInItemModel::putIn(double quantity)
{
    StockMove::item(inventory_id, quantity);
}

QList<int> StockInItemModel::idsByStockIn(int stockInId)
{
    return idsByDocument(stockInTables, stockInId);
}

void StockInItemModel::filterByStockIn(int stockInId)
{
    filterByDocument(stockInId);
}
