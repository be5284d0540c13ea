#include "retryingtransaction.h"

#include "record.h"
#include "recordsql.h"
#include "sessionsettings.h"
#include "transactionguard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {
// Per thread, since each thread speaks through its own connection.
thread_local RetryingTransaction::Counts t_counts;
thread_local bool t_lastBusy = false;
// The clock of the run under way on this thread's connection (invalid when none), and the lock wait its
// session has now.
thread_local QElapsedTimer t_runClock;
thread_local int t_lockWait = SessionSettings::kLockWaitSeconds;
// How many NoLockWait scopes are open on this thread.
thread_local int t_noWait = 0;

void setLockWait(const QSqlDatabase& db, int seconds)
{
    QSqlQuery q(db);
    // A number from code, never from input.
    if (q.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(seconds)))
        t_lockWait = seconds;
    else
        qWarning("lock wait not set: %s", qPrintable(q.lastError().text()));
}

// Marks the run under way for beforeStatement() and gives the session its own lock wait back after it.
class RunClock {
public:
    explicit RunClock(const QElapsedTimer& clock) { t_runClock = clock; }
    ~RunClock()
    {
        t_runClock.invalidate();
        if (t_lockWait != SessionSettings::kLockWaitSeconds)
            setLockWait(QSqlDatabase::database(), SessionSettings::kLockWaitSeconds);
    }
    RunClock(const RunClock&) = delete;
    RunClock& operator=(const RunClock&) = delete;
};

// How a failed statement stands to the locks of its transaction. The one list of the server's lock
// failures: whether a try is worth running again and how the failure is counted both come from here.
enum class LockFailure {
    None,
    // 1213: chosen as deadlock victim; the server rolled the transaction back.
    Deadlock,
    // 1205: a lock wait given up; the transaction stays open.
    Timeout,
    // Whether the server rolled the transaction back is asked (noteFailure). 1020: a row this
    // transaction wants to lock changed since its snapshot was taken (with snapshot isolation on).
    // 1467: an insert that gave up waiting for the table's auto-increment lock (held by another
    // workstation's insert of many rows) or lost it to a deadlock; the server words both so.
    Either,
};

LockFailure lockFailure(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    if (code == QLatin1String("1213"))
        return LockFailure::Deadlock;
    if (code == QLatin1String("1205"))
        return LockFailure::Timeout;
    if (code == QLatin1String("1020") || code == QLatin1String("1467"))
        return LockFailure::Either;
    return LockFailure::None;
}

// Whether the connection's transaction is still open after a failed statement: false when the server
// rolled it back (a deadlock victim).
bool stillInTransaction(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return !q.exec(QStringLiteral("SELECT @@in_transaction")) || !q.next() || q.value(0).toInt() != 0;
}

qint64 lockFailures()
{
    return t_counts.deadlocks + t_counts.lockTimeouts;
}
}

bool RetryingTransaction::isLockFailure(const QSqlError& error)
{
    return lockFailure(error) != LockFailure::None;
}

void RetryingTransaction::noteFailure(const QSqlError& error, const QSqlDatabase& db)
{
    switch (lockFailure(error)) {
    case LockFailure::None:
        break;
    case LockFailure::Deadlock:
        ++t_counts.deadlocks;
        TransactionGuard::lockLost(true, db);
        break;
    case LockFailure::Timeout:
        ++t_counts.lockTimeouts;
        TransactionGuard::lockLost(false, db);
        break;
    case LockFailure::Either: {
        // Whether the server took the transaction back is asked, not assumed: a new transaction begun over
        // one still open would commit its half-done work.
        const bool rolledBack = TransactionGuard::inTransaction(db) && !stillInTransaction(db);
        ++(rolledBack ? t_counts.deadlocks : t_counts.lockTimeouts);
        TransactionGuard::lockLost(rolledBack, db);
        break;
    }
    }
}

RetryingTransaction::Counts RetryingTransaction::counts()
{
    return t_counts;
}

bool RetryingTransaction::lastRefusedBusy()
{
    return t_lastBusy;
}

QString RetryingTransaction::busyText()
{
    return QCoreApplication::translate("RetryingTransaction", "其他用户正在修改同一内容，请稍后再试");
}

void RetryingTransaction::beforeStatement(const QSqlDriver* driver)
{
    // A statement outside a run is the last thing this thread did: a run that gave up before it no longer
    // answers for what failed.
    if (!t_runClock.isValid() && !TransactionGuard::inTransaction(driver)) {
        t_lastBusy = false;
        return;
    }
    if (!t_runClock.isValid())
        return;
    const QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (!db.isValid() || db.driver() != driver)
        return;
    // Whole seconds left, rounded down: a statement never waits past the patience.
    const qint64 left = (kPatienceMs - t_runClock.elapsed()) / 1000;
    const int wait = t_noWait > 0 ? 0 : int(std::clamp<qint64>(left, 0, SessionSettings::kLockWaitSeconds));
    if (wait != t_lockWait)
        setLockWait(db, wait);
}

RetryingTransaction::NoLockWait::NoLockWait()
{
    ++t_noWait;
}

RetryingTransaction::NoLockWait::~NoLockWait()
{
    --t_noWait;
}

bool RetryingTransaction::run(const std::function<bool()>& work, const std::function<void()>& restore)
{
    ++t_counts.runs;
    const bool nested = TransactionGuard::inTransaction();
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<RunClock> patience;
    if (!nested)
        patience = std::make_unique<RunClock>(clock);
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0) {
            if (nested)
                break;
            // A deadlock victim fails within milliseconds, so tries go on until the patience is spent, each
            // after a longer pause than the last (varied, so that two workstations that collided do not
            // meet again). A try begun late waits for a lock only as long as patience is left
            // (beforeStatement), so the run ends within the patience and one statement.
            const int base = std::min(kFirstPauseMs << std::min(attempt - 1, 16), kLongestPauseMs);
            const qint64 pause = base + QRandomGenerator::global()->bounded(base);
            if (clock.elapsed() + pause >= kPatienceMs)
                break;
            ++t_counts.retries;
            QThread::msleep(quint32(pause));
        }
        const qint64 failuresBefore = lockFailures();
        {
            TransactionGuard guard;
            if (guard.isActive() && work() && guard.commit()) {
                t_lastBusy = false;
                return true;
            }
        }
        if (restore)
            restore();
        t_lastBusy = lockFailures() > failuresBefore;
        if (!t_lastBusy)
            return false;
    }
    // A run inside a caller's transaction gives up at once; the caller's run counts the outcome.
    if (!nested)
        ++t_counts.refused;
    return false;
}

bool RetryingTransaction::run(const QList<Record*>& records, const std::function<bool()>& work)
{
    QList<Record::State> before;
    for (Record* r : records)
        before << r->recordState();
    const bool done = run(work, [&] {
        for (int i = 0; i < records.size(); ++i)
            records.at(i)->restoreRecordState(before.at(i));
    });
    if (!done && RecordSql::lastRestoreRefused())
        for (Record* r : records)
            r->markRestoreRefused();
    else if (!done && t_lastBusy)
        for (Record* r : records)
            r->markBusy();
    else if (!done && RecordSql::lastServerUnreachable())
        for (Record* r : records)
            r->markUnreachable();
    return done;
}
