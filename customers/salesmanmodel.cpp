/*
 * Ties the salesman table to the shared lookup base, either as a list with headings or as one
 * record with its fields bound by column name.
 */
#include "salesmanmodel.h"

SalesmanModel::SalesmanModel(QObject* parent)
    : LookupListModel(QStringLiteral("salesman"), parent,
        { { "name", tr("姓名") }, { "region", tr("负责区域") }, { "department", tr("所属部门") },
            { "note", tr("备注") } })
{
}

SalesmanModel::SalesmanModel(int id)
    : LookupListModel(QStringLiteral("salesman"))
{
    // A negative id, such as the form's -1 for a new salesman, loads nothing.
    if (id >= 0)
        load(id);
}

void SalesmanModel::describeColumns(RecordColumns& c)
{
    c("name", name)("region", region)("department", department)("note", note);
}

bool SalesmanModel::remove(int id)
{
    return Record::removeRow(QStringLiteral("salesman"), id);
}

QStringList SalesmanModel::getNames()
{
    return columnOf(QStringLiteral("salesman"), QStringLiteral("name"));
}
