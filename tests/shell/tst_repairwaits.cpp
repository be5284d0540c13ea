#include "globalparam.h"
#include "recordsql.h"
#include "systemparamdlg.h"
#include "testsupport.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

namespace {

const QString kMetadataWait = QStringLiteral("Waiting for table metadata lock");

qlonglong sessionOf(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toLongLong() : -1;
}

// What the session is doing now, read afresh from the process list.
QString stateOf(const QSqlDatabase& db, qlonglong session)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT `STATE` FROM information_schema.`PROCESSLIST` WHERE `ID` = ?"));
    q.addBindValue(session);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

qlonglong customerNamed(const QString& name)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT `id` FROM `customer` WHERE `name` = ?"));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

// Another station that holds a table (LOCK TABLES … WRITE) on a thread and a connection of its own, until the object
// goes or whilePolled, run on that connection every few milliseconds, returns false.
class TableLock {
public:
    explicit TableLock(const QString& table, const std::function<bool(const QSqlDatabase&)>& whilePolled = {})
    {
        std::promise<bool> locked;
        std::future<bool> isLocked = locked.get_future();
        m_thread = std::thread([this, table, whilePolled, locked = std::move(locked)]() mutable {
            {
                QSqlDatabase db = TestSupport::openStation(QStringLiteral("locker"));
                QSqlQuery q(db);
                const bool ok = db.isOpen() && q.exec(QStringLiteral("LOCK TABLES `%1` WRITE").arg(table));
                locked.set_value(ok);
                while (ok && !m_done && (!whilePolled || whilePolled(db)))
                    QThread::msleep(5);
                q.exec(QStringLiteral("UNLOCK TABLES"));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        });
        m_locked = isLocked.get();
    }
    ~TableLock() { release(); }
    bool locked() const { return m_locked; }
    void release()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_done { false };
    bool m_locked = false;
};

// The office around a station that runs 自动修复: one workstation holds a transaction open on the customers (a
// row changed, not committed), another keeps saving another customer, and a watcher reads the process list. Each
// on a thread with a connection of its own.
class Office {
public:
    // The customer heldCustomer is changed in the open transaction, otherCustomer saved over and over; repairSession
    // is the session of the station that repairs.
    Office(qlonglong heldCustomer, qlonglong repairSession, qlonglong otherCustomer)
    {
        std::promise<bool> held;
        std::future<bool> isHeld = held.get_future();
        m_holder = std::thread([this, heldCustomer, repairSession, held = std::move(held)]() mutable {
            {
                QSqlDatabase db = TestSupport::openStation(QStringLiteral("holder"));
                QSqlDatabase watch = TestSupport::openStation(QStringLiteral("watcher"));
                QSqlQuery q(db);
                const bool ok = db.isOpen() && watch.isOpen() && q.exec(QStringLiteral("START TRANSACTION"))
                    && RecordSql::run(db, q, QStringLiteral("UPDATE `customer` SET `note` = ? WHERE `id` = ?"),
                        { QStringLiteral("没提交"), heldCustomer });
                if (!ok)
                    qWarning("holder: %s", qPrintable(q.lastError().text()));
                held.set_value(ok);
                // Until the repair has ended, or the saving station waits behind it: then the open transaction
                // ends, so that the repair of a server that waits for it goes on.
                while (ok && !m_done) {
                    if (stateOf(watch, repairSession) == kMetadataWait)
                        m_repairWaited = true;
                    if (m_saver > 0 && stateOf(watch, m_saver) == kMetadataWait) {
                        m_saverWaited = true;
                        break;
                    }
                    QThread::msleep(5);
                }
                m_heldToTheEnd = ok && !m_saverWaited;
                q.exec(QStringLiteral("ROLLBACK"));
                db.close();
                watch.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("holder"));
            QSqlDatabase::removeDatabase(QStringLiteral("watcher"));
        });
        m_holding = isHeld.get();
        if (otherCustomer < 0)
            return;
        m_saving = std::thread([this, otherCustomer] {
            {
                QSqlDatabase db = TestSupport::openStation(QStringLiteral("saver"));
                m_saver = sessionOf(db);
                QSqlQuery q(db);
                for (int i = 0; !m_done && m_saver > 0; ++i) {
                    q.prepare(QStringLiteral("UPDATE `customer` SET `note` = ? WHERE `id` = ?"));
                    q.addBindValue(QStringLiteral("第%1次").arg(i));
                    q.addBindValue(otherCustomer);
                    if (!q.exec())
                        break;
                    ++m_saves;
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("saver"));
        });
        while (m_saves == 0 && m_saver >= 0 && m_saving.joinable() && !m_done)
            QThread::msleep(1);
    }
    ~Office() { finish(); }
    void finish()
    {
        m_done = true;
        if (m_saving.joinable())
            m_saving.join();
        if (m_holder.joinable())
            m_holder.join();
    }
    bool holding() const { return m_holding; }
    bool repairWaited() const { return m_repairWaited; }
    bool saverWaited() const { return m_saverWaited; }
    // Whether the transaction was still open when the repair ended: the repair did not wait for it.
    bool heldToTheEnd() const { return m_heldToTheEnd; }
    int saves() const { return m_saves; }

private:
    std::thread m_holder;
    std::thread m_saving;
    std::atomic<bool> m_done { false };
    std::atomic<bool> m_holding { false };
    std::atomic<bool> m_repairWaited { false };
    std::atomic<bool> m_saverWaited { false };
    std::atomic<bool> m_heldToTheEnd { false };
    std::atomic<qlonglong> m_saver { 0 };
    std::atomic<int> m_saves { 0 };
};

// 系统参数 → 自动修复 as the clerk runs it: the warning answered, the passes run, and what the dialog says at the end.
QString runRepair()
{
    SystemParamDlg dlg;
    DialogAnswer::press(QStringLiteral("确定"));
    DialogAnswer::press(QStringLiteral("确定"), 120000);
    dlg.tbRepairDatabase->click();
    return DialogAnswer::lastText();
}

} // namespace

// The repair pass at an office where other stations go on working: it holds up nobody's statement, waits for no
// one's open transaction, and says it succeeded only when it did.
class TestRepairWaits : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        reloadGlobalParameters();
        QVERIFY(TestSupport::exec(QStringLiteral("INSERT INTO `customer` (`name`) VALUES ('占着的'), ('常存的')")));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // A station left a transaction open on the customers; another saves a customer the whole time. The repair
    // ends while the transaction is still open, says it succeeded, and no statement of the saving station waited
    // behind it.
    void repairHoldsUpNobody()
    {
        const qlonglong held = customerNamed(QStringLiteral("占着的"));
        const qlonglong other = customerNamed(QStringLiteral("常存的"));
        QVERIFY(held > 0 && other > 0);
        Office office(held, sessionOf(QSqlDatabase::database()), other);
        QVERIFY(office.holding());
        QVERIFY(office.saves() > 0);
        const QString said = runRepair();
        office.finish();
        QVERIFY2(!office.saverWaited(), "a station's save waited behind the repair");
        QVERIFY2(!office.repairWaited(), "the repair waited for another station's open transaction");
        QVERIFY(office.heldToTheEnd());
        QCOMPARE(said, QStringLiteral("修复成功!"));
    }

