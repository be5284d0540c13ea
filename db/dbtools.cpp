#include "dbtools.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

QString findDatabaseTool(const QString& name)
{
    for (const char* dir : { "/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin" }) {
        const QString path = QLatin1String(dir) + QLatin1Char('/') + name;
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return QStandardPaths::findExecutable(name);
}

bool isPlainDatabaseName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return re.match(name).hasMatch();
}

QString quotedName(QString identifier)
{
    return QLatin1Char('`') + identifier.replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
}

QStringList accountGrants(const QString& database, const QString& account)
{
    // The statements of the program itself: reading and writing rows, temporary tables, locks and
    // what a backup reads. Tables are made, altered and dropped (upgrades, restores, new databases)
    // only by the server's own administrator on its workstation, so that the password every
    // workstation's settings give can't destroy the data.
    static const QString privileges
        = QStringLiteral("SELECT, INSERT, UPDATE, DELETE, CREATE TEMPORARY TABLES, LOCK TABLES, SHOW VIEW");
    // An underscore is a wildcard in a grant's database name: escaped, the names are exact.
    QString escaped = database;
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    QStringList out;
    for (const QString& target : { escaped, QStringLiteral("tavek\\_%") })
        out << QStringLiteral("GRANT %1 ON `%2`.* TO %3").arg(privileges, target, account);
    return out;
}

namespace {
// A lock's name is at most 64 characters; a database's name may be as long. The saves' check makes the same names on
// the server from the session's database (RecordSql::restoreRuns).
QString lockName(const char* prefix, const QString& database)
{
    return QLatin1String(prefix)
        + QString::fromLatin1(QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Md5).toHex());
}
}

QString restoreLockName(const QString& database)
{
    return lockName("quarn_restore_", database);
}

QString restoreCleanupLockName(const QString& database)
{
    return lockName("quarn_rclean_", database);
}

QString restoreRunningText()
{
    return QCoreApplication::translate("DbTools",
        "数据库服务器上正在还原数据：备份中的数据将替换现在的全部数据，这时保存的内容会在还原完成时丢失，所以没有保存。"
        "请等还原结束后再保存。");
}
