#include "deliverymodel.h"
#include "deliverytest.h"
#include "listpages.h"
#include "ordermodel.h"
#include "orderview.h"
#include "paymodel.h"
#include "proxylink.h"
#include "stadelivery.h"
#include "stainventory.h"
#include "stamake.h"
#include "stamakesearchpanel.h"
#include "staorder.h"
#include "staorderitem.h"
#include "staoutitem.h"
#include "stapay.h"
#include "statisticwindow.h"
#include "stepitemmodel.h"
#include "stepitemview.h"
#include "xsqltabelmodel.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

using namespace DeliveryTest;

namespace {

// Another workstation's session: it holds tables, and ends sessions as an administrator would.
class OtherSession {
public:
    OtherSession()
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), name);
        db.setHostName(TestDb::host());
        db.setPort(TestDb::port());
        db.open();
    }
    ~OtherSession()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            QSqlQuery(db).exec("UNLOCK TABLES");
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    bool run(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (q.exec())
            return true;
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    // The session of the program's that waits for a table this one holds: a list's reader.
    qlonglong waitingReader()
    {
        qlonglong id = -1;
        const bool found = QTest::qWaitFor(
            [&] {
                QSqlQuery q(QSqlDatabase::database(name, false));
                q.exec("SELECT `ID` FROM information_schema.PROCESSLIST WHERE `DB` = DATABASE() AND `ID` <> "
                       "CONNECTION_ID() AND `COMMAND` = 'Query' AND `INFO` LIKE 'SELECT%' AND `STATE` LIKE "
                       "'%lock%'");
                if (q.next())
                    id = q.value(0).toLongLong();
                return id > 0;
            },
            60000);
        return found ? id : -1;
    }
    // Ends the sessions and waits until the server has let them go, as after a night or a restart.
    bool end(const QList<qlonglong>& sessions)
    {
        for (qlonglong session : sessions) {
            if (!run("KILL CONNECTION ?", { session }))
                return false;
        }
        return QTest::qWaitFor(
            [&] {
                for (qlonglong session : sessions) {
                    QSqlQuery q(QSqlDatabase::database(name, false));
                    q.prepare("SELECT 1 FROM information_schema.PROCESSLIST WHERE `ID` = ?");
                    q.addBindValue(session);
                    if (!q.exec() || q.next())
                        return false;
                }
                return true;
            },
            60000);
    }

private:
    const QString name = QStringLiteral("other_session");
};

