#pragma once

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A limit on how long one stretch of work waits for the server on a connection whose statements may otherwise wait as
// long as they like (the program's own connection carries no read limit: a limit for its whole life would cut long
// work it does on purpose). Once the seconds have passed, a thread of its own shuts the connection's socket: the
// statement waiting fails as a lost connection, and so does every one sent after it. The limit is lifted when the
// object goes; a connection it shut stays shut. The connection stays open while the object lives.
class ServerWaitLimit {
public:
    ServerWaitLimit(const QSqlDatabase& db, int seconds);
    ~ServerWaitLimit();
    ServerWaitLimit(const ServerWaitLimit&) = delete;
    ServerWaitLimit& operator=(const ServerWaitLimit&) = delete;

    // Whether the time ran out and the connection was shut.
    bool expired() const { return m_expired; }
    int seconds() const { return m_seconds; }

    // What the user is told when a server gave no answer within the limit.
    static QString noAnswerText(int seconds);

    // The client library's handle of an open connection of the MariaDB driver; nullptr for any other.
    static void* clientHandle(const QSqlDatabase& db);
    // Shuts the link of such a handle from any thread: the statement another thread waits in on it fails as a lost
    // link, and so does every one sent after it.
    static void cutLink(void* handle);

    // Opens the connection and sets its session (SessionSettings), every exchange from the greeting on bounded by
    // seconds: the connect and the greeting by the connect limit, what the driver sends while it opens (the login,
    // the character set, the database, its probe of prepared statements) by the client library's read and write
    // limits, lifted once it is open, then the session settings by a wait limit. The connection's options are as
    // before afterwards, so that a copy of it carries no read limit either. False when it did not open or was shut
    // (noAnswer, optional, tells whether a limit ran out); settled (optional) tells whether the server took the
    // settings (a refusal is logged and leaves the connection open).
    static bool open(QSqlDatabase& db, int seconds, bool* noAnswer = nullptr, bool* settled = nullptr);

private:
    int m_seconds;
    std::mutex m_lock;
    std::condition_variable m_lifted;
    bool m_done = false;
    std::atomic<bool> m_expired { false };
    std::thread m_watch;
};

// The program's connection's link, which the connection watch cuts from its own thread when the server stops
// answering. Whatever opens or closes the program's connection says so, so that only a link that is open is cut:
// on the window's thread once it opened, and before it closes.
namespace ProgramLink {
void opened(const QSqlDatabase& db);
void closing();
// Cuts the link, when one is open: the statement the window's thread waits in fails as a lost link.
void cut();
}
