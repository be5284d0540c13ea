/*
 * Serves one table in two ways: as a list model for a view, and as a single record with its texts
 * in fields. The record side reads and writes through RecordSql and does not touch the rows of the
 * list model.
 */
#include "materialspecmodel.h"

#include "record.h"
#include "recordsql.h"

#include <QSqlDatabase>

namespace {
const QString table = QStringLiteral("material_spec");
// The order counts: load() takes spec from position 0 and manufacturer from 1, and save() passes
// its values the same way.
const QStringList columns { QStringLiteral("spec"), QStringLiteral("manufacturer") };
}

MaterialSpecModel::MaterialSpecModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(table);
    setHeaderData(fieldIndex(QStringLiteral("spec")), Qt::Horizontal, tr("规格"));
    setHeaderData(fieldIndex(QStringLiteral("manufacturer")), Qt::Horizontal, tr("厂家"));
}

MaterialSpecModel::MaterialSpecModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    this->id = id;
    // A negative id runs no query and leaves both texts empty.
    if (id >= 0)
        load(id);
}

void MaterialSpecModel::load(int id)
{
    this->id = id;
    QStringList row;
    if (RecordSql::loadTexts(table, columns, id, &row)) {
        spec = row.at(0);
        manufacturer = row.at(1);
    }
}

bool MaterialSpecModel::save()
{
    return RecordSql::writeColumns(table, columns, { spec, manufacturer }, &id) == RecordSql::Done;
}

bool MaterialSpecModel::remove(int id)
{
    return Record::removeRow(table, id);
}

bool MaterialSpecModel::remove()
{
    return remove(id);
}

QStringList MaterialSpecModel::specList()
{
    return RecordSql::column(QStringLiteral("SELECT `spec` FROM `material_spec`"));
}
