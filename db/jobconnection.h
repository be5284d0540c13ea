#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <mutex>

class DbConfig;

// Who a backup or restore job logs in as: the account of the settings, or the server's administrator on the
// local socket.
struct JobAccount {
    QString host;
    int port = 0;
    QString socket;
    QString user;
    QString password;
    QString driver = QStringLiteral("QMYSQL");

    static JobAccount fromSettings(const DbConfig& config);
    static JobAccount administrator();
};

// Whether an error says that the connection itself failed (the server gone, stopped answering, the session
// ended from outside) rather than that the server refused a statement.
bool isConnectionLoss(int nativeCode);

// A text between single quotes for a statement that takes no bound values (account names).
QString quotedText(QString text);

// A connection of its own for this thread with the account and no database selected; removed again with the
// object. No wait on the server is without end: the login gives up after ConnectSeconds, a statement's read or
// write after the seconds given; and abort(), from any thread, makes the wait at hand end at once. Once the
// connection is lost nothing more is sent on it: every statement fails at once.
class PrivateConnection {
public:
    static constexpr int ConnectSeconds = 5;

    explicit PrivateConnection(const JobAccount& account, int waitSeconds);
    ~PrivateConnection();
    PrivateConnection(const PrivateConnection&) = delete;
    PrivateConnection& operator=(const PrivateConnection&) = delete;

    bool isOpen() const { return m_open; }
    QSqlError error() const { return m_error; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }
    // The server's number of this session; 0 when not open.
    qulonglong sessionId() const { return m_session; }
    // Whether the connection was lost or aborted.
    bool lost() const { return m_lost; }
    // From any thread: ends the statement this connection waits for, and fails every one after.
    void abort();

    // Runs a statement with bound values; false (error kept) when it fails.
    bool exec(const QString& sql, const QVariantList& values = {});
    // The first column of each row a query gives; empty (error kept) when it fails.
    QStringList strings(const QString& sql, const QVariantList& values);
    QStringList baseTables(const QString& database);

private:
    bool failed(const QSqlError& error);

    QString m_name;
    bool m_open = false;
    bool m_lost = false;
    qulonglong m_session = 0;
    QSqlError m_error;
    std::mutex m_handleLock;
    void* m_handle = nullptr;
};
