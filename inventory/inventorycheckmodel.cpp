/*
 * Serves the inventory_check table in two ways: as a list model with translated headings, and as a
 * single record loaded, saved and removed by its id. The constructor with a parent sets the table
 * for the list; the one with an id fills only the record's fields. Loading and saving go through
 * the Record base.
 */
#include "inventorycheckmodel.h"

#include "recordsql.h"

#include <QSqlDatabase>

InventoryCheckModel::InventoryCheckModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("inventory_check"));
    const QList<QPair<const char*, QString>> captions {
        { "inventory_id", QStringLiteral("InventoryId") },
        { "check_code", tr("盘点单号") },
        { "item_name", tr("名称") },
        { "item_spec", tr("规格") },
        { "item_color", tr("颜色") },
        { "last_date", tr("上次盘点时间") },
        { "this_date", tr("本次盘点时间") },
        { "last_quantity", tr("上次实际库存") },
        { "stock_in", tr("期间入库") },
        { "stock_out", tr("期间出库") },
        { "virtual_quantity", tr("本次账面库存") },
        { "actual_quantity", tr("本次实际库存") },
        { "difference", tr("差额") },
        { "use_rate", tr("利用率") },
        { "difference_reason", tr("差额原因") },
        { "note", tr("备注") },
        { "handler", tr("经手人") },
    };
    // Columns are found by name, so the captions do not depend on the table's column order; a
    // column without an entry keeps its field name as heading.
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.first)), Qt::Horizontal, c.second, Qt::EditRole);
}

InventoryCheckModel::InventoryCheckModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

void InventoryCheckModel::load(int id)
{
    this->id = id;
    loadRecord(id);
}

bool InventoryCheckModel::save()
{
    return saveRecord();
}

bool InventoryCheckModel::remove()
{
    return remove(id);
}

bool InventoryCheckModel::remove(int id)
{
    return Record::removeFoundRow(QStringLiteral("inventory_check"), id);
}

int InventoryCheckModel::lastCheckId(int inventoryId)
{
    const QVariant v = RecordSql::value(
        QStringLiteral("SELECT `id` FROM `inventory_check` WHERE `inventory_id` = ? ORDER BY `id` DESC LIMIT 1"),
        { inventoryId });
    return v.isValid() ? v.toInt() : -1;
}

QString InventoryCheckModel::checkCode(const QDate& date)
{
    // 5 March 2024 gives 20240305, so two checks made on one day share a code; the id tells them
    // apart.
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}
