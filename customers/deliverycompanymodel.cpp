#include "deliverycompanymodel.h"

#include "recordsql.h"

#include <QSqlDatabase>

DeliveryCompanyModel::DeliveryCompanyModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("delivery_company"));
    setHeaderData(fieldIndex(QStringLiteral("name")), Qt::Horizontal, tr("公司名称"));
    setHeaderData(fieldIndex(QStringLiteral("telephone")), Qt::Horizontal, tr("电话"));
    setHeaderData(fieldIndex(QStringLiteral("fax")), Qt::Horizontal, tr("传真"));
    setHeaderData(fieldIndex(QStringLiteral("person")), Qt::Horizontal, tr("联系人"));
    setHeaderData(fieldIndex(QStringLiteral("address")), Qt::Horizontal, tr("地址"));
    setHeaderData(fieldIndex(QStringLiteral("note")), Qt::Horizontal, tr("备注"));
}

DeliveryCompanyModel::DeliveryCompanyModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

DeliveryCompanyModel::~DeliveryCompanyModel() = default;

void DeliveryCompanyModel::load(int id)
{
    this->id = id;
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral(
                "SELECT `name`, `telephone`, `fax`, `person`, `address`, `note` FROM `delivery_company` WHERE `id`=%1 ")
                .arg(id),
            {}, &row))
        return;
    name = row.at(0).toString();
    telephone = row.at(1).toString();
    fax = row.at(2).toString();
    person = row.at(3).toString();
    address = row.at(4).toString();
    note = row.at(5).toString();
}

bool DeliveryCompanyModel::save()
{
    return RecordSql::write(QStringLiteral("delivery_company"),
               QStringLiteral("INSERT INTO  `delivery_company` (`name`, `telephone`, `fax`, `person`, `address`, "
                              "`note`)  VALUES ( ? , ? , ? , ? , ? , ? ) "),
               QStringLiteral("UPDATE  `delivery_company` SET `name` =?, `telephone` =?, `fax` =?, `person` =?, "
                              "`address` =?, `note` =?  WHERE `id`=%1 "),
               &id, { name, telephone, fax, person, address, note })
        == RecordSql::Done;
}

bool DeliveryCompanyModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `delivery_company`  WHERE `id`=%1").arg(id));
}

bool DeliveryCompanyModel::remove()
{
    return remove(id);
}

void DeliveryCompanyModel::setNew()
{
    id = -1;
}

QString DeliveryCompanyModel::getTelephoneByName(const QString& name)
{
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT  `telephone` FROM `delivery_company` WHERE `name`=?"), { name }, &row))
        return QString();
    return row.at(0).toString();
}
