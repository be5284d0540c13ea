/*
 * Runs the order line model against a real test database and checks both what the objects report
 * and what the tables hold afterwards. The database is opened once for the whole run and the line
 * tables are emptied before each test function, so a test builds all its own rows. Most tests
 * start from a helper that saves a line with a door and two cutting-list rows, then act through
 * the model and count rows with plain SQL, so a mistake in the model's own reading can't hide one
 * in its writing. Negative ids stand for lines not yet stored, and a successful save replaces them
 * with a positive one.
 */
#include "doorextmodel.h"
#include "doormodel.h"
#include "globalparam.h"
#include "orderitemmodel.h"
#include "outitemmodel.h"
#include "rowtest.h"
#include "stepitemmodel.h"
#include "systemparam.h"
#include "testsupport.h"
#include "transactionguard.h"

#include <QColor>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QtTest>

using namespace RowTest;

// Order line records: round trips, copies, removal with children, print counting, sums and the list model.
class TestOrderItem : public QObject {
    Q_OBJECT

private:
    static qlonglong questions()
    {
        // Reads the server's own statement counter for this connection. The reading is itself a
        // statement, so a difference between two readings includes the cost of measuring. Gives -1
        // when the status can't be read.
        QSqlQuery q;
        return q.exec("SHOW SESSION STATUS LIKE 'Questions'") && q.next() ? q.value(1).toLongLong() : -1;
    }
    static int count(const char* table, const QString& where = "1")
    {
        // The condition is pasted in as SQL text, so callers build it from integers and fixed
        // names. The default of 1 is true for every row and counts the whole table.
        return scalar(QString("SELECT COUNT(*) FROM `%1` WHERE %2").arg(table, where)).toInt();
    }

    // A stored line of the order with a door of the given leaves and two cutting-list rows.
    int storedLine(int orderId, int leaves = 2, const QString& colour = "白")
    {
        // Gives the new line id, or -1 as soon as a step fails. Door fields are set before the
        // save, because that one save stores the line and its door together.
        OrderItemModel line(-1);
        line.order_id = orderId;
        line.name = "平开门";
        line.door()->count = leaves;
        line.door()->setColor(colour);
        if (!line.save())
            return -1;
        // Rows are added after the save, when the line has its final id. No second save follows:
        // addOutItem writes the row to the table itself.
        for (const char* name : { "边框", "玻璃" }) {
            auto* row = new OutItemModel(-1);
            row->name = name;
            row->count = 1;
            row->area = 0.5;
            if (!line.addOutItem(row))
                return -1;
        }
        return line.id;
    }

private slots:
    void initTestCase()
    {
        QString error;
        // On failure QVERIFY2 leaves the function, so the parameters aren't loaded, and Qt Test
        // runs none of the test functions.
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        reloadGlobalParameters();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        // Clearing before a test rather than after it keeps the leftovers of a failed test, which
        // returns early, out of the next one. The caption table isn't in this list, so changed
        // captions outlive the test that changed them. The backticks are needed because order is a
        // reserved word in SQL.
        for (const char* t : { "order_item", "door", "door_ext", "out_item", "step_item", "out_item_label", "order" })
            QVERIFY(exec(QStringLiteral("DELETE FROM `%1`").arg(t)));
    }

