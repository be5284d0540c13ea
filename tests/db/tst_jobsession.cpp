#include "progressjob.h"
#include "sessionsettings.h"
#include "testsupport.h"

#include <QApplication>
#include <QSqlQuery>
#include <QtTest>

namespace {
// The settings a connection works under, as the server tells them.
QVariantList settingsOf(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec("SELECT @@SESSION.sql_mode, @@SESSION.innodb_lock_wait_timeout, @@SESSION.group_concat_max_len")
        || !q.next())
        return {};
    return { q.value(0), q.value(1), q.value(2) };
}
}

// A long job (a list exported, customers read in) works on a connection of its own thread: under the
// session settings every connection of the program gets, not only some copied from the program's.
class TstJobSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(SessionSettings::apply());
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void jobConnectionHasTheSessionSettings()
    {
        QVariantList job;
        const bool ran
            = runWithConnection(nullptr, QStringLiteral("正在导出"), [&](QSqlDatabase& db, const ProgressReport&) {
                  job = settingsOf(db);
                  return !job.isEmpty();
              });
        QVERIFY(ran);
        const QVariantList program = settingsOf(QSqlDatabase::database());
        QCOMPARE(job, program);
        QCOMPARE(job.value(1).toInt(), SessionSettings::kLockWaitSeconds);
        QCOMPARE(job.value(2).toLongLong(), qlonglong(SessionSettings::kListBytes));
    }
};

QTEST_MAIN(TstJobSession)
#include "tst_jobsession.moc"
