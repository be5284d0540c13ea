#include "connectionwatch.h"
#include "globalparam.h"
#include "proxylink.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "serverwaitlimit.h"
#include "sessionsettings.h"
#include "stallproxy.h"
#include "systemparamdlg.h"
#include "testsupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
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

// The session of the repair (its own connection) while it waits for a table another session holds; -1 when none.
qlonglong repairWaiting(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT `ID` FROM information_schema.`PROCESSLIST` WHERE `STATE` = ? AND (`INFO` LIKE "
                             "'CHECK TABLE%' OR `INFO` LIKE 'REPAIR TABLE%') LIMIT 1"));
    q.addBindValue(kMetadataWait);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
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
    // The customer heldCustomer is changed in the open transaction, otherCustomer saved over and over.
    Office(qlonglong heldCustomer, qlonglong otherCustomer)
    {
        std::promise<bool> held;
        std::future<bool> isHeld = held.get_future();
        m_holder = std::thread([this, heldCustomer, held = std::move(held)]() mutable {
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
                    if (repairWaiting(watch) > 0)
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

// Another station with a transaction left open over rows it changed (not committed), on a thread and a connection of
// its own, until the object goes.
class RowHold {
public:
    explicit RowHold(const QStringList& statements)
    {
        std::promise<bool> held;
        std::future<bool> isHeld = held.get_future();
        m_thread = std::thread([this, statements, held = std::move(held)]() mutable {
            {
                QSqlDatabase db = TestSupport::openStation(QStringLiteral("rowholder"));
                QSqlQuery q(db);
                bool ok = db.isOpen() && q.exec(QStringLiteral("START TRANSACTION"));
                for (const QString& statement : statements)
                    ok = ok && q.exec(statement);
                held.set_value(ok);
                while (ok && !m_done)
                    QThread::msleep(5);
                q.exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("rowholder"));
        });
        m_held = isHeld.get();
    }
    ~RowHold()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool held() const { return m_held; }

private:
    std::thread m_thread;
    std::atomic<bool> m_done { false };
    bool m_held = false;
};

// 系统参数 → 自动修复 as the clerk runs it: the warning answered, the passes run, and what the dialog says at the end.
QString runRepair(int patienceMs = 120000)
{
    SystemParamDlg dlg;
    DialogAnswer::press(QStringLiteral("确定"));
    DialogAnswer::press(QStringLiteral("确定"), patienceMs);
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
    // As the program's connection has them (a case reopens it): a row lock is waited for a few seconds.
    void init() { QVERIFY(SessionSettings::apply()); }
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
        Office office(held, other);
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
        std::atomic<bool> killed { false };
        TableLock lock(QStringLiteral("customer"), [&](const QSqlDatabase& other) {
            const qlonglong session = repairWaiting(other);
            if (session > 0)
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

    // A table another station holds is waited for as a row is, a few seconds, not for as long as the station keeps
    // it: the dialog comes back naming the table with the server's own words from the repair's answer rows.
    void heldTableIsWaitedForAsARowIs()
    {
        QVERIFY(TestSupport::exec(QStringLiteral("CREATE TABLE `held_probe` (`id` INT PRIMARY KEY) ENGINE=MyISAM")));
        const auto drop = qScopeGuard([] { TestSupport::exec(QStringLiteral("DROP TABLE IF EXISTS `held_probe`")); });
        std::atomic<bool> returned { false };
        // Held until the repair has come back; a repair that waits without a bound gets the table after a long
        // minute, repairs it, and says it succeeded.
        const QDeadlineTimer patience(90000);
        TableLock lock(
            QStringLiteral("held_probe"), [&](const QSqlDatabase&) { return !returned && !patience.hasExpired(); });
        QVERIFY(lock.locked());
        const QString said = runRepair();
        returned = true;
        lock.release();
        QVERIFY2(said.startsWith(QStringLiteral("修复没有完成")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("held_probe：")), qPrintable(said));
        // The server's words come from the rows the repair answers with, not from a failed statement.
        QVERIFY2(said.contains(QStringLiteral("Lock wait timeout")), qPrintable(said));
    }

    // Rows of an order that another station holds in an open transaction: the repair of that order's lines and of
    // their steps is given up after the program's lock wait, each named in the dialog with the reason, never told as
    // a success; and nothing of that order is half stored.
    void heldRowsAreNamedNotPassedOver()
    {
        QVERIFY(TestSupport::exec(QStringLiteral("DELETE FROM `order`")));
        QVERIFY(TestSupport::exec(QStringLiteral("DELETE FROM `order_item`")));
        QVERIFY(TestSupport::exec(QStringLiteral("DELETE FROM `step_item`")));
        QVERIFY(TestSupport::exec(QStringLiteral(
            "INSERT INTO `order` (`id`, `code`, `customer`, `order_date`, `money_sum`, `money_get`, `money_cut`, "
            "`pay_status`, `process_status`, `user`) VALUES (901, 'D-901', '李四', CURDATE(), 0, 0, 0, 0, 0, 'tramb'), "
            "(902, 'D-902', '王五', CURDATE(), 0, 0, 0, 0, 0, 'tramb')")));
        QVERIFY(
            TestSupport::exec(QStringLiteral("INSERT INTO `order_item` (`id`, `order_id`, `name`, `customer`) VALUES "
                                             "(911, 901, '门', '旧名'), (912, 902, '窗', '旧名')")));
        QVERIFY(TestSupport::exec(QStringLiteral("INSERT INTO `step_item` (`order_item_id`, `name`, `customer`, "
                                                 "`status`, `finish_flag`) VALUES (911, '切割', '旧名', '', 0), "
                                                 "(912, '切割', '旧名', '', 0)")));
        QString said;
        {
            RowHold hold({ QStringLiteral("UPDATE `order_item` SET `customer` = '别人在改' WHERE `id` = 911"),
                QStringLiteral("UPDATE `step_item` SET `customer` = '别人在改' WHERE `order_item_id` = 911") });
            QVERIFY(hold.held());
            said = runRepair();
        }
        QVERIFY2(said.startsWith(QStringLiteral("修复没有完成")), qPrintable(said));
        QCOMPARE(said.count(QStringLiteral("订单 D-901：") + RetryingTransaction::busyText()), 2);
        QVERIFY2(!said.contains(QStringLiteral("D-902")), qPrintable(said));
        // The order nobody held is repaired; the held one is left as it was.
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT `id`, `customer` FROM `order_item` ORDER BY `id`")));
        QStringList items;
        while (q.next())
            items << q.value(0).toString() + "=" + q.value(1).toString();
        QCOMPARE(items, (QStringList { "911=旧名", "912=王五" }));
        QVERIFY(q.exec(QStringLiteral("SELECT `order_item_id`, `customer` FROM `step_item` ORDER BY `order_item_id`")));
        QStringList steps;
        while (q.next())
            steps << q.value(0).toString() + "=" + q.value(1).toString();
        QCOMPARE(steps, (QStringList { "911=旧名", "912=王五" }));
    }

    // 自动修复 on a server that stopped answering under one of its statements, and behind a MyISAM table another
    // station holds: its progress dialog offers 取消, which brings the window back at once with what happened; a server
    // that answers nothing is given up at the connection watch's own limit. A repair that waits for ever has its
    // waits ended after a long minute, and fails.
    void comesBack_data()
    {
        QTest::addColumn<bool>("stoppedServer");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("said");
        QTest::newRow("stopped server, 取消") << true << true << QStringLiteral("修复已取消");
        QTest::newRow("stopped server, the watch's limit")
            << true << false << QStringLiteral("修复没有完成：和数据库服务器的连接断了");
        QTest::newRow("locked MyISAM table, 取消") << false << true << QStringLiteral("修复已取消");
    }
    void comesBack()
    {
        QFETCH(bool, stoppedServer);
        QFETCH(bool, cancel);
        QFETCH(QString, said);
        QVERIFY(TestSupport::exec(QStringLiteral("CREATE TABLE `locked_probe` (`id` INT PRIMARY KEY) ENGINE=MyISAM")));
        const auto drop = qScopeGuard([] { TestSupport::exec(QStringLiteral("DROP TABLE IF EXISTS `locked_probe`")); });
        std::atomic<bool> returned { false };
        std::atomic<bool> gaveUp { false };
        std::unique_ptr<ThroughProxy> link;
        std::unique_ptr<ConnectionWatch> watch;
        std::unique_ptr<TableLock> lock;
        if (stoppedServer) {
            link = std::make_unique<ThroughProxy>();
            // The repair's first question gets no answer, and from then on no statement of any connection does.
            link->proxy->holdStatementContaining(QByteArrayLiteral("SELECT CONNECTION_ID()"));
            if (!cancel) {
                watch = std::make_unique<ConnectionWatch>(nullptr);
                watch->setInterval(50);
            }
        } else {
            lock = std::make_unique<TableLock>(
                QStringLiteral("locked_probe"), [&](const QSqlDatabase&) { return !returned && !gaveUp; });
            QVERIFY(lock->locked());
        }
        // The repair's wait, and 取消 pressed once it waits.
        bool pressed = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            const bool waiting = link ? link->proxy->heldSession() > 0 : repairWaiting(QSqlDatabase::database()) > 0;
            if (!waiting)
                return;
            if (link)
                link->proxy->stopAnswering(true);
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            QPushButton* button = dialog ? dialog->findChild<QPushButton*>() : nullptr;
            if (!cancel || pressed || !button || button->text() != QStringLiteral("取消"))
                return;
            pressed = true;
            QTest::mouseClick(button, Qt::LeftButton);
        });
        probe.start(20);
        std::thread guard([&] {
            const QDeadlineTimer deadline(90000);
            while (!returned && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (returned)
                return;
            gaveUp = true;
            if (link)
                link->proxy->shutDown();
        });
        const auto joined = qScopeGuard([&] {
            returned = true;
            guard.join();
        });
        const QString shown = runRepair(240000);
        returned = true;
        probe.stop();
        QVERIFY2(!gaveUp, "the repair waited without a limit");
        QCOMPARE(pressed, cancel);
        QVERIFY2(shown.startsWith(said), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("修复成功")), qPrintable(shown));
    }
};

QTEST_MAIN(TestRepairWaits)
#include "tst_repairwaits.moc"
