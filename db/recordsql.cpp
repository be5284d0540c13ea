#include "recordsql.h"

#include "retryingtransaction.h"

#include <QSet>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QCoreApplication>

namespace {
QString lastErrorText;
// Whether the last statement run here failed, and whether the server could not be reached.
bool lastFailed = false;
bool lastUnreachable = false;
bool lastLock = false;

bool failed(const QSqlQuery& q, const char* what)
{
    lastErrorText = q.lastError().text();
    lastFailed = true;
    lastUnreachable = RecordSql::isUnreachable(q.lastError());
    lastLock = RetryingTransaction::isLockFailure(q.lastError());
    RetryingTransaction::noteFailure(q.lastError());
    qWarning("%s: %s", what, qPrintable(lastErrorText));
    return false;
}

bool run(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    if (!q.prepare(sql))
        return failed(q, "prepare failed");
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return failed(q, "statement failed");
    lastFailed = false;
    lastUnreachable = false;
    lastLock = false;
    return true;
}
}

bool RecordSql::isUnreachable(const QSqlError& error)
{
    // Can't connect, server gone away, connection lost during a statement, lost at the handshake.
    static const QStringList codes { QStringLiteral("2002"), QStringLiteral("2003"), QStringLiteral("2006"),
        QStringLiteral("2013"), QStringLiteral("2055") };
    return codes.contains(error.nativeErrorCode());
}

QString RecordSql::unreachableText()
{
    return QCoreApplication::translate("RecordSql",
        "保存失败:无法连接到办公室的数据库服务器，什么也没有保存。请确认数据库服务器所在的电脑开着，"
        "并在那台电脑上启动本程序；连接恢复后（会有提示）再保存。");
}

bool RecordSql::lastStatementFailed()
{
    return lastFailed;
}

bool RecordSql::lastServerUnreachable()
{
    return lastFailed && lastUnreachable;
}

bool RecordSql::lastLockFailure()
{
    return lastFailed && lastLock;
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

bool RecordSql::forEachRow(
    const QString& sql, const QVariantList& values, const std::function<void(const QSqlQuery&)>& row)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!run(q, sql, values))
        return false;
    while (q.next())
        row(q);
    return true;
}

QString RecordSql::marks(int n)
{
    return QStringList(qMax(0, n), QStringLiteral("?")).join(QStringLiteral(", "));
}

QVariantList RecordSql::distinctIds(const QList<int>& ids)
{
    QVariantList out;
    QSet<int> seen;
    for (int id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            out << id;
        }
    return out;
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
