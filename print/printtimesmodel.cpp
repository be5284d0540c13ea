/*
 * Serves the `print_times` table in two ways: built with a parent, the object is a table model
 * with translated headers; built with an id, it holds one row, and load, save and remove pass the
 * work on to Record.
 */
#include "printtimesmodel.h"

#include <QCoreApplication>
#include <QSqlDatabase>

PrintTimesModel::PrintTimesModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    // Has to come before the captions, since fieldIndex looks up the columns of this table.
    setTable(QStringLiteral("print_times"));
    const QList<QPair<const char*, const char*>> captions { { "order_id", "OrderId" }, { "print_name", "PrintName" },
        { "print_times", "PrintTimes" } };
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.first)), Qt::Horizontal,
            QCoreApplication::translate("QSqlTableModel", c.second), Qt::EditRole);
}

PrintTimesModel::PrintTimesModel(int rowId)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (rowId >= 0)
        load(rowId);
}

PrintTimesModel::~PrintTimesModel() = default;

void PrintTimesModel::load(int rowId)
{
    id = rowId;
    loadRecord(rowId);
}

bool PrintTimesModel::save()
{
    return saveRecord();
}

bool PrintTimesModel::remove()
{
    return remove(id);
}

bool PrintTimesModel::remove(int rowId)
{
    return Record::removeRow(QStringLiteral("print_times"), rowId);
}
