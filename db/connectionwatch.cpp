#include "connectionwatch.h"

#include "dbconfig.h"
#include "dbconnection.h"
#include "dbserverprocess.h"
#include "serverwaitlimit.h"
#include "workstationsession.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
ConnectionWatch* g_current = nullptr;
}

ConnectionWatch::ConnectionWatch(DbServerProcess* server, QObject* parent)
    : QObject(parent)
    , m_server(server)
{
    g_current = this;
    ProgramLink::opened(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false));
    m_timer.setInterval(2000);
    connect(&m_timer, &QTimer::timeout, this, &ConnectionWatch::check);
    m_timer.start();
    m_asker = std::thread([this] { askServer(); });
}

ConnectionWatch::~ConnectionWatch()
{
    {
        const std::lock_guard<std::mutex> lock(m_askLock);
        m_stopping = true;
        // A question on its way is not waited out.
        ServerWaitLimit::cutLink(m_askHandle);
    }
    m_askWake.notify_all();
    m_asker.join();
    if (g_current == this)
        g_current = nullptr;
}

ConnectionWatch* ConnectionWatch::current()
{
    return g_current;
}

void ConnectionWatch::askServer()
{
    const QString name = QStringLiteral("answer-watch-%1").arg(quintptr(this));
    bool open = false;
    auto forget = [&] {
        {
            const std::lock_guard<std::mutex> held(m_askLock);
            m_askHandle = nullptr;
        }
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
        open = false;
    };
    std::unique_lock<std::mutex> lock(m_askLock);
    while (!m_stopping) {
        lock.unlock();
        bool silent = false;
        if (!open) {
            // A copy of the program's connection, read by its name: the toolkit allows that from any thread.
            QSqlDatabase db = QSqlDatabase::cloneDatabase(QLatin1String(QSqlDatabase::defaultConnection), name);
            bool noAnswer = false;
            open = ServerWaitLimit::open(db, DbConnection::ConnectSeconds, &noAnswer);
            // A server that refuses the link is no wait: only one that takes it and says nothing is silent.
            silent = noAnswer;
            if (open) {
                const std::lock_guard<std::mutex> held(m_askLock);
                m_askHandle = ServerWaitLimit::clientHandle(db);
            }
        }
        if (open) {
            bool answered = false;
            bool expired = false;
            {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                const ServerWaitLimit limit(db, DbConnection::ConnectSeconds);
                QSqlQuery ask(db);
                answered = ask.exec(QStringLiteral("SELECT 1"));
                expired = limit.expired();
            }
            silent = !answered && expired;
            if (!answered)
                forget();
        } else {
            forget();
        }
        if (silent && !m_silent)
            qWarning("the database server gave no answer within %d s: the program's connection is cut",
                DbConnection::ConnectSeconds);
        m_silent = silent;
        // Whatever the window's thread waits for now fails as a lost link, and the watch brings the connection
        // back once the server answers again.
        if (silent)
            ProgramLink::cut();
        lock.lock();
        m_askWake.wait_for(lock, std::chrono::milliseconds(m_askInterval.load()), [this] { return m_stopping; });
    }
    lock.unlock();
    forget();
}

void ConnectionWatch::check()
{
    // Reconnecting waits for the server; a timer firing meanwhile must not start a second round.
    if (m_checking)
        return;
    m_checking = true;
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!m_lost) {
        if (db.isValid() && db.isOpen()) {
            // A silent server is not asked again from the window's thread: that question would wait like any other.
            QSqlQuery ping(db);
            const bool silent = m_silent;
            if (silent || !ping.exec(QStringLiteral("SELECT 1"))) {
                qWarning("database connection lost: %s",
                    silent ? "the server gives no answer" : qPrintable(ping.lastError().text()));
                m_lost = true;
                DbConfig config;
                config.load();
                emit connectionLost(
                    tr("与数据库服务器 %1（端口 %2）的连接中断了。程序正在设法恢复连接，恢复之前保存的内容可能会失败。")
                        .arg(config.ip, QString::number(config.port)));
            } else {
                emit connectionAlive();
            }
        }
    }
    if (m_lost && reconnect()) {
        m_lost = false;
        emit connectionRestored(tr("已重新连接到数据库服务器，可以继续工作了。列表已经刷新。"));
    }
    m_checking = false;
}

bool ConnectionWatch::reconnect()
{
    DbConfig config;
    config.load();
    // This workstation's own server is the program's to start again: its data is safe on disk.
    if (m_server && config.isThisWorkstation() && config.port == m_server->port() && !m_server->isServing()) {
        qWarning("the database server stopped; starting it again");
        m_server->start(m_server->port());
        m_server->waitForReady(60000);
    }
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    // Reopened on the window's thread only once the server answers the watch's own thread again.
    if (!db.isValid() || m_silent)
        return false;
    // Reopened in place: the models hold this same connection and work again with it.
    ProgramLink::closing();
    db.close();
    // On the window's thread: a server that stops answering while it opens is given up, not waited for.
    if (!ServerWaitLimit::open(db, DbConnection::ConnectSeconds))
        return false;
    ProgramLink::opened(db);
    // The lock that marks this run went with the old connection.
    WorkstationSession::hold();
    return true;
}
