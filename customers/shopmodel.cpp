/*
 * Ties the shop table to the shared lookup base, either as a list with headings or as one record.
 */
#include "shopmodel.h"

ShopModel::ShopModel(QObject* parent)
    : LookupListModel(
        QStringLiteral("shop"), parent, { { "name", tr("店名") }, { "address", tr("地址") }, { "note", tr("备注") } })
{
}

ShopModel::ShopModel(int id)
    : LookupListModel(QStringLiteral("shop"))
{
    // A negative id, such as the form's -1 for a new shop, loads nothing.
    if (id >= 0)
        load(id);
}

void ShopModel::describeColumns(RecordColumns& c)
{
    c("name", name)("address", address)("note", note);
}

bool ShopModel::remove(int id)
{
    return Record::removeRow(QStringLiteral("shop"), id);
}

QStringList ShopModel::getNames()
{
    return columnOf(QStringLiteral("shop"), QStringLiteral("name"));
}
