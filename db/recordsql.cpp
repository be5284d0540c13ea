#include "recordsql.h"

#include "retryingtransaction.h"

#include <QRegularExpression>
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

bool failed(const QSqlQuery& q, const QString& sql)
{
    lastErrorText = q.lastError().text();
    lastFailed = true;
    lastUnreachable = RecordSql::isUnreachable(q.lastError());
    lastLock = RetryingTransaction::isLockFailure(q.lastError());
    RetryingTransaction::noteFailure(q.lastError());
    qWarning("statement failed: %s: %s", qPrintable(sql.simplified().left(300)), qPrintable(lastErrorText));
    return false;
}

bool run(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    if (!q.prepare(sql))
        return failed(q, sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return failed(q, sql);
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

namespace {
QString quotedList(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QLatin1Char('`') + c + QLatin1Char('`');
    return quoted.join(QStringLiteral(", "));
}
}

bool RecordSql::loadTexts(const QString& table, const QStringList& columns, int id, QStringList* values)
{
    QVariantList row;
    if (!loadRow(QStringLiteral("SELECT %1 FROM `%2` WHERE `id` = ?").arg(quotedList(columns), table), { id }, &row))
        return false;
    values->clear();
    for (const QVariant& v : std::as_const(row))
        values->append(v.toString());
    return true;
}

RecordSql::Result RecordSql::writeColumns(
    const QString& table, const QStringList& columns, const QVariantList& values, int* id)
{
    QStringList sets;
    for (const QString& c : columns)
        sets << QLatin1Char('`') + c + QStringLiteral("` = ?");
    QVariantList bound;
    for (const QVariant& v : values)
        bound << (v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QStringLiteral("")) : v);
    return write(table,
        QStringLiteral("INSERT INTO `%1` (%2) VALUES (%3)").arg(table, quotedList(columns), marks(int(columns.size()))),
        QStringLiteral("UPDATE `%1` SET %2 WHERE `id` = %3")
            .arg(table, sets.join(QStringLiteral(", ")), QStringLiteral("%1")),
        id, bound);
}

bool RecordSql::exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery q;
    return run(q, sql, values);
}

bool RecordSql::run(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    return ::run(q, sql, values);
}

int RecordSql::affected(const QString& sql, const QVariantList& values)
{
    QSqlQuery q;
    return run(q, sql, values) ? q.numRowsAffected() : -1;
}

QVariantList RecordSql::values(const QString& sql, const QVariantList& values)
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

QString RecordSql::tooLongColumn(const QSqlError& error)
{
    // "Data too long for column 'name' at row 1"
    if (error.nativeErrorCode() != QLatin1String("1406"))
        return QString();
    static const QRegularExpression column(QStringLiteral("column '([^']+)'"));
    return column.match(error.databaseText()).captured(1);
}

QVariant RecordSql::dateTime(const QDateTime& value)
{
    return value.isValid() ? QVariant(value) : QVariant(QMetaType::fromType<QDateTime>());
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
