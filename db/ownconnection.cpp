#include "ownconnection.h"

#include "progressjob.h"
#include "sessionsettings.h"

#include <QAtomicInteger>
#include <QSqlError>

namespace {
// Names never reused, whatever thread asks: two connections of one thread may be open at once.
QAtomicInteger<quint64> g_ownConnections;

// The long jobs of the layer below (a list exported, customers read in) take their connection here.
[[maybe_unused]] const bool ownConnectionRoad = (setOwnConnectionRoad(withOwnConnection), true);
}

OwnConnection::OwnConnection(const QString& programConnection)
    : m_name(QStringLiteral("own-%1").arg(g_ownConnections.fetchAndAddRelaxed(1)))
{
    m_db = QSqlDatabase::cloneDatabase(programConnection, m_name);
    if (!m_db.open())
        qWarning("no connection of the thread's own: %s", qPrintable(m_db.lastError().text()));
    else if (!SessionSettings::apply(m_db))
        qWarning("no session settings for the thread's own connection");
    else
        m_open = true;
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