    void roundTrip()
    {
        // The negative id is kept as given until the save, which inserts the line and puts the new
        // positive id in its place. The negative order id is ordinary data and must come back
        // unchanged, as must the quote in the name and the line break in the description.
        OrderItemModel line(-5);
        QCOMPARE(line.id, -5);
        line.order_id = -77;
        line.name = "门'1";
        line.code = "K 1";
        line.spec = "2000x1400(2)";
        line.description = "白色[开启:左]\n双开";
        line.quantity = 2.8;
        line.unit = "平方";
        line.price = 120.5;
        line.money = 337.4;
        line.cost = 200;
        line.back = 1;
        line.back_reason = "尺寸错";
        line.order_code = "DD-1";
        line.customer = "张三";
        line.color = "白";
        line.last_print_type = "生产单";
        line.print_count = 3;
        line.door()->width = 1400;
        QVERIFY(line.save());
        QVERIFY(line.id > 0);

        // Views and the order form read these cells by position.
        QSqlQuery row(QString("SELECT * FROM `order_item` WHERE `id` = %1").arg(line.id));
        QVERIFY(row.next());
        // One entry per column in table order, so adding, dropping or moving a column fails here.
        // Both sides are compared as text, which lets the integer 200 match a floating point 200.
        const QVariantList expected { line.id, -77, "门'1", "K 1", "2000x1400(2)", "白色[开启:左]\n双开", 2.8, "平方",
            120.5, 337.4, 200, 1, "尺寸错", "DD-1", "张三", "白", "生产单", 3 };
        QCOMPARE(row.record().count(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(row.value(i).toString(), expected.at(i).toString());

        const OrderItemModel loaded(line.id);
        QCOMPARE(loaded.description, line.description);
        QCOMPARE(loaded.print_count, 3);
        QCOMPARE(loaded.back, 1);
        QCOMPARE(DoorModel(DoorModel::getIdByOrderItemId(line.id)).width, 1400);

        // Loading an id that has no row takes over the id but leaves the other fields as they
        // were, so a caller can't tell from the id alone that the line exists.
        OrderItemModel kept(-1);
        kept.name = "旧";
        kept.load(987654);
        QCOMPARE(kept.id, 987654);
        QCOMPARE(kept.name, QString("旧"));
        QCOMPARE(OrderItemModel::getOrderIdByItemId(987654), -1);
    }

    // Lines read together come out as each line read alone: the first door and its first extra row, the
    // rows in id order, nothing for a line without door data or rows, nothing for an id that is gone; and
    // the reading costs the same few statements for two lines or twenty.
    void readTogetherAsAlone()
    {
        QList<int> orders;
        QList<int> ids;
        for (int o = 0; o < 2; ++o) {
            orders << 7000 + o;
            ids << storedLine(orders.last(), 2, "红") << storedLine(orders.last(), 1, "蓝");
        }
        // Inserted with plain SQL, so it gets neither door nor rows. It belongs to the first order
        // but has the highest id: the position checks below therefore require loadByOrders to
        // return lines by id across orders, not grouped order by order.
        const int bare = insert("INSERT INTO `order_item` (`order_id`, `name`) VALUES (7000, '无门')");
        ids << bare;
        // A second door row and a second extra row: the first of each is the line's.
        const int firstDoor = scalar("SELECT MIN(`id`) FROM `door` WHERE `order_item_id` = ?", { ids.at(0) }).toInt();
        // This door has the higher id and a count of 9. Reading must keep to the first door, so
        // the count checked further down is 2.
        QVERIFY(
            exec("INSERT INTO `door` (`order_item_id`, `count`, `product_size`) VALUES (?, 9, 'late')", { ids.at(0) }));
        QVERIFY(exec("INSERT INTO `door_ext` (`door_id`, `color`) VALUES (?, '迟')", { firstDoor }));

        // Seven ids are asked for and five lines come back: the repeated id gives no second line
        // and the unknown 999999 gives no empty one.
        const OrderItemModel::List byIds = OrderItemModel::loadByIds(ids + QList<int> { ids.at(1), 999999 });
        const OrderItemModel::List byOrders = OrderItemModel::loadByOrders(orders);
        QCOMPARE(int(byIds.size()), ids.size());
        QCOMPARE(int(byOrders.size()), ids.size());
        for (int i = 0; i < ids.size(); ++i) {
            // Each line is read again on its own as the yardstick for both lists, so the two ways
            // of loading are held to the same result without spelling out the values.
            OrderItemModel alone(ids.at(i));
            for (const OrderItemModel::List* list : { &byIds, &byOrders }) {
                OrderItemModel& read = *list->at(i);
                QCOMPARE(read.id, ids.at(i));
                QCOMPARE(read.order_id, alone.order_id);
                QCOMPARE(read.name, alone.name);
                QCOMPARE(read.getDoorCount(), alone.getDoorCount());
                QCOMPARE(read.getProductSize(), alone.getProductSize());
                QCOMPARE(read.door()->getColor(), alone.door()->getColor());
                // The id is joined to the name so that a row from another line shows up, since the
                // stored lines all have rows of the same two names.
                QStringList readRows, aloneRows;
                for (OutItemModel* r : read.outItems())
                    readRows << r->name + "/" + QString::number(r->id);
                for (OutItemModel* r : alone.outItems())
                    aloneRows << r->name + "/" + QString::number(r->id);
                QCOMPARE(readRows, aloneRows);
            }
        }
        QCOMPARE(byIds.at(0)->door()->getColor(), QString("红"));
        QCOMPARE(byIds.at(0)->getDoorCount(), 2);

        // A line read with others that has no rows asks for none later.
        const qlonglong first = questions();
        // Two readings with nothing between them give the cost of measuring alone. Equality with
        // this value later means that outItems sent no statement at all.
        const qlonglong idle = questions() - first;
        const qlonglong before = questions();
        QVERIFY(byIds.back()->outItems().isEmpty());
        QCOMPARE(questions() - before, idle);

        // The same statements for many lines as for a few.
        for (int o = 2; o < 10; ++o) {
            orders << 7000 + o;
            for (int k = 0; k < 2; ++k)
                QVERIFY(storedLine(orders.last()) > 0);
        }
        // Both measurements carry the same cost of reading the counter, so they can be compared
        // directly. The first covers 2 orders with 5 lines; the second covers 10 orders with 5 + 8
        // * 2 = 21 lines. One query per line or per order would make them differ.
        qlonglong start = questions();
        OrderItemModel::loadByOrders(orders.mid(0, 2));
        const qlonglong few = questions() - start;
        start = questions();
        QCOMPARE(int(OrderItemModel::loadByOrders(orders).size()), 21);
        QCOMPARE(questions() - start, few);
    }

    void failuresAreReported()
    {
        OrderItemModel tooLong(-1);
        tooLong.order_id = 1;
        tooLong.name = QString(70, QChar(u'门')); // wider than the column: refused in strict mode
        tooLong.door()->count = 2;
        QVERIFY(!tooLong.save());
        QCOMPARE(tooLong.id, -1);
        QCOMPARE(count("door"), 0); // no door for a line that was never stored

        // The object is loaded while its row exists and the row is then removed behind its back.
        // It still has a positive id, and its save must answer false instead of reporting a change
        // that reached no row.
        const int id = storedLine(1);
        OrderItemModel stale(id);
        QVERIFY(OrderItemModel::remove(id));
        stale.name = "改";
        QVERIFY(!stale.save());
    }

    // A line and its door are stored together or not at all, and a caller's transaction takes them along.
    void allOrNothing()
    {
        // Starting from -7 rather than -1 shows that a failed save restores the id the line had,
        // not a fixed default. The line itself is valid, so the refusal comes from its door and
        // must undo the line as well.
        OrderItemModel line(-7);
        line.order_id = 1;
        line.name = "门";
        line.door()->product_name = QString(70, QChar(u'门')); // the door is refused
        QVERIFY(!line.save());
        QCOMPARE(line.id, -7);
        QCOMPARE(line.door()->id, -1);
        QCOMPARE(count("order_item"), 0);
        QCOMPARE(count("door_ext"), 0);

        // The same object is saved again once its door is valid, which works only if the failed
        // attempt left no half-assigned ids behind.
        line.door()->product_name = "门";
        {
            // The save succeeds inside the caller's transaction but must not commit it. If it did,
            // the rollback would come too late and the line and door would still be counted below.
            TransactionGuard callers;
            QVERIFY(line.save());
            QVERIFY(line.id > 0);
            callers.rollback();
        }
        QCOMPARE(count("order_item"), 0);
        QCOMPARE(count("door"), 0);

        const int id = storedLine(1);
        OrderItemModel copy(id);
        copy.id = -1;
        copy.copyMark = true;
        // The first copied row is acceptable, so the failure comes after a line, a door and a row
        // have been written. All of them must go, leaving the original's 1 line, 1 door and 2
        // rows. The copy mark stays set and the door keeps the original's id, so the object is as
        // it was before the save.
        copy.outItems().last()->name = QString(40, QChar(u'料')); // the second copied row is refused
        QVERIFY(!copy.save());
        QCOMPARE(copy.id, -1);
        QVERIFY(copy.copyMark);
        QCOMPARE(copy.door()->id, DoorModel::getIdByOrderItemId(id));
        QCOMPARE(count("order_item"), 1);
        QCOMPARE(count("door"), 1);
        QCOMPARE(count("out_item"), 2);
    }

    void rowsAndSteps()
    {
        const int id = storedLine(1);
        QVERIFY(exec("INSERT INTO `step_item` (`order_item_id`, `name`) VALUES (?, '下料'), (?, '组装')", { id, id }));
        OrderItemModel line(id);
        // The constructor has already loaded the line, so this call must replace the rows and
        // steps instead of appending to them; appending would give 4 rows.
        line.load(id); // loading twice keeps each row once
        QCOMPARE(line.outItems().size(), 2);
        QCOMPARE(line.workSteps, QStringList({ "下料", "组装" }));

        // This line is never saved. Its row is stored under the negative id, and a second object
        // made with the same id finds it there.
        OrderItemModel temporary(-123);
        auto* row = new OutItemModel(-1);
        row->name = "料";
        QVERIFY(temporary.addOutItem(row));
        QCOMPARE(OrderItemModel(-123).outItems().size(), 1);

        // Clears both the rows held in memory and those in the table, which is why each is
        // checked.
        QVERIFY(line.clearOutItems());
        QVERIFY(line.outItems().isEmpty());
        QCOMPARE(count("out_item", QString("`order_item_id` = %1").arg(id)), 0);

        OrderItemModel fresh(-1);
        // The empty name and the repeat are dropped and the order of first appearance is kept, so
        // four names leave two. The return value is not the number of steps added, which is 2
        // here.
        QCOMPARE(fresh.addWorkSteps({ "下料", "", "组装", "下料" }), 1);
        QCOMPARE(fresh.workSteps, QStringList({ "下料", "组装" }));
    }

    void copyStoresNewRows()
    {
        const int id = storedLine(1);
        OrderItemModel copy(id);
        // The ids are noted before the save because saving a copy gives the same door objects new
        // ids.
        const int doorId = copy.door()->id;
        const int extId = copy.door()->doorExt()->id;
        QCOMPARE(copy.outItems().size(), 2);
        // A copy takes both settings: an id of -1 to insert a new line, and the mark to have its
        // door and rows inserted anew under that line. The save clears the mark again, so that
        // saving once more doesn't copy a second time.
        copy.id = -1;
        copy.copyMark = true;
        QVERIFY(copy.save());
        QVERIFY(copy.id != id);
        QVERIFY(!copy.copyMark);
        QVERIFY(copy.door()->id != doorId);
        QVERIFY(copy.door()->doorExt()->id != extId);
        QCOMPARE(count("door"), 2);
        QCOMPARE(count("door_ext"), 2);
        QCOMPARE(OutItemModel::getIdsByOrderItemId(id).size(), 2);
        QCOMPARE(OutItemModel::getIdsByOrderItemId(copy.id).size(), 2);
        QCOMPARE(OrderItemModel(copy.id).door()->getColor(), QString("白"));
    }

    // A line stored without door data (as lines written by other programs are) is read, shown, saved and
    // copied without getting any: loading writes nothing and reading its door fields makes nothing to store.
    void lineWithoutDoorGetsNone()
    {
        const int id = insert("INSERT INTO `order_item` (`order_id`, `name`, `back`) VALUES (1, '窗纱', 0)");
        QVERIFY(exec("INSERT INTO `out_item` (`order_item_id`, `name`, `count`) VALUES (?, '纱网', 1)", { id }));
        const int lines = count("order_item");
        OrderItemModel line(id);
        QCOMPARE(line.name, QString("窗纱"));
        QCOMPARE(line.outItems().size(), 1);
        // A missing door is reported as -1, which keeps it apart from a door with a count of 0.
        // The leaves of the step source follow the same rule.
        QCOMPARE(line.getDoorCount(), -1);
        QVERIFY(line.getProductSize().isEmpty());
        // The result is ignored on purpose: the call is here because showing a line reads its
        // door, and the counts below prove that this stores nothing.
        line.getPicHtml();
        QCOMPARE(line.stepSource().leaves, -1);
        QCOMPARE(count("door"), 0);
        QCOMPARE(count("door_ext"), 0);
        QCOMPARE(count("order_item"), lines);

        // Neither saving a change to the line nor copying it may store a door, even though the
        // door fields were read just before.
        line.name = "纱窗";
        QVERIFY(line.save());
        OrderItemModel copy(id);
        copy.id = -1;
        copy.copyMark = true;
        QVERIFY(copy.save());
        QCOMPARE(OutItemModel::getIdsByOrderItemId(copy.id).size(), 1);
        QCOMPARE(count("door"), 0);
        QCOMPARE(count("door_ext"), 0);

        // Door data filled in for it is stored.
        line.door()->count = 2;
        QVERIFY(line.save());
        QCOMPARE(DoorModel::getCountByOrderItemId(id), 2);
    }

    void removeWithChildrenLeavesNoOrphans()
    {
        const int id = storedLine(1);
        // The second line is a control. Its rows must survive, so a delete that reaches too far
        // fails as well as one that leaves something behind.
        const int other = storedLine(1);
        QVERIFY(
            exec("INSERT INTO `step_item` (`order_item_id`, `name`) VALUES (?, '下料'), (?, '下料')", { id, other }));
        QVERIFY(OrderItemModel::createOutItemLabels(id));
        // Makes sure there are labels to remove, otherwise the zero count after the removal would
        // prove nothing.
        QVERIFY(count("out_item_label") > 0);
        OrderItemModel line(id);
        QVERIFY(line.removeWithChildren());
        for (const char* table : { "order_item", "step_item", "out_item", "door", "out_item_label" }) {
            const QString column = QString(table) == "order_item" ? "id" : "order_item_id";
            QCOMPARE(count(table, QString("`%1` = %2").arg(column, QString::number(id))), 0);
        }
        // This table has no line id and hangs on the door, so leftovers are found as rows whose
        // door is gone. The count of 1 further down shows that the other line's row is still
        // there.
        QCOMPARE(count("door_ext", "`door_id` NOT IN (SELECT `id` FROM `door`)"), 0);
        QCOMPARE(count("order_item"), 1);
        QCOMPARE(count("step_item"), 1);
        QCOMPARE(count("door_ext"), 1);
    }

    // The print count has a column of its own; the rework mark is never touched by printing.
    void printCountAndReworkApart()
    {
        const int id = storedLine(1);
        QVERIFY(exec("UPDATE `order_item` SET `last_print_type` = '送货单', `print_count` = 4 WHERE `id` = ?", { id }));
        const int doors = count("door");
        // The stored type differs, so the count restarts: from 4 to 1 here and to 2 with the next
        // call. The unknown id is passed over without making the call fail.
        QVERIFY(OrderItemModel::recordPrint({ id, 987654 }, "生产单"));
        QVERIFY(OrderItemModel::recordPrint({ id }, "生产单"));
        OrderItemModel line(id);
        QCOMPARE(line.print_count, 2);
        QCOMPARE(line.last_print_type, QString("生产单"));
        QCOMPARE(line.back, 0);
        QCOMPARE(count("door"), doors); // a missing id gets no door row
        // Going back to the earlier type starts at 1 again; its former count of 4 isn't
        // remembered.
        QVERIFY(OrderItemModel::recordPrint({ id }, "送货单"));
        QCOMPARE(OrderItemModel(id).print_count, 1);
        // The type is stored as plain text, so quotes and SQL words in it come back unchanged.
        QVERIFY(OrderItemModel::recordPrint({ id }, "生产单'; DROP TABLE x; --"));
        QCOMPARE(OrderItemModel(id).last_print_type, QString("生产单'; DROP TABLE x; --"));
    }

    void sumsAndLookups()
    {
        const int order = insert("INSERT INTO `order` (`code`, `customer`) VALUES ('DD-7', '李四')");
        const int a = storedLine(order, 2, "黑");
        const int b = storedLine(order, 4, "白");
        // Has money and a price but no door, so it tells apart the functions that count all lines
        // from those that need door data.
        const int bare = insert(
            "INSERT INTO `order_item` (`order_id`, `quantity`, `money`, `price`) VALUES (?, 1, 10, 5)", { order });
        QVERIFY(exec(
            "UPDATE `order_item` SET `quantity` = 2, `money` = 100, `price` = 12.5 WHERE `id` IN (?, ?)", { a, b }));
        // Doors are 2 + 4, and the line without a door takes nothing away. Quantities are 2 + 2 +
        // 1 = 5 and money is 100 + 100 + 10 = 210.
        QCOMPARE(OrderItemModel::getDoorCountSum(order), 6);
        QCOMPARE(OrderItemModel::getQuantitySum(order), 5.0);
        QCOMPARE(OrderItemModel::getMoneySum(order), 210.0);
        QCOMPARE(OrderItemModel::getMoneySumByOrders({ QString::number(order), "999" }), 210.0);
        // A repeated order is summed once and text that isn't a number is ignored, so the sum
        // stays 210 instead of 420. An empty list gives 0.
        QCOMPARE(OrderItemModel::getMoneySumByOrders({ QString::number(order), QString::number(order), "x" }), 210.0);
        QCOMPARE(OrderItemModel::getMoneySumByOrders({}), 0.0);
        QCOMPARE(OrderItemModel::getIdsByOrderId(order), QList<int>({ a, b, bare }));
        // The line without a door is left out here, unlike in getIdsByOrderId. The flag switches
        // from id order to colour order, and the colours are chosen so that the two orders are
        // opposite.
        QCOMPARE(OrderItemModel::getIdsByOrders({ order }, false), QList<int>({ a, b }));
        QCOMPARE(OrderItemModel::getIdsByOrders({ order }, true), QList<int>({ b, a })); // 白 sorts before 黑
        QCOMPARE(OrderItemModel::getIdsByOrders({}, true), QList<int>());
        // The helper sets neither customer nor order code on the line, so these values have to
        // come from the order row.
        QCOMPARE(OrderItemModel::getCustomerByItemId(a), QString("李四"));
        QCOMPARE(OrderItemModel::getOrderCodeByItemId(a), QString("DD-7"));
        QCOMPARE(OrderItemModel::getOrderIdByItemId(bare), order);
        // The price shared by two lines is listed once. Sorting is by number: as text, 12.50 would
        // come before 5.00.
        QCOMPARE(OrderItemModel::getPriceList(), QStringList({ "5.00", "12.50" }));
    }

    // Sums and prices are money: at the money precision with fixed decimals, never float noise or six digits.
    void moneyOverOrdersAndPrices_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<double>("sum");
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<int>("moneyDecimals");
        QTest::addColumn<int>("lengthDecimals");
        QTest::newRow("float noise") << QList<double> { 0.1, 0.2 } << 0.3 << QStringList { "0.10", "0.20" } << 2 << 2;
        // The sum is rounded once at the end: 1.004 + 1.003 = 2.007 gives 2.01, while rounding
        // each amount first would give 2.00. Both prices become 1.00, so they are merged after
        // rounding.
        QTest::newRow("rounded at the money precision")
            << QList<double> { 1.004, 1.003 } << 2.01 << QStringList { "1.00" } << 2 << 2;
        QTest::newRow("seven digits") << QList<double> { 1234567.5, 0.25 } << 1234567.75
                                      << QStringList { "0.25", "1234567.50" } << 2 << 2;
        // The money precision, not another kind's, where the firm set them apart.
        QTest::newRow("money precision apart from the length precision")
            << QList<double> { 1.0004, 1.0003 } << 2.001 << QStringList { "1.000" } << 3 << 1;
    }
    void moneyOverOrdersAndPrices()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(double, sum);
        QFETCH(QStringList, prices);
        QFETCH(int, moneyDecimals);
        QFETCH(int, lengthDecimals);
        const int money = g_money_precision;
        const int length = g_length_precision;
        // The precisions are globals shared with the other tests. A failing check returns at once,
        // so only a scope guard is sure to put them back.
        const auto restore = qScopeGuard([&] {
            g_money_precision = money;
            g_length_precision = length;
        });
        g_money_precision = moneyDecimals;
        g_length_precision = lengthDecimals;
        const int first = insert("INSERT INTO `order` (`code`) VALUES ('DD-1')");
        const int second = insert("INSERT INTO `order` (`code`) VALUES ('DD-2')");
        // Amounts go to the two orders in turn, so the sum has to be taken across orders.
        for (int i = 0; i < amounts.size(); ++i)
            QVERIFY(exec("INSERT INTO `order_item` (`order_id`, `money`, `price`) VALUES (?, ?, ?)",
                { i % 2 ? second : first, amounts.at(i), amounts.at(i) }));
        QCOMPARE(OrderItemModel::getMoneySumByOrders({ QString::number(first), QString::number(second) }), sum);
        QCOMPARE(OrderItemModel::getPriceList(), prices);
    }

