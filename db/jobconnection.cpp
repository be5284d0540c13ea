/*
 * Gives a job its own named database connection, with time limits on its waits and a way to
 * interrupt it from another thread. The constructor opens it, applies the session settings and
 * keeps the client library's handle. exec() and strings() pass their errors to failed(), which
 * marks the connection lost when the error code says so; from then on both return without sending
 * anything. The handle is shared between abort() and the destructor under m_handleLock.
 */
#include "jobconnection.h"

#include "adminconnection.h"
#include "dbconfig.h"
#include "recordsql.h"
#include "serverwaitlimit.h"
#include "sessionsettings.h"

#include <QSqlQuery>
#include <QUuid>

#include <mysql.h>

JobAccount JobAccount::fromSettings(const DbConfig& config)
{
    JobAccount a;
    a.host = config.connectHost();
    a.port = config.port;
    a.user = config.dbuser;
    a.password = config.dbpwd;
    a.driver = config.dbdriver;
    return a;
}

JobAccount JobAccount::administrator()
{
    // The socket path is what makes the constructor skip host, port and password.
    JobAccount a;
    a.socket = AdminConnection::socket();
    a.user = AdminConnection::user();
    return a;
}

// For example, 2006 counts as a loss, while 1062 (a duplicate key) is the server refusing one
// statement and leaves the connection usable.
bool isConnectionLoss(int nativeCode)
{
    // The client's own errors (2000 to 2999: no answer, connection lost, timed out), a session ended by KILL,
    // a server shutting down, a broken packet.
    return (nativeCode >= 2000 && nativeCode < 3000) || nativeCode == 1927 || nativeCode == 1053
        || (nativeCode >= 1152 && nativeCode <= 1161);
}

QString quotedText(QString text)
{
    // The text o'b\c becomes 'o''b\\c'. Doubling the backslash relies on a session in which
    // backslash is an escape character.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

PrivateConnection::PrivateConnection(const JobAccount& account, int waitSeconds)
    : m_name(QStringLiteral("quarn_job_") + QUuid::createUuid().toString(QUuid::Id128))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(account.driver, m_name);
    db.setUserName(account.user);
    QString options
        = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%2")
              .arg(ConnectSeconds)
              .arg(waitSeconds);
    if (account.socket.isEmpty()) {
        db.setHostName(account.host);
        db.setPort(account.port);
        db.setPassword(account.password);
    } else {
        options += QStringLiteral(";UNIX_SOCKET=") + account.socket;
    }
    // The options take effect in open(), so they must be complete before it.
    db.setConnectOptions(options);
    m_open = db.open() && SessionSettings::apply(db);
    if (!m_open) {
        m_error = db.lastError();
        return;
    }
    if (auto* mysql = static_cast<MYSQL*>(ServerWaitLimit::clientHandle(db))) {
        std::lock_guard<std::mutex> lock(m_handleLock);
        m_handle = mysql;
        m_session = mysql_thread_id(mysql);
    } else {
        // With m_handle null, abort() does nothing.
        qWarning("job connection: no client handle, a cancel waits for its time limits");
    }
}

PrivateConnection::~PrivateConnection()
{
    {
        // Cleared before the close frees the handle: an abort() already under way finishes first,
        // and a later one finds null.
        std::lock_guard<std::mutex> lock(m_handleLock);
        m_handle = nullptr;
    }
    {
        // The inner block ends this QSqlDatabase copy before removeDatabase(), which needs the
        // connection to be out of use. Passing false avoids reopening it.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

void PrivateConnection::abort()
{
    // Held during the cancel too, so the destructor can't close the connection meanwhile. m_lost
    // isn't touched here; the interrupted statement's own error goes through failed().
    std::lock_guard<std::mutex> lock(m_handleLock);
    // Shuts the socket: the read or write the connection's thread waits in returns at once, and so does
    // each after it.
    if (m_handle)
        mariadb_cancel(static_cast<MYSQL*>(m_handle));
}

bool PrivateConnection::failed(const QSqlError& error)
{
    // Returns false in every case so that exec() can return it directly. m_lost is never reset.
    m_error = error;
    if (isConnectionLoss(error.nativeErrorCode().toInt()))
        m_lost = true;
    return false;
}

bool PrivateConnection::exec(const QString& sql, const QVariantList& values)
{
    // Returning before failed() keeps the error that reported the loss.
    if (m_lost)
        return false;
    const QSqlDatabase db = QSqlDatabase::database(m_name, false);
    QSqlQuery q(db);
    if (RecordSql::run(db, q, sql, values))
        return true;
    return failed(q.lastError());
}

// An empty list may also mean that the query gave no rows.
QStringList PrivateConnection::strings(const QString& sql, const QVariantList& values)
{
    QStringList out;
    if (m_lost)
        return out;
    const QSqlDatabase db = QSqlDatabase::database(m_name, false);
    QSqlQuery q(db);
    if (!RecordSql::run(db, q, sql, values)) {
        failed(q.lastError());
        return out;
    }
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList PrivateConnection::baseTables(const QString& database)
{
    return strings(QStringLiteral("SELECT `TABLE_NAME` FROM information_schema.`TABLES` WHERE `TABLE_SCHEMA` = ? "
                                  "AND `TABLE_TYPE` = 'BASE TABLE' ORDER BY `TABLE_NAME`"),
        { database });
}