    // The repair's connection is ended from the server (KILL) while it waits on a table another station has
    // locked: the dialog says that the repair was not done, never that it succeeded.
    void killedRepairSaysSo()
    {
        QSqlDatabase db = QSqlDatabase::database();
        const qlonglong session = sessionOf(db);
        QVERIFY(session > 0);
        // The connection the program goes on with, however the case ends.
        const auto reopen = qScopeGuard([&db] {
            db.close();
            db.open();
        });
        std::atomic<bool> killed { false };
        TableLock lock(QStringLiteral("customer"), [&](const QSqlDatabase& other) {
            if (stateOf(other, session) == kMetadataWait)
                killed = RecordSql::exec(other, QStringLiteral("KILL CONNECTION ?"), { session });
            return !killed;
        });
        QVERIFY(lock.locked());
        const QString said = runRepair();
        lock.release();
        QVERIFY(killed);
        QVERIFY2(said.startsWith(QStringLiteral("修复没有完成：和数据库服务器的连接断了")), qPrintable(said));
    }

    // A table of an engine that REPAIR TABLE does repair is still repaired; one the server refuses (here: its lock
    // waited out, as another station holds the table) is named in the dialog, not passed over as repaired.
    void refusedRepairSaysSo()
    {
        QVERIFY(TestSupport::exec(QStringLiteral("CREATE TABLE `repair_probe` (`id` INT PRIMARY KEY) ENGINE=MyISAM")));
        QVERIFY(TestSupport::exec(QStringLiteral("INSERT INTO `repair_probe` VALUES (1)")));
        const QString whole = runRepair();
        QCOMPARE(whole, QStringLiteral("修复成功!"));

        TableLock lock(QStringLiteral("repair_probe"));
        QVERIFY(lock.locked());
        // The server gives the table's lock up after a second instead of a year.
        QVERIFY(TestSupport::exec(QStringLiteral("SET SESSION lock_wait_timeout = 1")));
        const QString said = runRepair();
        lock.release();
        QVERIFY(TestSupport::exec(QStringLiteral("SET SESSION lock_wait_timeout = DEFAULT")));
        QVERIFY(TestSupport::exec(QStringLiteral("DROP TABLE `repair_probe`")));
        QVERIFY2(said.startsWith(QStringLiteral("修复没有完成")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("repair_probe：")), qPrintable(said));
    }
};

QTEST_MAIN(TestRepairWaits)
#include "tst_repairwaits.moc"
