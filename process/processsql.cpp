/*
 * Runs bound SQL for the production records. Every statement passes through run(), which logs a
 * failure and returns false, so the helpers above it only add their own test of the outcome: rows
 * affected, a first row present, or a new id received. write() combines these to choose between
 * INSERT and UPDATE and to tell an unchanged row from a missing one.
 */
#include "processsql.h"

#include "recordsql.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ProcessSql {

bool run(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!RecordSql::execBound(query, sql, values)) {
        // simplified() folds a statement written over several lines into one, so it stays a single
        // log line.
        qWarning("statement failed: %s: %s", qPrintable(sql.simplified()), qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

bool exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery q;
    return run(q, sql, values);
}

bool deleteRows(const QString& sql, const QVariantList& values)
{
    QSqlQuery q;
    return run(q, sql, values) && q.numRowsAffected() > 0;
}

bool loadRow(const QString& sql, const QVariantList& values, QVariantList* row)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!run(q, sql, values) || !q.next())
        return false;
    // Cleared only once a row has arrived: on failure the caller's list keeps its old content.
    row->clear();
    const int n = q.record().count();
    for (int i = 0; i < n; ++i)
        row->append(q.value(i));
    return true;
}

// A failed statement gives an empty list, just as a result without rows does; only the log tells
// them apart.
QVariantList column(const QString& sql, const QVariantList& values)
{
    QVariantList out;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!run(q, sql, values))
        return out;
    while (q.next())
        out << q.value(0);
    return out;
}

bool write(
    const QString& table, const QString& insertSql, const QString& updateSql, int* id, const QVariantList& values)
{
    const bool isNew = *id < 0;
    QSqlQuery q;
    // The id is bound last, so updateSql must have its id placeholder after all the others: values
    // (a, b) with id 7 bind as a, b, 7.
    if (!run(q, isNew ? insertSql : updateSql, isNew ? values : values + QVariantList { *id }))
        return false;
    if (isNew) {
        const QVariant newId = q.lastInsertId();
        if (!newId.isValid() || newId.toInt() <= 0)
            return false;
        *id = newId.toInt();
        return true;
    }
    // MariaDB counts changed rows, not matched ones: an unchanged row also reports 0.
    if (q.numRowsAffected() > 0)
        return true;
    // Zero changed rows may mean equal values or a deleted row; looking the id up decides which.
    QSqlQuery exists;
    return run(exists, QStringLiteral("SELECT 1 FROM `%1` WHERE `id` = ?").arg(table), { *id }) && exists.next();
}

QVariant dateTimeValue(const QDateTime& value)
{
    // The null variant keeps the date-time type, so the driver binds a typed NULL.
    return value.isValid() ? QVariant(value) : QVariant(QMetaType(QMetaType::QDateTime));
}

}
