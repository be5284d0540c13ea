/*
 * Opens a MySQL connection over the local socket as the system user the process runs as, setting
 * no password. Each object registers a connection name of its own, so several can exist side by
 * side, and the destructor unregisters it. Without the socket file nothing is registered and
 * isOpen() stays false.
 */
#include "adminconnection.h"

#include "dbconnection.h"
#include "programdir.h"
#include "serverwaitlimit.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

QString AdminConnection::user()
{
    // The effective user counts, and one without a passwd entry falls back to root.
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("root");
}

QString AdminConnection::socket()
{
    // The socket of the server in the program folder's "server" folder.
    return programDir() + QStringLiteral("/server/mysqld.sock");
}

AdminConnection::AdminConnection(const QString& database)
    : m_name(QStringLiteral("quarn_admin_") + QUuid::createUuid().toString(QUuid::Id128))
{
    if (!QFileInfo::exists(socket()))
        return;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
    db.setUserName(user());
    db.setDatabaseName(database);
    db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socket());
    // A server that accepts and does not answer gives up the opening within the connections' limit.
    m_open = ServerWaitLimit::open(db, DbConnection::ConnectSeconds);
    if (!m_open)
        qWarning("administrator connection failed: %s", qPrintable(db.lastError().text()));
}

AdminConnection::~AdminConnection()
{
    {
        // The handle has to be gone before removeDatabase(), hence the inner block; false keeps
        // the lookup from opening the connection.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase AdminConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

bool AdminConnection::sameServerAs(const QSqlDatabase& other) const
{
    if (!m_open)
        return false;
    const QString ours = serverDataFolder(database());
    // Two failed queries would both give empty text, which must not count as the same server.
    return !ours.isEmpty() && ours == serverDataFolder(other);
}

QString serverDataFolder(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT @@datadir")) || !q.next())
        return QString();
    const QString path = q.value(0).toString();
    // Resolves links so that two spellings of one folder compare equal; a path that does not exist
    // on this machine gives empty text, and the server's own spelling is used.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}
