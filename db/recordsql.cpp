#include "recordsql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
QString lastErrorText;

bool run(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    if (!q.prepare(sql)) {
        lastErrorText = q.lastError().text();
        qWarning("prepare failed: %s", qPrintable(lastErrorText));
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        lastErrorText = q.lastError().text();
        qWarning("statement failed: %s", qPrintable(lastErrorText));
        return false;
    }
    return true;
}
}

bool RecordSql::loadRow(const QString& sql, const QVariantList& values, QVariantList* row)
{
    QSqlQuery q;
    if (!run(q, sql, values) || !q.next())
        return false;
    row->clear();
    const int n = q.record().count();
    for (int i = 0; i < n; ++i)
        row->append(q.value(i));
    return true;
}

RecordSql::Result RecordSql::write(const QString& table, const QString& insertSql, const QString& updateSql, int* id,
    const QVariantList& values, QString* nativeError)
{
    const bool isNew = *id < 0;
    QSqlQuery q;
    if (!run(q, isNew ? insertSql : updateSql.arg(*id), values)) {
        if (nativeError)
            *nativeError = q.lastError().nativeErrorCode();
        return Failed;
    }
    if (isNew) {
        const QVariant newId = q.lastInsertId();
        if (!newId.isValid())
            return Failed;
        *id = newId.toInt();
        return Done;
    }
    // MariaDB counts changed rows, not matched ones: an unchanged row also reports 0.
    if (q.numRowsAffected() == 0 && !rowExists(table, *id))
        return RowMissing;
    return Done;
}

bool RecordSql::exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery q;
    return run(q, sql, values);
}

QVariant RecordSql::value(const QString& sql, const QVariantList& values)
{
    QSqlQuery q;
    if (!run(q, sql, values) || !q.next())
        return QVariant();
    return q.value(0);
}

QStringList RecordSql::column(const QString& sql, const QVariantList& values)
{
    QStringList out;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!run(q, sql, values))
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QList<int> RecordSql::ids(const QString& sql, const QVariantList& values)
{
    QList<int> out;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!run(q, sql, values))
        return out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

bool RecordSql::rowExists(const QString& table, int id)
{
    QSqlQuery q;
    return run(q, QStringLiteral("SELECT 1 FROM `%1` WHERE `id` = ?").arg(table), { id }) && q.next();
}

QString RecordSql::lastError()
{
    return lastErrorText;
}
