#include "dumploader.h"

#include "filelimit.h"
#include "jobconnection.h"

#include <QCoreApplication>

#include <mysql.h>

MYSQL* DumpLoader::connect(const Login& login, int connectSeconds, int waitSeconds, QString* error, unsigned int* code)
{
    MYSQL* mysql = mysql_init(nullptr);
    if (!mysql) {
        *error = QStringLiteral("out of memory");
        return nullptr;
    }
    const unsigned int loginSeconds = unsigned(connectSeconds);
    const unsigned int seconds = unsigned(waitSeconds);
    const unsigned int noLocalFiles = 0;
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &loginSeconds);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &seconds);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &seconds);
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
        if (code)
            *code = mysql_errno(mysql);
        mysql_close(mysql);
        return nullptr;
    }
    return mysql;
}

DumpLoader::~DumpLoader()
{
    close();
}

bool DumpLoader::fail(st_mysql* mysql)
{
    m_errno = mysql_errno(mysql);
    m_error = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(mysql_error(mysql)), QString::number(mysql_errno(mysql)));
    return false;
}

bool DumpLoader::open(const Login& login, int statementSeconds)
{
    m_login = login;
    // The client gives up a little after the server would have ended the statement.
    MYSQL* mysql = connect(login, ConnectSeconds, statementSeconds + 30, &m_error, &m_errno);
    if (!mysql)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_handleLock);
        m_mysql = mysql;
    }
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
        // With the unique checks off (as a dump's header sets them) the server finds a repeated key only when it
        // commits, and says no more than that the commit failed; the statement, taken back whole, is sent again
        // with the checks on, which names the repeated value and its key.
        if (!rowsMustFit || mysql_errno(m_mysql) != 1180)
            return fail(m_mysql);
        fail(m_mysql);
        static const QByteArray checks = QByteArrayLiteral("SET SESSION unique_checks = 1");
        if (mysql_real_query(m_mysql, checks.constData(), checks.size()) != 0)
            return false;
        if (mysql_real_query(m_mysql, statement.data(), static_cast<unsigned long>(statement.size())) != 0)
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
        m_errno = QByteArray(row[1]).toUInt();
        fits = false;
        break;
    }
    mysql_free_result(warnings);
    return fits;
}

bool DumpLoader::lostConnection() const
{
    return isConnectionLoss(int(m_errno));
}

void DumpLoader::abort()
{
    std::lock_guard<std::mutex> lock(m_handleLock);
    if (m_mysql)
        mariadb_cancel(m_mysql);
}

void DumpLoader::close()
{
    MYSQL* mysql = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_handleLock);
        std::swap(mysql, m_mysql);
    }
    if (mysql)
        mysql_close(mysql);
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
        // A server that does not answer is left to the restore's cleanup: the wait is short.
        MYSQL* killer = connect(login, 3, 3, &error);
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
