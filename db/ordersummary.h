#pragma once

#include <QSqlDatabase>
#include <QString>

// The per-order summary (table `order_summary`): what the statistics window totals of an order's lines
// and cutting-list rows, one row per stored order. It is computed from the rows, never added to, so a
// refresh after any change leaves it equal to the sums of the rows. Every save that changes an order's
// lines or their rows refreshes that order inside its own transaction.
namespace OrderSummary {

// The pieces of an order line, read from its size text in SQL: the whole number between the first
// "(" and the next ")", as OrderItemModel::getCountInParens reads it; a line of several suits, "(count*suits)", counts
// count times suits pieces. Anything else counts 0.
QString pieceCountSql(const QString& column);

// Recomputes the order's row from its lines and their rows; a stored order without one gets one, and
// an order that is not stored (a temporary id) has none. The sums are read with locking reads, so a
// transaction saving lines of the same order at the same time is waited for, not missed.
bool refresh(int orderId, const QSqlDatabase& db = QSqlDatabase::database());

// Drops the row of an order that is deleted.
bool remove(int orderId, const QSqlDatabase& db = QSqlDatabase::database());

// Recomputes every stored order's row from the rows and drops rows of orders that are gone: run by the
// schema upgrade that brings in the summary, and after rows were written behind the program's back.
bool refreshAll(const QSqlDatabase& db = QSqlDatabase::database());
}
