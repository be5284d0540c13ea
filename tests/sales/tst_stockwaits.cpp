#include "globalparam.h"
#include "lockholder.h"
#include "orderentrysave.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "paymodel.h"
#include "salestest.h"
#include "sessionsettings.h"
#include "usermodel.h"

#include <QProcess>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace SalesTest;

namespace {
// A workstation that saves the line $LINE_ID as the order form does (its cutting list made anew: one row of the
// stock item $ITEM_ID), with the automatic stock-out by pieces. Says its connection's number on its output before it
// begins; its exit code is 0 when the line was saved, 3 when it was refused.
int runLineSaver()
{
    QCoreApplication app(*new int(0), nullptr);
    // The session settings the program pins on its connection: a lock is waited for a few seconds per try.
    if (!TestSupport::openWorkstationDb() || !SessionSettings::apply())
        return 2;
    g_length_precision = 2;
    g_money_precision = 2;
    g_auto_inventory_stock_out = true;
    g_auto_stock_by_meter = false;
    Item item;
    OrderItemModel line(qEnvironmentVariableIntValue("LINE_ID"));
    OrderEntrySave::LineSave save;
    save.item = &line;
    save.rowsId = OrderEntrySave::newTempId();
    save.handler = QStringLiteral("王");
    addCutRow(save.rowsId, item, 1200, 2, QString());
    QTextStream(stdout) << value(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong() << Qt::endl;
    QString error;
    if (OrderEntrySave::saveLine(save, &error))
        return 0;
    qInfo("line save refused: %s", qPrintable(error));
    return 3;
}

qlonglong sessionOf(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toLongLong() : -1;
}

// Whether the session waited for a lock while it runs: read from the process list on a connection of its own, on a
// thread of its own, until stopped.
class WaitWatch {
public:
    explicit WaitWatch(qlonglong session)
        : m_thread([this, session] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("watch"));
                db.setHostName(TestDb::host());
                db.setPort(TestDb::port());
                db.setUserName(TestDb::user());
                db.setPassword(TestDb::password());
                db.setDatabaseName(TestDb::database());
                m_open = db.open();
                m_ready = true;
                while (m_open && !m_done) {
                    if (TestSupport::waitingStatement(db, session) >= 0)
                        m_waited = true;
                    QThread::msleep(20);
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("watch"));
        })
    {
        while (!m_ready)
            QThread::msleep(1);
    }
    ~WaitWatch() { stop(); }
    void stop()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool isOpen() const { return m_open; }
    bool waited() const { return m_waited; }

private:
    std::atomic<bool> m_ready { false };
    std::atomic<bool> m_open { false };
    std::atomic<bool> m_done { false };
    std::atomic<bool> m_waited { false };
    std::thread m_thread;
};
}

// A save of an order's line waits for what another workstation holds that the line needs (a profile it takes, the
// day's stock-out code): meanwhile it holds nothing that a payment of the same order needs, so the payment is stored
// at once; once let go, the line is saved with its stock.
class TestStockWaits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(SalesTest::setUp(&error), qPrintable(error));
        QVERIFY(SessionSettings::apply());
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void paymentBesideALineSaveWaitingForStock_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("a profile the line takes") << "profile";
        QTest::newRow("the day's stock-out code") << "code";
    }
    void paymentBesideALineSaveWaitingForStock()
    {
        QFETCH(QString, held);
        clearSales();
        for (const char* table : { "order", "door", "door_ext", "step_item", "pay", "stock_code", "entry_temp_id" })
            run(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        Item profile;
        const int item = addItem(profile);
        const int order = run("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`, `money_cut`) "
                              "VALUES ('O-1', '张三', CURDATE(), 1000, 0)")
                              .lastInsertId()
                              .toInt();
        const int line = addOrderItem(order);
        // The counter of the day's stock-out codes, as the day's first stock-out leaves it.
        run("INSERT INTO `stock_code` (`kind`, `day`, `number`) VALUES ('out', CURDATE(), 2)");

        LockHolder holder;
        QVERIFY(holder.hold(held == "profile"
                ? QStringLiteral("SELECT `id` FROM `inventory` WHERE `id` = %1 FOR UPDATE").arg(item)
                : QStringLiteral("SELECT `id` FROM `stock_code` WHERE `kind` = 'out' AND `day` = CURDATE() FOR UPDATE"),
            -1, false));
        QProcess* saver = TestSupport::startWorkstations(
            1, "STOCK_LINE_SAVER", { { "LINE_ID", QString::number(line) } }, this, QProcess::SeparateChannels)
                              .constFirst();
        QVERIFY(saver->waitForReadyRead(120000));
        const qlonglong saving = QString::fromUtf8(saver->readLine()).trimmed().toLongLong();
        QVERIFY(saving > 0);
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::waitingStatement(QSqlDatabase::database(), saving) >= 0, 120000);

        // The payment needs the order's row alone: it waits for nothing.
        WaitWatch watch(sessionOf(QSqlDatabase::database()));
        QVERIFY(watch.isOpen());
        PayModel pay(-1);
        pay.order_id = order;
        pay.pay_money = 100;
        const bool paid = pay.enter();
        watch.stop();
        QVERIFY2(paid, qPrintable(pay.saveErrorText()));
        QVERIFY2(!watch.waited(), "the payment waited behind the line save");
        QCOMPARE(value("SELECT `money_get` FROM `order` WHERE `id` = ?", { order }).toDouble(), 100.0);

        holder.finish();
        QVERIFY(saver->waitForFinished(120000));
        // Saved once let go, or refused when the other workstation held it past the save's patience: the line's stock
        // is taken with a code of the day, or not at all.
        QVERIFY2(saver->exitCode() == 0 || saver->exitCode() == 3, qPrintable(QString::number(saver->exitCode())));
        const int documents
            = count(QStringLiteral("stock_out"), QStringLiteral("`order_item_id` = ? AND `code` LIKE ?"),
                { line, QDate::currentDate().toString(QStringLiteral("yyyyMMdd-")) + QLatin1Char('%') });
        QCOMPARE(documents, saver->exitCode() == 0 ? 1 : 0);
        QCOMPARE(quantity(item) < profile.quantity, saver->exitCode() == 0);
        QCOMPARE(value("SELECT `money_get` FROM `order` WHERE `id` = ?", { order }).toDouble(), 100.0);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("STOCK_LINE_SAVER"))
        return runLineSaver();
    QApplication app(argc, argv);
    TestStockWaits test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stockwaits.moc"
