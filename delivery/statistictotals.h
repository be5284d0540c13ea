#pragma once

#include <QString>

// The totals of the statistics lists, each from one aggregate statement over the list's condition
// (an SQL condition as the list's model filters by; empty: every row), never from the rows shown.
namespace StatisticTotals {

struct Lines {
    double money = 0;
    double quantity = 0;
    qint64 pieces = 0;
    double cost = 0;
};

struct CuttingRows {
    qint64 count = 0;
    double total = 0;
};

// The pieces of an order line, read from its size text in SQL: the whole number between the first
// "(" and the next ")", as OrderItemModel::getCountInParens reads it; a line of several suits,
// "(count*suits)", counts count times suits pieces. Anything else counts 0.
QString pieceCountSql(const QString& column);

Lines lines(const QString& condition);
CuttingRows cuttingRows(const QString& condition);
}
