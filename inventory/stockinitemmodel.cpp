#include "stockinitemmodel.h"

#include "inventorymodel.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "stockmove.h"
#include "transactionguard.h"

#include <QSqlDatabase>

StockInItemModel::StockInItemModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("stock_in_item"));
    const QList<QPair<const char*, QString>> captions {
        { "stock_in_id", QStringLiteral("StockInId") },
        { "inventory_id", QStringLiteral("InventoryId") },
        { "name", tr("名称") },
        { "spec", tr("规格") },
        { "color", tr("颜色") },
        { "quantity", tr("数量") },
        { "unit", tr("单位") },
        { "price", tr("单价") },
        { "money", tr("金额") },
    };
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.first)), Qt::Horizontal, c.second);
}

StockInItemModel::StockInItemModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

StockInItemModel::~StockInItemModel() = default;

void StockInItemModel::load(int id)
{
    this->id = id;
    loadRecord(id);
}

bool StockInItemModel::saveRecord()
{
    return Record::saveRecord();
}

bool StockInItemModel::save()
{
    TransactionGuard guard;
    QVariantList stored;
    const bool wasStored = id >= 0;
    if (wasStored
        && !RecordSql::loadRow(
            QStringLiteral("SELECT `inventory_id`, `quantity` FROM `stock_in_item` WHERE `id` = ? FOR UPDATE"), { id },
            &stored)) {
        setSaveError(RecordSql::rowExists(recordTable(), id) ? DatabaseError : RowMissing);
        return false;
    }
    if (!Record::saveRecord())
        return false;
    if ((wasStored && !StockMove::item(stored.at(0).isNull() ? -1 : stored.at(0).toInt(), -stored.at(1).toDouble()))
        || !StockMove::item(inventory_id, quantity) || !guard.commit()) {
        setSaveError(DatabaseError);
        return false;
    }
    return true;
}

bool StockInItemModel::remove()
{
    if (id < 0) {
        setSaveError(NotStored);
        return false;
    }
    TransactionGuard guard;
    QVariantList stored;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT `inventory_id`, `quantity` FROM `stock_in_item` WHERE `id` = ? FOR UPDATE"), { id },
            &stored)) {
        setSaveError(RecordSql::rowExists(recordTable(), id) ? DatabaseError : RowMissing);
        return false;
    }
    if (!StockMove::item(stored.at(0).isNull() ? -1 : stored.at(0).toInt(), -stored.at(1).toDouble())
        || !removeRecord(id) || !guard.commit()) {
        setSaveError(DatabaseError);
        return false;
    }
    return true;
}

bool StockInItemModel::removeRecord(int id)
{
    return Record::removeRow(QStringLiteral("stock_in_item"), id);
}

bool StockInItemModel::removeRecord()
{
    return removeRecord(id);
}

double StockInItemModel::storedQuantity(int id)
{
    return RecordSql::value(QStringLiteral("SELECT `quantity` FROM `stock_in_item` WHERE `id` = ?"), { id }).toDouble();
}

void StockInItemModel::takeOut(double quantity)
{
    StockMove::item(inventory_id, -quantity);
}

void StockInItemModel::putIn(double quantity)
{
    StockMove::item(inventory_id, quantity);
}

void StockInItemModel::takeOutByName()
{
    InventoryModel::addQuantity(name, spec, color, -quantity);
}

void StockInItemModel::putInByName()
{
    InventoryModel::addQuantity(name, spec, color, quantity);
}

QList<int> StockInItemModel::idsByStockIn(int stockInId)
{
    return RecordSql::ids(QStringLiteral("SELECT `id` FROM `stock_in_item` WHERE `stock_in_id` = ?"), { stockInId });
}

void StockInItemModel::filterByStockIn(int stockInId)
{
    setFilter(QStringLiteral("`stock_in_id` = %1").arg(stockInId));
    select();
}

void StockInItemModel::search(const QString& keyword, const QDate& first, const QDate& last)
{
    QString filter
        = QStringLiteral("`stock_in_id` IN (SELECT `stock_in`.`id` FROM `stock_in` WHERE `in_date` >= %1 "
                         "AND `in_date` <= %2)")
              .arg(SqlFilter::literal(first.toString(Qt::ISODate)), SqlFilter::literal(last.toString(Qt::ISODate)));
    if (!keyword.isEmpty())
        filter = QLatin1Char('(') + SqlFilter::contains({ "name", "spec", "color" }, keyword) + QStringLiteral(") AND ")
            + filter;
    setFilter(filter);
    select();
}
