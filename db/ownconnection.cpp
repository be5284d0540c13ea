#include "ownconnection.h"

#include "progressjob.h"
#include "sessionsettings.h"

#include <QAtomicInteger>
#include <QSqlError>

namespace {
// Names never reused, whatever thread asks: two connections of one thread may be open at once.
QAtomicInteger<quint64> g_ownConnections;

// The long jobs and the page readers of the layer below (a list exported, customers read in, a search's
// first page) take their connection here.
[[maybe_unused]] const bool ownConnectionRoad = (setOwnConnectionRoad(withOwnConnection), true);
[[maybe_unused]] const bool keptConnectionRoad = (setKeptConnectionRoad(openKeptConnection), true);
}

bool openKeptConnection(const QString& programConnection, const QString& name)
{
    QSqlDatabase db = QSqlDatabase::cloneDatabase(programConnection, name);
    if (!db.open()) {
        qWarning("no connection of the thread's own: %s", qPrintable(db.lastError().text()));
        return false;
    }
    if (!SessionSettings::apply(db)) {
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
