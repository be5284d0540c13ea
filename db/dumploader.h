#pragma once

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

struct st_mysql;

// A connection of its own that sends the statements of a backup to the server one request each, as the
// bytes stand in the file. It is opened without the client's multi-statement option, so the server runs
// at most one statement a request and refuses any text after it: a statement judged as one can never
// run as several. Every statement ends at a time limit the server enforces.
class DumpLoader {
public:
    struct Login {
        QString host;
        int port = 0;
        QString socket;
        QString user;
        QString password;
        QString database;
    };

    DumpLoader() = default;
    ~DumpLoader();
    DumpLoader(const DumpLoader&) = delete;
    DumpLoader& operator=(const DumpLoader&) = delete;

    // Seconds a login may take before it is given up.
    static constexpr int ConnectSeconds = 5;

    // Logs in and sets the time limit of every statement; false (error()) when that fails.
    bool open(const Login& login, int statementSeconds);
    // Runs one statement; false (error()) when the server refused it or it was stopped. Rows that must fit their
    // table fail too when the server took them with a warning (a value cut, changed or left out).
    bool run(QByteArrayView statement, bool rowsMustFit = false);
    // Ends the session, so that the server lets go of every lock it holds (LOCK TABLES among them); run() fails
    // from then on.
    void close();
    // From another thread: ends the session and the statement running in it, without waiting for that; run()
    // fails from then on.
    void cancel();
    bool cancelled() const { return m_cancelled; }
    // From another thread: makes the wait for the server at hand end at once, whatever the server does (a server
    // that stopped answering does not take the cancel's message either); run() fails from then on.
    void abort();
    // The server's number of the session; 0 before it logged in.
    unsigned long session() const { return m_thread; }

    QString error() const { return m_error; }
    // Whether the last failure was the connection's (lost, ended from outside, no answer in time), not the
    // server refusing a statement.
    bool lostConnection() const;
    // The server's number of the last failure; 0 when there was none.
    unsigned int errorCode() const { return m_errno; }

    // Logs in as login without option files; every wait has its limit (the read and write of a statement
    // waitSeconds). Null (error says why) when that fails; the caller closes the handle.
    static st_mysql* connect(
        const Login& login, int connectSeconds, int waitSeconds, QString* error, unsigned int* code = nullptr);

private:
    bool fail(st_mysql* mysql);

    st_mysql* m_mysql = nullptr;
    // Held while m_mysql is closed, and while abort() uses it from another thread.
    std::mutex m_handleLock;
    unsigned int m_errno = 0;
    // Ends the session from a connection of its own, beside the thread that cancelled.
    std::thread m_killer;
    std::mutex m_killerLock;
    Login m_login;
    std::atomic<unsigned long> m_thread { 0 };
    std::atomic<bool> m_cancelled { false };
    QString m_error;
};
