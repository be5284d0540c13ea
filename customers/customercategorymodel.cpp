/*
 * Gives the table customer_category its list captions and its record fields, leaving the shared
 * work to the base classes. The constructor with a parent makes the list, the one with an id makes
 * a single record.
 */
#include "customercategorymodel.h"

CustomerCategoryModel::CustomerCategoryModel(QObject* parent)
    : LookupListModel(QStringLiteral("customer_category"), parent,
        { { "name", tr("品牌") }, { "discount", tr("折扣") }, { "note", tr("备注") } })
{
}

CustomerCategoryModel::CustomerCategoryModel(int id)
    : LookupListModel(QStringLiteral("customer_category"))
{
    // A negative id leaves the record blank, with a discount of 0, ready for a new row.
    if (id >= 0)
        load(id);
}

void CustomerCategoryModel::describeColumns(RecordColumns& c)
{
    // Ties each column name to the member that holds its value; a new stored field has to be added
    // here as well.
    c("name", name)("discount", discount)("note", note);
}

bool CustomerCategoryModel::remove(int id)
{
    return Record::removeRow(QStringLiteral("customer_category"), id);
}

QStringList CustomerCategoryModel::getNames()
{
    return columnOf(QStringLiteral("customer_category"), QStringLiteral("name"));
}
