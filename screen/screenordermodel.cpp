/*
 * Gives access to orders, as a table model on the default connection or as one record filled by
 * load, and lists the newest ids.
 */
#include "screenordermodel.h"

#include "recordsql.h"

#include <QSqlDatabase>

namespace workshop {

OrderModel::OrderModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    // This reads only the table's columns; rows come with select().
    setTable(QStringLiteral("order"));
}

OrderModel::OrderModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

void OrderModel::describeColumns(RecordColumns& c)
{
    c("code", code)("customer", customer)("order_content", order_content)("money_sum", money_sum)(
        "money_get", money_get)("pay_status", pay_status)("process_status", process_status)("order_date", order_date)(
        "due_date", due_date)("priority", priority)("note", note)("user", user)("print", print)("money_cut", money_cut);
}

void OrderModel::load(int rowId)
{
    // A row that does not exist leaves the fields as they are, with the id asked for.
    id = rowId;
    loadRecord(rowId);
}

QList<int> OrderModel::getLatestIds(int count)
{
    // Zero or a negative count gives an empty list without a statement, as LIMIT takes no negative
    // number. With ids 1 to 10, a count of 3 gives 10, 9, 8.
    if (count <= 0)
        return {};
    return RecordSql::ids(QStringLiteral("SELECT `id` FROM `order` ORDER BY `id` DESC LIMIT ?"), { count });
}

} // namespace workshop
