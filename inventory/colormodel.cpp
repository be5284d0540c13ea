/*
 * Serves the `color` table in two ways: built with a parent it is a table model for a list, built
 * with an id it holds one record read and written through Record.
 */
#include "colormodel.h"

#include "recordsql.h"

#include <QSqlDatabase>

ColorModel::ColorModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    // Must come before fieldIndex, which knows the columns only once the table is set; rows arrive
    // with a later select().
    setTable(QStringLiteral("color"));
    setHeaderData(fieldIndex(QStringLiteral("color")), Qt::Horizontal, tr("颜色"));
}

ColorModel::ColorModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

ColorModel::~ColorModel() = default;

void ColorModel::load(int id)
{
    this->id = id;
    loadRecord(id);
}

bool ColorModel::save()
{
    return saveRecord();
}

bool ColorModel::remove()
{
    return remove(id);
}

bool ColorModel::remove(int id)
{
    return Record::removeRow(QStringLiteral("color"), id);
}

QStringList ColorModel::colorList()
{
    return RecordSql::column(QStringLiteral("SELECT `color` FROM `color`"));
}