    // An order's lines leave with everything they own; the order row and other orders' lines stay.
    void removeByOrderIdTakesEachLineWithItsChildren()
    {
        const int order = insert("INSERT INTO `order` (`code`) VALUES ('DD-9')");
        const int a = storedLine(order);
        const int b = storedLine(order);
        // Uses the next order id, for which no order row was made; the line must stay, since only
        // the order id on the line decides what is removed.
        const int other = storedLine(order + 1);
        QVERIFY(exec("INSERT INTO `step_item` (`order_item_id`, `name`) VALUES (?, '下料'), (?, '下料'), (?, '下料')",
            { a, b, other }));
        QVERIFY(OrderItemModel::createOutItemLabels(a));
        QVERIFY(OrderItemModel::removeByOrderId(order));
        QCOMPARE(OrderItemModel::getIdsByOrderId(order), QList<int>());
        const QString gone = QString("`order_item_id` IN (%1, %2)").arg(QString::number(a), QString::number(b));
        for (const char* table : { "step_item", "out_item", "door", "out_item_label" })
            QCOMPARE(count(table, gone), 0);
        QCOMPARE(count("door_ext", "`door_id` NOT IN (SELECT `id` FROM `door`)"), 0);
        QCOMPARE(OrderItemModel::getIdsByOrderId(order + 1), QList<int>({ other }));
        QCOMPARE(count("out_item"), 2);
        QCOMPARE(count("step_item"), 1);
        QCOMPARE(count("order", QString("`id` = %1").arg(order)), 1);
        // Removing the lines of an order that has none left counts as success.
        QVERIFY(OrderItemModel::removeByOrderId(order));
    }

