/*
 * Keeps short value lists in one table, where key_name tells which list a row belongs to. Built
 * with a parent, the object is a grid model whose edits wait for submitAsOne(); built with an id,
 * it is one record that save() and remove() handle directly in the database. The static list
 * functions use neither role: they query the values of one fixed key.
 */
#include "paramlistmodel.h"

#include "gridedits.h"
#include "record.h"
#include "recordsql.h"

#include <QSqlDatabase>

// These words are stored in the rows, so changing one hides the values already saved under the old
// word.
const char* const ParamListModel::NoteKey = "note";
const char* const ParamListModel::LockKey = "lock";
const char* const ParamListModel::PackageKey = "package";
const char* const ParamListModel::ManufacturerKey = "inventory_manufacturer";
const char* const ParamListModel::CategoryKey = "inventory_category";
const char* const ParamListModel::ProductKey = "product";
const char* const ParamListModel::MethodKey = "method";
const char* const ParamListModel::UsageKey = "usage";
const char* const ParamListModel::PayeeKey = "payee";

namespace {
const QString table = QStringLiteral("param_list");
const QStringList columns { QStringLiteral("key_name"), QStringLiteral("value_name") };
}

ParamListModel::ParamListModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(table);
    setHeaderData(fieldIndex(QStringLiteral("key_name")), Qt::Horizontal, tr("KeyName"));
    setHeaderData(fieldIndex(QStringLiteral("value_name")), Qt::Horizontal, tr("列表"));
    // Cell edits stay cached in the model until submitted, which lets submitAsOne() write them
    // together.
    setEditStrategy(QSqlTableModel::OnManualSubmit);
}

ParamListModel::ParamListModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    this->id = id;
    // A negative id stands for a new record: nothing is read and both texts stay empty.
    if (id < 0)
        return;
    QStringList row;
    // A failed read leaves the texts empty but keeps the id.
    if (RecordSql::loadTexts(table, columns, id, &row)) {
        key_name = row.at(0);
        value_name = row.at(1);
    }
}

bool ParamListModel::save()
{
    // The address of id is passed so that writeColumns can update it; any outcome other than Done
    // counts as failure.
    return RecordSql::writeColumns(table, columns, { key_name, value_name }, &id) == RecordSql::Done;
}

bool ParamListModel::remove(int id)
{
    return Record::removeRow(table, id);
}

bool ParamListModel::remove()
{
    return remove(id);
}

// The named list functions below go through here, each with its own key. The key is bound as a
// parameter, not pasted into the SQL.
QStringList ParamListModel::values(const QString& key)
{
    // No key is the empty key the rows store, not NULL.
    return RecordSql::column(QStringLiteral("SELECT `value_name` FROM `param_list` WHERE `key_name` = ?"),
        { key.isNull() ? QStringLiteral("") : key });
}

QStringList ParamListModel::noteList()
{
    return values(QLatin1String(NoteKey));
}
QStringList ParamListModel::lockList()
{
    return values(QLatin1String(LockKey));
}
QStringList ParamListModel::packageList()
{
    return values(QLatin1String(PackageKey));
}
QStringList ParamListModel::manufacturerList()
{
    return values(QLatin1String(ManufacturerKey));
}
QStringList ParamListModel::categoryList()
{
    return values(QLatin1String(CategoryKey));
}
QStringList ParamListModel::productList()
{
    return values(QLatin1String(ProductKey));
}
QStringList ParamListModel::methodList()
{
    return values(QLatin1String(MethodKey));
}
QStringList ParamListModel::usageList()
{
    return values(QLatin1String(UsageKey));
}
QStringList ParamListModel::payeeList()
{
    return values(QLatin1String(PayeeKey));
}

bool ParamListModel::submitAsOne(QString* why)
{
    return GridEdits::saveFields(this, why);
}
