#pragma once

#include "xsqltabelmodel.h"

#include <QString>

// The totals of the statistics lists, each from one aggregate statement over the list's condition
// (an SQL condition as the list's model filters by; empty: every row), never from the rows shown.
namespace StatisticTotals {

// read: whether the statement answered; the figures are 0 when it did not.
struct Lines {
    double money = 0;
    double quantity = 0;
    qint64 pieces = 0;
    double cost = 0;
    bool read = false;
};

struct CuttingRows {
    qint64 count = 0;
    double total = 0;
    bool read = false;
};

// Over the rows that meet a condition on their own table.
Lines lines(const QString& condition);
CuttingRows cuttingRows(const QString& condition);
// Over every line, or every cutting-list row, of the orders that meet an order condition: read from
// the orders' summaries, one row per order.
Lines linesOfOrders(const QString& orderCondition);
CuttingRows cuttingRowsOfOrders(const QString& orderCondition);
// The statements of those totals, for a window that reads them on its list's own thread, and the totals of
// the row such a statement read (false when it was not read).
QString linesStatement(const QString& condition);
QString cuttingRowsStatement(const QString& condition);
QString linesOfOrdersStatement(const QString& orderCondition);
QString cuttingRowsOfOrdersStatement(const QString& orderCondition);
bool linesOf(const XSqlTabelModel::FirstPage& row, Lines* totals);
bool cuttingRowsOf(const XSqlTabelModel::FirstPage& row, CuttingRows* totals);
}