    void cleanUps()
    {
        const int order = insert("INSERT INTO `order` (`code`) VALUES ('DD-8')");
        const int kept = storedLine(order);
        // Two kinds of leftovers: a line with a negative order id, which is temporary, and one
        // whose positive order id has no order. deleteTemporary takes only the first, leaving 2
        // lines, and deleteOrphans takes the second.
        storedLine(-5);
        storedLine(order + 1000);
        QVERIFY(OrderItemModel::deleteTemporary());
        QCOMPARE(count("order_item"), 2);
        QVERIFY(OrderItemModel::deleteOrphans());
        QCOMPARE(OrderItemModel::getIdsByOrderId(order), QList<int>({ kept }));
        // Comes after the line clean-ups, so that rows whose line has just gone count as orphans
        // too. The 2 rows left belong to the kept line.
        QVERIFY(OutItemModel::deleteOrphans());
        QCOMPARE(count("out_item"), 2);
    }

    // Captions a user renamed stay; only empty caption cells get the built-in caption.
    void captionsOnlyWhereEmpty()
    {
        // Covers the three cases: a caption with text, an empty one and a NULL one. Constructing
        // the model fills in the last two.
        QVERIFY(exec("UPDATE `order_item_label` SET `spec` = '尺寸(改)', `unit` = '', `money` = NULL"));
        OrderItemModel model(this);
        QCOMPARE(scalar("SELECT `spec` FROM `order_item_label` ORDER BY `id` LIMIT 1").toString(), QString("尺寸(改)"));
        QCOMPARE(scalar("SELECT `unit` FROM `order_item_label` ORDER BY `id` LIMIT 1").toString(), QString("单位"));
        QCOMPARE(scalar("SELECT `money` FROM `order_item_label` ORDER BY `id` LIMIT 1").toString(), QString("金额"));
        // Header sections follow the table's columns counted from 0: id, order_id, name, code,
        // spec.
        QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QString("尺寸(改)"));
    }

    void rowColourByLatestPrint()
    {
        SystemParam::setColor("生产单", QColor("#ff8800"));
        // The second line was never printed and the third has a print type with no colour set;
        // both must fall back to white.
        QVERIFY(exec("INSERT INTO `order_item` (`order_id`, `last_print_type`) VALUES (1, '生产单'), (1, ''), "
                     "(1, '无色单')"));
        OrderItemModel model(this);
        // Sorting by id ties row numbers to the order of insertion, which the checks by row rely
        // on.
        model.setSort(0, Qt::AscendingOrder);
        QVERIFY(model.select());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(0, 2), Qt::BackgroundRole).value<QColor>(), QColor("#ff8800"));
        QCOMPARE(model.data(model.index(1, 2), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
        QCOMPARE(model.data(model.index(2, 2), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
        SystemParam::setColor("生产单", QColor("#0000ff"));
        QVERIFY(model.select()); // a new select sees a changed colour
        QCOMPARE(model.data(model.index(0, 2), Qt::BackgroundRole).value<QColor>(), QColor("#0000ff"));
    }

    void stepSourceOfLine()
    {
        OrderItemModel line(-1);
        line.order_id = 1;
        line.door()->count = 2;
        line.door()->setSuitCount(3);
        QVERIFY(line.save());
        // Two rows have the word for glass in their names, one is a board and the frame is
        // neither. The frame's total of 4000 would stand out at once if it slipped into an area.
        const struct {
            const char* name;
            const char* size;
            int count;
            double total;
            const char* note;
        } rows[] = { { "边框", "2000", 2, 4000, "" }, { "钢化玻璃", "600*800", 2, 0.96, "5mm" },
            { "玻璃", "500*500", 1, 0.25, "磨砂" }, { "面板", "900*400", 1, 0.36, "板注" } };
        for (const auto& r : rows) {
            auto* row = new OutItemModel(-1);
            row->name = r.name;
            row->size = r.size;
            row->count = r.count;
            row->total = r.total;
            row->note = r.note;
            QVERIFY(line.addOutItem(row));
        }
        const StepSource s = line.stepSource();
        QCOMPARE(s.leaves, 2);
        QCOMPARE(s.suits, 3);
        // Panes are the row counts 2 + 1, not multiplied by the 2 leaves or the 3 suits. The area
        // adds the stored totals, 0.96 + 0.25 = 1.21, without multiplying by the count again.
        QCOMPARE(s.glassPanes, 3);
        QCOMPARE(s.glassArea, 1.21);
        QCOMPARE(s.glassList, QString("5mm\n磨砂"));
        // Each entry is the size followed by the row's count, one per line in row order; the notes
        // in glassList are joined the same way.
        QCOMPARE(s.glassSizeList, QString("600*800*2\n500*500*1"));
        QCOMPARE(s.boardArea, 0.36);
        QCOMPARE(s.boardList, QString("板注"));
        QCOMPARE(s.boardSizeList, QString("900*400*1"));
    }
};

// Supplies main and runs the private slots as tests in the order they are declared. The moc file
// is included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestOrderItem)
#include "tst_orderitem.moc"
