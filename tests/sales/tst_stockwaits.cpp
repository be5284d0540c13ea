#include "autostockout.h"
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
// A workstation that runs the order form's road $ROAD on the line $LINE_ID (and its order $ORDER_ID, its first
// cutting-list row $ROW_ID) with the automatic stock-out by pieces, or by metres when $BY_METRES is set: the line
// saved with its cutting list made anew (a row of the stock item), copied or removed, the row removed, the order
// saved. Says its connection's number on its output before it begins; its exit code is 0 when the road went
// through, 3 when it was refused.
int runOrderRoad()
{
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    // The session settings the program pins on its connection: a lock is waited for a few seconds per try.
    if (!TestSupport::openWorkstationDb() || !SessionSettings::apply())
        return 2;
    g_length_precision = 2;
    g_money_precision = 2;
    g_auto_inventory_stock_out = true;
    g_auto_stock_by_meter = qEnvironmentVariableIsSet("BY_METRES");
    const QString road = qEnvironmentVariable("ROAD");
    const int lineId = qEnvironmentVariableIntValue("LINE_ID");
    OrderItemModel line(lineId);
    OrderModel order(qEnvironmentVariableIntValue("ORDER_ID"));
    OrderEntrySave::LineSave save;
    save.item = &line;
    save.rowsId = OrderEntrySave::newTempId();
    save.handler = QStringLiteral("王");
    addCutRow(save.rowsId, Item(), 1500, 2, QString());
    QTextStream(stdout) << value(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong() << Qt::endl;
    QString error;
    bool done = false;
    if (road == QLatin1String("save")) {
        done = OrderEntrySave::saveLine(save, &error);
    } else if (road == QLatin1String("copy")) {
        done = OrderEntrySave::copyLine(lineId, save.handler, &error) > 0;
    } else if (road == QLatin1String("remove")) {
        done = OrderEntrySave::removeLine(lineId, &error);
    } else if (road == QLatin1String("row")) {
        done = OrderEntrySave::removeRow(qEnvironmentVariableIntValue("ROW_ID"), &error);
    } else if (road == QLatin1String("order")) {
        order.note = QStringLiteral("改");
        done = OrderEntrySave::saveOrder({ &order, save.handler }, &error);
    }
    if (done)
        return 0;
    qInfo("%s refused: %s", qPrintable(road), qPrintable(error));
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
                QSqlDatabase db = TestSupport::openStation(QStringLiteral("watch"));
                m_open = db.isOpen();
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

// A save of an order's line (or of the order, or a removal from it) waits for what another workstation holds that it
// needs (a profile it takes or gives back, the day's stock-out code): meanwhile it holds nothing that a payment of the
// same order needs, so the payment is stored at once; once let go, the save goes through with its stock.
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
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("byMetres");
        QTest::newRow("line saved, a profile it takes") << "save"
                                                        << "profile" << false;
        QTest::newRow("line saved, the day's stock-out code") << "save"
                                                              << "code" << false;
        QTest::newRow("line copied, a profile it takes") << "copy"
                                                         << "profile" << false;
        QTest::newRow("line removed, a profile it gives back") << "remove"
                                                               << "profile" << false;
        QTest::newRow("cutting-list row removed, a profile it gives back") << "row"
                                                                           << "profile" << false;
        QTest::newRow("order saved by metres, a profile it takes") << "order"
                                                                   << "profile" << true;
    }
    void paymentBesideALineSaveWaitingForStock()
    {
        QFETCH(QString, road);
        QFETCH(QString, held);
        QFETCH(bool, byMetres);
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
        const int row = addCutRow(line, profile, 1200, 2, QString());
        // The line has taken its stock, and a stock-out is the day's first.
        g_auto_stock_by_meter = byMetres;
        QString error;
        QVERIFY2(byMetres ? AutoStockOut::stockOutOrder(order, "王", &error)
                          : AutoStockOut::stockOutOrderItem(line, "王", &error),
            qPrintable(error));
        g_auto_stock_by_meter = false;
        const double before = quantity(item);
        QVERIFY(before < profile.quantity);

        LockHolder holder;
        QVERIFY(holder.hold(held == "profile"
                ? QStringLiteral("SELECT `id` FROM `inventory` WHERE `id` = %1 FOR UPDATE").arg(item)
                : QStringLiteral("SELECT `id` FROM `stock_code` WHERE `kind` = 'out' AND `day` = CURDATE() FOR UPDATE"),
            -1, false));
        QList<std::pair<QString, QString>> values { { "ROAD", road }, { "LINE_ID", QString::number(line) },
            { "ORDER_ID", QString::number(order) }, { "ROW_ID", QString::number(row) } };
        if (byMetres)
            values.append(std::pair<QString, QString>("BY_METRES", "1"));
        QProcess* saver
            = TestSupport::startWorkstations(1, "ORDER_ROAD", values, this, QProcess::SeparateChannels).constFirst();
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
        // Done once let go, or refused when the other workstation held it past the save's patience: the line, its
        // rows and its stock as the road leaves them, or as they were; the payment stays.
        QVERIFY2(saver->exitCode() == 0 || saver->exitCode() == 3, qPrintable(QString::number(saver->exitCode())));
        const bool done = saver->exitCode() == 0;
        if (road == "save")
            QCOMPARE(value("SELECT `size` FROM `out_item` WHERE `order_item_id` = ?", { line }).toString(),
                QString(done ? "1500" : "1200"));
        else if (road == "copy")
            QCOMPARE(quantity(item) < before, done);
        else if (road == "order")
            QCOMPARE(quantity(item), before);
        else
            QCOMPARE(quantity(item) == profile.quantity, done);
        QCOMPARE(value("SELECT `money_get` FROM `order` WHERE `id` = ?", { order }).toDouble(), 100.0);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("ORDER_ROAD"))
        return runOrderRoad();
    QApplication app(argc, argv);
    TestStockWaits test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stockwaits.moc"
