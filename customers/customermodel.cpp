#include "customermodel.h"

#include "recordsql.h"

#include <QSqlDatabase>

namespace {
const char* const captions[][2] = {
    { "name", QT_TR_NOOP("名称") },
    { "code", QT_TR_NOOP("助记码(如拼音)") },
    { "telephone", QT_TR_NOOP("电话") },
    { "fax", QT_TR_NOOP("传真") },
    { "address", QT_TR_NOOP("地址") },
    { "salesman", QT_TR_NOOP("销售员") },
    { "region", QT_TR_NOOP("区域") },
    { "category", QT_TR_NOOP("品牌") },
    { "shop", QT_TR_NOOP("门店") },
    { "delivery", QT_TR_NOOP("物流注明") },
    { "linkman", QT_TR_NOOP("联系人") },
    { "phone", QT_TR_NOOP("手机") },
    { "email", QT_TR_NOOP("Email") },
    { "qq", QT_TR_NOOP("QQ") },
    { "website", QT_TR_NOOP("网址") },
    { "discount", QT_TR_NOOP("折扣") },
    { "note", QT_TR_NOOP("备注") },
};

const QString byName = QStringLiteral(
    "SELECT `id`, `code`, `telephone`, `fax`, `address`, `salesman`, `region`, `category`, `shop`, `delivery`, "
    "`linkman`, `phone`, `email`, `qq`, `website`, `discount`, `note` FROM `customer` WHERE `name`= ? ");
const QString byId = QStringLiteral(
    "SELECT `name`, `code`, `telephone`, `fax`, `address`, `salesman`, `region`, `category`, `shop`, `delivery`, "
    "`linkman`, `phone`, `email`, `qq`, `website`, `discount`, `note` FROM `customer` WHERE `id`=%1 ");
const QString insertSql = QStringLiteral(
    "INSERT INTO  `customer` (`name`, `code`, `telephone`, `fax`, `address`, `salesman`, `region`, `category`, "
    "`shop`, `delivery`, `linkman`, `phone`, `email`, `qq`, `website`, `discount`, `note`)  VALUES ( ? , ? , ? , ? , "
    "? , ? , ? , ? , ? , ? , ? , ? , ? , ? , ? , ? , ? ) ");
const QString updateSql = QStringLiteral(
    "UPDATE  `customer` SET `name` =?, `code` =?, `telephone` =?, `fax` =?, `address` =?, `salesman` =?, "
    "`region` =?, `category` =?, `shop` =?, `delivery` =?, `linkman` =?, `phone` =?, `email` =?, `qq` =?, "
    "`website` =?, `discount` =?, `note` =?  WHERE `id`=%1 ");
}

CustomerModel::CustomerModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("customer"));
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c[0])), Qt::Horizontal, tr(c[1]));
    setEditStrategy(QSqlTableModel::OnManualSubmit);
}

CustomerModel::CustomerModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

CustomerModel::CustomerModel(const QString& name)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
    , name(name)
{
    QVariantList row;
    if (!RecordSql::loadRow(byName, { name }, &row))
        return;
    id = row.at(0).toInt();
    QString* fields[] = { &code, &telephone, &fax, &address, &salesman, &region, &category, &shop, &delivery, &linkman,
        &phone, &email, &qq, &website };
    for (int i = 0; i < 14; ++i)
        *fields[i] = row.at(i + 1).toString();
    discount = row.at(15).toDouble();
    note = row.at(16).toString();
}

CustomerModel::~CustomerModel() = default;

void CustomerModel::load(int id)
{
    this->id = id;
    QVariantList row;
    if (!RecordSql::loadRow(byId.arg(id), {}, &row))
        return;
    QString* fields[] = { &name, &code, &telephone, &fax, &address, &salesman, &region, &category, &shop, &delivery,
        &linkman, &phone, &email, &qq, &website };
    for (int i = 0; i < 15; ++i)
        *fields[i] = row.at(i).toString();
    discount = row.at(15).toDouble();
    note = row.at(16).toString();
}

bool CustomerModel::nameTakenByOther() const
{
    QVariantList row;
    return RecordSql::loadRow(
        QStringLiteral("SELECT `id` FROM `customer` WHERE `name` = ? AND `id` <> ? LIMIT 1"), { name, id }, &row);
}

bool CustomerModel::save()
{
    m_saveError = NoError;
    // Customers are found by name everywhere, so a second customer of one name is refused.
    if (nameTakenByOther()) {
        m_saveError = DuplicateName;
        return false;
    }
    const QVariantList values { name, code, telephone, fax, address, salesman, region, category, shop, delivery,
        linkman, phone, email, qq, website, discount, note };
    QString nativeError;
    switch (RecordSql::write(QStringLiteral("customer"), insertSql, updateSql, &id, values, &nativeError)) {
    case RecordSql::Done:
        return true;
    case RecordSql::RowMissing:
        m_saveError = RowMissing;
        return false;
    case RecordSql::Failed:
        // a unique key on the name, where the database has one
        m_saveError = nativeError == QLatin1String("1062") ? DuplicateName : StatementFailed;
        return false;
    }
    return false;
}

bool CustomerModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `customer`  WHERE `id`=%1").arg(id));
}

bool CustomerModel::remove()
{
    return remove(id);
}

void CustomerModel::setNew()
{
    id = -1;
}

void CustomerModel::getNameAndFaxByOrderId(QString& fax, QString& name, int orderId)
{
    QVariantList row;
    if (!RecordSql::loadRow(QStringLiteral(" SELECT customer.name,customer.fax  FROM  `order`  INNER JOIN customer ON "
                                           "`order`.customer = customer.name  WHERE `order`.id = %1 ")
                                .arg(orderId),
            {}, &row))
        return;
    name = row.at(0).toString();
    fax = row.at(1).toString();
}

QString CustomerModel::getDeliveryByName(const QString& name)
{
    QVariantList row;
    if (!RecordSql::loadRow(QStringLiteral("SELECT  `delivery`  FROM `customer` WHERE `name`=?"), { name }, &row))
        return QString();
    return row.at(0).toString();
}
