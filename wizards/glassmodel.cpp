/*
 * Serves table glass in two ways: as a table model for views, and as a single record whose name is
 * loaded, saved or removed by id through the record helpers.
 */
#include "glassmodel.h"

#include "record.h"
#include "recordsql.h"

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
    // A negative id means there is no stored row, so nothing is read.
    if (id >= 0)
        load(id);
}

void GlassModel::load(int id)
{
    this->id = id;
    QStringList row;
    // If the row cannot be read, name keeps its previous value although id has already changed.
    if (RecordSql::loadTexts(QStringLiteral("glass"), { QStringLiteral("name") }, id, &row))
        name = row.at(0);
}

bool GlassModel::save()
{
    return RecordSql::writeColumns(QStringLiteral("glass"), { QStringLiteral("name") }, { name }, &id)
        == RecordSql::Done;
}

bool GlassModel::remove(int id)
{
    return Record::removeRow(QStringLiteral("glass"), id);
}

bool GlassModel::remove()
{
    return remove(id);
}
