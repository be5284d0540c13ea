#include "regionmodel.h"

#include "recordsql.h"

#include <QSqlDatabase>

RegionModel::RegionModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("region"));
    setHeaderData(fieldIndex(QStringLiteral("name")), Qt::Horizontal, tr("区域名"));
    setHeaderData(fieldIndex(QStringLiteral("salesman")), Qt::Horizontal, tr("销售员"));
    setHeaderData(fieldIndex(QStringLiteral("note")), Qt::Horizontal, tr("备注"));
}

RegionModel::RegionModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

RegionModel::~RegionModel() = default;

void RegionModel::load(int id)
{
    this->id = id;
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT `name`, `salesman`, `note` FROM `region` WHERE `id`=%1 ").arg(id), {}, &row))
        return;
    name = row.at(0).toString();
    salesman = row.at(1).toString();
    note = row.at(2).toString();
}

bool RegionModel::save()
{
    return RecordSql::write(QStringLiteral("region"),
               QStringLiteral("INSERT INTO  `region` (`name`, `salesman`, `note`)  VALUES ( ? , ? , ? ) "),
               QStringLiteral("UPDATE  `region` SET `name` =?, `salesman` =?, `note` =?  WHERE `id`=%1 "), &id,
               { name, salesman, note })
        == RecordSql::Done;
}

bool RegionModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `region`  WHERE `id`=%1").arg(id));
}

bool RegionModel::remove()
{
    return remove(id);
}

void RegionModel::setNew()
{
    id = -1;
}

QStringList RegionModel::getNames()
{
    return RecordSql::column(QStringLiteral("SELECT `name` FROM `region` "));
}
