#pragma once

#include <functional>
#include <mutex>

#include <QString>

class QObject;
class QSqlDatabase;
class QThread;

// The statement a worker thread runs on a connection of its own for a window (a list's page, a screen's turn, a
// dock's figures), so that the window goes at once whatever the server does: going cuts the worker's link on the
// client's side (nothing is sent to the server, which may have stopped answering), the statement under way fails
// at once on the worker's thread, and no statement begins after it. Shared between the window's thread and the
// worker's.
class RunningStatement {
public:
    // On the worker's thread, with its open connection, before a statement: from now on cut() cuts its link.
    // False, with nothing to run, once the window went.
    bool begin(const QSqlDatabase& db);
    // On the worker's thread, once the statement returned: its connection may be closed after this.
    void end();
    // Whether the window went.
    bool gone() const;
    // On the worker's thread: runs hand (which posts a result to the window's thread) only while the window lives,
    // the window not going meanwhile. False when it went.
    bool whileOwnerLives(const std::function<void()>& hand);
    // On the window's thread, as it goes: the statement under way fails at once, and none begins any more.
    void cut();

private:
    mutable std::mutex lock;
    std::function<void()> cutter;
    bool going = false;
};

// How the link of an open connection is cut from another thread: set once by the database layer, which knows the
// client library. Given the connection on its own thread, it returns what cuts its link from any thread, while the
// connection stays open.
using LinkCutRoad = std::function<std::function<void()>(const QSqlDatabase& db)>;
void setLinkCutRoad(const LinkCutRoad& road);

// Ends a worker's thread without waiting for it: last runs on that thread after what is queued there (which skips
// its work once its RunningStatement is cut), then the thread ends and goes with the worker. The program, as it
// ends, waits for the threads so left.
void endWithoutWaiting(QThread* thread, QObject* worker, const std::function<void()>& last);

// A name for a worker's own connection that no other worker of this run has had: a worker left to end on its own
// keeps its connection until its thread is done, so a name taken from the owner's address could come back with a
// new owner at that address while the old connection still lives.
QString workerConnectionName(const QString& kind);
