#include "salesmanmodel.h"

#include "recordsql.h"

#include <QSqlDatabase>

SalesmanModel::SalesmanModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("salesman"));
    setHeaderData(fieldIndex(QStringLiteral("name")), Qt::Horizontal, tr("姓名"));
    setHeaderData(fieldIndex(QStringLiteral("region")), Qt::Horizontal, tr("负责区域"));
    setHeaderData(fieldIndex(QStringLiteral("department")), Qt::Horizontal, tr("所属部门"));
    setHeaderData(fieldIndex(QStringLiteral("note")), Qt::Horizontal, tr("备注"));
}

SalesmanModel::SalesmanModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

SalesmanModel::~SalesmanModel() = default;

void SalesmanModel::load(int id)
{
    this->id = id;
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT `name`, `region`, `department`, `note` FROM `salesman` WHERE `id`=%1 ").arg(id), {},
            &row))
        return;
    name = row.at(0).toString();
    region = row.at(1).toString();
    department = row.at(2).toString();
    note = row.at(3).toString();
}

bool SalesmanModel::save()
{
    return RecordSql::write(QStringLiteral("salesman"),
               QStringLiteral(
                   "INSERT INTO  `salesman` (`name`, `region`, `department`, `note`)  VALUES ( ? , ? , ? , ? ) "),
               QStringLiteral(
                   "UPDATE  `salesman` SET `name` =?, `region` =?, `department` =?, `note` =?  WHERE `id`=%1 "),
               &id, { name, region, department, note })
        == RecordSql::Done;
}

bool SalesmanModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `salesman`  WHERE `id`=%1").arg(id));
}

bool SalesmanModel::remove()
{
    return remove(id);
}

void SalesmanModel::setNew()
{
    id = -1;
}

QStringList SalesmanModel::getNames()
{
    return RecordSql::column(QStringLiteral("SELECT `name` FROM `salesman` "));
}
