#include "retryingtransaction.h"

#include "record.h"
#include "recordsql.h"
#include "sessionsettings.h"
#include "transactionguard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QThread>

namespace {
// Per thread, since each thread speaks through its own connection.
thread_local RetryingTransaction::Counts t_counts;
thread_local bool t_lastBusy = false;

bool isDeadlock(const QString& code)
{
    // 1213: chosen as deadlock victim; 1020: the row changed since this transaction's snapshot.
    return code == QLatin1String("1213") || code == QLatin1String("1020");
}

bool isLockTimeout(const QString& code)
{
    return code == QLatin1String("1205");
}

qint64 lockFailures()
{
    return t_counts.deadlocks + t_counts.lockTimeouts;
}
}

bool RetryingTransaction::isLockFailure(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    return isDeadlock(code) || isLockTimeout(code);
}

void RetryingTransaction::noteFailure(const QSqlError& error, const QSqlDatabase& db)
{
    const QString code = error.nativeErrorCode();
    if (isDeadlock(code)) {
        ++t_counts.deadlocks;
        TransactionGuard::lockLost(true, db);
    } else if (isLockTimeout(code)) {
        ++t_counts.lockTimeouts;
        TransactionGuard::lockLost(false, db);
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

bool RetryingTransaction::run(const std::function<bool()>& work, const std::function<void()>& restore)
{
    ++t_counts.runs;
    const bool nested = TransactionGuard::inTransaction();
    const int attempts = nested ? 1 : kAttempts;
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) {
            const quint32 pause = quint32(attempt * (5 + QRandomGenerator::global()->bounded(20)));
            // A try that waits out a lock takes the session's lock wait: one that could not end in time is
            // not begun, and the user hears at once that another user is changing it.
            if (clock.elapsed() + pause + SessionSettings::kLockWaitSeconds * 1000 > kPatienceMs)
                break;
            ++t_counts.retries;
            QThread::msleep(pause);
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
    if (!done && t_lastBusy)
        for (Record* r : records)
            r->markBusy();
    else if (!done && RecordSql::lastServerUnreachable())
        for (Record* r : records)
            r->markUnreachable();
    return done;
}
