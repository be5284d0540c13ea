#include "autostockout.h"
#include "dbconnection.h"
#include "deliverytest.h"
#include "globalparam.h"
#include "ordermodel.h"
#include "ordersummary.h"
#include "paymodel.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "sessionsettings.h"
#include "stockdocuments.h"
#include "stockmove.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

using namespace DeliveryTest;

namespace {
const char* const kBlocker = "blocker";

// A second workstation holding a row lock until release().
class Blocker {
public:
    Blocker()
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), QLatin1String(kBlocker));
        m_open = db.open() && QSqlQuery(db).exec(QStringLiteral("START TRANSACTION"));
    }
    ~Blocker()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(kBlocker), false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(kBlocker));
    }
    // Locks the rows of the statement (a SELECT … FOR UPDATE).
    bool hold(const QString& select)
    {
        QSqlQuery q(QSqlDatabase::database(QLatin1String(kBlocker), false));
        return m_open && q.exec(select);
    }

private:
    bool m_open = false;
};

int addItem(double quantity)
{
    return insert("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `length`, `quantity`, "
                  "`trash`, `price_in`, `price_out`, `money`) VALUES ('框料', '60', '白', '型材', '支', 6, ?, 0.3, "
                  "10, 12, 0)",
        { quantity });
}
}

