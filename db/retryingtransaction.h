#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

#include <functional>

class QSqlDriver;
class QSqlError;
class Record;

// The one road every changing command takes: a unit of work run in one transaction on the default
// connection. When the server chose the transaction as a deadlock victim or one of its statements gave
// up waiting for a lock, the try is rolled back, what the records believed before it is put back, and
// after a pause that grows with each try (varied, so that two workstations that collided do not meet
// again) the work runs anew, as long as the user's patience (kPatienceMs from the first try) lasts; then
// the run fails and tells the user another user is changing the same thing. A statement waits a few
// seconds for a lock (the session setting every connection gets), and never past the patience, however
// many statements meet locks: a window is never held much longer than kPatienceMs.
class RetryingTransaction {
public:
    static constexpr int kPatienceMs = 10000;
    // The pause before the second try, doubled before each try after it up to the longest.
    static constexpr int kFirstPauseMs = 10;
    static constexpr int kLongestPauseMs = 500;

    // Runs work inside a transaction and commits when it returns true. restore, when given, runs after
    // every failed try, so the next try (or the caller, after the last) starts from what the records
    // knew before. Inside a caller's transaction the work runs once: the server's rollback took the
    // caller's work too, so the caller's own run repeats the whole.
    static bool run(const std::function<bool()>& work, const std::function<void()>& restore = {});
    // The same, putting back the states of these records after a failed try; when the run gives up over
    // locks, each record's save error says so.
    static bool run(const QList<Record*>& records, const std::function<bool()>& work);

    // Whether the last run failed because locks kept it from finishing (rather than for another reason); a
    // statement run after it outside any transaction ends what the run answers for.
    static bool lastRefusedBusy();
    // "Another user is changing the same thing, try again later."
    static QString busyText();

    // A deadlock victim or a lock wait given up: a try that meets one is worth running again.
    static bool isLockFailure(const QSqlError& error);
    // Every statement that fails is told here (the statement helpers do it), so that a try knows it lost
    // a lock even when the statement's caller only saw "failed"; db: the connection it ran on.
    static void noteFailure(const QSqlError& error, const QSqlDatabase& db = QSqlDatabase::database());
    // Told by the statement helpers before each statement, with the driver of the connection it goes to:
    // while a run is under way on that connection, the session's lock wait is shortened to what is left
    // of the run's patience (none once it is spent, so a statement meeting a lock gives up at once).
    static void beforeStatement(const QSqlDriver* driver);

    // While one lives inside a run on this thread, a statement that meets another workstation's lock gives up at once
    // (and the run tries again) instead of waiting: for what a try asks for while it holds what others need.
    class NoLockWait {
    public:
        NoLockWait();
        ~NoLockWait();
        NoLockWait(const NoLockWait&) = delete;
        NoLockWait& operator=(const NoLockWait&) = delete;
    };

    // What this thread's runs met since it started: for benchmarks and the log.
    struct Counts {
        qint64 runs = 0;
        qint64 retries = 0;
        qint64 deadlocks = 0;
        qint64 lockTimeouts = 0;
        qint64 refused = 0;
    };
    static Counts counts();
};
