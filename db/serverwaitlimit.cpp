#include "serverwaitlimit.h"

#include "sessionsettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <chrono>

#include <mysql.h>

// The client library offers no call that changes the limits of a link once it is open: they are lifted through its
// link structure, whose layout belongs to the library's release series. Built only against the series it was
// written for; a library of another series loaded at run time is not touched (see linkLayoutKnown).
#if MARIADB_PACKAGE_VERSION_ID < 30300 || MARIADB_PACKAGE_VERSION_ID >= 30400
#error "the opening's read limits are lifted through the link structure of MariaDB Connector/C 3.3: check it anew"
#endif
#include <ma_pvio.h>

QString ServerWaitLimit::noAnswerText(int seconds)
{
    return QCoreApplication::translate("ServerWaitLimit",
        "数据库服务器在 %1 秒内没有回答（服务器可能停住了，或者正忙），程序不再等它。请稍后再试；一直这样时，请检查"
        "服务器所在的电脑。")
        .arg(seconds);
}

void* ServerWaitLimit::clientHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The type is named as the library's header or the toolkit's declaration spells it.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL* const*>(handle.constData());
}

void ServerWaitLimit::cutLink(void* handle)
{
    if (handle)
        mariadb_cancel(static_cast<MYSQL*>(handle));
}

namespace {
// The program's connection's client handle while it is open; changed only under the lock, so that a link is
// never cut as it goes.
std::mutex g_programLinkLock;
void* g_programLink = nullptr;
}

void ProgramLink::opened(const QSqlDatabase& db)
{
    const std::lock_guard<std::mutex> lock(g_programLinkLock);
    g_programLink = ServerWaitLimit::clientHandle(db);
}

void ProgramLink::closing()
{
    const std::lock_guard<std::mutex> lock(g_programLinkLock);
    g_programLink = nullptr;
}

void ProgramLink::cut()
{
    const std::lock_guard<std::mutex> lock(g_programLinkLock);
    ServerWaitLimit::cutLink(g_programLink);
}

namespace {
// Whether the loaded client library is of the release series the program was built against, whose link structure
// it knows. Told once, with why, when it is not: the openings are then bounded by the connect limit only.
bool linkLayoutKnown()
{
    static const bool known = [] {
        // The library's own version, as MARIADB_PACKAGE_VERSION_ID counts it.
        const unsigned long loaded = mysql_get_client_version();
        const bool same = loaded / 100 == MARIADB_PACKAGE_VERSION_ID / 100;
        if (!same)
            qWarning("client library %lu is not of the series %d the program was built for: a server that stops "
                     "answering during a login is bounded by the connect limit only",
                loaded, MARIADB_PACKAGE_VERSION_ID / 100);
        return same;
    }();
    return known;
}

// Lifts the read and write limits the connection was opened with: its statements may wait as long as they like,
// each stretch of work bounding its own wait (ServerWaitLimit). The client library applies its limits to the
// link when it opens, so they are lifted on the open link itself. False when there is no link.
bool liftReadLimits(const QSqlDatabase& db)
{
    auto* mysql = static_cast<MYSQL*>(ServerWaitLimit::clientHandle(db));
    MARIADB_PVIO* link = mysql ? mysql->net.pvio : nullptr;
    if (!link || !link->methods || !link->methods->set_timeout)
        return false;
    unsigned int none = 0;
    mysql_optionsv(mysql, MYSQL_OPT_READ_TIMEOUT, &none);
    mysql_optionsv(mysql, MYSQL_OPT_WRITE_TIMEOUT, &none);
    return !link->methods->set_timeout(link, PVIO_READ_TIMEOUT, 0)
        && !link->methods->set_timeout(link, PVIO_WRITE_TIMEOUT, 0);
}
}

bool ServerWaitLimit::open(QSqlDatabase& db, int seconds, bool* noAnswer, bool* settled)
{
    if (noAnswer)
        *noAnswer = false;
    if (settled)
        *settled = false;
    const QString options = db.connectOptions();
    const bool client = db.driverName() == QLatin1String("QMYSQL");
    const bool readLimits = client && linkLayoutKnown();
    QStringList bounded;
    for (const QString& option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!option.trimmed().startsWith(QLatin1String("MYSQL_OPT_CONNECT_TIMEOUT"))
            && !option.trimmed().startsWith(QLatin1String("MYSQL_OPT_READ_TIMEOUT"))
            && !option.trimmed().startsWith(QLatin1String("MYSQL_OPT_WRITE_TIMEOUT")))
            bounded << option;
    }
    if (client) {
        bounded << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(seconds);
        if (readLimits)
            bounded << QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(seconds)
                    << QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(seconds);
        db.setConnectOptions(bounded.join(QLatin1Char(';')));
    }
    QElapsedTimer elapsed;
    elapsed.start();
    const bool opened = db.open();
    db.setConnectOptions(options);
    if (!opened) {
        // A limit of the client library that ran out shows as a link lost, at the limit.
        const int code = db.lastError().nativeErrorCode().toInt();
        if (noAnswer)
            *noAnswer = (code == 2006 || code == 2013) && elapsed.elapsed() >= seconds * 1000 - 500;
        return false;
    }
    // The driver goes on past a step of its own that failed (its probe of prepared statements): a link lost
    // while it opened is no connection.
    if (readLimits && !liftReadLimits(db)) {
        qWarning("connection %s lost its link while it opened", qPrintable(db.connectionName()));
        if (noAnswer)
            *noAnswer = elapsed.elapsed() >= seconds * 1000 - 500;
        db.close();
        return false;
    }
    bool taken = false;
    bool expired = false;
    {
        const ServerWaitLimit limit(db, seconds);
        taken = SessionSettings::apply(db);
        expired = limit.expired();
    }
    if (expired) {
        if (noAnswer)
            *noAnswer = true;
        db.close();
        return false;
    }
    if (settled)
        *settled = taken;
    return true;
}

ServerWaitLimit::ServerWaitLimit(const QSqlDatabase& db, int seconds)
    : m_seconds(seconds)
{
    void* handle = clientHandle(db);
    if (!handle) {
        qWarning("server wait limit: no client handle for connection %s", qPrintable(db.connectionName()));
        return;
    }
    m_watch = std::thread([this, handle] {
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_lifted.wait_for(lock, std::chrono::seconds(m_seconds), [this] { return m_done; }))
            return;
        m_expired = true;
        // Shuts the socket: the read or write the connection's thread waits in returns at once.
        mariadb_cancel(static_cast<MYSQL*>(handle));
    });
}

ServerWaitLimit::~ServerWaitLimit()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_done = true;
    }
    m_lifted.notify_all();
    if (m_watch.joinable())
        m_watch.join();
}
