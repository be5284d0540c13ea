/*
 * Works on table `delivery` as a list model and as a single record, whose columns
 * describeColumns() pairs with members. save() locks the order's row and writes the delivery in
 * the same transaction, while remove() sends one plain statement. The readers by order take the
 * delivery with the lowest id. select() and fetchMore() go through ListPages when reading in pages
 * is switched on, and to the base model otherwise.
 */
#include "deliverymodel.h"

#include "columncaptions.h"
#include "gridedits.h"
#include "listpages.h"
#include "ordermodel.h"
#include "recordsql.h"
#include "retryingtransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

DeliveryModel::DeliveryModel(QObject* parent)
    : QSqlTableModel(parent)
    , pages(new ListPages(this))
{
    setTable(QStringLiteral("delivery"));
    setColumnCaptions(this,
        {
            { "order_id", QT_TR_NOOP("OrderId") },
            { "order_code", QT_TR_NOOP("订单号") },
            { "customer", QT_TR_NOOP("客户") },
            { "address", QT_TR_NOOP("地址") },
            { "customer_tel", QT_TR_NOOP("客户电话") },
            { "package", QT_TR_NOOP("包装") },
            { "biil_code", QT_TR_NOOP("货运单号") },
            { "cost", QT_TR_NOOP("运费") },
            { "delivery_date", QT_TR_NOOP("发货日期") },
            { "delivery_company", QT_TR_NOOP("货运公司") },
            { "delivery_tel", QT_TR_NOOP("查货电话") },
            { "handler", QT_TR_NOOP("经手人") },
            { "note", QT_TR_NOOP("备注") },
        });
}

DeliveryModel::DeliveryModel(int deliveryId)
    : QSqlTableModel(nullptr)
{
    if (deliveryId >= 0)
        load(deliveryId);
}

DeliveryModel::~DeliveryModel() = default;

void DeliveryModel::describeColumns(RecordColumns& c)
{
    // The id is not listed, because recordId() hands it over separately. The spelling biil_code is
    // the column's name in the table, so it can't be changed here alone.
    c("order_id", order_id)("order_code", order_code)("customer", customer)("address", address)("customer_tel",
        customer_tel)("package", package)("biil_code", biil_code)("cost", cost)("delivery_date", delivery_date)(
        "delivery_company", delivery_company)("delivery_tel", delivery_tel)("handler", handler)("note", note);
}

bool DeliveryModel::load(int deliveryId)
{
    id = deliveryId;
    return loadRecord(deliveryId);
}

bool DeliveryModel::save()
{
    // Reset before the transaction, so orderGone() speaks of this save and not of an earlier one.
    m_orderGone = false;
    return RetryingTransaction::run({ this }, [this] {
        // The order is held while its delivery is written, so a deletion of it elsewhere either comes
        // first and is seen here, or waits for this save.
        if (order_id < 0 || !OrderModel::lock(order_id)) {
            setSaveError(whyNoRow());
            // Only RowMissing counts as a deleted order. A lock that failed for another reason
            // still fails the save but leaves orderGone() false.
            m_orderGone = saveError() == RowMissing;
            return false;
        }
        return saveRecord();
    });
}

bool DeliveryModel::loadByOrderId(int orderId)
{
    // With id at -1 beforehand, id >= 0 afterwards proves that a row was found and not merely that
    // the statement ran. The ORDER BY rides along in the condition, so the lowest id comes first.
    id = -1;
    order_id = orderId;
    return loadRecordWhere(QStringLiteral("`order_id` = ? ORDER BY `id`"), { orderId }) && id >= 0;
}

void DeliveryModel::setNew()
{
    forgetStoredRow();
}

bool DeliveryModel::remove()
{
    return remove(id);
}

bool DeliveryModel::remove(int deliveryId)
{
    return RecordSql::affected(QStringLiteral("DELETE FROM `delivery` WHERE `id` = ?"), { deliveryId }) == 1;
}

QString DeliveryModel::getPackageByOrderId(int orderId)
{
    // An order without a delivery has no entry, and value() then gives an empty text, the same as
    // for a delivery with an empty package.
    return firstFieldByOrders({ orderId }, QStringLiteral("package")).value(orderId);
}

QHash<int, QString> DeliveryModel::firstFieldByOrders(const QList<int>& orderIds, const QString& column)
{
    QHash<int, QString> values;
    const QVariantList distinct = RecordSql::distinctIds(orderIds);
    // Without ids the statement would end in an empty IN (), which the server rejects as a syntax
    // error.
    if (distinct.isEmpty())
        return values;
    const bool read = RecordSql::forEachRow(
        QStringLiteral("SELECT `order_id`, `%1` FROM `delivery` WHERE `order_id` IN (%2) ORDER BY `id`")
            .arg(column, RecordSql::marks(int(distinct.size()))),
        distinct, [&](const QSqlQuery& q) {
            // Rows arrive by rising id, so the first one seen for an order wins. With deliveries 3
            // and 8 for order 5, row 3 is inserted and row 8 is skipped.
            if (!values.contains(q.value(0).toInt()))
                values.insert(q.value(0).toInt(), q.value(1).toString());
        });
    if (!read)
        qWarning("deliveries of orders: %s", qPrintable(RecordSql::lastError()));
    return values;
}

QString DeliveryModel::costTotalStatement(const QString& filter)
{
    // SUM over no rows is NULL, which COALESCE turns into 0. A blank filter leaves out WHERE, so
    // the total covers the whole table.
    return QStringLiteral("SELECT COALESCE(SUM(`cost`), 0) FROM `delivery`")
        + (filter.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter);
}

double DeliveryModel::costTotal(const QString& filter)
{
    return RecordSql::value(costTotalStatement(filter)).toDouble();
}

bool DeliveryModel::select()
{
    // A record built by id has no ListPages, so the pointer is checked along with the switch.
    return inPages && pages ? pages->select(selectStatement()) : QSqlTableModel::select();
}

void DeliveryModel::fetchMore(const QModelIndex& parent)
{
    // The base model fetches when paging is off, and also when ListPages returns false for this
    // call.
    if (!inPages || !pages || !pages->fetchMore(parent))
        QSqlTableModel::fetchMore(parent);
}

bool DeliveryModel::saveEdits(QString* why)
{
    // Every row as the delivery's own save stores it, from the row as the list read it, all in one.
    return GridEdits::save(this, &GridEdits::writeRecord<DeliveryModel>, why);
}
