/*
 * Serves both as the table model behind the definition list and as a record of one definition,
 * depending on the constructor. The parent constructor binds the table and its captions; the other
 * two fill the public fields from one row by id or by name and set no table. Saving writes those
 * fields, and saveUniqueName() wraps save() in a transaction with a name check and the worker's
 * registration. The static functions read lists for choosers and other windows.
 */
#include "stepdefinemodel.h"

#include "recordsql.h"
#include "transactionguard.h"
#include "workermodel.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

StepDefineModel::StepDefineModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    // The table comes first: fieldIndex() below finds a column only once the table's fields are
    // known.
    setTable(QStringLiteral("step_define"));
    const struct {
        const char* column;
        const char* caption;
    } captions[] = { { "step_name", "加工环节" }, { "measure", "计量方法" }, { "unit", "单位" }, { "price", "单价" },
        { "default_worker", "默认操作员" } };
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.column)), Qt::Horizontal,
            QCoreApplication::translate("StepDefineModel", c.caption));
}

StepDefineModel::StepDefineModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    // A negative id stands for a new definition: nothing is read and the fields keep their
    // defaults.
    if (id >= 0)
        load(id);
}

StepDefineModel::StepDefineModel(const QString& stepName)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
    , step_name(stepName)
{
    QVariantList row;
    // Should several rows share the name, the lowest id is taken. An unknown name leaves just
    // step_name set.
    if (!RecordSql::loadRow(QStringLiteral("SELECT `id`, `measure`, `unit`, `price`, `default_worker` FROM "
                                           "`step_define` WHERE `step_name` = ? ORDER BY `id` LIMIT 1"),
            { stepName }, &row))
        return;
    id = row.at(0).toInt();
    measure = row.at(1).toString();
    unit = row.at(2).toString();
    price = row.at(3).toDouble();
    default_worker = row.at(4).toString();
}

void StepDefineModel::load(int id)
{
    // Set before the read, so the record keeps the id even when its row is gone.
    this->id = id;
    QVariantList row;
    if (!RecordSql::loadRow(QStringLiteral("SELECT `step_name`, `measure`, `unit`, `price`, `default_worker` "
                                           "FROM `step_define` WHERE `id` = ?"),
            { id }, &row))
        return;
    step_name = row.at(0).toString();
    measure = row.at(1).toString();
    unit = row.at(2).toString();
    price = row.at(3).toDouble();
    default_worker = row.at(4).toString();
}

bool StepDefineModel::save()
{
    return RecordSql::write(QStringLiteral("step_define"),
               QStringLiteral("INSERT INTO `step_define` (`step_name`, `measure`, `unit`, `price`, `default_worker`) "
                              "VALUES (?, ?, ?, ?, ?)"),
               QStringLiteral("UPDATE `step_define` SET `step_name` = ?, `measure` = ?, `unit` = ?, `price` = ?, "
                              "`default_worker` = ? WHERE `id` = %1"),
               &id, { step_name, measure, unit, price, default_worker })
        == RecordSql::Done;
}

// Saves only if no other definition has the name. The record's own id is left out of the search,
// so saving definition 7 under its unchanged name is no duplicate. *duplicate tells a taken name
// from a failed statement, as both return false.
bool StepDefineModel::saveUniqueName(bool* duplicate)
{
    *duplicate = false;
    // Opened before the name check, because the locks taken by FOR UPDATE last only as long as the
    // transaction.
    TransactionGuard guard;
    QSqlQuery q;
    // The locking read also holds the gap where another workstation would insert the same name.
    if (!RecordSql::run(q,
            QStringLiteral("SELECT `id` FROM `step_define` WHERE `step_name` = ? AND `id` <> ? LIMIT 1 FOR UPDATE"),
            { step_name, id }))
        return false;
    if (q.next()) {
        *duplicate = true;
        return false;
    }
    // The worker the definition named until now, read under the lock of its row.
    QString before;
    // A new definition has no earlier worker, so before stays empty and any name given counts as
    // new.
    if (id >= 0) {
        if (!RecordSql::run(
                q, QStringLiteral("SELECT `default_worker` FROM `step_define` WHERE `id` = ? FOR UPDATE"), { id }))
            return false;
        if (q.next())
            before = q.value(0).toString();
    }
    // A worker named anew here joins the register, so that the pickers offer him; a name the definition
    // already held is left alone, so a worker deleted from the register stays deleted.
    const bool named = default_worker.trimmed() != before.trimmed();
    // The order matters: the row is saved, then a new worker is registered, and the commit comes
    // last, so a failure in either step keeps both from being committed. Names are compared
    // trimmed: "A" changed to "A " registers nobody.
    return save() && (!named || WorkerModel::registerName(default_worker)) && guard.commit();
}

bool StepDefineModel::remove()
{
    return remove(id);
}

bool StepDefineModel::remove(int id)
{
    // Deleting an id that no longer exists affects 0 rows and so returns false.
    return RecordSql::affected(QStringLiteral("DELETE FROM `step_define` WHERE `id` = ?"), { id }) > 0;
}

QStringList StepDefineModel::getMeasures()
{
    static const char* const measures[] = { "按门扇数", "按门套数", "按门洞面积", "按单层玻璃块数", "按双层玻璃块数",
        "按单层玻璃面积", "按双层玻璃面积", "按板面积" };
    QStringList out;
    // Translated at each call, so the list follows the translator installed at that time.
    for (const char* m : measures)
        out << QCoreApplication::translate("StepDefineModel", m);
    return out;
}

QStringList StepDefineModel::getNames()
{
    QStringList out;
    // Same id order as getIds(), so equal positions in the two lists match as long as the table
    // does not change between the calls.
    for (const QVariant& v : RecordSql::values(QStringLiteral("SELECT `step_name` FROM `step_define` ORDER BY `id`")))
        out << v.toString();
    return out;
}

QList<int> StepDefineModel::getIds()
{
    QList<int> out;
    for (const QVariant& v : RecordSql::values(QStringLiteral("SELECT `id` FROM `step_define` ORDER BY `id`")))
        out << v.toInt();
    return out;
}

QMap<QString, QString> StepDefineModel::getDefaultWorkers()
{
    QMap<QString, QString> out;
    QSqlQuery q;
    if (!RecordSql::run(q, QStringLiteral("SELECT `step_name`, `default_worker` FROM `step_define` ORDER BY `id`")))
        return out;
    // insert() replaces an earlier entry, so for a repeated step name the worker of the highest id
    // remains.
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}

bool StepDefineModel::hasName(const QString& name)
{
    QVariantList row;
    // row.at(0) is reached only after loadRow() has succeeded, so it never indexes an empty list.
    return RecordSql::loadRow(
               QStringLiteral("SELECT `id` FROM `step_define` WHERE `step_name` = ? LIMIT 1"), { name }, &row)
        && row.at(0).toInt() > 0;
}
