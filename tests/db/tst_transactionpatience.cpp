#include "retryingtest.h"

#include <QtTest>

using namespace RetryingTest;

// The one transaction road runs out of patience, not of tries: a victim of every try and a lock never given are
// refused once the patience is spent, with the busy text, and store nothing.
class TstTransactionPatience : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { makeTables(); }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init() { resetTables(); }

    // The other connection makes every try of this one a deadlock victim, for as long as it keeps trying:
    // the run is refused only once the patience is spent, not after a number of quick tries, and stores
    // nothing.
    void deadlockVictimEveryTryRunsToThePatience()
    {
        QSemaphore thisHolds;
        QSemaphore otherHolds;
        std::atomic<bool> stop { false };
        Other other;
        other.steps = [&](QSqlDatabase& db) {
            while (!stop && other.failure.isEmpty()) {
                deadlockThis(db, otherHolds, thisHolds, &other.failure);
            }
        };
        other.start();

        int tries = 0;
        const RetryingTransaction::Counts before = RetryingTransaction::counts();
        QElapsedTimer clock;
        clock.start();
        const bool done = RetryingTransaction::run([&] {
            ++tries;
            if (!RecordSql::exec("SELECT `n` FROM `road_sample` WHERE `id` = 1 FOR UPDATE")
                || !RecordSql::exec(
                    "INSERT INTO `road_note` (`text`) VALUES (?)", { QStringLiteral("试%1").arg(tries) }))
                return false;
            thisHolds.release();
            otherHolds.acquire();
            return RecordSql::exec("UPDATE `road_sample` SET `n` = `n` + 1 WHERE `id` = 2");
        });
        const qint64 waited = clock.elapsed();
        stop = true;
        thisHolds.release();
        QVERIFY(other.wait(60000));
        QVERIFY2(other.failure.isEmpty(), qPrintable(other.failure));

        QVERIFY(!done);
        QVERIFY(RetryingTransaction::lastRefusedBusy());
        const RetryingTransaction::Counts after = RetryingTransaction::counts();
        // A try begun with less than a second of patience left gives up on the other's lock at once instead.
        QCOMPARE(after.deadlocks + after.lockTimeouts - before.deadlocks - before.lockTimeouts, tries);
        QVERIFY2(
            after.deadlocks - before.deadlocks > 8, qPrintable(QString::number(after.deadlocks - before.deadlocks)));
        QCOMPARE(after.refused - before.refused, 1);
        // Deadlocks fail within milliseconds: only the pauses between the tries, growing to the longest,
        // fill the patience, and the last try begins less than two of the longest pauses before its end.
        QVERIFY2(waited >= RetryingTransaction::kPatienceMs - 2 * RetryingTransaction::kLongestPauseMs,
            qPrintable(QString("refused after %1 ms and %2 tries").arg(waited).arg(tries)));
        QCOMPARE(notes(), 0);
        QCOMPARE(RecordSql::value("SELECT `n` FROM `road_sample` WHERE `id` = 2").toInt(), 0);
    }

    // A lock held for longer than the server waits: every try gives up, nothing is stored, and the
    // user is told another user is changing it, not that the row was deleted.
    void lockNeverGivenRunsOutOfTries()
    {
        QSemaphore otherHolds;
        QSemaphore release;
        Other other;
        other.steps = [&](QSqlDatabase& db) {
            db.transaction();
            run(db, "SELECT `n` FROM `road_sample` WHERE `id` = 1 FOR UPDATE", &other.failure);
            otherHolds.release();
            release.acquire();
            db.rollback();
        };
        other.start();
        otherHolds.acquire();
        QVERIFY(RecordSql::exec("SET SESSION innodb_lock_wait_timeout = 1"));

        Note note;
        note.text = QStringLiteral("乙");
        int tries = 0;
        const bool done = RetryingTransaction::run({ &note }, [&] {
            ++tries;
            return note.save() && RecordSql::exec("UPDATE `road_sample` SET `n` = 5 WHERE `id` = 1");
        });
        // What the road says of the last try, before a later statement says otherwise.
        const bool refusedBusy = RetryingTransaction::lastRefusedBusy();
        release.release();
        QVERIFY(other.wait(60000));
        QVERIFY(RecordSql::exec("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
        QVERIFY2(other.failure.isEmpty(), qPrintable(other.failure));

        QVERIFY(!done);
        QVERIFY(refusedBusy);
        // Tries for as long as the user is kept waiting.
        QVERIFY2(tries >= 2, qPrintable(QString::number(tries)));
        QCOMPARE(note.id, -1);
        QCOMPARE(note.saveError(), Record::Busy);
        QCOMPARE(note.saveErrorText(), QString("其他用户正在修改同一内容，请稍后再试"));
        QCOMPARE(notes(), 0);
        QCOMPARE(RecordSql::value("SELECT `n` FROM `road_sample` WHERE `id` = 1").toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TstTransactionPatience)
#include "tst_transactionpatience.moc"
