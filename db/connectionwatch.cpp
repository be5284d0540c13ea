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
    m_timer.setInterval(2000);
    connect(&m_timer, &QTimer::timeout, this, &ConnectionWatch::check);
    m_timer.start();
}

ConnectionWatch::~ConnectionWatch()
{
    if (g_current == this)
        g_current = nullptr;
}

ConnectionWatch* ConnectionWatch::current()
{
    return g_current;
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
            QSqlQuery ping(db);
            if (!ping.exec(QStringLiteral("SELECT 1"))) {
                qWarning("database connection lost: %s", qPrintable(ping.lastError().text()));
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
    if (!db.isValid())
        return false;
    // Reopened in place: the models hold this same connection and work again with it.
    db.close();
    // On the window's thread: a server that stops answering while it opens is given up, not waited for.
    if (!ServerWaitLimit::open(db, DbConnection::ConnectSeconds))
        return false;
    // The lock that marks this run went with the old connection.
    WorkstationSession::hold();
    return true;
}
