/*
 * Gives access to order lines, either as a table model on the default connection or as one record
 * filled from a single row. The two uses are independent: filling the record does not select rows
 * into the model.
 */
#include "screenorderitemmodel.h"

#include "recordsql.h"

#include <QSqlDatabase>

namespace workshop {

OrderItemModel::OrderItemModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    // Naming the table fetches no rows; the list stays empty until select() is called.
    setTable(QStringLiteral("order_item"));
}

OrderItemModel::OrderItemModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    // With the default -1 nothing is read, and the fields keep their initial values.
    if (id >= 0)
        load(id);
}

void OrderItemModel::describeColumns(RecordColumns& c)
{
    c("order_id", order_id)("name", name)("code", code)("spec", spec)("description", description)("quantity", quantity)(
        "unit", unit)("price", price)("money", money)("cost", cost)("back", back)("back_reason", back_reason)(
        "order_code", order_code)("customer", customer)("color", color);
}

void OrderItemModel::load(int rowId)
{
    // A row that does not exist leaves the fields as they are, with the id asked for.
    id = rowId;
    loadRecord(rowId);
}

QList<int> OrderItemModel::getIdsByOrderId(int orderId)
{
    return RecordSql::ids(QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ?"), { orderId });
}

} // namespace workshop
