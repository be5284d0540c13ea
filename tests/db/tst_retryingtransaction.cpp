#include "retryingtest.h"

#include <QtTest>

using namespace RetryingTest;

// The one transaction road: a deadlock victim runs again from what its records knew, an automatic number's lock is a
// lock, and other failures are not tried again.
class TstRetryingTransaction : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { makeTables(); }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init() { resetTables(); }

    // The other connection makes this one's try fail, as many times as the row says, then lets it be:
    // either a deadlock (this connection locks row 1 and then wants row 2; the other, heavier with changed
    // rows, holds row 2 and wants row 1, and the server rolls this lighter one back), or, with snapshot
    // isolation on, a change to row 1 committed after this try's snapshot and before it locks the row.
    // Deadlocks fail within milliseconds: the victim is tried again for as long as the patience lasts,
    // not a fixed number of times.
    void deadlockVictimRunsAgain_data()
    {
        QTest::addColumn<bool>("insideCallersRun");
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<int>("failures");
        QTest::newRow("alone") << false << false << 1;
        QTest::newRow("inside a caller's run") << true << false << 1;
        QTest::newRow("victim twelve times") << false << false << 12;
        QTest::newRow("victim twelve times, inside a caller's run") << true << false << 12;
        QTest::newRow("row changed since the snapshot") << false << true << 1;
        QTest::newRow("row changed since the snapshot, inside a caller's run") << true << true << 1;
    }
    void deadlockVictimRunsAgain()
    {
        QFETCH(bool, insideCallersRun);
        QFETCH(bool, snapshot);
        QFETCH(int, failures);
        QVERIFY(
            RecordSql::exec(QStringLiteral("SET SESSION innodb_snapshot_isolation = %1").arg(snapshot ? "ON" : "OFF")));
        QSemaphore thisHolds;
        QSemaphore otherHolds;
        Other other;
        other.steps = [&](QSqlDatabase& db) {
            for (int n = 0; n < failures && other.failure.isEmpty(); ++n) {
                if (snapshot) {
                    // Row 1 changes once this try has its snapshot.
                    thisHolds.acquire();
                    if (!run(db, "UPDATE `road_sample` SET `n` = `n` + 10 WHERE `id` = 1", &other.failure))
                        break;
                    otherHolds.release();
                    continue;
                }
                deadlockThis(db, otherHolds, thisHolds, &other.failure);
            }
        };
        other.start();

        Note note;
        note.text = QStringLiteral("甲");
        int tries = 0;
        int restores = 0;
        const auto work = [&] {
            ++tries;
            // The snapshot of this try, read before the other connection changes row 1.
            if (snapshot && !RecordSql::value("SELECT `n` FROM `road_sample` WHERE `id` = 2").isValid())
                return false;
            if (!snapshot && !RecordSql::exec("SELECT `n` FROM `road_sample` WHERE `id` = 1 FOR UPDATE"))
                return false;
            if (!note.save())
                return false;
            if (tries <= failures) {
                thisHolds.release();
                otherHolds.acquire();
            }
            if (snapshot)
                RecordSql::exec("SELECT `n` FROM `road_sample` WHERE `id` = 1 FOR UPDATE");
            RecordSql::exec("UPDATE `road_sample` SET `n` = `n` + 1 WHERE `id` = 2");
            // A careless unit of work that goes on after its statement failed and says it is done: what it
            // writes after the failure must not be stored on its own, nor the try count as done.
            return RecordSql::exec(
                "INSERT INTO `road_note` (`text`) VALUES (?)", { QStringLiteral("后%1").arg(tries) });
        };
        const RetryingTransaction::Counts before = RetryingTransaction::counts();
        bool done = false;
        int outerTries = 0;
        if (insideCallersRun) {
            done = RetryingTransaction::run([&] {
                ++outerTries;
                const Record::State state = note.recordState();
                // The inner run cannot repeat alone: the server's rollback took the caller's work too.
                return RetryingTransaction::run(work, [&] {
                    ++restores;
                    note.restoreRecordState(state);
                });
            });
        } else {
            done = RetryingTransaction::run({ &note }, work);
            restores = RetryingTransaction::counts().retries - before.retries;
        }
        // Tries cut short by a refusal leave the other connection waiting for this one: let it end.
        thisHolds.release(failures);
        QVERIFY(other.wait(60000));
        QVERIFY(RecordSql::exec("SET SESSION innodb_snapshot_isolation = OFF"));
        QVERIFY2(other.failure.isEmpty(), qPrintable(other.failure));
        QVERIFY(done);
        QVERIFY(!RetryingTransaction::lastRefusedBusy());
        if (insideCallersRun)
            QCOMPARE(outerTries, failures + 1);
        QCOMPARE(tries, failures + 1);
        QCOMPARE(restores, failures);
        const RetryingTransaction::Counts after = RetryingTransaction::counts();
        QCOMPARE(after.deadlocks - before.deadlocks, failures);
        QCOMPARE(after.refused, before.refused);
        // The failed tries' rows went with their rollbacks; the record inserted again instead of updating it.
        QCOMPARE(RecordSql::value("SELECT GROUP_CONCAT(`text` ORDER BY `id`) FROM `road_note`").toString(),
            QStringLiteral("甲,后%1").arg(failures + 1));
        QCOMPARE(RecordSql::value("SELECT MIN(`id`) FROM `road_note`").toInt(), note.id);
        QCOMPARE(RecordSql::value("SELECT `n` FROM `road_sample` WHERE `id` = 1").toInt(), 10 * failures);
        QCOMPARE(RecordSql::value("SELECT `n` FROM `road_sample` WHERE `id` = 2").toInt(), 1);
    }

    // Another workstation's insert of many rows holds the table's auto-increment lock while it waits for a
    // row; an insert here that gives up waiting for that lock is a lock failure like any other: tried
    // again, and refused in the road's words, not as a database error.
    void autoIncrementLockIsALock()
    {
        LockHolder rowHolder;
        QVERIFY(rowHolder.hold("SELECT `n` FROM `road_weight` WHERE `id` = 2 FOR UPDATE", -1, false));
        Other bulk;
        bulk.steps = [&](QSqlDatabase& db) {
            db.transaction();
            run(db, "SET SESSION innodb_lock_wait_timeout = 120", &bulk.failure);
            // Its first row goes in (taking the auto-increment lock); the second waits for the row holder.
            run(db, "INSERT INTO `road_counted` (`n`) SELECT `n` FROM `road_weight` WHERE `id` <= 2 ORDER BY `id`",
                &bulk.failure);
            db.rollback();
        };
        bulk.start();
        QTRY_VERIFY_WITH_TIMEOUT(RecordSql::value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE `INFO` "
                                                  "LIKE 'INSERT INTO `road_counted`%' AND `TIME` >= 1")
                                     .toInt()
                == 1,
            60000);
        QVERIFY(SessionSettings::apply());

        int tries = 0;
        const bool done = RetryingTransaction::run([&] {
            ++tries;
            return RecordSql::exec("INSERT INTO `road_counted` (`n`) VALUES (7)");
        });
        rowHolder.finish();
        QVERIFY(bulk.wait(60000));
        QVERIFY2(bulk.failure.isEmpty(), qPrintable(bulk.failure));

        QVERIFY(!done);
        QVERIFY(RetryingTransaction::lastRefusedBusy());
        QVERIFY2(tries >= 2, qPrintable(QString::number(tries)));
        QCOMPARE(RecordSql::value("SELECT COUNT(*) FROM `road_counted`").toInt(), 0);
    }

    // A failure that is not about locks ends the run at once, rolled back, with the records put back.
    void otherFailureRunsOnce()
    {
        QVERIFY(RecordSql::exec("INSERT INTO `road_note` (`text`) VALUES ('丙')"));
        Note first;
        first.text = QStringLiteral("丁");
        Note twin;
        twin.text = QStringLiteral("丙");
        int tries = 0;
        const bool done = RetryingTransaction::run({ &first, &twin }, [&] {
            ++tries;
            return first.save() && twin.save();
        });
        QVERIFY(!done);
        QVERIFY(!RetryingTransaction::lastRefusedBusy());
        QCOMPARE(tries, 1);
        QCOMPARE(twin.saveError(), Record::Duplicate);
        QCOMPARE(first.id, -1);
        QCOMPARE(notes(), 1);
        // What the run did not store, the next one stores whole.
        twin.text = QStringLiteral("戊");
        QVERIFY(RetryingTransaction::run({ &first, &twin }, [&] { return first.save() && twin.save(); }));
        QCOMPARE(notes(), 3);
        QVERIFY(!TransactionGuard::inTransaction());
    }
};

QTEST_GUILESS_MAIN(TstRetryingTransaction)
#include "tst_retryingtransaction.moc"
