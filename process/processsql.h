#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlQuery;

// The statement shapes the production records run on the default connection. Every value is bound;
// only identifiers written in code are part of a statement text.
namespace ProcessSql {
// Prepares and runs the statement with the values bound in order; a failure goes to the log as one line.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values = {});
bool exec(const QString& sql, const QVariantList& values = {});
// A DELETE that also fails when it reaches no row (the row went elsewhere).
bool deleteRows(const QString& sql, const QVariantList& values = {});
// The values of the first row; false when the statement fails or yields no row.
bool loadRow(const QString& sql, const QVariantList& values, QVariantList* row);
// The first column of every row, in the order the database sends them.
QVariantList column(const QString& sql, const QVariantList& values = {});
// INSERT when *id < 0 (then *id takes the new row's id; a failed INSERT leaves it as it was), otherwise
// UPDATE of that id. An UPDATE that reaches no row of table fails.
bool write(
    const QString& table, const QString& insertSql, const QString& updateSql, int* id, const QVariantList& values);
// A date-time bound as NULL when it is unset.
QVariant dateTimeValue(const QDateTime& value);
}
