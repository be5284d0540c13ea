#pragma once

// A second workstation for tests of saves against locks, on a thread of its own with its own connection
// to the test program's database.

#include "testsupport.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <future>
#include <thread>

// Another workstation that holds one row's lock in an open transaction: until the save here has begun to
// wait for it a second time (its first try gave up and the road tried again), or until the save ended.
class LockHolder {
public:
    ~LockHolder() { finish(); }

    bool hold(const QString& lockStatement, qlonglong waiter, bool untilRetried)
    {
        return start(lockStatement, waiter, untilRetried ? 2 : 0, false);
    }
    // Runs the statement (a change) in an open transaction and commits it once the workstation of connection
    // waiter has begun to wait for a lock, or once its save ended (finish).
    bool changeOnceWaitedFor(const QString& statement, qlonglong waiter) { return start(statement, waiter, 1, true); }
    // Whether the lock is held now, and the server's id of the holding session (-1 before it holds).
    bool holding() const { return m_holding; }
    qlonglong session() const { return m_session; }
    void finish()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    static qlonglong sessionOfConnection(const QSqlDatabase& db)
    {
        QSqlQuery q(db);
        return q.exec("SELECT CONNECTION_ID()") && q.next() ? q.value(0).toLongLong() : -1;
    }
    // Holds until the waiter began that many waits (none: until finish), then commits or rolls back.
    bool start(const QString& lockStatement, qlonglong waiter, int waitsWanted, bool commit)
    {
        std::promise<bool> locked;
        std::future<bool> isLocked = locked.get_future();
        m_thread = std::thread([this, lockStatement, waiter, waitsWanted, commit,
                                   locked = std::move(locked)]() mutable {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "other_workstation");
                db.setHostName(TestDb::host());
                db.setPort(TestDb::port());
                db.setUserName(TestDb::user());
                db.setPassword(TestDb::password());
                db.setDatabaseName(TestDb::database());
                QSqlQuery q(db);
                const bool ok = db.open() && q.exec("START TRANSACTION") && q.exec(lockStatement);
                if (ok)
                    m_session = sessionOfConnection(db);
                m_holding = ok;
                locked.set_value(ok);
                // Each wait of the saving connection, by its statement's id: a new one means a new try.
                QSet<qlonglong> waits;
                const QDeadlineTimer deadline(120000);
                while (ok && !m_done && !deadline.hasExpired() && (waitsWanted == 0 || waits.size() < waitsWanted)) {
                    const qlonglong waiting = waitsWanted > 0 ? TestSupport::waitingStatement(db, waiter) : -1;
                    if (waiting >= 0)
                        waits.insert(waiting);
                    QThread::msleep(50);
                }
                m_holding = false;
                q.exec(commit ? "COMMIT" : "ROLLBACK");
                db.close();
            }
            QSqlDatabase::removeDatabase("other_workstation");
        });
        return isLocked.get();
    }

    std::thread m_thread;
    std::atomic<bool> m_done { false };
    std::atomic<bool> m_holding { false };
    std::atomic<qlonglong> m_session { -1 };
};
