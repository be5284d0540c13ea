/*
 * Serves the table parameter in two roles. Built with a parent object it is a grid model whose
 * pending edits go out through submitAsOne(); built with an id it is one record held in pname and
 * pvalue, read and written through RecordSql without the grid.
 */
#include "parametermodel.h"

#include "gridedits.h"
#include "record.h"
#include "recordsql.h"

#include <QSqlDatabase>

namespace {
const QString table = QStringLiteral("parameter");
const QStringList columns { QStringLiteral("pname"), QStringLiteral("pvalue") };
}

ParameterModel::ParameterModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(table);
    setHeaderData(fieldIndex(QStringLiteral("pname")), Qt::Horizontal, tr("Pname"));
    setHeaderData(fieldIndex(QStringLiteral("pvalue")), Qt::Horizontal, tr("Pvalue"));
}

ParameterModel::ParameterModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    // This role sets no table, so the inherited model stays empty.
    this->id = id;
    if (id >= 0)
        load(id);
}

void ParameterModel::load(int id)
{
    this->id = id;
    QStringList row;
    // If the read fails, id is already changed but the old texts remain.
    if (RecordSql::loadTexts(table, columns, id, &row)) {
        pname = row.at(0);
        pvalue = row.at(1);
    }
}

bool ParameterModel::save()
{
    return RecordSql::writeColumns(table, columns, { pname, pvalue }, &id) == RecordSql::Done;
}

bool ParameterModel::remove(int id)
{
    return Record::removeRow(table, id);
}

bool ParameterModel::remove()
{
    return remove(id);
}

bool ParameterModel::submitAsOne(QString* why)
{
    return GridEdits::saveFields(this, why);
}