QList<int> manyOrders(int count)
{
    exec(QString("INSERT INTO `order` (`code`, `customer`, `order_date`) SELECT CONCAT('N', LPAD(`seq`, 5, '0')), "
                 "'张三', '2024-03-01' FROM `seq_1_to_%1`")
             .arg(count));
    QList<int> ids;
    QSqlQuery q("SELECT `id` FROM `order` ORDER BY `id`");
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// Three payments or deliveries of today: 首付 10, 尾款 11 and 12.
void threeRecords(const QString& table)
{
    const int order = addOrder("A", 100);
    for (int i = 0; i < 3; ++i) {
        const QString note = i == 0 ? "首付" : "尾款";
        if (table == "pay")
            insert("INSERT INTO `pay` (`order_id`, `order_code`, `money_sum`, `money_cut`, `pay_money`, "
                   "`money_left`, `pay_date`, `note`) VALUES (?, 'A', 100, 0, ?, 0, ?, ?)",
                { order, 10 + i, QDate::currentDate(), note });
        else
            insert("INSERT INTO `delivery` (`order_id`, `order_code`, `customer`, `cost`, `delivery_date`, "
                   "`note`) VALUES (?, 'A', '张三', ?, ?, ?)",
                { order, 10 + i, QDate::currentDate(), note });
    }
}

// A payment or delivery list as a clerk has it: its rows, its keyword field and the total of the money.
struct RecordList {
    std::unique_ptr<RecordListPanel> panel;
    QAbstractItemModel* rows = nullptr;
    QLineEdit* keywords = nullptr;
    QLineEdit* total = nullptr;
    explicit RecordList(const QString& table)
    {
        if (table == "pay") {
            auto* pay = new StaPay;
            panel.reset(pay);
            rows = pay->view->model();
            keywords = pay->leKeywords;
            total = pay->leMoneyGet;
        } else {
            auto* delivery = new StaDelivery;
            panel.reset(delivery);
            rows = delivery->view->model();
            keywords = delivery->leKeywords;
            total = delivery->leMoney;
        }
    }
    void search(const QString& keyword)
    {
        keywords->setText(keyword);
        QTest::keyClick(keywords, Qt::Key_Return);
    }
};

// A driver whose every statement answers one column of rows, told as a number of rows and giving some, with no
// error: a page cut short as a link that drops while its rows come may leave it.
class CutShortDriver : public QSqlDriver {
public:
    CutShortDriver(int told, int given)
        : told(told)
        , given(given)
    {
    }
    bool hasFeature(DriverFeature feature) const override { return feature == QuerySize; }
    bool open(const QString&, const QString&, const QString&, const QString&, int, const QString&) override
    {
        setOpen(true);
        setOpenError(false);
        return true;
    }
    void close() override { setOpen(false); }
    QSqlResult* createResult() const override { return new Result(this, told, given); }

private:
    class Result : public QSqlResult {
    public:
        Result(const QSqlDriver* driver, int told, int given)
            : QSqlResult(driver)
            , told(told)
            , given(given)
        {
        }

    protected:
        bool reset(const QString&) override
        {
            setSelect(true);
            setActive(true);
            setAt(QSql::BeforeFirstRow);
            return true;
        }
        bool fetch(int i) override
        {
            if (i < 0 || i >= given)
                return false;
            setAt(i);
            return true;
        }
        bool fetchFirst() override { return fetch(0); }
        bool fetchLast() override { return fetch(given - 1); }
        QVariant data(int) override { return at(); }
        bool isNull(int) override { return false; }
        int size() override { return told; }
        int numRowsAffected() override { return -1; }
        QSqlRecord record() const override
        {
            QSqlRecord r;
            r.append(QSqlField("n", QMetaType(QMetaType::Int)));
            return r;
        }

    private:
        int told;
        int given;
    };
    int told;
    int given;
};

}