// Every statement of a save tells the transaction road when it lost a lock, whoever ran it, and the
// road then says that another user is changing the same thing; payments lock nothing of the cutting
// list; a save after the server went away says so; and every connection works under the session
// settings its statements are written for.
class TestLockFailures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        // The program's own connections wait a few seconds for a lock, as this one now does.
        QVERIFY(SessionSettings::apply());
        g_length_precision = 2;
        g_money_precision = 2;
        loginAs(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        clearTables();
        for (const char* table :
            { "order_summary", "inventory", "inventory_left", "stock_out", "stock_out_item", "stock_code" })
            exec(QString("DELETE FROM `%1`").arg(table));
    }

    void lockFailuresReachTheRoad_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("step");
        QTest::newRow("order summary") << "SELECT 1 FROM `out_item` FOR UPDATE"
                                       << "summary";
        QTest::newRow("stock move") << "SELECT 1 FROM `inventory` FOR UPDATE"
                                    << "move";
        QTest::newRow("stock-out of a line") << "SELECT 1 FROM `inventory` FOR UPDATE"
                                             << "line";
        QTest::newRow("payment deleted") << "SELECT 1 FROM `pay` FOR UPDATE"
                                         << "payment";
    }

    // A statement that gave up waiting for a lock is a lock failure to the road whichever helper ran it:
    // the road tries again and then tells the user another user holds it, with the server's words kept.
    void lockFailuresReachTheRoad()
    {
        QFETCH(QString, held);
        QFETCH(QString, step);
        const int order = addOrder("L-1", 100);
        const int line = scalar("SELECT `id` FROM `order_item` WHERE `order_id` = ?", { order }).toInt();
        exec("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`, `item_name`, `spec`, "
             "`color`, `stock_flag`) VALUES (?, '边框', '1200', 1, 1200, '框料', '60', '白', -1)",
            { line });
        const int item = addItem(100);
        PayModel pay(-1);
        pay.order_id = order;
        pay.pay_money = 10;
        QVERIFY(pay.enter());
        const std::function<bool()> steps[] = {
            [&] { return OrderSummary::refresh(order); },
            [&] { return StockMove::item(item, -1); },
            [&] {
                g_auto_inventory_stock_out = true;
                g_auto_stock_by_meter = false;
                return AutoStockOut::stockOutOrderItem(line, "王");
            },
            [&] { return PayModel::remove(pay.id); },
        };
        const QStringList names { "summary", "move", "line", "payment" };
        Blocker blocker;
        QVERIFY(blocker.hold(held));
        const RetryingTransaction::Counts before = RetryingTransaction::counts();
        QVERIFY(!RetryingTransaction::run(steps[names.indexOf(step)]));
        QVERIFY(RetryingTransaction::lastRefusedBusy());
        QVERIFY(RetryingTransaction::counts().retries > before.retries);
        QVERIFY2(RecordSql::lastError().contains("Lock wait timeout"), qPrintable(RecordSql::lastError()));
    }

    // A payment changes the order's money, never its summary: another workstation working on the
    // order's cutting list does not hold it up.
    void paymentsLeaveTheCuttingListAlone()
    {
        const int order = addOrder("P-1", 100);
        const int line = scalar("SELECT `id` FROM `order_item` WHERE `order_id` = ?", { order }).toInt();
        exec("INSERT INTO `out_item` (`order_item_id`, `name`, `count`, `total`) VALUES (?, '边框', 2, 3)", { line });
        QVERIFY(OrderSummary::refresh(order));
        Blocker blocker;
        QVERIFY(blocker.hold("SELECT 1 FROM `out_item` FOR UPDATE"));
        PayModel pay(-1);
        pay.order_id = order;
        pay.pay_money = 40;
        QVERIFY2(pay.enter(), qPrintable(pay.saveErrorText()));
        QCOMPARE(money(order, "money_get"), 40.0);
        QVERIFY(PayModel::remove(pay.id));
        QCOMPARE(money(order, "money_get"), 0.0);
    }

    // The connection is lost in the middle of the work: nothing is stored, and the user reads that the
    // office server cannot be reached, not a database error.
    void serverGoneSaysSo_data()
    {
        QTest::addColumn<QString>("save");
        QTest::newRow("payment") << "payment";
        QTest::newRow("stock-out document") << "document";
    }

    void serverGoneSaysSo()
    {
        QFETCH(QString, save);
        const int order = addOrder("G-1", 100);
        const int item = addItem(100);
        const qlonglong self = scalar("SELECT CONNECTION_ID()").toLongLong();
        {
            Blocker killer;
            QVERIFY(killer.hold(QString("KILL CONNECTION %1").arg(self)));
        }
        QString said;
        if (save == "payment") {
            PayModel pay(-1);
            pay.order_id = order;
            pay.pay_money = 10;
            QVERIFY(!pay.enter());
            QVERIFY(pay.serverUnreachable());
            said = pay.saveErrorText();
        } else {
            StockOutModel document(-1);
            document.out_date = QDate::currentDate();
            auto* line = new StockOutItemModel(static_cast<QObject*>(nullptr));
            line->inventory_id = item;
            line->name = "框料";
            line->quantity = 1;
            line->out_item_id = -1;
            QList<StockOutItemModel*> lines { line };
            QList<StockOutItemModel*> removed;
            QVERIFY(!StockDocuments::saveStockOut(document, lines, removed, true, &said));
            qDeleteAll(lines);
        }
        QCOMPARE(said, RecordSql::unreachableText());
        QSqlDatabase db = QSqlDatabase::database();
        db.close();
        QVERIFY(db.open() && SessionSettings::apply());
        QCOMPARE(scalar("SELECT COUNT(*) FROM `pay`").toInt(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `stock_out`").toInt(), 0);
        QCOMPARE(scalar("SELECT `quantity` FROM `inventory` WHERE `id` = ?", { item }).toDouble(), 100.0);
    }

    // A connection the program opens waits a few seconds for a lock, not the server's fifty, and quotes
    // values the way its statements are written for: with backslash escapes, strict.
    void connectionsPinTheirSession()
    {
        DbConfig config = TestSupport::testDbConfig();
        DbConnection connection(&config);
        QVERIFY(connection.connect(QStringLiteral("pinned")));
        {
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("pinned"), false));
            QVERIFY(q.exec("SELECT @@SESSION.innodb_lock_wait_timeout, @@SESSION.sql_mode") && q.next());
            QVERIFY(q.value(0).toInt() <= 5);
            const QString mode = q.value(1).toString();
            QVERIFY2(!mode.contains("NO_BACKSLASH_ESCAPES"), qPrintable(mode));
            QVERIFY2(mode.contains("STRICT_TRANS_TABLES"), qPrintable(mode));
        }
        QSqlDatabase::database(QStringLiteral("pinned"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("pinned"));
    }
};

QTEST_GUILESS_MAIN(TestLockFailures)
#include "tst_lockfailures.moc"
