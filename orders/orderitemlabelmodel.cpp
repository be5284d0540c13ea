/*
 * Serves `order_item_label` in two ways: the constructor with a parent sets up a table model,
 * while the one with an id sets no table and fills the fields through Record. Loading, saving and
 * removing are passed on to Record, which learns the columns from describeColumns().
 */
#include "orderitemlabelmodel.h"

#include "recordsql.h"

#include <QSqlDatabase>

OrderItemLabelModel::OrderItemLabelModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("order_item_label"));
}

OrderItemLabelModel::OrderItemLabelModel(int rowId)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (rowId >= 0)
        load(rowId);
}

OrderItemLabelModel::~OrderItemLabelModel() = default;

int OrderItemLabelModel::firstId()
{
    // The caption row is the first one; the table is read in key order, so the choice never changes.
    const QVariant first
        = RecordSql::value(QStringLiteral("SELECT `id` FROM `order_item_label` ORDER BY `id` LIMIT 1"));
    return first.isValid() ? first.toInt() : -1;
}

// Pairs column names with members; a new caption column needs a pair here to be loaded and saved
// with the others.
void OrderItemLabelModel::describeColumns(RecordColumns& c)
{
    c("order_id", order_id)("name", name)("code", code)("spec", spec)("description", description)("quantity", quantity)(
        "unit", unit)("price", price)("money", money)("cost", cost)("back", back)("back_reason", back_reason)(
        "order_code", order_code)("customer", customer)("color", color);
}

void OrderItemLabelModel::load(int rowId)
{
    id = rowId;
    loadRecord(rowId);
}

bool OrderItemLabelModel::save()
{
    return saveRecord();
}

bool OrderItemLabelModel::remove()
{
    return remove(id);
}

bool OrderItemLabelModel::remove(int rowId)
{
    return Record::removeRow(QStringLiteral("order_item_label"), rowId);
}
