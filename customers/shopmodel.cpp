#include "shopmodel.h"

#include "recordsql.h"

#include <QSqlDatabase>

ShopModel::ShopModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("shop"));
    setHeaderData(fieldIndex(QStringLiteral("name")), Qt::Horizontal, tr("店名"));
    setHeaderData(fieldIndex(QStringLiteral("address")), Qt::Horizontal, tr("地址"));
    setHeaderData(fieldIndex(QStringLiteral("note")), Qt::Horizontal, tr("备注"));
}

ShopModel::ShopModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

ShopModel::~ShopModel() = default;

void ShopModel::load(int id)
{
    this->id = id;
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT `name`, `address`, `note` FROM `shop` WHERE `id`=%1 ").arg(id), {}, &row))
        return;
    name = row.at(0).toString();
    address = row.at(1).toString();
    note = row.at(2).toString();
}

bool ShopModel::save()
{
    return RecordSql::write(QStringLiteral("shop"),
               QStringLiteral("INSERT INTO  `shop` (`name`, `address`, `note`)  VALUES ( ? , ? , ? ) "),
               QStringLiteral("UPDATE  `shop` SET `name` =?, `address` =?, `note` =?  WHERE `id`=%1 "), &id,
               { name, address, note })
        == RecordSql::Done;
}

bool ShopModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `shop`  WHERE `id`=%1").arg(id));
}

bool ShopModel::remove()
{
    return remove(id);
}

void ShopModel::setNew()
{
    id = -1;
}

QStringList ShopModel::getNames()
{
    return RecordSql::column(QStringLiteral("SELECT `name` FROM `shop`  "));
}
