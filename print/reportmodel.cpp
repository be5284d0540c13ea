#include "reportmodel.h"

#include "recordsql.h"
#include "shippedschema.h"

#include <QSqlDatabase>

ReportModel::ReportModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("report"));
    setHeaderData(fieldIndex(QStringLiteral("report_name")), Qt::Horizontal, tr("ReportName"));
    setHeaderData(fieldIndex(QStringLiteral("tpl_content")), Qt::Horizontal, tr("TplContent"));
    setHeaderData(fieldIndex(QStringLiteral("render_script")), Qt::Horizontal, tr("RenderScript"));
}

ReportModel::ReportModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

ReportModel::ReportModel(const QString& name)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (loadRecordWhere(QStringLiteral("`report_name` = ? ORDER BY `id`"), { name }))
        return;
    id = -1;
    report_name.clear();
}

ReportModel::~ReportModel() = default;

void ReportModel::load(int rowId)
{
    id = rowId;
    loadRecord(rowId);
}

bool ReportModel::save()
{
    return saveRecord();
}

bool ReportModel::remove()
{
    return remove(id);
}

bool ReportModel::remove(int rowId)
{
    return Record::removeRow(QStringLiteral("report"), rowId);
}

QStringList ReportModel::reportNames()
{
    return RecordSql::column(QStringLiteral("SELECT `report_name` FROM `report` ORDER BY `id`"));
}

int ReportModel::idByName(const QString& name)
{
    const QVariant v = RecordSql::value(QStringLiteral("SELECT `id` FROM `report` WHERE `report_name` = ?"), { name });
    return v.isValid() ? v.toInt() : -1;
}

bool ReportModel::createTable()
{
    return ShippedSchema::createTables({ QStringLiteral("report") });
}
