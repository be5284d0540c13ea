#include "customermodelfax.h"

#include "sqlfilter.h"
#include "xsqltabelmodel.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

CustomerModelFax::CustomerModelFax(QObject* parent)
    : PhoneBookModel(parent)
{
    setTable(QStringLiteral("customer"));
    const QList<QPair<const char*, QString>> captions { { "name", tr("名称") }, { "code", tr("助记码(如拼音)") },
        { "telephone", tr("电话") }, { "fax", tr("传真") }, { "address", tr("地址") }, { "salesman", tr("销售员") },
        { "region", tr("区域") }, { "category", tr("品牌") }, { "shop", tr("门店") }, { "delivery", tr("物流注明") },
        { "linkman", tr("联系人") }, { "phone", tr("手机") }, { "email", tr("Email") }, { "qq", tr("QQ") },
        { "website", tr("网址") }, { "discount", tr("折扣") }, { "note", tr("备注") } };
    for (const auto& c : captions) {
        const int column = fieldIndex(QLatin1String(c.first));
        if (column >= 0)
            setHeaderData(column, Qt::Horizontal, c.second);
    }
}

CustomerModelFax::CustomerModelFax(int rowId)
    : PhoneBookModel(nullptr)
{
    if (rowId >= 0)
        load(rowId);
}

CustomerModelFax::~CustomerModelFax() = default;

void CustomerModelFax::describeColumns(RecordColumns& c)
{
    c("name", name)("code", code)("telephone", telephone)("fax", fax)("address", address)("salesman", salesman)(
        "region", region)("category", category)("shop", shop)("delivery", delivery)("linkman", linkman)("phone", phone)(
        "email", email)("qq", qq)("website", website)("discount", discount)("note", note);
}

void CustomerModelFax::load(int rowId)
{
    id = rowId;
    loadRecord(rowId);
}

bool CustomerModelFax::save()
{
    return saveRecord();
}

bool CustomerModelFax::remove()
{
    return remove(id);
}

bool CustomerModelFax::remove(int rowId)
{
    return Record::removeRow(QStringLiteral("customer"), rowId);
}

void CustomerModelFax::keywordFilter(const QString& keyword)
{
    // The model reads the rows it holds again itself as its filter is set: one reading, not two.
    XSqlTabelModel::refilter(this,
        keyword.isEmpty()
            ? QString()
            : SqlFilter::contains({ QStringLiteral("name"), QStringLiteral("code"), QStringLiteral("address"),
                                      QStringLiteral("linkman"), QStringLiteral("phone"), QStringLiteral("telephone"),
                                      QStringLiteral("fax"), QStringLiteral("region") },
                keyword));
}

QString CustomerModelFax::nameByFax(const QString& fax, const QString& connection) const
{
    QSqlQuery query(connection.isEmpty() ? QSqlDatabase::database() : QSqlDatabase::database(connection));
    query.prepare(QStringLiteral("SELECT `name` FROM `customer` WHERE `fax` = ? LIMIT 1"));
    query.addBindValue(fax);
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}

bool CustomerModelFax::regionList(QStringList&)
{
    return true;
}

bool CustomerModelFax::customerClassList(QStringList&)
{
    return true;
}

bool CustomerModelFax::shopList(QStringList&)
{
    return true;
}
