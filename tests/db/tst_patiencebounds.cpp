#include "retryingtest.h"

#include <QtTest>

using namespace RetryingTest;

// The one transaction road's patience bounds every try together, however the work waits and whoever calls it.
class TstPatienceBounds : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { makeTables(); }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init() { resetTables(); }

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
};

QTEST_GUILESS_MAIN(TstPatienceBounds)
#include "tst_patiencebounds.moc"
