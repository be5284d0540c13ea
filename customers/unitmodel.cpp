/*
 * Ties the unit table, whose name column is also called unit, to the shared lookup base, and
 * offers a fixed list that needs no database.
 */
#include "unitmodel.h"

UnitModel::UnitModel(QObject* parent)
    : LookupListModel(QStringLiteral("unit"), parent, { { "unit", tr("单位") } })
{
}

UnitModel::UnitModel(int id)
    : LookupListModel(QStringLiteral("unit"))
{
    // A negative id loads nothing.
    if (id >= 0)
        load(id);
}

void UnitModel::describeColumns(RecordColumns& c)
{
    c("unit", unit);
}

bool UnitModel::remove(int id)
{
    return Record::removeRow(QStringLiteral("unit"), id);
}

QStringList UnitModel::getNames()
{
    return columnOf(QStringLiteral("unit"), QStringLiteral("unit"));
}

QStringList UnitModel::getDefaultNames()
{
    return { tr("平方"), tr("根") };
}
