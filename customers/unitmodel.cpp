#include "unitmodel.h"

#include "recordsql.h"

#include <QSqlDatabase>

UnitModel::UnitModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("unit"));
    setHeaderData(fieldIndex(QStringLiteral("unit")), Qt::Horizontal, tr("单位"));
}

UnitModel::UnitModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

UnitModel::~UnitModel() = default;

void UnitModel::load(int id)
{
    this->id = id;
    QVariantList row;
    if (!RecordSql::loadRow(QStringLiteral("SELECT `unit` FROM `unit` WHERE `id`=%1 ").arg(id), {}, &row))
        return;
    unit = row.at(0).toString();
}

bool UnitModel::save()
{
    return RecordSql::write(QStringLiteral("unit"), QStringLiteral("INSERT INTO  `unit` (`unit`)  VALUES ( ? ) "),
               QStringLiteral("UPDATE  `unit` SET `unit` =?  WHERE `id`=%1 "), &id, { unit })
        == RecordSql::Done;
}

bool UnitModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `unit`  WHERE `id`=%1").arg(id));
}

bool UnitModel::remove()
{
    return remove(id);
}

void UnitModel::setNew()
{
    id = -1;
}

QStringList UnitModel::getNames()
{
    return RecordSql::column(QStringLiteral("SELECT `unit` FROM `unit` "));
}

QStringList UnitModel::getDefaultNames()
{
    return { tr("平方"), tr("根") };
}
