/*
 * Lists the step definitions for editing and gives record access to a single one. In the list,
 * flags leaves one column editable, and QSqlTableModel hands an edit there to updateRowInTable,
 * which builds the UPDATE itself and sends it through RecordSql. A single definition takes the
 * other path, through load, save and remove.
 */
#include "screenstepdefinemodel.h"

#include "recordsql.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>

namespace workshop {

StepDefineModel::StepDefineModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("step_define"));
    // A due day is written as soon as it is entered: closing the dialog loses nothing.
    setEditStrategy(QSqlTableModel::OnFieldChange);
    // fieldIndex finds a column only after setTable, so the captions have to be set after it.
    setHeaderData(fieldIndex(QStringLiteral("step_name")), Qt::Horizontal,
        QCoreApplication::translate("StepDefineModel", "环节名称"), Qt::EditRole);
    setHeaderData(fieldIndex(QStringLiteral("due_day")), Qt::Horizontal,
        QCoreApplication::translate("StepDefineModel", "过期时间(天)"), Qt::EditRole);
}

StepDefineModel::StepDefineModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

Qt::ItemFlags StepDefineModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QSqlTableModel::flags(index);
    // Only the editable flag is removed, so the other cells can still be selected.
    if (index.column() != fieldIndex(QStringLiteral("due_day")))
        f &= ~Qt::ItemIsEditable;
    return f;
}

bool StepDefineModel::updateRowInTable(int row, const QSqlRecord& values)
{
    // Taken from the fetched row, past the edit cache of QSqlTableModel, so the WHERE names the
    // row as it is stored.
    const QVariant rowId = QSqlQueryModel::data(index(row, fieldIndex(QStringLiteral("id"))), Qt::EditRole);
    QStringList sets;
    QVariantList bound;
    for (int i = 0; i < values.count(); ++i) {
        // Only fields marked as generated, the changed ones, are written. A due day set to 5 gives
        // SET `due_day` = ?, bound to 5 and then the id.
        if (!values.isGenerated(i) || values.fieldName(i) == QLatin1String("id"))
            continue;
        sets << QStringLiteral("`%1` = ?").arg(values.fieldName(i));
        bound << values.value(i);
    }
    // A SET without columns would be a syntax error, so nothing to write counts as success.
    if (sets.isEmpty())
        return true;
    bound << rowId;
    if (RecordSql::exec(
            QStringLiteral("UPDATE `step_define` SET %1 WHERE `id` = ?").arg(sets.join(QLatin1String(", "))), bound))
        return true;
    // The statement did not run through the base class, so its error is handed over here for
    // lastError() to report.
    setLastError(QSqlError(RecordSql::failureText(), QString(), QSqlError::StatementError));
    return false;
}

void StepDefineModel::describeColumns(RecordColumns& c)
{
    c("step_name", step_name)("measure", measure)("unit", unit)("price", price)("default_worker", default_worker)(
        "due_day", due_day);
}

void StepDefineModel::load(int rowId)
{
    // A row that does not exist leaves the fields as they are, with the id asked for.
    id = rowId;
    loadRecord(rowId);
}

bool StepDefineModel::save()
{
    return saveRecord();
}

bool StepDefineModel::remove()
{
    return remove(id);
}

bool StepDefineModel::remove(int id)
{
    return Record::removeRow(QStringLiteral("step_define"), id);
}

} // namespace workshop
