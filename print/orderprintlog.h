#pragma once

#include <QList>

#include <QString>
#include <functional>

// Table `print`: how often each of the six counted print console forms was printed for an order, one row
// per order (the order id is a unique key). The console counts through recordPrints(): addPrintCount()
// says what one print adds, and the database adds it to the row itself, so prints on several
// workstations at once all count.
class OrderPrintLog {
public:
    OrderPrintLog() = default;
    // The row of that id, as load() reads it.
    explicit OrderPrintLog(int id);

    // Reads the counters of the row of that id into the record (all 0 when there is no such row); below 0
    // it becomes a new record with all counters 0, without reading. order_id is not read from the row.
    void load(int rowId);

    static int getIdByOrderId(int orderId);
    static bool remove(int id);
    // Adds n to the counter of form types 1 to 6 in memory; other types change nothing.
    void addPrintCount(int formType, int n);
    // INSERT when id < 0 (id takes the new row's id), else UPDATE of the row.
    bool save();
    // Adds n to one counter column of the row in the database.
    bool increase(const char* column, int n);

    // One print of the form type for each of the orders (an order listed twice counts once), in one
    // statement. False when it failed; then nothing is stored.
    static bool recordPrints(const QList<int>& orderIds, int formType);
    // recordPrints() and markLines (what else the print marks, e.g. its lines) as one transaction: both
    // stored or neither.
    static bool recordPrints(const QList<int>& orderIds, int formType, const std::function<bool()>& markLines);

    int order_id = -1;
    int planner_form = 0;
    int delivery_form = 0;
    int work_tag = 0;
    int work_form = 0;
    int order_confirm_form = 0;
    int money_check_form = 0;
    int id = -1;

private:
    int* counter(int formType);
};
