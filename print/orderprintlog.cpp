/*
 * Keeps the print counts of orders in table `print` in two ways. An object loads one row, changes
 * its counters in memory and writes them back as whole values with save(); increase() and
 * recordPrints() instead let the database add to what the row holds. Form types 1 to 6 follow one
 * order, planner_form to money_check_form, and the column list, the SELECT, the pointer table and
 * the inserted values must all keep it.
 */
#include "orderprintlog.h"

#include "recordsql.h"
#include "retryingtransaction.h"

namespace {
// Column names cannot be bound as parameters, so SQL text is built from this list, and increase()
// accepts no name outside it.
const char* const columns[]
    = { "planner_form", "delivery_form", "work_tag", "work_form", "order_confirm_form", "money_check_form" };

}

OrderPrintLog::OrderPrintLog(int rowId)
{
    load(rowId);
}

void OrderPrintLog::load(int rowId)
{
    *this = OrderPrintLog();
    // Set after the reset, which put it back to -1. It stays even when no row is found. Set
    // order_id before a save(), since both of its statements write that field.
    id = rowId;
    if (rowId < 0)
        return;
    QVariantList row;
    if (RecordSql::loadRow(QStringLiteral("SELECT `planner_form`, `delivery_form`, `work_tag`, `work_form`, "
                                          "`order_confirm_form`, `money_check_form` FROM `print` WHERE `id` = ?"),
            { rowId }, &row)) {
        for (int type = 1; type <= 6; ++type)
            *counter(type) = row.at(type - 1).toInt();
    }
}

int OrderPrintLog::getIdByOrderId(int orderId)
{
    const QVariant v = RecordSql::value(QStringLiteral("SELECT `id` FROM `print` WHERE `order_id` = ?"), { orderId });
    // -1 is also what load() takes as a new record, so the result can be passed on to it.
    return v.isValid() ? v.toInt() : -1;
}

bool OrderPrintLog::remove(int rowId)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `print` WHERE `id` = ?"), { rowId });
}

int* OrderPrintLog::counter(int formType)
{
    // Form type n stands at index n - 1: type 1 gives planner_form, type 6 money_check_form, and 0
    // or 7 a null pointer that callers must check.
    int* counters[] = { &planner_form, &delivery_form, &work_tag, &work_form, &order_confirm_form, &money_check_form };
    return formType >= 1 && formType <= 6 ? counters[formType - 1] : nullptr;
}

void OrderPrintLog::addPrintCount(int formType, int n)
{
    if (int* c = counter(formType))
        *c += n;
}

bool OrderPrintLog::save()
{
    const QVariantList values { order_id, planner_form, delivery_form, work_tag, work_form, order_confirm_form,
        money_check_form };
    return RecordSql::write(QStringLiteral("print"),
               QStringLiteral("INSERT INTO `print` (`order_id`, `planner_form`, `delivery_form`, `work_tag`, "
                              "`work_form`, `order_confirm_form`, `money_check_form`) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               QStringLiteral("UPDATE `print` SET `order_id` = ?, `planner_form` = ?, `delivery_form` = ?, "
                              "`work_tag` = ?, `work_form` = ?, `order_confirm_form` = ?, `money_check_form` = ? "
                              "WHERE `id` = ?"),
               &id, values)
        == RecordSql::Done;
}

bool OrderPrintLog::increase(const char* column, int n)
{
    bool known = false;
    for (const char* c : columns)
        known = known || qstrcmp(c, column) == 0;
    if (!known)
        return false;
    return RecordSql::exec(
        QStringLiteral("UPDATE `print` SET `%1` = COALESCE(`%1`, 0) + ? WHERE `id` = ?").arg(QLatin1String(column)),
        { n, id });
}

bool OrderPrintLog::recordPrints(const QList<int>& orderIds, int formType)
{
    const QVariantList orders = RecordSql::distinctIds(orderIds);
    if (orders.isEmpty())
        return true;
    // What one print adds to an order's row is the record's own count of it; the database adds it to the
    // row itself, never to a value read before, so a print on another workstation at the same moment is
    // not lost. Every printed order gets its row, also for a form type without a counter.
    OrderPrintLog print;
    // Type 2 makes the added numbers 0, 1, 0, 0, 0, 0; an uncounted type leaves six zeros.
    print.addPrintCount(formType, 1);
    const int added[] = { print.planner_form, print.delivery_form, print.work_tag, print.work_form,
        print.order_confirm_form, print.money_check_form };
    QString insert = QStringLiteral("INSERT INTO `print` (`order_id`, `planner_form`, `delivery_form`, `work_tag`, "
                                    "`work_form`, `order_confirm_form`, `money_check_form`) VALUES ");
    QStringList rows;
    QVariantList values;
    for (const QVariant& orderId : orders) {
        rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
        values << orderId;
        for (const int n : added)
            values << n;
    }
    insert += rows.join(QStringLiteral(", "));
    QStringList raised;
    // VALUES() is the number the INSERT would have stored, and COALESCE lets a NULL count as 0.
    // For type 3, a stored work_tag of 4 becomes 5 while the other counters get 0 added.
    for (const char* column : columns)
        raised << QStringLiteral("`%1` = COALESCE(`%1`, 0) + VALUES(`%1`)").arg(QLatin1String(column));
    insert += QStringLiteral(" ON DUPLICATE KEY UPDATE ") + raised.join(QStringLiteral(", "));
    return RecordSql::exec(insert, values);
}

bool OrderPrintLog::recordPrints(const QList<int>& orderIds, int formType, const std::function<bool()>& markLines)
{
    // The counts go first; when they fail, markLines() is not called.
    return RetryingTransaction::run([&] { return recordPrints(orderIds, formType) && markLines(); });
}
