#include "screenstepdefinemodel.h"

#include <QCoreApplication>
#include <QSqlDatabase>

namespace workshop {

StepDefineModel::StepDefineModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("step_define"));
    // A due day is written as soon as it is entered: closing the dialog loses nothing.
    setEditStrategy(QSqlTableModel::OnFieldChange);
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
    if (index.column() != fieldIndex(QStringLiteral("due_day")))
        f &= ~Qt::ItemIsEditable;
    return f;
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
