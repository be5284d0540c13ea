#include "statementlog.h"
#include "testsupport.h"

#include <QtTest>

// The statement log of the database tests is the test server's general log, which every test program
// running beside this one switches too: one log's start or stop must not empty or end another's.
class TestStatementLog : public QObject {
    Q_OBJECT

    static bool run(const QString& sql) { return QSqlQuery().exec(sql); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void overlappingLogsKeepTheirOwn()
    {
        auto first = std::make_unique<StatementLog>();
        QVERIFY(run("SELECT 'first alone'"));
        StatementLog second;
        QVERIFY(run("SELECT 'both'"));
        first->stop();
        QVERIFY(run("SELECT 'second alone'"));
        // The first reads what it logged, and nothing after its stop, while the second still logs.
        QCOMPARE(first->statements(), QStringList({ "SELECT 'first alone'", "SELECT 'both'" }));
        QCOMPARE(second.statements(), QStringList({ "SELECT 'both'", "SELECT 'second alone'" }));
        // Gone, the first no longer holds the log: a new log started now still sees only its own.
        first.reset();
        StatementLog third;
        QVERIFY(run("SELECT 'third'"));
        QCOMPARE(third.statements(), QStringList({ "SELECT 'third'" }));
        QCOMPARE(second.statements(), QStringList({ "SELECT 'both'", "SELECT 'second alone'", "SELECT 'third'" }));
    }
};

QTEST_MAIN(TestStatementLog)
#include "tst_statementlog.moc"
