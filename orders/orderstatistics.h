#pragma once

#include <QList>

// Totals of a set of orders: money, money received, and the quantity, door leaves and
// door sets of their lines. Computed from the database; nothing here shows anything.
struct OrderTotals {
    double moneySum = 0;
    double moneyGet = 0;
    double quantity = 0;
    int doorCount = 0;
    int doorSuit = 0;
};

namespace OrderStatistics {

// Totals of the given orders on the default connection. An empty list, a failed query or
// a sum over no rows leaves the values concerned at 0.
// A line counts once for each of its door rows that has an extra door row.
OrderTotals compute(const QList<int>& orderIds);

} // namespace OrderStatistics
