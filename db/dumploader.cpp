#include "dumploader.h"

#include "filelimit.h"

#include <QCoreApplication>

#include <mysql.h>

namespace {

// Logs in as login; null (the handle closed) when that fails, with the server's words in error.
MYSQL* connectAs(const DumpLoader::Login& login, int readSeconds, QString* error)
{
    MYSQL* mysql = mysql_init(nullptr);
    if (!mysql) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    const unsigned int connectSeconds = 30;
    const unsigned int seconds = unsigned(readSeconds);
    const unsigned int noLocalFiles = 0;
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectSeconds);
    if (readSeconds > 0)
        mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &seconds);
    mysql_options(mysql, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Each statement goes in one packet: the client's side of the limit holds the largest row the program stores.
    const unsigned long packet = static_cast<unsigned long>(FileLimit::PacketBytes);
    mysql_options(mysql, MYSQL_OPT_MAX_ALLOWED_PACKET, &packet);
    // No option files: what the loader may do is what this code says.
    const QByteArray host = login.host.toUtf8();
    const QByteArray user = login.user.toUtf8();
    const QByteArray password = login.password.toUtf8();
    const QByteArray database = login.database.toUtf8();
    const QByteArray socket = login.socket.toUtf8();
    if (!login.socket.isEmpty()) {
        const unsigned int protocol = MYSQL_PROTOCOL_SOCKET;
        mysql_options(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    }
    // Client flags 0: one statement a request, no files of this computer read for the server.
    if (!mysql_real_connect(mysql, login.socket.isEmpty() ? host.constData() : "localhost", user.constData(),
            password.constData(), database.isEmpty() ? nullptr : database.constData(), unsigned(login.port),
            socket.isEmpty() ? nullptr : socket.constData(), 0)) {
        *error = QString::fromUtf8(mysql_error(mysql));
        mysql_close(mysql);
        return nullptr;
    }
    return mysql;
}
}

DumpLoader::~DumpLoader()
{
    close();
}

bool DumpLoader::fail(st_mysql* mysql)
{
    m_error = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(mysql_error(mysql)), QString::number(mysql_errno(mysql)));
    return false;
}

bool DumpLoader::open(const Login& login, int statementSeconds)
{
    m_login = login;
    // The client gives up a little after the server would have ended the statement.
    m_mysql = connectAs(login, statementSeconds + 30, &m_error);
    if (!m_mysql)
        return false;
    m_thread = mysql_thread_id(m_mysql);
    const QByteArray limit
        = QByteArrayLiteral("SET SESSION max_statement_time = ") + QByteArray::number(statementSeconds);
    if (mysql_real_query(m_mysql, limit.constData(), limit.size()) != 0)
        return fail(m_mysql);
    return true;
}

bool DumpLoader::run(QByteArrayView statement, bool rowsMustFit)
{
    if (m_cancelled) {
        m_error = QCoreApplication::translate("DumpLoader", "还原已取消");
        return false;
    }
    if (!m_mysql)
        return false;
    if (mysql_real_query(m_mysql, statement.data(), static_cast<unsigned long>(statement.size())) != 0) {
        if (m_cancelled) {
            m_error = QCoreApplication::translate("DumpLoader", "还原已取消");
            return false;
        }
        return fail(m_mysql);
    }
    // A statement that sends rows has them read and dropped, so that the next one can go.
    if (MYSQL_RES* result = mysql_store_result(m_mysql))
        mysql_free_result(result);
    if (!rowsMustFit || mysql_warning_count(m_mysql) == 0)
        return true;
    // The file's session settings may let the server take a value that does not fit with a warning only.
    static const QByteArray show = QByteArrayLiteral("SHOW WARNINGS");
    if (mysql_real_query(m_mysql, show.constData(), show.size()) != 0)
        return fail(m_mysql);
    MYSQL_RES* warnings = mysql_store_result(m_mysql);
    if (!warnings)
        return fail(m_mysql);
    bool fits = true;
    while (MYSQL_ROW row = mysql_fetch_row(warnings)) {
        if (qstrcmp(row[0], "Note") == 0)
            continue;
        m_error = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(row[2]), QString::fromUtf8(row[1]));
        fits = false;
        break;
    }
    mysql_free_result(warnings);
    return fits;
}

void DumpLoader::close()
{
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
    std::thread killer;
    {
        std::lock_guard<std::mutex> lock(m_killerLock);
        killer.swap(m_killer);
    }
    if (killer.joinable())
        killer.join();
}

void DumpLoader::cancel()
{
    if (m_cancelled.exchange(true))
        return;
    const unsigned long thread = m_thread;
    if (thread == 0)
        return;
    // A statement stopped alone leaves the session holding the locks it took (an idle session in a table's
    // LOCK TABLES block has no statement to stop): the whole session ends. The same account may end its own
    // sessions; it logs in beside the caller, which may be the window's thread.
    DumpLoader::Login login = m_login;
    login.database.clear();
    std::lock_guard<std::mutex> lock(m_killerLock);
    m_killer = std::thread([login, thread] {
        QString error;
        MYSQL* killer = connectAs(login, 30, &error);
        if (!killer) {
            qWarning("restore session not ended: %s", qPrintable(error));
            return;
        }
        const QByteArray kill = QByteArrayLiteral("KILL CONNECTION ") + QByteArray::number(qulonglong(thread));
        // A session that has ended already is no longer known: nothing to end.
        if (mysql_real_query(killer, kill.constData(), kill.size()) != 0 && mysql_errno(killer) != 1094)
            qWarning("restore session not ended: %s", mysql_error(killer));
        mysql_close(killer);
    });
}
