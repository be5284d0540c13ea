#include "ownconnection.h"
#include "recordsql.h"
#include "testsupport.h"
#include "transactionguard.h"

#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// What the statements of the calling thread were last told, as the callers read it after a failure.
struct Told {
    bool failed = false;
    bool unreachable = false;
    bool lock = false;
    QString text;
};

Told told()
{
    return { RecordSql::lastStatementFailed(), RecordSql::lastServerUnreachable(), RecordSql::lastLockFailure(),
        RecordSql::lastError() };
}

// A thread that runs what it is handed, one step at a time, and returns when the step is done: the steps of
// the two threads follow each other in the order the test writes them. Handed over under a lock of the
// standard library, which a thread checker sees as well as the test's order.
class Worker {
public:
    Worker()
        : m_thread([this] { loop(); })
    {
    }
    ~Worker()
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void run(const std::function<void()>& step)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_step = &step;
        m_wake.notify_all();
        m_wake.wait(hold, [this] { return !m_step; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_wake.wait(hold, [this] { return m_step || m_done; });
            if (!m_step)
                return;
            (*m_step)();
            m_step = nullptr;
            m_wake.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    const std::function<void()>* m_step = nullptr;
    bool m_done = false;
    std::thread m_thread;
};

int connectionId(QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toInt() : -1;
}

// Drops the messages of the failures a test makes by the hundred; every other message goes on.
QtMessageHandler g_previous = nullptr;
void quietFailures(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.startsWith(QLatin1String("statement failed:")))
        g_previous(type, context, text);
}

} // namespace

