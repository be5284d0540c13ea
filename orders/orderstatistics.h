#pragma once

#include <QList>
#include <QSqlDatabase>

#include <atomic>

// Totals of a set of orders: money, money received, and the quantity, door leaves and
// door sets of their lines. Computed from the database; nothing here shows anything.
struct OrderTotals {
    double moneySum = 0;
    double moneyGet = 0;
    double quantity = 0;
    int doorCount = 0;
    int doorSuit = 0;
    // Whether the money, and the figures of the lines, were read; those not read are 0.
    bool moneyRead = false;
    bool linesRead = false;
};

namespace OrderStatistics {

// Totals of the given orders on the connection (the default one unless told), each order once however
// often it is listed. An empty list, a failed query or a sum over no rows leaves the values concerned at 0.
// A line counts once for each of its door rows that has an extra door row.
// With stop, a run set to stop (from another thread) ends at its next batch of ids with figures to drop.
OrderTotals compute(const QList<int>& orderIds, const QSqlDatabase& db = QSqlDatabase::database(),
    const std::atomic_bool* stop = nullptr);

} // namespace OrderStatistics
