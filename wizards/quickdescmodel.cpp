/*
 * Serves the table quick_desc either as a grid model, when built with a parent, or as one record
 * whose text is in desc, when built with an id. Record calls go through RecordSql and Record and
 * do not touch the grid.
 */
#include "quickdescmodel.h"

#include "record.h"
#include "recordsql.h"

#include <QSqlDatabase>

QuickDescModel::QuickDescModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("quick_desc"));
    setHeaderData(fieldIndex(QStringLiteral("desc")), Qt::Horizontal, tr("描述"));
}

QuickDescModel::QuickDescModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    this->id = id;
    // A negative id reads nothing and leaves desc empty.
    if (id >= 0)
        load(id);
}

void QuickDescModel::load(int id)
{
    this->id = id;
    QStringList row;
    // On a failed read desc keeps its former text, although id has changed.
    if (RecordSql::loadTexts(QStringLiteral("quick_desc"), { QStringLiteral("desc") }, id, &row))
        desc = row.at(0);
}

bool QuickDescModel::save()
{
    return RecordSql::writeColumns(QStringLiteral("quick_desc"), { QStringLiteral("desc") }, { desc }, &id)
        == RecordSql::Done;
}

bool QuickDescModel::remove(int id)
{
    return Record::removeRow(QStringLiteral("quick_desc"), id);
}

bool QuickDescModel::remove()
{
    return remove(id);
}
