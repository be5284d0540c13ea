#include "stockoutitemmodel.h"

#include "inventorymodel.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "stockmove.h"
#include "transactionguard.h"

#include <QSqlDatabase>

namespace {
bool move(int type, int objectId, double delta, int lineId)
{
    if (type == StockOutItemModel::Item)
        return StockMove::item(objectId, delta);
    if (type == StockOutItemModel::Leftover)
        return StockMove::leftover(objectId, delta, lineId);
    return true;
}
}

StockOutItemModel::StockOutItemModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("stock_out_item"));
    const QList<QPair<const char*, QString>> captions {
        { "stock_out_id", QStringLiteral("StockOutId") },
        { "inventory_id", QStringLiteral("InventoryId") },
        { "name", tr("名称") },
        { "spec", tr("规格") },
        { "color", tr("颜色") },
        { "length", tr("长度(米)") },
        { "quantity", tr("数量") },
        { "unit", tr("单位") },
        { "price", tr("单价") },
        { "money", tr("金额") },
        { "note", tr("备注") },
    };
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.first)), Qt::Horizontal, c.second);
}

StockOutItemModel::StockOutItemModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

StockOutItemModel::~StockOutItemModel() = default;

void StockOutItemModel::load(int id)
{
    this->id = id;
    loadRecord(id);
}

bool StockOutItemModel::saveRecord()
{
    return Record::saveRecord();
}

bool StockOutItemModel::save()
{
    TransactionGuard guard;
    QVariantList stored;
    const bool wasStored = id >= 0;
    if (wasStored
        && !RecordSql::loadRow(QStringLiteral("SELECT `inventory_id`, `inventory_type`, `quantity` FROM "
                                              "`stock_out_item` WHERE `id` = ? FOR UPDATE"),
            { id }, &stored)) {
        setSaveError(RecordSql::rowExists(recordTable(), id) ? DatabaseError : RowMissing);
        return false;
    }
    if (!Record::saveRecord())
        return false;
    // What the stored row took goes back where it came from, whatever the line names now.
    if ((wasStored
            && !move(
                stored.at(1).toInt(), stored.at(0).isNull() ? -1 : stored.at(0).toInt(), stored.at(2).toDouble(), id))
        || !move(inventory_type, inventory_id, -quantity, id) || !guard.commit()) {
        setSaveError(DatabaseError);
        return false;
    }
    return true;
}

bool StockOutItemModel::remove()
{
    if (id < 0) {
        setSaveError(NotStored);
        return false;
    }
    TransactionGuard guard;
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
    return Record::removeRow(QStringLiteral("stock_out_item"), id);
}

bool StockOutItemModel::removeRecord()
{
    return removeRecord(id);
}

double StockOutItemModel::storedQuantity(int id)
{
    return RecordSql::value(QStringLiteral("SELECT `quantity` FROM `stock_out_item` WHERE `id` = ?"), { id })
        .toDouble();
}

void StockOutItemModel::takeOut(double quantity)
{
    move(inventory_type, inventory_id, -quantity, id);
}

void StockOutItemModel::putIn(double quantity)
{
    move(inventory_type, inventory_id, quantity, id);
}

void StockOutItemModel::takeOutByName()
{
    InventoryModel::addQuantity(name, spec, color, -quantity);
}

void StockOutItemModel::putInByName()
{
    InventoryModel::addQuantity(name, spec, color, quantity);
}

QList<int> StockOutItemModel::idsByStockOut(int stockOutId)
{
    return RecordSql::ids(QStringLiteral("SELECT `id` FROM `stock_out_item` WHERE `stock_out_id` = ?"), { stockOutId });
}

void StockOutItemModel::filterByStockOut(int stockOutId)
{
    setFilter(QStringLiteral("`stock_out_id` = %1").arg(stockOutId));
    select();
}

void StockOutItemModel::search(const QString& keyword, const QDate& first, const QDate& last)
{
    QString filter
        = QStringLiteral("`stock_out_id` IN (SELECT `stock_out`.`id` FROM `stock_out` WHERE `out_date` >= "
                         "%1 AND `out_date` <= %2)")
              .arg(SqlFilter::literal(first.toString(Qt::ISODate)), SqlFilter::literal(last.toString(Qt::ISODate)));
    if (!keyword.isEmpty())
        filter = QLatin1Char('(') + SqlFilter::contains({ "name", "spec", "color" }, keyword) + QStringLiteral(") AND ")
            + filter;
    setFilter(filter);
    select();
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
