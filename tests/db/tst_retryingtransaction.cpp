#include "lockholder.h"
#include "record.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "sessionsettings.h"
#include "testsupport.h"
#include "transactionguard.h"

#include <QElapsedTimer>

#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {
class Note : public Record {
public:
    bool save() { return saveRecord(); }
    int id = -1;
    QString text;

protected:
    QString recordTable() const override { return QStringLiteral("road_note"); }
    void describeColumns(RecordColumns& c) override { c("text", text); }
    int& recordId() override { return id; }
};

// Another workstation on a connection of its own, in a thread of its own: runs its statements in one
// transaction, step by step as the test lets it.
class Other : public QThread {
public:
    std::function<void(QSqlDatabase&)> steps;
    QString failure;

protected:
    void run() override
    {
        const QString name = QStringLiteral("other");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            db.setHostName(TestDb::host());
            db.setPort(TestDb::port());
            db.setDatabaseName(TestDb::database());
            db.setUserName(TestDb::user());
            db.setPassword(TestDb::password());
            if (!db.open())
                failure = db.lastError().text();
            else
                steps(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

bool run(QSqlDatabase& db, const QString& sql, QString* failure)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *failure = sql + QStringLiteral(": ") + q.lastError().text();
    return false;
}

// One transaction of the other connection that makes the try of this one a deadlock victim: heavier with
// changed rows, it holds row 2 (which this try wants last) and, once this try holds row 1, wants row 1.
void deadlockThis(QSqlDatabase& db, QSemaphore& otherHolds, QSemaphore& thisHolds, QString* failure)
{
    db.transaction();
    const bool ok = run(db, "UPDATE `road_weight` SET `n` = `n` + 1", failure)
        && run(db, "SELECT `n` FROM `road_sample` WHERE `id` = 2 FOR UPDATE", failure);
    otherHolds.release();
    thisHolds.acquire();
    if (ok && run(db, "UPDATE `road_sample` SET `n` = `n` + 10 WHERE `id` = 1", failure))
        db.commit();
    else
        db.rollback();
}

int notes()
{
    return RecordSql::value(QStringLiteral("SELECT COUNT(*) FROM `road_note`")).toInt();
}
}

// The one transaction road: a deadlock victim runs again from what its records knew, a lock that is
// never given runs out of tries with the busy text, and other failures are not tried again.
class TstRetryingTransaction : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(RecordSql::exec("CREATE TABLE `road_sample` (`id` int PRIMARY KEY, `n` int) ENGINE=InnoDB"));
        QVERIFY(RecordSql::exec("CREATE TABLE `road_weight` (`id` int PRIMARY KEY, `n` int) ENGINE=InnoDB"));
        QVERIFY(RecordSql::exec("CREATE TABLE `road_note` (`id` int NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                                "`text` varchar(8) UNIQUE) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));
        QVERIFY(RecordSql::exec("INSERT INTO `road_sample` VALUES (1, 0), (2, 0)"));
        QVERIFY(RecordSql::exec("INSERT INTO `road_weight` SELECT `seq`, 0 FROM `seq_1_to_200`"));
        QVERIFY(RecordSql::exec(
            "CREATE TABLE `road_counted` (`id` int NOT NULL AUTO_INCREMENT PRIMARY KEY, `n` int) ENGINE=InnoDB"));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        QVERIFY(RecordSql::exec("DELETE FROM `road_note`"));
        QVERIFY(RecordSql::exec("UPDATE `road_sample` SET `n` = 0"));
    }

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
        release.release();
        QVERIFY(other.wait(60000));
        QVERIFY(RecordSql::exec("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
        QVERIFY2(other.failure.isEmpty(), qPrintable(other.failure));

        QVERIFY(!done);
        QVERIFY(RetryingTransaction::lastRefusedBusy());
        // Tries for as long as the user is kept waiting.
        QVERIFY2(tries >= 2, qPrintable(QString::number(tries)));
        QCOMPARE(note.id, -1);
        QCOMPARE(note.saveError(), Record::Busy);
        QCOMPARE(note.saveErrorText(), QString("其他用户正在修改同一内容，请稍后再试"));
        QCOMPARE(notes(), 0);
        QCOMPARE(RecordSql::value("SELECT `n` FROM `road_sample` WHERE `id` = 1").toInt(), 0);
    }

    // Work that meets a lock held too long at statement after statement (it carries on after a statement
    // that failed, or each of its statements is one more wait) is refused near the road's patience, not
    // after a full lock wait for each statement; the session's own lock wait is back after the run. A run
    // inside a caller's run (a save calling a save) has no patience of its own: it runs its work once for
    // each of the caller's tries, and the whole is refused once, within the one patience.
    void patienceBoundsEveryTry_data()
    {
        QTest::addColumn<bool>("stopsAtFailure");
        QTest::addColumn<bool>("insideCallersRun");
        QTest::newRow("work carrying on after a failed statement") << false << false;
        QTest::newRow("work stopping at a failed statement") << true << false;
        QTest::newRow("work carrying on, inside a caller's run") << false << true;
        QTest::newRow("work stopping, inside a caller's run") << true << true;
    }

    void patienceBoundsEveryTry()
    {
        QFETCH(bool, stopsAtFailure);
        QFETCH(bool, insideCallersRun);
        QVERIFY(SessionSettings::apply());
        const int held = 10;
        LockHolder other;
        QVERIFY(other.hold(QString("SELECT `n` FROM `road_weight` WHERE `id` <= %1 FOR UPDATE").arg(held), -1, false));
        const QString sum = QString("SELECT SUM(`n`) FROM `road_weight` WHERE `id` <= %1").arg(held);
        const int before = RecordSql::value(sum).toInt();
        const RetryingTransaction::Counts countsBefore = RetryingTransaction::counts();

        int tries = 0;
        const auto work = [&] {
            ++tries;
            bool ok = true;
            for (int id = 1; id <= held && (ok || !stopsAtFailure); ++id)
                ok = RecordSql::exec("UPDATE `road_weight` SET `n` = `n` + 1 WHERE `id` = ?", { id }) && ok;
            return ok;
        };
        int outerTries = 0;
        QElapsedTimer clock;
        clock.start();
        bool done = false;
        if (insideCallersRun)
            done = RetryingTransaction::run([&] {
                ++outerTries;
                return RetryingTransaction::run(work);
            });
        else
            done = RetryingTransaction::run(work);
        const qint64 waited = clock.elapsed();
        other.finish();

        QVERIFY(!done);
        QVERIFY(RetryingTransaction::lastRefusedBusy());
        const RetryingTransaction::Counts countsAfter = RetryingTransaction::counts();
        QCOMPARE(countsAfter.refused - countsBefore.refused, 1);
        QCOMPARE(countsAfter.retries - countsBefore.retries, tries - 1);
        if (insideCallersRun)
            QCOMPARE(tries, outerTries);
        // Generous for a busy machine; a full wait for each held row would take three times the patience.
        QVERIFY2(waited < 2 * RetryingTransaction::kPatienceMs, qPrintable(QString("%1 ms").arg(waited)));
        QCOMPARE(RecordSql::value(sum).toInt(), before);
        QCOMPARE(
            RecordSql::value("SELECT @@SESSION.innodb_lock_wait_timeout").toInt(), SessionSettings::kLockWaitSeconds);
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
