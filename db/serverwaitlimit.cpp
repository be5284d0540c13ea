#include "serverwaitlimit.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QVariant>

#include <chrono>

#include <mysql.h>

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
