#pragma once

#include "xsqltabelmodel.h"

#include <QList>

class QTreeWidget;
class StockLineModel;

// The lines of a stock document as the editors and the record docks list them: name, spec, colour,
// length, quantity, unit, price, money and note; numbers in full, money at the money precision.
namespace StockLineTable {
// Refills the table; fits the first fitColumns columns to their contents. Returns the lines' money sum.
double fill(QTreeWidget* table, const QList<StockLineModel*>& lines, int fitColumns);
// The same from rows read elsewhere, their columns in that order (name to note); a failed read leaves it empty.
double fill(QTreeWidget* table, const XSqlTabelModel::FirstPage& rows, int fitColumns);
}
