/*
 * Exercises the order records against a real test database: tests store rows with SQL helpers or
 * through the models, call the model, then read the tables or the produced HTML back. The database
 * is set up once, and init() clears the orders and uninstalls the line service before each test
 * function and data row, so row counts and code numbers start afresh. Code that belongs to the
 * order entry module is reached through OrderItemService; a test that needs it installs its own
 * local TestLineService, which returns predictable texts and can be told to fail part way through
 * a removal.
 */
#include "extcostmodel.h"
#include "globalparam.h"
#include "orderitemrow.h"
#include "orderitemservice.h"
#include "ordermodel.h"
#include "orderstest.h"

#include <QColor>
#include <QSqlDatabase>
#include <QSqlRecord>

using namespace OrdersTest;

namespace {
// Removes an order's lines as the order entry module does, failing on the line it is told to.
class TestLineService : public OrderItemService {
public:
    // Id of the line whose removal is refused. The default -1 equals no stored line id, so nothing
    // fails until a test sets it.
    int failOn = -1;
    // Ids in the order their removal was tried. It keeps growing over several calls, so a test
    // that compares it after a failed run has to clear it first.
    QList<int> removed;
    // Deletes the lines one by one in id order and stops at the first failure. Lines before the
    // failing one are already deleted by then and are not put back here, so undoing them is left
    // to the caller; removeWithItems() checks exactly that.
    bool removeByOrderId(int orderId) override
    {
        QSqlQuery q;
        if (!q.exec(QString("SELECT `id` FROM `order_item` WHERE `order_id` = %1 ORDER BY `id`").arg(orderId)))
            return false;
        // The ids are read to the end before the first delete, so no row is deleted while the
        // select is still being stepped through.
        QList<int> lineIds;
        while (q.next())
            lineIds << q.value(0).toInt();
        for (int lineId : std::as_const(lineIds)) {
            // Checked before the id is noted, so a refused line does not show up in removed.
            if (lineId == failOn)
                return false;
            removed << lineId;
            if (!exec(QString("DELETE FROM `order_item` WHERE `id` = %1").arg(lineId)))
                return false;
        }
        return true;
    }
    // The cell text carries the line id, so a test can tell which line a fragment in the finished
    // page was made for.
    QHash<int, QString> doorCellsHtml(const QList<int>& lineIds) override
    {
        QHash<int, QString> out;
        for (int id : lineIds)
            out.insert(id, QString("<td>cells %1</td>\n").arg(id));
        return out;
    }
    QHash<int, QString> picHtml(const QList<int>& lineIds) override
    {
        QHash<int, QString> out;
        for (int id : lineIds)
            out.insert(id, QString("pic %1").arg(id));
        return out;
    }
    // Two glass rows a line, in texts ready for a page.
    QHash<int, GlassText> glassText(const QList<int>& lineIds) override
    {
        // The inner lists run in parallel: the first entries form one row, the second entries the
        // next. The areas fit the sizes, 0.8 x 0.6 x 2 = 0.96 and 0.7 x 0.5 x 1 = 0.35. The empty
        // last text is there on purpose, to show what an empty cell becomes on the page.
        QHash<int, GlassText> out;
        for (int id : lineIds)
            out.insert(
                id, { { "玻璃 a", "玻璃 b" }, { "800x600=2", "700x500=1" }, { "0.96", "0.35" }, { "透明", "" } });
        return out;
    }
};

// Returns the id of the new line, or -1 when the insert fails. The price is fixed at 10 and is not
// tied to money or quantity, so tests can pick sums freely. The order code and customer held on
// the line stay empty; tests of forms that print them fill them in with an UPDATE.
int insertLine(int orderId, const QString& name, double money, double quantity = 1, const QString& description = "")
{
    QSqlQuery q;
    q.prepare("INSERT INTO `order_item` (`order_id`, `name`, `code`, `spec`, `description`, `quantity`, `unit`, "
              "`price`, `money`, `order_code`, `customer`) VALUES (?, ?, 'C1', 'S1', ?, ?, '平方', 10, ?, '', '')");
    q.addBindValue(orderId);
    q.addBindValue(name);
    q.addBindValue(description);
    q.addBindValue(quantity);
    q.addBindValue(money);
    return q.exec() ? q.lastInsertId().toInt() : -1;
}

// Stores a door in two tables: the sizes and count go to door, the colour to door_ext, joined by
// the door's id. The product size is built from the measures, so 1200 and 2100 give "1200x2100".
void insertDoor(int lineId, int width, int height, int count, const QString& color)
{
    QSqlQuery q;
    q.prepare(
        "INSERT INTO `door` (`order_item_id`, `width`, `height`, `count`, `product_size`) VALUES (?, ?, ?, ?, ?)");
    q.addBindValue(lineId);
    q.addBindValue(width);
    q.addBindValue(height);
    q.addBindValue(count);
    q.addBindValue(QString("%1x%2").arg(width).arg(height));
    q.exec();
    // Must be read before the query object is prepared again for door_ext, because the id belongs
    // to the insert just run.
    const int doorId = q.lastInsertId().toInt();
    q.prepare("INSERT INTO `door_ext` (`door_id`, `color`) VALUES (?, ?)");
    q.addBindValue(doorId);
    q.addBindValue(color);
    q.exec();
}

// The usage text matters to the results: reCalculateMoneyWritesOnlyMoney() stores one payment with
// another usage and one with this default, and getPaidMoney() tells them apart.
void insertPay(int orderId, double money, const QString& usage = "货款")
{
    QSqlQuery q;
    q.prepare("INSERT INTO `pay` (`order_id`, `pay_money`, `usage`) VALUES (?, ?, ?)");
    q.addBindValue(orderId);
    q.addBindValue(money);
    q.addBindValue(usage);
    q.exec();
}

// Goes through ExtCostModel instead of SQL, so the order must already be stored: saving a cost
// under a missing order is refused.
void insertCost(int orderId, double money, const QString& reason)
{
    ExtCostModel cost(-1);
    cost.order_id = orderId;
    cost.money = money;
    cost.reason = reason;
    cost.unit = "件";
    // A failing QVERIFY returns from this helper only. The test is marked as failed, but its
    // function goes on after the call.
    QVERIFY(cost.save());
}
}