// Each thread keeps the state of its own statements: a worker thread summing for a dock while the window's
// thread saves never tells the window's statements failed or good, nor the other way round.
class TstStatementState : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(TestSupport::exec("CREATE TABLE `probe` (`id` INT PRIMARY KEY) ENGINE=InnoDB"));
        QVERIFY(TestSupport::exec("INSERT INTO `probe` (`id`) VALUES (1)"));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // One thread's statement fails while the other's succeed, step by step in a fixed order: the failing
    // thread is told its failure (and its kind, and its text), the other is told nothing of it.
    void eachThreadIsToldItsOwn_data()
    {
        QTest::addColumn<bool>("workerFails");
        QTest::addColumn<QString>("kind");
        for (const bool worker : { true, false }) {
            const char* side = worker ? "worker thread fails" : "window's thread fails";
            for (const char* kind : { "error", "lock", "unreachable" })
                QTest::addRow("%s: %s", side, kind) << worker << QString::fromLatin1(kind);
        }
    }
    void eachThreadIsToldItsOwn()
    {
        QFETCH(bool, workerFails);
        QFETCH(QString, kind);
        Worker worker;
        std::unique_ptr<OwnConnection> workerDb;
        worker.run([&] { workerDb = std::make_unique<OwnConnection>(); });
        QVERIFY(workerDb->isOpen());
        // The window's failing statements go through a connection of their own, which the test may kill; its
        // good ones through the program's connection. A third connection holds the lock and kills.
        OwnConnection windowDb;
        OwnConnection third;
        QVERIFY(windowDb.isOpen() && third.isOpen());
        const auto onFailing = [&](const std::function<void()>& step) { workerFails ? worker.run(step) : step(); };
        const auto onOther = [&](const std::function<void()>& step) { workerFails ? step() : worker.run(step); };
        QSqlDatabase& failingDb = workerFails ? workerDb->database() : windowDb.database();
        // The other thread's good statement; what it was told is checked on the test's thread.
        bool goodRan = true;
        const auto good = [&] {
            const QString sql = QStringLiteral("SELECT `id` FROM `probe`");
            goodRan = goodRan && (workerFails ? RecordSql::exec(sql) : RecordSql::exec(workerDb->database(), sql));
        };

        int victim = -1;
        onFailing([&] { victim = connectionId(failingDb); });
        QVERIFY(victim > 0);
        QSqlQuery holder(third.database());
        if (kind == "lock") {
            QVERIFY(third.database().transaction());
            QVERIFY(holder.exec("SELECT `id` FROM `probe` WHERE `id` = 1 FOR UPDATE"));
            bool shortened = false;
            onFailing([&] { shortened = QSqlQuery(failingDb).exec("SET SESSION innodb_lock_wait_timeout = 1"); });
            QVERIFY(shortened);
        } else if (kind == "unreachable") {
            QVERIFY(RecordSql::exec(third.database(), QStringLiteral("KILL CONNECTION ?"), { victim }));
        }

        Told otherBefore;
        onOther([&] {
            good();
            otherBefore = told();
        });
        bool failedRan = true;
        onFailing([&] {
            const QString sql = kind == "error" ? QStringLiteral("SELECT `nothing` FROM `no_such_table`")
                                                : QStringLiteral("SELECT `id` FROM `probe` WHERE `id` = 1 FOR UPDATE");
            failedRan = RecordSql::exec(failingDb, sql);
        });
        QVERIFY2(!failedRan, "the statement meant to fail went well");
        Told other;
        onOther([&] { other = told(); });
        QVERIFY2(!other.failed && !other.unreachable && !other.lock, "the other thread is told it failed");
        QCOMPARE(other.text, otherBefore.text);
        // A good statement of the other thread after the failure leaves the failing thread's answer as it was.
        onOther(good);
        QVERIFY(goodRan);
        Told failing;
        onFailing([&] { failing = told(); });
        if (kind == "lock")
            third.database().rollback();
        QVERIFY2(failing.failed, "the failing thread is told its statement went well");
        QCOMPARE(failing.unreachable, kind == "unreachable");
        QCOMPARE(failing.lock, kind == "lock");
        QVERIFY(!failing.text.isEmpty());
        QVERIFY(failing.text != otherBefore.text);
        if (kind == "error")
            QVERIFY2(failing.text.contains("no_such_table"), qPrintable(failing.text));
        worker.run([&] { workerDb.reset(); });
    }

    // Both threads at the same moment, as the dock sums while the window saves: each statement's answer is its
    // own thread's, round after round, with transactions opened and closed on both connections meanwhile.
    void bothThreadsAtOnce()
    {
        constexpr int rounds = 200;
        std::atomic_int workerWrong { 0 };
        std::atomic_bool workerOpen { false };
        g_previous = qInstallMessageHandler(quietFailures);
        const auto rounds_of = [](QSqlDatabase& db, const QString& missing) {
            int wrong = 0;
            for (int i = 0; i < rounds; ++i) {
                if (RecordSql::exec(db, QStringLiteral("SELECT `nothing` FROM `%1`").arg(missing))
                    || !RecordSql::lastStatementFailed() || !RecordSql::lastError().contains(missing))
                    ++wrong;
                TransactionGuard guard(db);
                if (!guard.isActive() || !RecordSql::exec(db, QStringLiteral("SELECT `id` FROM `probe`"))
                    || RecordSql::lastStatementFailed() || !guard.commit())
                    ++wrong;
            }
            return wrong;
        };
        QThread* thread = QThread::create([&] {
            OwnConnection own;
            workerOpen = own.isOpen();
            if (workerOpen)
                workerWrong = rounds_of(own.database(), QStringLiteral("missing_of_the_worker"));
        });
        thread->start();
        QSqlDatabase window = QSqlDatabase::database();
        const int windowWrong = rounds_of(window, QStringLiteral("missing_of_the_window"));
        thread->wait();
        delete thread;
        qInstallMessageHandler(g_previous);
        QVERIFY(workerOpen);
        QCOMPARE(windowWrong, 0);
        QCOMPARE(workerWrong.load(), 0);
    }
};

QTEST_MAIN(TstStatementState)
#include "tst_statementstate.moc"
