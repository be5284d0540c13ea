/*
 * Serves the worker table in two ways: built with a parent it is a captioned table model for a
 * list, built from an id it is one record read and written through RecordSql. The two share no
 * data, so a list must select again to show what a record saved or removed.
 */
#include "workermodel.h"

#include "recordsql.h"

#include <QCoreApplication>
#include <QSqlDatabase>

WorkerModel::WorkerModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    // Must come before the captions: fieldIndex() finds a column only once the table is set.
    setTable(QStringLiteral("worker"));
    const struct {
        const char* column;
        const char* caption;
    } captions[] = { { "name", "姓名" }, { "phone", "电话" }, { "department", "部门" }, { "note", "备注" } };
    for (const auto& c : captions)
        setHeaderData(
            fieldIndex(QLatin1String(c.column)), Qt::Horizontal, QCoreApplication::translate("WorkerModel", c.caption));
}

WorkerModel::WorkerModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

WorkerModel::~WorkerModel() = default;

void WorkerModel::load(int id)
{
    // Set before the read, so a missing row leaves the id in place and the fields as they were.
    this->id = id;
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT `name`, `phone`, `department`, `note` FROM `worker` WHERE `id` = ?"), { id }, &row))
        return;
    name = row.at(0).toString();
    phone = row.at(1).toString();
    department = row.at(2).toString();
    note = row.at(3).toString();
}

bool WorkerModel::save()
{
    // A worker added from the list starts with every field unset.
    auto value = [](const QString& s) { return s.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); };
    // A null QString is bound as SQL NULL; an empty one that is not null is stored as empty text.
    return RecordSql::write(QStringLiteral("worker"),
               QStringLiteral("INSERT INTO `worker` (`name`, `phone`, `department`, `note`) VALUES (?, ?, ?, ?)"),
               QStringLiteral(
                   "UPDATE `worker` SET `name` = ?, `phone` = ?, `department` = ?, `note` = ? WHERE `id` = %1"),
               &id, { value(name), value(phone), value(department), value(note) })
        == RecordSql::Done;
}

bool WorkerModel::remove()
{
    return remove(id);
}

void WorkerModel::setNew()
{
    // The fields stay filled, so the next save() inserts a copy of them.
    id = -1;
}

bool WorkerModel::remove(int id)
{
    // No row deleted, as when another workstation was faster, counts as failure.
    return RecordSql::affected(QStringLiteral("DELETE FROM `worker` WHERE `id` = ?"), { id }) > 0;
}

bool WorkerModel::registerName(const QString& name)
{
    // Both placeholders get the trimmed name, so " Ann" finds a stored "Ann" and adds nothing.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return true;
    // An INSERT … SELECT locks what its look-up reads, so two workstations adding the same name add it once.
    return RecordSql::exec(QStringLiteral("INSERT INTO `worker` (`name`) SELECT ? FROM DUAL WHERE NOT EXISTS "
                                          "(SELECT 1 FROM `worker` WHERE `name` = ?)"),
        { trimmed, trimmed });
}

QStringList WorkerModel::getNames()
{
    QStringList out;
    // Duplicates are kept, and a worker stored without a name yields an empty string.
    for (const QVariant& v : RecordSql::values(QStringLiteral("SELECT `name` FROM `worker`")))
        out << v.toString();
    return out;
}