// What a list shows when a statement of its own fails: a totals statement ended beside its rows, a reader whose
// session the server ended while it waited for the next search, a later page that failed, a page cut short; and
// what a caller that needs every row now gets while a view only paints the list.
class TestListFailures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        clearTables();
        exec("DELETE FROM `step_item`");
    }

    // The totals of a search are read after its rows; when that statement ends mid-way (its session ended from
    // another one), the totals of the search before must not stay beside the new rows: they show nothing, and the
    // next search shows its own again.
    void totalsThatFailShowNoFigure_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("payments") << "pay";
        QTest::newRow("deliveries") << "delivery";
        QTest::newRow("batch window") << "steps";
    }
    void totalsThatFailShowNoFigure()
    {
        QFETCH(QString, list);
        ThroughProxy link;
        OtherSession other;
        const auto endHeldStatement = [&] {
            QTRY_VERIFY_WITH_TIMEOUT(link.proxy->heldSession() > 0, 60000);
            QVERIFY(other.end({ link.proxy->heldSession() }));
            link.proxy->holdStatementContaining(QByteArray());
        };
        if (list == "steps") {
            exec("INSERT INTO `step_item` (`order_item_id`, `name`, `quantity`, `money`, `start_time`) SELECT `seq`, "
                 "'下料', 1, 2, TIMESTAMP('2024-03-01') + INTERVAL `seq` HOUR FROM `seq_1_to_300`");
            exec("INSERT INTO `step_item` (`order_item_id`, `name`, `quantity`, `money`, `start_time`) SELECT `seq`, "
                 "'下料', 1, 5, NOW() - INTERVAL `seq` SECOND FROM `seq_1_to_3`");
            StaMake window;
            QTRY_COMPARE_WITH_TIMEOUT(window.lMoneySum->text(), QString("15.00"), 60000);
            window.searchPanel->tbShowAll->click();
            QTRY_COMPARE_WITH_TIMEOUT(window.lMoneySum->text(), QString("615.00"), 60000);
            link.proxy->holdStatementContaining(StepItemModel::sumsStatement(QString()).toUtf8());
            window.tbToday->click();
            endHeldStatement();
            if (QTest::currentTestFailed())
                return;
            QTRY_COMPARE_WITH_TIMEOUT(window.view->model()->rowCount(), 3, 60000);
            QTRY_VERIFY2_WITH_TIMEOUT(window.lMoneySum->text().isEmpty() && window.lQuantitySum->text().isEmpty()
                    && window.searchPanel->lMoney->text().isEmpty(),
                qPrintable("the sums of the list before stay: " + window.lMoneySum->text()), 60000);
            window.tbToday->click();
            QTRY_COMPARE_WITH_TIMEOUT(window.lMoneySum->text(), QString("15.00"), 60000);
            return;
        }
        threeRecords(list);
        RecordList records(list);
        QTRY_COMPARE_WITH_TIMEOUT(records.total->text(), QString("33.00"), 60000);
        link.proxy->holdStatementContaining(
            (list == "pay" ? PayModel::totalsStatement(QString()) : DeliveryModel::costTotalStatement(QString()))
                .toUtf8());
        records.search("首付");
        endHeldStatement();
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(records.rows->rowCount(), 1, 60000);
        QTRY_VERIFY2_WITH_TIMEOUT(records.total->text().isEmpty(),
            qPrintable("the total of the list before stays: " + records.total->text()), 60000);
        records.search("尾款");
        QTRY_COMPARE_WITH_TIMEOUT(records.rows->rowCount(), 2, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(records.total->text(), QString("23.00"), 60000);
    }

    // The rows of a search fail (the link drops under their page) while its totals, read after them, come whole:
    // totals beside a list that could not be read show nothing, neither these nor the last list's.
    void noTotalsBesideAListThatFailed_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("payments") << "pay";
        QTest::newRow("deliveries") << "delivery";
        QTest::newRow("batch window") << "steps";
        QTest::newRow("stock statistics") << "stock_in";
    }
    void noTotalsBesideAListThatFailed()
    {
        QFETCH(QString, list);
        ThroughProxy link;
        // A page's statement, and no totals' one, ends in its rows' limit.
        const QByteArray page = " LIMIT ";
        QList<QWidget*> totals;
        std::unique_ptr<StaMake> batch;
        std::unique_ptr<RecordList> records;
        std::unique_ptr<StaInventory> stock;
        const QAbstractItemModel* rows = nullptr;
        std::function<void()> search;
        if (list == "steps") {
            exec("INSERT INTO `step_item` (`order_item_id`, `name`, `quantity`, `money`, `start_time`) SELECT `seq`, "
                 "'下料', 1, 2, NOW() - INTERVAL `seq` SECOND FROM `seq_1_to_3`");
            batch = std::make_unique<StaMake>();
            QTRY_COMPARE_WITH_TIMEOUT(batch->lMoneySum->text(), QString("6.00"), 60000);
            totals
                = { batch->lMoneySum, batch->lQuantitySum, batch->searchPanel->lMoney, batch->searchPanel->lQuantity };
            rows = batch->view->model();
            search = [&batch] { batch->searchPanel->tbShowAll->click(); };
        } else if (list == "stock_in") {
            exec("DELETE FROM `stock_in`");
            exec("INSERT INTO `stock_in` (`code`, `handler`, `money`, `in_date`) SELECT CONCAT('RK', `seq`), '王', 10, "
                 "CURDATE() FROM `seq_1_to_3`");
            stock = std::make_unique<StaInventory>();
            stock->rbStockIn->click();
            QTRY_COMPARE_WITH_TIMEOUT(stock->lMoney->text(), QString("30.00元"), 60000);
            totals = { stock->lMoney };
            rows = stock->basicTable();
            search = [&stock] { stock->leKeywords->setText("RK"); };
        } else {
            threeRecords(list);
            records = std::make_unique<RecordList>(list);
            QTRY_COMPARE_WITH_TIMEOUT(records->total->text(), QString("33.00"), 60000);
            totals = { records->total };
            rows = records->rows;
            search = [&records] { records->search("尾款"); };
        }
        link.proxy->cutStatementContaining(page);
        search();
        QVERIFY(TestSupport::waitForList(rows));
        QCoreApplication::sendPostedEvents();
        QVERIFY(TestSupport::waitForList(rows));
        link.proxy->cutStatementContaining(QByteArray());
        QCOMPARE(rows->rowCount(), 0);
        for (QWidget* total : totals) {
            const QString shown = total->property("text").toString();
            QVERIFY2(
                shown.isEmpty(), qPrintable(total->objectName() + " shows " + shown + " beside a list that failed"));
        }
    }

    // The same for the totals the statistics window reads beside its three lists, on the window's own connection:
    // a totals statement whose link drops shows no figure, neither 0 nor the last list's.
    void statisticsTotalsThatFailShowNoFigure_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("statement");
        QTest::newRow("orders") << "orders"
                                << "COALESCE(SUM(`money_sum`), 0), COALESCE(SUM(`money_get`), 0)";
        QTest::newRow("lines") << "lines"
                               << "COALESCE(SUM(`line_money`), 0)";
        QTest::newRow("cutting rows") << "cutting"
                                      << "COALESCE(SUM(`cut_count`), 0)";
    }
    void statisticsTotalsThatFailShowNoFigure()
    {
        QFETCH(QString, panel);
        QFETCH(QString, statement);
        addOrder("A", 100);
        addOrder("B", 50);
        ThroughProxy link;
        StatisticWindow window;
        auto* orders = window.findChild<StaOrder*>();
        auto* lines = window.findChild<StaOrderItem*>();
        auto* cutting = window.findChild<StaOutItem*>();
        QVERIFY(orders && lines && cutting);
        const QList<QLabel*> totals = panel == "orders" ? QList<QLabel*> { orders->lMoneySum, orders->lMoneyGet }
            : panel == "lines"                          ? QList<QLabel*> { lines->lMoney, lines->lPdtCount }
                                                        : QList<QLabel*> { cutting->lQuantity, cutting->lCount };
        // The orders of a customer, and the lines, rows and totals after them, come from the lists' own threads.
        const auto read = [&] {
            return TestSupport::waitForList(orders->view->model()) && TestSupport::waitForList(lines->view->model())
                && TestSupport::waitForList(cutting->view->model());
        };
        orders->filterByCustomers({ "张三" });
        QVERIFY(read());
        QTRY_COMPARE_WITH_TIMEOUT(orders->lMoneySum->text(), QString("150.00元"), 60000);
        for (QLabel* total : totals)
            QTRY_VERIFY2_WITH_TIMEOUT(!total->text().isEmpty(), qPrintable(total->objectName()), 60000);
        link.proxy->cutStatementContaining(statement.toUtf8());
        orders->filterByCustomers({ "张三" });
        QVERIFY(read());
        for (QLabel* total : totals)
            QTRY_VERIFY2_WITH_TIMEOUT(
                total->text().isEmpty(), qPrintable(total->objectName() + " shows " + total->text()), 60000);
    }

    // A list's reader keeps its connection between searches. The server ends that session while it waits (its
    // idle limit overnight, a restart, an administrator): the next search opens it again and reads whole, its
    // rows and its totals.
    void idleReaderEndedReadsWhole_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("order list") << "orders";
        QTest::newRow("payments") << "pay";
    }
    void idleReaderEndedReadsWhole()
    {
        QFETCH(QString, list);
        OtherSession other;
        const TestSupport::NewConnections opened;
        if (list == "orders") {
            QCOMPARE(manyOrders(300).size(), 300);
            OrderView view;
            OrderModel* model = view.orderModel();
            view.doFilter("`customer` = '张三'");
            QTRY_VERIFY_WITH_TIMEOUT(!model->isReadingRows(), 60000);
            QCOMPARE(model->rowCount(), 256);
            const QList<qlonglong> readers = opened.ids();
            QVERIFY(!readers.isEmpty() && readers.first() > 0);
            QVERIFY(other.end(readers));
            view.doFilter("`customer` = '张三' AND `id` > 0");
            QTRY_VERIFY_WITH_TIMEOUT(!model->isReadingRows(), 60000);
            QVERIFY2(model->query().isActive(), qPrintable(model->query().lastError().text()));
            QCOMPARE(model->rowCount(), 256);
            return;
        }
        threeRecords(list);
        RecordList records(list);
        QTRY_COMPARE_WITH_TIMEOUT(records.total->text(), QString("33.00"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(records.rows->rowCount(), 3, 60000);
        const QList<qlonglong> readers = opened.ids();
        QVERIFY(!readers.isEmpty() && readers.first() > 0);
        QVERIFY(other.end(readers));
        records.search("首付");
        QTRY_COMPARE_WITH_TIMEOUT(records.total->text(), QString("10.00"), 60000);
        QCOMPARE(records.rows->rowCount(), 1);
    }

    // A later page that failed (its statement ended while it waited for a table another session still holds)
    // ends the list there: it says it has no more, reads nothing on the window's thread, and a scroll on asks
    // nothing of its reader, instead of asking the failing page at every scroll.
    void laterPageFailedEndsTheList()
    {
        QCOMPARE(manyOrders(300).size(), 300);
        OrderView view;
        OrderModel* model = view.orderModel();
        view.doFilter("`customer` = '张三'");
        QTRY_VERIFY_WITH_TIMEOUT(!model->isReadingRows(), 60000);
        QCOMPARE(model->rowCount(), 256);
        QVERIFY(model->canFetchMore());
        // A statement of the window's own gives up at once instead of waiting for the other session.
        const QVariant patience = scalar("SELECT @@SESSION.lock_wait_timeout");
        QVERIFY(exec("SET SESSION lock_wait_timeout = 1"));
        const auto restore
            = qScopeGuard([&] { exec(QString("SET SESSION lock_wait_timeout = %1").arg(patience.toLongLong())); });
        OtherSession other;
        QVERIFY(other.run("LOCK TABLES `order` WRITE"));
        model->fetchMore();
        QVERIFY(model->isReadingRows());
        const qlonglong reader = other.waitingReader();
        QVERIFY(reader > 0);
        const qlonglong sent = TestSupport::statementsSent();
        QVERIFY(other.run("KILL QUERY ?", { reader }));
        QTRY_VERIFY_WITH_TIMEOUT(!model->isReadingRows(), 60000);
        QCOMPARE(TestSupport::statementsSent() - sent, 0);
        QVERIFY(!model->canFetchMore());
        model->fetchMore();
        QVERIFY2(!model->isReadingRows(), "the failed page is asked for again");
        QCOMPARE(model->rowCount(), 256);
        QCOMPARE(TestSupport::statementsSent() - sent, 0);
    }

    // A view paints a list only (a row whose page was dropped is empty until it comes from the list's reader), but
    // a caller that needs every row now (an export, a print) gets each row's values, also while a view paints.
    void everyRowNowWhileShown()
    {
        const int count = 8000;
        const QList<int> ids = manyOrders(count);
        QCOMPARE(ids.size(), count);
        XSqlTabelModel model;
        model.setTable("order");
        model.setReadInPages(true);
        model.setSort(model.fieldIndex("id"), Qt::AscendingOrder);
        QVERIFY(model.select());
        QCOMPARE(XSqlTabelModel::fetchAll(&model), count);
        QTableView view;
        view.setModel(&model);
        const int code = model.fieldIndex("code");
        QVariant now;
        QVariant shown = "not read";
        ListPages::whileShown(&view, [&] {
            const XSqlTabelModel::FetchNow every(&model);
            now = model.index(100, code).data();
        });
        ListPages::whileShown(&view, [&] { shown = model.index(600, code).data(); });
        QCOMPARE(now.toString(), QString("N00101"));
        // The fixture shows the case: the page of those rows was dropped, and painting does not read it here.
        QVERIFY2(shown.isNull(), qPrintable(shown.toString()));
        QTRY_COMPARE_WITH_TIMEOUT(model.index(600, code).data().toString(), QString("N00601"), 60000);
    }

    // A page whose rows stop before the number the server told, without an error, did not come whole: it is a
    // failed page, never a short list taken as the whole of it.
    void pageCutShortIsAFailedPage_data()
    {
        QTest::addColumn<int>("told");
        QTest::addColumn<int>("given");
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole") << 5 << 5 << true;
        QTest::newRow("cut short by one row") << 5 << 4 << false;
        QTest::newRow("no row of five") << 5 << 0 << false;
        QTest::newRow("number of rows not told") << -1 << 3 << true;
    }
    void pageCutShortIsAFailedPage()
    {
        QFETCH(int, told);
        QFETCH(int, given);
        QFETCH(bool, whole);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(new CutShortDriver(told, given), "cut_short");
            QVERIFY(db.open());
            const XSqlTabelModel::FirstPage page = XSqlTabelModel::readPage(db, "SELECT `n` FROM `rows`");
            QCOMPARE(page.ok, whole);
            QCOMPARE(page.rows, whole ? given : 0);
            QCOMPARE(page.error.isValid(), !whole);
            db.close();
        }
        QSqlDatabase::removeDatabase("cut_short");
    }
};

QTEST_MAIN(TestListFailures)
#include "tst_listfailures.moc"
