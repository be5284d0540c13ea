#include "ownconnection.h"

#include "dbconnection.h"
#include "progressjob.h"
#include "runningstatement.h"
#include "serverwaitlimit.h"

#include <QAtomicInteger>
#include <QSqlError>

#include <mysql.h>
#include <poll.h>

namespace {
// Names never reused, whatever thread asks: two connections of one thread may be open at once.
QAtomicInteger<quint64> g_ownConnections;

// The long jobs and the page readers of the layer below (a list exported, customers read in, a search's
// first page) take their connection here.
[[maybe_unused]] const bool ownConnectionRoad = (setOwnConnectionRoad(withOwnConnection), true);
[[maybe_unused]] const bool keptConnectionRoad = (setKeptConnectionRoad(openKeptConnection), true);
[[maybe_unused]] const bool idleEndRoad = (setIdleEndRoad(sessionEndedWhileIdle), true);

// A window's worker cuts its own link as the window goes: the client library's cancel shuts the socket, so the
// read the worker waits in returns at once, and nothing waits for the server.
std::function<void()> linkCutter(const QSqlDatabase& db)
{
    auto* mysql = static_cast<MYSQL*>(ServerWaitLimit::clientHandle(db));
    if (!mysql)
        return {};
    return [mysql] { mariadb_cancel(mysql); };
}
[[maybe_unused]] const bool linkCutRoad = (setLinkCutRoad(linkCutter), true);
}

bool sessionEndedWhileIdle(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return true;
    auto* mysql = static_cast<MYSQL*>(ServerWaitLimit::clientHandle(db));
    if (!mysql)
        return false;
    pollfd link { int(mysql_get_socket(mysql)), POLLIN | POLLRDHUP, 0 };
    return link.fd >= 0 && ::poll(&link, 1, 0) > 0 && (link.revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR));
}

bool openKeptConnection(const QString& programConnection, const QString& name)
{
    QSqlDatabase db = QSqlDatabase::cloneDatabase(programConnection, name);
    // A server that stops answering while it opens leaves the thread, not holds it.
    bool settled = false;
    if (!ServerWaitLimit::open(db, DbConnection::ConnectSeconds, nullptr, &settled)) {
        qWarning("no connection of the thread's own: %s", qPrintable(db.lastError().text()));
        return false;
    }
    if (!settled) {
        qWarning("no session settings for the thread's own connection");
        return false;
    }
    return true;
}

OwnConnection::OwnConnection(const QString& programConnection)
    : m_name(QStringLiteral("own-%1").arg(g_ownConnections.fetchAndAddRelaxed(1)))
{
    m_open = openKeptConnection(programConnection, m_name);
    m_db = QSqlDatabase::database(m_name, false);
}

OwnConnection::~OwnConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool withOwnConnection(const QString& programConnection, const std::function<bool(QSqlDatabase& db)>& work)
{
    OwnConnection own(programConnection);
    return own.isOpen() && work(own.database());
}
