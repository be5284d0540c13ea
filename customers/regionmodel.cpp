/*
 * Ties the region table to the shared lookup base, either as a list with headings or as one
 * record.
 */
#include "regionmodel.h"

RegionModel::RegionModel(QObject* parent)
    : LookupListModel(QStringLiteral("region"), parent,
        { { "name", tr("区域名") }, { "salesman", tr("销售员") }, { "note", tr("备注") } })
{
}

RegionModel::RegionModel(int id)
    : LookupListModel(QStringLiteral("region"))
{
    // A negative id, such as the form's -1 for a new region, loads nothing.
    if (id >= 0)
        load(id);
}

void RegionModel::describeColumns(RecordColumns& c)
{
    c("name", name)("salesman", salesman)("note", note);
}

bool RegionModel::remove(int id)
{
    return Record::removeRow(QStringLiteral("region"), id);
}

QStringList RegionModel::getNames()
{
    return columnOf(QStringLiteral("region"), QStringLiteral("name"));
}
