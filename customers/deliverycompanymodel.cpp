/*
 * Supplies the table name, captions and field bindings that the shared lookup list needs to load
 * and save delivery companies.
 */
#include "deliverycompanymodel.h"

#include "recordsql.h"

DeliveryCompanyModel::DeliveryCompanyModel(QObject* parent)
    : LookupListModel(QStringLiteral("delivery_company"), parent,
        { { "name", tr("公司名称") }, { "telephone", tr("电话") }, { "fax", tr("传真") }, { "person", tr("联系人") },
            { "address", tr("地址") }, { "note", tr("备注") } })
{
}

DeliveryCompanyModel::DeliveryCompanyModel(int id)
    : LookupListModel(QStringLiteral("delivery_company"))
{
    // Loading waits until this body, when the fields exist and describeColumns() resolves to this
    // class. A negative id leaves them empty.
    if (id >= 0)
        load(id);
}

void DeliveryCompanyModel::describeColumns(RecordColumns& c)
{
    c("name", name)("telephone", telephone)("fax", fax)("person", person)("address", address)("note", note);
}

bool DeliveryCompanyModel::remove(int id)
{
    return Record::removeRow(QStringLiteral("delivery_company"), id);
}

QString DeliveryCompanyModel::getTelephoneByName(const QString& name)
{
    QVariantList row;
    // An unknown name and a failed read both give an empty string.
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT  `telephone` FROM `delivery_company` WHERE `name`=?"), { name }, &row))
        return QString();
    return row.at(0).toString();
}
