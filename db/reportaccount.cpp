/*
 * Derives a read-only account's name and password from the program's own, creates or resets that
 * account on the server, and opens connections with it. Both sides compute the same two strings,
 * so nothing has to be stored or handed over, but grant must have run with the same program name
 * and password before connect can log in. grant sends its statements one after another through a
 * single query object and stops at the first that fails.
 */
#include "reportaccount.h"

#include "dbconnection.h"
#include "dbtools.h"
#include "recordsql.h"
#include "serverwaitlimit.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {
// Seconds a template's statement may run, whatever the client asks for.
const int statementSeconds = 60;

// Runs the statement through RecordSql and, on failure, copies the driver's text from q into
// error, which may be null.
bool run(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error)
{
    if (RecordSql::run(q, sql, values))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}
}

QString ReportAccount::userName(const QString& programUser)
{
    // For example, "shop" gives "shop_report".
    return programUser + QStringLiteral("_report");
}

QString ReportAccount::password(const QString& programPassword)
{
    // The same input gives the same 64 hex digits each time. Changing the prefix changes the
    // derived password, and logins then fail until grant has run again.
    return QString::fromLatin1(QCryptographicHash::hash(
        QByteArray("quarn report account\n") + programPassword.toUtf8(), QCryptographicHash::Sha256)
                                   .toHex());
}

bool ReportAccount::grant(QSqlQuery& admin, const QString& database, const QString& programUser,
    const QString& programPassword, QString* error)
{
    const QString user = userName(programUser);
    // Both names are formatted into quoted account and table names below, so they are checked
    // before the first statement is sent.
    if (!isPlainDatabaseName(user) || !isPlainDatabaseName(database)) {
        if (error)
            *error = QStringLiteral("the account or database name is not plain");
        return false;
    }
    // The lists are filled completely first, because the grants below reuse the admin query and so
    // discard its result.
    QStringList tables;
    QStringList userColumns;
    if (!run(admin,
            QStringLiteral("SELECT `table_name` FROM information_schema.tables WHERE `table_schema` = ? AND "
                           "`table_type` = 'BASE TABLE' ORDER BY `table_name`"),
            { database }, error))
        return false;
    while (admin.next())
        tables << admin.value(0).toString();
    if (!run(admin,
            QStringLiteral("SELECT `column_name` FROM information_schema.columns WHERE `table_schema` = ? AND "
                           "`table_name` = 'user' AND `column_name` <> 'password' ORDER BY `ordinal_position`"),
            { database }, error))
        return false;
    while (admin.next())
        userColumns << QLatin1Char('`') + admin.value(0).toString() + QLatin1Char('`');
    for (const char* host : { "localhost", "127.0.0.1", "%" }) {
        const QString account = QStringLiteral("'%1'@'%2'").arg(user, QLatin1String(host));
        // The password is a hex digest of our own: it goes into the text, where the server takes no placeholder.
        const QString secret = password(programPassword);
        // CREATE leaves an existing account as it was, so ALTER sets the password again. REVOKE
        // then clears earlier rights, leaving just those granted below.
        if (!run(admin, QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY '%2'").arg(account, secret), {},
                error)
            || !run(admin, QStringLiteral("ALTER USER %1 IDENTIFIED BY '%2'").arg(account, secret), {}, error)
            || !run(admin,
                QStringLiteral("ALTER USER %1 WITH MAX_STATEMENT_TIME %2")
                    .arg(account, QString::number(statementSeconds)),
                {}, error)
            || !run(admin, QStringLiteral("REVOKE ALL PRIVILEGES, GRANT OPTION FROM %1").arg(account), {}, error))
            return false;
        for (const QString& table : std::as_const(tables)) {
            // Table names come from the server's own list; a quote in one would end the identifier.
            if (table.contains(QLatin1Char('`')))
                continue;
            const QString target = QStringLiteral("`%1`.`%2`").arg(database, table);
            if (table == QLatin1String("user")) {
                // Columns `id`, `name` and `password` give GRANT SELECT (`id`,`name`).
                if (!userColumns.isEmpty()
                    && !run(admin,
                        QStringLiteral("GRANT SELECT (%1) ON %2 TO %3")
                            .arg(userColumns.join(QLatin1Char(',')), target, account),
                        {}, error))
                    return false;
            } else if (!run(admin, QStringLiteral("GRANT SELECT ON %1 TO %2").arg(target, account), {}, error)) {
                return false;
            }
        }
    }
    return true;
}

bool ReportAccount::connect(const QString& connectionName, const QString& programUser, const QString& programPassword)
{
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), connectionName);
        db.setUserName(userName(programUser));
        db.setPassword(password(programPassword));
        opened = ServerWaitLimit::open(db, DbConnection::ConnectSeconds);
        if (!opened)
            qWarning("report account: %s", qPrintable(db.lastError().text()));
    }
    // The block above has ended db by now: Qt wants no copy of a connection left when it is
    // removed.
    if (!opened)
        QSqlDatabase::removeDatabase(connectionName);
    return opened;
}
