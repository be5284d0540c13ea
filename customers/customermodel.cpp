/*
 * Serves table `customer` in two ways, chosen by the constructor. Built with a parent, it is a
 * table model with translated headers; built with an id or a name, it holds one customer in its
 * members, which describeColumns() ties to the columns for loading and saving. The static
 * functions answer look-ups by name or order without an object of the caller's.
 */
#include "customermodel.h"

#include "recordsql.h"

#include <QSqlDatabase>

namespace {
// QT_TR_NOOP only marks the texts for translation; tr() translates them at each use, in the
// constructor and in caption().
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

}

CustomerModel::CustomerModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    // The table comes first: fieldIndex() below finds a column only once setTable() has read the
    // table's fields.
    setTable(QStringLiteral("customer"));
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c[0])), Qt::Horizontal, tr(c[1]));
    setEditStrategy(QSqlTableModel::OnManualSubmit);
}

QString CustomerModel::columnCaption(const QString& column) const
{
    return caption(column);
}

QString CustomerModel::caption(const QString& column)
{
    for (const auto& c : captions)
        if (column == QLatin1String(c[0]))
            return tr(c[1]);
    // A column without an entry above is shown by its own name, so "id" comes back as "id".
    return column;
}

CustomerModel::CustomerModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    // A negative id stands for a customer not stored yet: nothing is loaded.
    if (id >= 0)
        load(id);
}

CustomerModel::CustomerModel(const QString& name)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
    , name(name)
{
    loadRecordWhere(QStringLiteral("`name` = ?"), { name });
}

CustomerModel::~CustomerModel() = default;

// Loads many customers with one query where it can. Each distinct name first gets an empty slot,
// rows fill the slots spelt exactly like them, and a slot still empty is looked up on its own. For
// the names A, B, A the query asks for two. No pointer in the result is null, even for a name
// without a customer.
QHash<QString, std::shared_ptr<CustomerModel>> CustomerModel::loadByNames(const QStringList& names)
{
    QHash<QString, std::shared_ptr<CustomerModel>> out;
    QVariantList values;
    for (const QString& n : names)
        if (!out.contains(n)) {
            out.insert(n, nullptr);
            values << n;
        }
    if (values.isEmpty())
        return out;
    // Rows in id order: the first row of a name is the one a lookup by name finds.
    CustomerModel reader(-1);
    reader.readRows(QStringLiteral("`name` IN (%1)").arg(RecordSql::marks(int(values.size()))), values,
        [&](int id, const QVariantList& row) {
            auto customer = std::make_shared<CustomerModel>(-1);
            customer->takeRow(id, row);
            const auto slot = out.find(customer->name);
            if (slot != out.end() && !*slot)
                *slot = customer;
        });
    for (auto slot = out.begin(); slot != out.end(); ++slot)
        if (!*slot) {
            // Spelt otherwise than stored (the database compares names without case) or not there:
            // looked up alone.
            *slot = std::make_shared<CustomerModel>(slot.key());
        }
    return out;
}

QString CustomerModel::recordTable() const
{
    return QStringLiteral("customer");
}

void CustomerModel::describeColumns(RecordColumns& c)
{
    c("name", name)("code", code)("telephone", telephone)("fax", fax)("address", address)("salesman", salesman)(
        "region", region)("category", category)("shop", shop)("delivery", delivery)("linkman", linkman)("phone", phone)(
        "email", email)("qq", qq)("website", website)("discount", discount)("note", note);
}

void CustomerModel::load(int id)
{
    this->id = id;
    loadRecord(id);
}

bool CustomerModel::nameTakenByOther() const
{
    QVariantList row;
    // The customer's own row is left out, so customer 7 can be saved again under the name it
    // already has.
    return RecordSql::loadRow(
        QStringLiteral("SELECT `id` FROM `customer` WHERE `name` = ? AND `id` <> ? LIMIT 1"), { name, id }, &row);
}

bool CustomerModel::save()
{
    // Customers are found by name everywhere, so a second customer of one name is refused.
    if (nameTakenByOther()) {
        setSaveError(Duplicate);
        return false;
    }
    return saveRecord();
}

bool CustomerModel::remove(int id)
{
    return Record::removeRow(QStringLiteral("customer"), id);
}

bool CustomerModel::remove()
{
    return remove(id);
}

void CustomerModel::setNew()
{
    forgetStoredRow();
}

// An order refers to its customer by name, so the join runs over names. Without a matching row,
// fax and name keep what the caller put in them. The parameters take fax first, although the query
// reads the name first.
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

// An empty result means either no such customer or one without a delivery text.
QString CustomerModel::getDeliveryByName(const QString& name)
{
    QVariantList row;
    if (!RecordSql::loadRow(QStringLiteral("SELECT  `delivery`  FROM `customer` WHERE `name`=?"), { name }, &row))
        return QString();
    return row.at(0).toString();
}