// Order records and their columns, codes, money and payment progress, deletion with its copy,
// and the HTML fragments of the print forms.
class TestOrderModel : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. When it fails, Qt Test skips the test functions, so none of them
    // runs without a database.
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        clearOrders();
        // The services are local objects of the test functions, so a pointer left from the
        // previous test would point to a destroyed object. removeWithItems() also relies on
        // starting with no service installed.
        OrderItemService::install(nullptr);
    }

    // Saves a record with texts that break carelessly built SQL (a quote, a backslash, a line
    // break) and reads it back twice: by column position and through a newly loaded record.
    void saveAndLoadByPosition()
    {
        OrderModel order(-1);
        order.code = "QN20240305-1";
        order.customer = "O'Brien \\ 门窗";
        order.order_content = "推拉窗<b>";
        order.money_sum = 1234.5;
        order.money_get = 100;
        // Matches the money above, 100 / (1234.5 - 34.5) = 0.083, cut to two decimals. It is set
        // by hand here, and the test expects the stored value to be the one assigned.
        order.pay_status = 0.08;
        order.process_status = 0.5;
        order.order_description = "加急";
        order.order_date = QDate(2024, 3, 5);
        order.due_date = QDate(2024, 3, 20);
        order.priority = 2;
        order.note = "送货\n上门";
        order.user = "小王";
        order.print = "可以生产";
        order.money_cut = 34.5;
        QVERIFY(order.save());
        QVERIFY(order.id > 0);
        QVERIFY(order.save()); // second save updates the stored row
        QCOMPARE(rowCount("order"), 1);

        // The list reads cells by position: check the columns where the list expects them.
        QSqlQuery q(QString("SELECT * FROM `order` WHERE `id` = %1").arg(order.id));
        QVERIFY(q.next());
        QCOMPARE(q.value(OrderModel::ColCode).toString(), order.code);
        QCOMPARE(q.value(OrderModel::ColCustomer).toString(), order.customer);
        QCOMPARE(q.value(OrderModel::ColMoneySum).toDouble(), 1234.5);
        QCOMPARE(q.value(OrderModel::ColPayStatus).toDouble(), 0.08);
        QCOMPARE(q.value(OrderModel::ColDescription).toString(), QString("加急"));
        QCOMPARE(q.value(OrderModel::ColOrderDate).toDate(), QDate(2024, 3, 5));
        QCOMPARE(q.value(OrderModel::ColPrint).toString(), QString("可以生产"));
        QCOMPARE(q.value(OrderModel::ColMoneyCut).toDouble(), 34.5);

        const OrderModel loaded(order.id);
        QCOMPARE(loaded.customer, order.customer);
        QCOMPARE(loaded.note, order.note);
        QCOMPARE(loaded.due_date, order.due_date);
        QCOMPARE(loaded.user, order.user);
        // No line was stored for this order, so loading must give an empty list.
        QVERIFY(loaded.items.isEmpty());
    }

    // A record loaded for an id without a row keeps the id it was asked for and has empty fields,
    // so the id alone does not prove that the order exists. With -1 the record stands for a new
    // order and has no lines.
    void missingRowKeepsIdAndNewOrderRunsNothing()
    {
        const OrderModel missing(987654);
        QCOMPARE(missing.id, 987654);
        QVERIFY(missing.code.isEmpty());
        const OrderModel fresh(-1);
        QCOMPARE(fresh.id, -1);
        QVERIFY(fresh.items.isEmpty());
    }

    // setNew() turns a loaded order into a new one: customer and date stay, the money goes back to
    // 0, and the next save() inserts a row instead of updating the old one.
    void setNewKeepsCustomerAndInsertsAgain()
    {
        const int id = insertOrder("A-1", "张三", "2024-03-05", 500);
        OrderModel order(id);
        order.setNew();
        QCOMPARE(order.customer, QString("张三"));
        QCOMPARE(order.order_date, QDate(2024, 3, 5));
        QCOMPARE(order.money_sum, 0.0);
        // The copy needs a code of its own, because save() refuses one that is already stored.
        order.code = "A-2";
        QVERIFY(order.save());
        QVERIFY(order.id != id);
        QCOMPARE(rowCount("order"), 2);
    }

    void saveWritesOnlyChangedColumns()
    {
        const int id = insertOrder("A-1", "张三", "2024-03-05", 1000, 0);
        // Loaded before the writes below, so from then on this record holds outdated values for
        // the release, the work note and the process status. If save() wrote all columns, it would
        // put those old values back.
        OrderModel order(id);
        // Another workstation releases the order and writes a work note meanwhile.
        QVERIFY(OrderModel::setCanProduce(id, true));
        QVERIFY(OrderModel::setDescription(id, "别处写的"));
        OrderModel::setProcessStatus(id, 0.75);
        order.note = "本机改的";
        QVERIFY2(order.save(), qPrintable(order.saveMessage()));
        QCOMPARE(
            scalar(QString("SELECT `print` FROM `order` WHERE `id` = %1").arg(id)).toString(), QString("可以生产"));
        QCOMPARE(scalar(QString("SELECT `order_description` FROM `order` WHERE `id` = %1").arg(id)).toString(),
            QString("别处写的"));
        QCOMPARE(scalar(QString("SELECT `process_status` FROM `order` WHERE `id` = %1").arg(id)).toDouble(), 0.75);
        QCOMPARE(scalar(QString("SELECT `note` FROM `order` WHERE `id` = %1").arg(id)).toString(), QString("本机改的"));
    }

    // save() must report the clash instead of quietly choosing another number: the error is
    // Duplicate, the message names the code for the user, and the table still holds just the first
    // order.
    void typedCodeAlreadyStoredIsRefused()
    {
        insertOrder("QN20240305-3", "张三", "2024-03-05");
        OrderModel order(-1);
        order.code = "QN20240305-3";
        order.order_date = QDate(2024, 3, 5);
        QVERIFY(!order.save());
        QCOMPARE(order.saveError(), Record::Duplicate);
        QVERIFY(order.saveMessage().contains("QN20240305-3"));
        QCOMPARE(rowCount("order"), 1);
        QCOMPARE(scalar("SELECT `code` FROM `order`").toString(), QString("QN20240305-3"));
    }

    // Progress is get / (sum - cut) with two decimals: 500 / (1100 - 100) = 0.5. It is not limited
    // to the range 0 to 1, since overpaying gives 1.2 and a discount beyond the total gives 50 /
    // (100 - 200) = -0.5. When sum equals cut the result is 0, even if something was paid, so
    // there is no division by zero.
    void payProgress_data()
    {
        QTest::addColumn<double>("sum");
        QTest::addColumn<double>("cut");
        QTest::addColumn<double>("get");
        QTest::addColumn<double>("expected");
        QTest::newRow("35 percent") << 1000.0 << 0.0 << 345.0 << 0.35;
        QTest::newRow("34.49 rounds down") << 1000.0 << 0.0 << 344.9 << 0.34;
        QTest::newRow("overpaid") << 1000.0 << 0.0 << 1200.0 << 1.2;
        QTest::newRow("with discount") << 1100.0 << 100.0 << 500.0 << 0.5;
        QTest::newRow("discount beyond total") << 100.0 << 200.0 << 50.0 << -0.5;
        QTest::newRow("nothing to pay") << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("paid but nothing to pay") << 300.0 << 300.0 << 50.0 << 0.0;
    }
    void payProgress()
    {
        QFETCH(double, sum);
        QFETCH(double, cut);
        QFETCH(double, get);
        QFETCH(double, expected);
        // Mind the order of the arguments: payProgress() takes the paid money first, while
        // insertOrder() below takes the sum first and the paid money second.
        QCOMPARE(OrderModel::payProgress(get, sum, cut), expected);

        // The stored progress, from the stored money, agrees with the computed one.
        const int id = insertOrder("P-1", "张三", "2024-03-05", sum, get, cut);
        QVERIFY(OrderModel::updatePayStatus(id, -1));
        QCOMPARE(scalar(QString("SELECT `pay_status` FROM `order` WHERE `id` = %1").arg(id)).toDouble(), expected);
    }

    // Recomputes the money of an order from its lines, extra costs and payments, and checks that
    // the release, the work note and the discount stay as stored.
    void reCalculateMoneyWritesOnlyMoney()
    {
        const int id = insertOrder("M-1", "张三", "2024-03-05", 0, 0, 100);
        insertLine(id, "推拉窗", 600);
        insertLine(id, "平开门", 400.5);
        insertCost(id, 99.5, "安装费");
        insertPay(id, 300, "订金");
        insertPay(id, 200);
        insertPay(id + 1, 999); // another order's payment
        // Stored by another workstation after nothing here was loaded: must survive the recompute.
        QVERIFY(OrderModel::setCanProduce(id, true));
        QVERIFY(OrderModel::setDescription(id, "加急"));
        QVERIFY(OrderModel::reCalculateMoney(id));
        QSqlQuery q(QString("SELECT `money_sum`, `money_get`, `pay_status`, `print`, `order_description`, `money_cut` "
                            "FROM `order` WHERE `id` = %1")
                        .arg(id));
        QVERIFY(q.next());
        // The lines and the extra cost together: 600 + 400.5 + 99.5 = 1100. The discount is not
        // taken off here; it counts only in the progress.
        QCOMPARE(q.value(0).toDouble(), 1100.0);
        // Both payments of this order, 300 + 200. The 999 stored under the next id must not be in
        // it.
        QCOMPARE(q.value(1).toDouble(), 500.0);
        QCOMPARE(q.value(2).toDouble(), 0.5); // 500 of 1100 - 100
        QCOMPARE(q.value(3).toString(), QString("可以生产"));
        QCOMPARE(q.value(4).toString(), QString("加急"));
        QCOMPARE(q.value(5).toDouble(), 100.0);

        const OrderModel order(id);
        // Only the payment with the usage given explicitly is counted here. The 200 with the
        // default usage is left out, although money_get includes it.
        QCOMPARE(order.getPaidMoney(), 300.0);
        QCOMPARE(order.getExtCostMoney(), 99.5);
        QCOMPARE(order.getExtCostReasons(), QStringList { "安装费" });
        QCOMPARE(OrderModel::getItemCount(id), 2);
        // Adds up the quantity column, 1 + 1, whereas getItemCount() counts rows. The two agree
        // here because both lines have quantity 1.
        QCOMPARE(OrderModel::getQuantitySum(id), 2.0);
        // An order without anything to pay stores 0, not an error.
        const int empty = insertOrder("M-2", "李四", "2024-03-05");
        // If ids run on without a gap, this order has the id that the 999 was stored under. The
        // result is the same either way: the sum to pay is 0, so the progress is 0 however much
        // was paid.
        QVERIFY(OrderModel::reCalculateMoney(empty));
        QCOMPARE(scalar(QString("SELECT `pay_status` FROM `order` WHERE `id` = %1").arg(empty)).toDouble(), 0.0);
    }

    // The order record holds its lines in id order; loading them again replaces them, never adds to them.
    void itemsFollowTheLines()
    {
        const int id = insertOrder("I-1", "张三", "2024-03-05");
        // Its line is stored between the two lines of the first order, so a load that ignores the
        // order id would show it in the middle of the list.
        const int other = insertOrder("I-2", "张三", "2024-03-05");
        const int a = insertLine(id, "推拉窗", 600);
        insertLine(other, "别单", 1);
        const int b = insertLine(id, "平开门", 400.5);
        OrderModel order(id);
        // Takes the order by reference, so each call describes the lines as they are at that
        // moment, also after loadItems().
        const auto names = [&order] {
            QStringList out;
            for (const OrderItemRow& line : order.items)
                out << QString("%1:%2").arg(line.id).arg(line.name);
            return out;
        };
        QCOMPARE(names(), (QStringList { QString("%1:推拉窗").arg(a), QString("%1:平开门").arg(b) }));
        // Stored after the record was loaded, so it appears only once loadItems() has run. The
        // comparison lists all three lines, so a load that appended would show the first two
        // twice.
        const int c = insertLine(id, "纱窗", 10);
        order.loadItems();
        QCOMPARE(names(),
            (QStringList { QString("%1:推拉窗").arg(a), QString("%1:平开门").arg(b), QString("%1:纱窗").arg(c) }));
    }

    // Line a has a door with count 3 and line b has no door row, which counts as -1: 3 - 1 = 2.
    // Whoever uses this sum has to expect it to be lower than the real number of doors when lines
    // lack one.
    void doorCountSumCountsMissingDoorsAsMinusOne()
    {
        const int id = insertOrder("D-1", "张三", "2024-03-05");
        insertDoor(insertLine(id, "a", 1), 1000, 2000, 3, "白");
        insertLine(id, "b", 1);
        QCOMPARE(OrderModel::getDoorCountSum(id), 2);
    }

    // The code is company code, date, dash and number. The number is one more than what follows
    // the last dash in the code with the highest id of that date, so 7 followed by 5 gives 6, and
    // "A-B-12" gives 13. Without a dash, or with nothing after it, counting starts at 1. A
    // proposal that is already stored is passed over: after 2 and then 1 the proposal would be 2,
    // which is taken, so 3 is given.
    void codes_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QStringList>("stored"); // codes of the date, in id order
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of the date") << "AB" << QStringList() << "AB20240305-1";
        QTest::newRow("no leading zeros") << "AB" << QStringList { "AB20240305-9" } << "AB20240305-10";
        QTest::newRow("latest id counts") << "AB" << QStringList { "AB20240305-7", "AB20240305-5" } << "AB20240305-6";
        QTest::newRow("without dash") << "AB" << QStringList { "X1" } << "AB20240305-1";
        QTest::newRow("ends in dash") << "AB" << QStringList { "X-" } << "AB20240305-1";
        QTest::newRow("last dash counts") << "AB" << QStringList { "A-B-12" } << "AB20240305-13";
        QTest::newRow("empty company code") << "" << QStringList() << "20240305-1";
        QTest::newRow("proposal already typed by hand")
            << "AB" << QStringList { "AB20240305-2", "AB20240305-1" } << "AB20240305-3";
    }
    void codes()
    {
        QFETCH(QString, company);
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        QSqlQuery q;
        // The prefix comes from this row, and an empty company code simply leaves the date in
        // front.
        q.prepare("INSERT INTO `manufacturer` (`name`, `code`) VALUES ('本厂', ?)");
        q.addBindValue(company);
        QVERIFY(q.exec());
        for (const QString& code : stored)
            insertOrder(code, "张三", "2024-03-05");
        // Stored last, so it has the highest id of all. A search that ignored the date would
        // continue from 4 and return 5.
        insertOrder("AB20240306-4", "张三", "2024-03-06"); // another date
        QCOMPARE(OrderModel::newCode(QDate(2024, 3, 5)), expected);
    }

    // Follows the numbers of one date through storing and deleting. Asking alone does not use up a
    // number on the same workstation, but a number that was stored stays used after its order is
    // deleted.
    void codesNextAndAfterDeletion()
    {
        exec("INSERT INTO `manufacturer` (`name`, `code`) VALUES ('本厂', 'QN')");
        const QDate date(2024, 5, 1);
        const QString first = OrderModel::newCode(date);
        QCOMPARE(first, QString("QN20240501-1"));
        // Asked again before it is stored (the form asks on start and on save): the same code.
        QCOMPARE(OrderModel::newCode(date), first);
        const int id = insertOrder(first, "张三", "2024-05-01");
        const QString second = OrderModel::newCode(date);
        QCOMPARE(second, QString("QN20240501-2"));
        const int secondId = insertOrder(second, "张三", "2024-05-01");
        // With the second order gone, the order table holds just number 1 for this date and would
        // by itself lead to 2 again.
        QVERIFY(id > 0 && OrderModel::remove(secondId));
        // The deleted order's code is not handed out again.
        QCOMPARE(OrderModel::newCode(date), QString("QN20240501-3"));
    }

    // Two database connections stand in for two workstations. Unlike a repeated request on one
    // connection, a request from the second one must not get the code already proposed to the
    // first.
    void codesFromTwoWorkstations()
    {
        exec("INSERT INTO `manufacturer` (`name`, `code`) VALUES ('本厂', 'QN')");
        // A clone copies the settings of the default connection but is closed at first, so it has
        // to be opened before use.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "second workstation");
        QVERIFY2(other.open(), qPrintable(other.lastError().text()));
        const QDate date(2024, 6, 1);
        insertOrder("QN20240601-1", "张三", "2024-06-01");
        // Both ask before either stores: they get different codes, neither one stored.
        const QString here = OrderModel::newCode(date);
        const QString there = OrderModel::newCode(date, other);
        QVERIFY(here != there);
        // Compared as sets, because what matters is that 2 and 3 are both handed out, not which
        // side gets which.
        QCOMPARE(QSet<QString>({ here, there }), QSet<QString>({ "QN20240601-2", "QN20240601-3" }));
        // Both store what they were given.
        OrderModel a(-1);
        a.code = here;
        QVERIFY(a.save());
        QSqlQuery q(other);
        // Written as plain SQL so that the row is stored through the second connection.
        q.prepare("INSERT INTO `order` (`code`, `order_date`) VALUES (?, '2024-06-01')");
        q.addBindValue(there);
        QVERIFY(q.exec());
        QCOMPARE(OrderModel::newCode(date, other), QString("QN20240601-4"));
        other.close();
        // The handle is emptied before the connection is removed, because Qt warns when a
        // connection is removed while a QSqlDatabase object still refers to it.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("second workstation");
    }

    // remove() first copies the order to order_delete under the same id, then deletes it. Removing
    // the same id again must succeed without adding a second copy.
    void removeCopiesThenDeletes()
    {
        const int id = insertOrder("R-1", "张三", "2024-03-05", 10);
        QVERIFY(OrderModel::remove(id));
        QCOMPARE(rowCount("order"), 0);
        QCOMPARE(
            scalar(QString("SELECT `code` FROM `order_delete` WHERE `id` = %1").arg(id)).toString(), QString("R-1"));
        // An id with no row copies and deletes nothing and succeeds.
        QVERIFY(OrderModel::remove(id));
        QCOMPARE(rowCount("order_delete"), 1);
    }

    void failedCopyDeletesNothing()
    {
        const int id = insertOrder("R-2", "张三", "2024-03-05");
        // The archive no longer matches the order's columns: the copy fails.
        QVERIFY(exec("ALTER TABLE `order_delete` ADD COLUMN `extra` int"));
        // The result is kept and checked after the extra column is dropped. A QVERIFY right here
        // would leave the function on failure, and the altered archive table would break the
        // deletions in later tests.
        const bool removed = OrderModel::remove(id);
        QVERIFY(exec("ALTER TABLE `order_delete` DROP COLUMN `extra`"));
        QVERIFY(!removed);
        QCOMPARE(rowCount("order"), 1);
        QCOMPARE(rowCount("order_delete"), 0);
    }

    // Goes through three cases on the same order: no service, a service that fails on the second
    // line, and one that succeeds. The first two must leave the tables as they were, otherwise the
    // next case would start from wrong data.
    void removeWithItems()
    {
        TestLineService service;
        const int id = insertOrder("W-1", "张三", "2024-03-05");
        const int l1 = insertLine(id, "a", 1);
        const int l2 = insertLine(id, "b", 2);

        // Without the order entry module's service lines can't be removed: nothing is.
        OrderModel order(id);
        QVERIFY(!order.removeWithItems());
        QCOMPARE(rowCount("order"), 1);

        // A line that can't be removed keeps the whole order, lines included.
        OrderItemService::install(&service);
        // The service deletes line l1 before it refuses l2. Finding two lines afterwards therefore
        // shows that the finished delete was undone too, not merely that the work stopped.
        service.failOn = l2;
        QVERIFY(!order.removeWithItems());
        QCOMPARE(rowCount("order"), 1);
        QCOMPARE(rowCount("order_item"), 2);
        QCOMPARE(rowCount("order_delete"), 0);

        service.failOn = -1;
        // The failed run left l1 in the list; without clearing it, the comparison below would see
        // l1 twice.
        service.removed.clear();
        QVERIFY(order.removeWithItems());
        QCOMPARE(service.removed, QList<int>({ l1, l2 }));
        QCOMPARE(rowCount("order"), 0);
        QCOMPARE(rowCount("order_item"), 0);
        QCOMPARE(rowCount("order_delete"), 1);
    }

    void releaseOwnerAndLookups()
    {
        const int id = insertOrder("L-1", "张三", "2024-03-05", 0, 0, 0, "小王");
        QVERIFY(OrderModel::setCanProduce(id, true));
        QVERIFY(OrderModel::isReleased(id));
        QVERIFY(OrderModel::setCanProduce(id, false));
        QVERIFY(!OrderModel::isReleased(id));
        // Withdrawing the release stores a value other than NULL, so a query must not take "print
        // is not NULL" to mean released.
        QCOMPARE(scalar(QString("SELECT `print` IS NULL FROM `order` WHERE `id` = %1").arg(id)).toInt(), 0);
        QVERIFY(OrderModel::belongsTo(id, "小王"));
        QVERIFY(!OrderModel::belongsTo(id, "小李"));
        // An id without a row counts as belonging to the empty user name, so true here does not
        // mean that the order exists.
        QVERIFY(OrderModel::belongsTo(id + 100, ""));
        QCOMPARE(OrderModel::getCodeById(id), QString("L-1"));
        QCOMPARE(OrderModel::getCustomerById(id), QString("张三"));
        QCOMPARE(OrderModel::getCustomerById(id + 100), QString());
        OrderModel::setMoneyCut(id, 12.5);
        // The column name is passed with its backquotes.
        OrderModel::updateField(id, "`priority`", 3);
        // A new record is loaded for each check, so the values come from the table and not from an
        // object already in memory.
        QCOMPARE(OrderModel(id).money_cut, 12.5);
        QCOMPARE(OrderModel(id).priority, 3.0);
        QCOMPARE(OrderModel::getAllCodes(), QStringList { "L-1" });
    }

    // The sum takes in just the named customers, 100 + 50 = 150, and the quote in one name must
    // not break the query. An empty list gives 0, not the total of all orders, 157.
    void moneySumByCustomers()
    {
        insertOrder("S-1", "O'Brien", "2024-03-05", 100);
        insertOrder("S-2", "张三", "2024-03-05", 50);
        insertOrder("S-3", "李四", "2024-03-05", 7);
        OrderModel list(this);
        QCOMPARE(list.getMoneySumByCustomers({ "O'Brien", "张三" }), 150.0);
        QCOMPARE(list.getMoneySumByCustomers({}), 0.0);
    }

    // Rows are ordered by date, and the two orders of the same day appear in the order they were
    // stored, A2 before A1. If the sort by code had any effect, B would come first.
    void listModelColoursReleasedRowsInDateOrder()
    {
        insertOrder("B", "张三", "2024-03-06");
        insertOrder("A2", "张三", "2024-03-05", 0, 0, 0, "", "可以生产");
        insertOrder("A1", "张三", "2024-03-05", 0, 0, 0, "", "以后生产");
        // Built with a parent object instead of an id, the same class works as a table model for
        // the list and needs select() to fetch its rows.
        OrderModel list(this);
        QVERIFY(list.select());
        list.sort(OrderModel::ColCode, Qt::DescendingOrder); // a header click keeps the order
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(list.data(list.index(0, OrderModel::ColCode)).toString(), QString("A2"));
        QCOMPARE(list.data(list.index(1, OrderModel::ColCode)).toString(), QString("A1"));
        QCOMPARE(list.data(list.index(2, OrderModel::ColCode)).toString(), QString("B"));
        // The release text in the print column decides the colour, and cells of other columns get
        // it too. The second row has a different print text and must return no colour at all, so
        // that the view uses its default.
        QCOMPARE(list.data(list.index(0, 3), Qt::BackgroundRole).value<QColor>(), QColor(210, 230, 210));
        QVERIFY(!list.data(list.index(1, 3), Qt::BackgroundRole).isValid());
        QCOMPARE(list.headerData(OrderModel::ColPrint, Qt::Horizontal).toString(), QString("打印"));
    }

    // Puts one text full of markup into customer, line name, description, door colour, glass note
    // and cost reason, then checks the fragments of the print forms for it. Besides the escaping
    // it fixes the line filter, the number formats and the subtotal row.
    void htmlFragmentsEscapeText()
    {
        // The text already ends in an entity. Escaping has to treat it as plain text and turn it
        // into "&amp;amp;", or the page would show something other than what was typed.
        const QString hostile = "<script>alert('x')</script>&amp;";
        const QString escaped = hostile.toHtmlEscaped();
        const int id = insertOrder("H-1", hostile, "2024-03-05");
        exec(QString("UPDATE `order` SET `due_date` = '2024-03-20' WHERE `id` = %1").arg(id));
        const int line = insertLine(id, hostile, 1234567.5, 12.5, "白色 [备注] " + hostile);
        insertDoor(line, 1200, 2100, 2, hostile);
        // The forms print the order code and customer held on the line itself, which insertLine()
        // leaves empty.
        QSqlQuery copy;
        copy.prepare("UPDATE `order_item` SET `order_code` = 'H-1', `customer` = ? WHERE `id` = ?");
        copy.addBindValue(hostile);
        copy.addBindValue(line);
        QVERIFY(copy.exec());
        QSqlQuery q;
        q.prepare("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`, `color`, `note`) "
                  "VALUES (?, ?, '800x600', 2, 0.96, ?, ?), (?, '中空玻璃', '700x500', 1, 0.35, '', ''), "
                  "(?, '边框', '1200', 2, 2.4, '', '')");
        // Values in the order of the placeholders: line, name, colour and note for the first row,
        // then the line id alone for each of the other two.
        for (const QVariant& v : QVariantList { line, QString("钢化玻璃<b>&"), "透明", hostile, line, line })
            q.addBindValue(v);
        QVERIFY(q.exec());
        insertCost(id, 30, hostile);

        const OrderModel order(id);
        TestLineService service;
        OrderItemService::install(&service);
        // The second list limits the result to certain lines, and an empty one means no limit.
        // Naming a line that is not in the order, as done further down, gives an empty text.
        const QString glass = OrderModel::getOrderListHtml({ id }, {});
        QVERIFY(!glass.contains("<script>"));
        QVERIFY(glass.contains("<td>" + escaped + "</td>"));
        QVERIFY(glass.contains("<td>玻璃 a</td>"));
        QVERIFY(glass.contains("<td>800x600=2</td>"));
        QVERIFY(glass.contains("<td>2024-03-20</td>"));
        // One table row for each of the two glass rows the service returns, both marked with the
        // same line id.
        QCOMPARE(glass.count(QString("<tr data-line=\"%1\">").arg(line)), 2);
        // Comes from the empty colour of the second glass row: an empty text is printed as a space
        // that keeps the cell visible.
        QVERIFY(glass.contains("<td>&nbsp;</td>"));
        QVERIFY(OrderModel::getOrderListHtml({ id }, { line + 1 }).isEmpty());

        const QString rows = order.getItemRowsHtml({});
        QVERIFY(!rows.contains("<script>"));
        // Amounts in full with two decimals, never in exponent form.
        QVERIFY(rows.contains("<td>1234567.50</td>"));
        // The part in square brackets is left out of the description. The spaces on both sides of
        // it remain, hence the two in a row.
        QVERIFY(rows.contains("<td>白色  " + escaped + "</td>")); // plain description
        // The subtotal shows the door count 2, the quantity 12.5 without padding and the money
        // with two decimals.
        QVERIFY(rows.endsWith("<tr><td>小计</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>2</td>"
                              "<td>12.5</td>"
                              "<td>&nbsp;</td><td>1234567.50</td><td>&nbsp;</td></tr>"));
        QVERIFY(order.getItemTableHtml({}).startsWith(
            QString("<tr data-line=\"%1\"><td>H-1</td><td>").arg(line) + escaped + "</td>"));
        // Unlike getOrderListHtml(), this form still returns its subtotal row when the filter
        // leaves no line, with counts of 0 and money of 0.00.
        QCOMPARE(order.getItemRowsHtml({ line + 1 }),
            QString("<tr><td>小计</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>0</td><td>0</td>"
                    "<td>&nbsp;</td><td>0.00</td><td>&nbsp;</td></tr>"));

        const QString costs = order.getExtCostTableHtml();
        QVERIFY(costs.startsWith("<table id=\"extcost\" border=\"1\" >\n"));
        QVERIFY(costs.contains("<td>" + escaped + "</td>\n"));
        QVERIFY(!costs.contains("<script>"));
        // An order without extra costs gives an empty text, not a table without rows.
        QVERIFY(OrderModel(insertOrder("H-2", "x", "2024-03-05")).getExtCostTableHtml().isEmpty());

        const QString doors = OrderModel::getDoorRowsHtml({ id }, {}, false);
        QVERIFY(!doors.contains("<script>"));
        QVERIFY(doors.contains("<td>1</td>\n<td>" + escaped + "</td>\n"));
    }

    // The customer is printed on the first row of an order and replaced by a blank cell while the
    // following rows belong to the same order. A line without a door gets no row.
    void doorRowsRepeatCustomerWhenOrderChanges()
    {
        TestLineService service;
        OrderItemService::install(&service);
        const int a = insertOrder("A", "甲", "2024-03-05");
        const int b = insertOrder("B", "乙", "2024-03-05");
        const int a1 = insertLine(a, "a1", 1);
        insertDoor(a1, 1, 1, 1, "红");
        const int a2 = insertLine(a, "a2", 1);
        insertDoor(a2, 1, 1, 1, "蓝");
        const int b1 = insertLine(b, "b1", 1);
        insertDoor(b1, 1, 1, 1, "绿");
        insertLine(b, "no door", 1);
        exec(QString("UPDATE `order_item` SET `order_code` = 'A', `customer` = '甲' WHERE `order_id` = %1").arg(a));
        exec(QString("UPDATE `order_item` SET `order_code` = 'B', `customer` = '乙' WHERE `order_id` = %1").arg(b));
        // Picks the second cell of each row: the text after the second "<td>", up to its closing
        // tag. For a row that begins "<td>1</td>", "<td>甲</td>" this is 甲.
        auto customerCells = [](const QString& html) {
            QStringList out;
            for (const QString& row : html.split("</tr>\n", Qt::SkipEmptyParts))
                out << row.section("<td>", 2, 2).section("</td>", 0, 0);
            return out;
        };
        // By id: A1, A2, B1; by colour: 红 A1, 绿 B1, 蓝 A2 (colour sort order of the collation).
        QCOMPARE(
            customerCells(OrderModel::getDoorRowsHtml({ a, b }, {}, false)), QStringList({ "甲", "&nbsp;", "乙" }));
        // Sorted by colour, the sequence depends on the collation of the database, so only the
        // number of rows and one line's cells are checked.
        const QString byColor = OrderModel::getDoorRowsHtml({ a, b }, {}, true);
        QCOMPARE(byColor.count("<tr data-line="), 3);
        QVERIFY(byColor.contains(QString("<td>cells %1</td>").arg(a1)));
        QVERIFY(OrderModel::getDoorRowsHtml({}, {}, false).isEmpty());
    }

    // Each row of pictures is a table of its own, which is what lets the style keep a row together
    // on one printed page. Three pictures in two columns give two tables, the second filled up
    // with a cell without a border. With 0 columns the result is empty. The texts "pic #1" to "pic
    // #3" stand for line ids that are not known yet.
    void pictureTable_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no columns") << 0 << QString();
        const QString row
            = "<table style=\"table-layout: fixed; break-inside: avoid; page-break-inside: avoid\">\n<tr>\n";
        QTest::newRow("two columns") << 2
                                     << row + "<td>pic #1</td>\n<td>pic #2</td>\n</tr>\n</table>\n" + row
                + "<td>pic #3</td>\n<td style=\"border: none\"></td>\n</tr>\n</table>\n";
        QTest::newRow("three columns, rows full")
            << 3 << row + "<td>pic #1</td>\n<td>pic #2</td>\n<td>pic #3</td>\n</tr>\n</table>\n";
    }
    void pictureTable()
    {
        QFETCH(int, columns);
        QFETCH(QString, expected);
        TestLineService service;
        OrderItemService::install(&service);
        const int id = insertOrder("P", "甲", "2024-03-05");
        QList<int> lines;
        for (int i = 0; i < 3; ++i)
            lines << insertLine(id, "x", 1);
        // Puts the real ids into the expected text. The # keeps a text that was already replaced
        // from matching again: without it, "pic 1" changed to "pic 2" would be changed once more
        // in the next round.
        for (int i = 0; i < 3; ++i)
            expected.replace(QString("pic #%1").arg(i + 1), QString("pic %1").arg(lines.at(i)));
        // A global setting that init() does not reset, so each data row sets its own value before
        // the HTML is made.
        g_order_confirm_pic_column = columns;
        QCOMPARE(OrderModel(id).getItemsHtml(), expected);
    }

    void extCostRecords()
    {
        const int five = insertOrder("E-5", "甲", "2024-03-05");
        const int six = insertOrder("E-6", "乙", "2024-03-05");
        insertCost(five, 10.5, "A");
        insertCost(five, 20.25, "B\n第二行");
        insertCost(five, -3, "");
        insertCost(six, 1000, "other order");
        // 10.5 + 20.25 - 3 = 27.75: a negative cost lowers the sum, and the 1000 of the other
        // order stays out.
        QCOMPARE(ExtCostModel::getMoneyByOrder(five), 27.75);
        QCOMPARE(ExtCostModel::getReasons(five), QStringList({ "A", "B\n第二行", "" }));
        // Each reason is followed by a semicolon and a line break, the empty one included, so the
        // text ends in a line that holds just a semicolon. Line breaks inside a reason are kept.
        QCOMPARE(ExtCostModel::getReasonsText(five), QString("A;\nB\n第二行;\n;\n"));
        QCOMPARE(ExtCostModel::getIdsByOrderId(five).size(), 3);
        const int seven = insertOrder("E-7", "丙", "2024-03-05");
        QCOMPARE(ExtCostModel::getMoneyByOrder(seven), 0.0);
        QVERIFY(ExtCostModel::getReasonsText(seven).isEmpty());

        ExtCostModel cost(-1);
        cost.order_id = seven;
        cost.money = 5;
        QVERIFY(cost.save());
        cost.money = 6;
        QVERIFY(cost.save());
        // The second save() updated the stored row, so there is still one id for this order.
        QCOMPARE(ExtCostModel::getIdsByOrderId(seven).size(), 1);
        QCOMPARE(ExtCostModel(cost.id).money, 6.0);
        QVERIFY(cost.remove());
        // Removing an id that has no row counts as success, as it does for orders.
        QVERIFY(ExtCostModel::remove(424242));
        QCOMPARE(ExtCostModel::getMoneyByOrder(seven), 0.0);

        // A cost is not stored under an order another workstation removed.
        QVERIFY(OrderModel::remove(seven));
        ExtCostModel late(-1);
        late.order_id = seven;
        late.money = 8;
        QVERIFY(!late.save());
        QCOMPARE(late.saveError(), Record::RowMissing);
        // Three costs of the first order and one of the second. The cost of the third was removed,
        // and the late one must not have been stored.
        QCOMPARE(rowCount("ext_cost"), 4);
    }
};

// Supplies main(), which creates the application object and runs the private slots as tests. The
// moc output is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestOrderModel)
#include "tst_ordermodel.moc"
