#include "glassmodel.h"

#include "listsql.h"

#include <QSqlDatabase>

GlassModel::GlassModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("glass"));
}

GlassModel::GlassModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    this->id = id;
    if (id >= 0)
        load(id);
}

void GlassModel::load(int id)
{
    this->id = id;
    QStringList row;
    if (ListSql::load(QStringLiteral("glass"), { QStringLiteral("name") }, id, &row))
        name = row.at(0);
}

bool GlassModel::save()
{
    return ListSql::save(QStringLiteral("glass"), { QStringLiteral("name") }, { name }, &id);
}

bool GlassModel::remove(int id)
{
    return ListSql::remove(QStringLiteral("glass"), id);
}

bool GlassModel::remove()
{
    return remove(id);
}
