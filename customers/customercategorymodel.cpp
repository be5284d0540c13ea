#include "customercategorymodel.h"

#include "recordsql.h"

#include <QSqlDatabase>

CustomerCategoryModel::CustomerCategoryModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("customer_category"));
    setHeaderData(fieldIndex(QStringLiteral("name")), Qt::Horizontal, tr("品牌"));
    setHeaderData(fieldIndex(QStringLiteral("discount")), Qt::Horizontal, tr("折扣"));
    setHeaderData(fieldIndex(QStringLiteral("note")), Qt::Horizontal, tr("备注"));
}

CustomerCategoryModel::CustomerCategoryModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

CustomerCategoryModel::~CustomerCategoryModel() = default;

void CustomerCategoryModel::load(int id)
{
    this->id = id;
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT `name`, `discount`, `note` FROM `customer_category` WHERE `id`=%1 ").arg(id), {},
            &row))
        return;
    name = row.at(0).toString();
    discount = row.at(1).toDouble();
    note = row.at(2).toString();
}

bool CustomerCategoryModel::save()
{
    return RecordSql::write(QStringLiteral("customer_category"),
               QStringLiteral("INSERT INTO  `customer_category` (`name`, `discount`, `note`)  VALUES ( ? , ? , ? ) "),
               QStringLiteral("UPDATE  `customer_category` SET `name` =?, `discount` =?, `note` =?  WHERE `id`=%1 "),
               &id, { name, discount, note })
        == RecordSql::Done;
}

bool CustomerCategoryModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `customer_category`  WHERE `id`=%1").arg(id));
}

bool CustomerCategoryModel::remove()
{
    return remove(id);
}

void CustomerCategoryModel::setNew()
{
    id = -1;
}

QStringList CustomerCategoryModel::getNames()
{
    return RecordSql::column(QStringLiteral("SELECT `name` FROM `customer_category`  "));
}
