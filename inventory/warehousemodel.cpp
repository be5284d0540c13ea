/*
 * Works on the warehouse table either as a list model with headings or as one record, depending on
 * the constructor used. Loading, saving and removing a record go through the Record base.
 */
#include "warehousemodel.h"

#include "recordsql.h"

#include <QSqlDatabase>

WarehouseModel::WarehouseModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("warehouse"));
    // Columns are found by name, which works only after setTable has read them.
    setHeaderData(fieldIndex(QStringLiteral("name")), Qt::Horizontal, tr("仓库名"));
    setHeaderData(fieldIndex(QStringLiteral("keeper")), Qt::Horizontal, tr("管理员"));
    setHeaderData(fieldIndex(QStringLiteral("address")), Qt::Horizontal, tr("地址"));
    setHeaderData(fieldIndex(QStringLiteral("note")), Qt::Horizontal, tr("备注"));
}

WarehouseModel::WarehouseModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    // For a negative argument nothing is read and the member id keeps its default.
    if (id >= 0)
        load(id);
}

void WarehouseModel::load(int id)
{
    // The parameter hides the member, which remove() later deletes by.
    this->id = id;
    loadRecord(id);
}

bool WarehouseModel::save()
{
    return saveRecord();
}

bool WarehouseModel::remove()
{
    return remove(id);
}

bool WarehouseModel::remove(int id)
{
    return Record::removeRow(QStringLiteral("warehouse"), id);
}

QStringList WarehouseModel::getNames()
{
    return RecordSql::column(QStringLiteral("SELECT `name` FROM `warehouse`"));
}

bool WarehouseModel::isProfileWarehouse(const QString& name)
{
    return name == tr("型材");
}

bool WarehouseModel::isAllWarehouses(const QString& name)
{
    return name == tr("所有仓库");
}
