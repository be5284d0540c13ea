#include "dbupgrade.h"
#include "deliverytest.h"
#include "globalparam.h"
#include "lockholder.h"
#include "orderentrysave.h"
#include "orderitemmodel.h"
#include "orderitemmodelservice.h"
#include "orderitemservice.h"
#include "ordermodel.h"
#include "ordersummary.h"
#include "outitemmodel.h"
#include "outitemview.h"
#include "paymodel.h"
#include "retryingtransaction.h"
#include "statistictotals.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <QDeadlineTimer>
#include <QThread>

#include <future>
#include <thread>

using namespace DeliveryTest;

namespace {

struct Row {
    int count;
    double total;
};

// Rows of a cutting list made under an id, as a formula run makes them before the line is saved; false
// when one was not stored.
bool addRows(int underId, const QList<Row>& rows)
{
    for (const Row& r : rows)
        if (!exec("INSERT INTO `out_item` (`order_item_id`, `name`, `count`, `total`) VALUES (?, '边框', ?, ?)",
                { underId, r.count, r.total }))
            return false;
    return true;
}

// What the summary must hold for each order: its lines and their rows added up as the statistics add
// up rows, one order at a time. A mismatch names the order and the figure.
QString mismatches()
{
    QStringList out;
    for (const QString& order : RowTest::rows("SELECT `id` FROM `order` ORDER BY `id`")) {
        const int id = order.toInt();
        const StatisticTotals::Lines lines = StatisticTotals::lines(QString("order_id = %1").arg(id));
        const StatisticTotals::CuttingRows rows = StatisticTotals::cuttingRows(
            QString("order_item_id IN (SELECT `id` FROM `order_item` WHERE order_id = %1)").arg(id));
        QSqlQuery q;
        q.prepare("SELECT `line_money`, `line_quantity`, `line_pieces`, `line_cost`, `cut_count`, `cut_total` "
                  "FROM `order_summary` WHERE `order_id` = ?");
        q.addBindValue(id);
        if (!q.exec() || !q.next()) {
            out << QString("order %1: no summary").arg(id);
            continue;
        }
        const auto differs = [](double a, double b) { return std::abs(a - b) > 1e-9; };
        const struct {
            const char* name;
            double summary;
            double sum;
        } figures[] = { { "money", q.value(0).toDouble(), lines.money },
            { "quantity", q.value(1).toDouble(), lines.quantity },
            { "pieces", q.value(2).toDouble(), double(lines.pieces) }, { "cost", q.value(3).toDouble(), lines.cost },
            { "row count", q.value(4).toDouble(), double(rows.count) },
            { "row total", q.value(5).toDouble(), rows.total } };
        for (const auto& f : figures)
            if (differs(f.summary, f.sum))
                out << QString("order %1 %2: summary %3, rows %4").arg(id).arg(f.name).arg(f.summary).arg(f.sum);
    }
    const qlonglong strays
        = scalar("SELECT COUNT(*) FROM `order_summary` s LEFT JOIN `order` o ON o.`id` = s.`order_id` "
                 "WHERE o.`id` IS NULL")
              .toLongLong();
    if (strays > 0)
        out << QString("%1 summaries of orders that are gone").arg(strays);
    // The unfiltered statistics read the summary table whole: the same figures as the rows of every
    // stored order added up.
    const StatisticTotals::Lines all = StatisticTotals::linesOfOrders(QString());
    const StatisticTotals::Lines allRows = StatisticTotals::lines("order_id IN (SELECT `id` FROM `order`)");
    const StatisticTotals::CuttingRows allCut = StatisticTotals::cuttingRowsOfOrders(QString());
    const StatisticTotals::CuttingRows allCutRows = StatisticTotals::cuttingRows(
        "order_item_id IN (SELECT `id` FROM `order_item` WHERE order_id IN (SELECT `id` FROM `order`))");
    if (std::abs(all.money - allRows.money) > 1e-9 || std::abs(all.quantity - allRows.quantity) > 1e-9
        || all.pieces != allRows.pieces || std::abs(all.cost - allRows.cost) > 1e-9
        || std::abs(allCut.total - allCutRows.total) > 1e-9 || allCut.count != allCutRows.count)
        out << QString("every order: summaries %1 %2 %3 %4 %5 %6, rows %7 %8 %9 %10 %11 %12")
                   .arg(all.money)
                   .arg(all.quantity)
                   .arg(all.pieces)
                   .arg(all.cost)
                   .arg(allCut.count)
                   .arg(allCut.total)
                   .arg(allRows.money)
                   .arg(allRows.quantity)
                   .arg(allRows.pieces)
                   .arg(allRows.cost)
                   .arg(allCutRows.count)
                   .arg(allCutRows.total);
    return out.join("; ");
}

#define QVERIFY_SUMMARIES()                                                                                            \
    do {                                                                                                               \
        const QString wrong = mismatches();                                                                            \
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));                                                                  \
    } while (false)

}

// The per-order summary that the statistics window totals: after every road that writes lines, their
// cutting lists, payments or orders, each order's summary equals the sums of its rows; an older
// database gets it from its rows at the upgrade; and the statistics read it with the totals of the rows.
class TestOrderSummary : public QObject {
    Q_OBJECT

    OrderItemModelService lineService;

    // A line saved through the order entry's save under orderId (a temporary id for an unsaved order),
    // its rows made first under a temporary id as the formula run makes them.
    int saveLine(int orderId, const QString& spec, double quantity, double money, double cost, const QList<Row>& rows)
    {
        const int rowsId = OrderEntrySave::newTempId();
        if (!addRows(rowsId, rows)) {
            qWarning("rows of the line not made");
            return -1;
        }
        return saveLine(orderId, spec, quantity, money, cost, rowsId);
    }

    // The same with the rows made earlier under rowsId.
    int saveLine(int orderId, const QString& spec, double quantity, double money, double cost, int rowsId)
    {
        OrderItemModel line(-1);
        line.order_id = orderId;
        line.name = "平开门";
        line.spec = spec;
        line.quantity = quantity;
        line.price = money;
        line.money = money;
        line.cost = cost;
        line.door()->count = 1;
        OrderEntrySave::LineSave save;
        save.item = &line;
        save.rowsId = rowsId;
        QString error;
        if (!OrderEntrySave::saveLine(save, &error)) {
            qWarning("line not saved: %s", qPrintable(error));
            return -1;
        }
        return line.id;
    }

    int saveOrder(int tempId, const QString& code)
    {
        OrderModel order(-1);
        order.id = tempId;
        order.code = code;
        order.customer = "张三";
        order.order_date = QDate(2024, 3, 5);
        order.user = UserModel::superUserName();
        OrderEntrySave::Order save;
        save.order = &order;
        QString error;
        if (!OrderEntrySave::saveOrder(save, &error)) {
            qWarning("order not saved: %s", qPrintable(error));
            return -1;
        }
        return order.id;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        reloadGlobalParameters();
        g_auto_inventory_stock_out = false;
        OrderItemService::install(&lineService);
        loginAs(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        clearTables();
        exec("DELETE FROM `order_summary`");
    }

    void everyRoadKeepsTheSummaryEqualToItsRows()
    {
        // A new order: its lines are saved under its temporary id, then the order.
        const int tempOrder = OrderEntrySave::newTempId();
        const int first = saveLine(tempOrder, "1500x1200(2)", 1.8, 600.1, 300, { { 4, 6.2 }, { 2, 1.44 } });
        const int second = saveLine(tempOrder, "900x600(3*2)", 0.54, 400.2, 150, { { 1, 2.5 } });
        QVERIFY(first > 0 && second > 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `order_summary`").toInt(), 0);
        const int order = saveOrder(tempOrder, "S-1");
        QVERIFY(order > 0);
        QVERIFY_SUMMARIES();
        QCOMPARE(scalar("SELECT `line_pieces` FROM `order_summary` WHERE `order_id` = ?", { order }).toInt(), 8);

        // A line added to the stored order.
        const int third = saveLine(order, "无括号", 1, 99.99, 20, { { 3, 0.7 } });
        QVERIFY(third > 0);
        QVERIFY_SUMMARIES();

        // A stored line edited and saved again: its figures, then its rows made anew, then a row edited.
        {
            OrderItemModel line(first);
            line.money = 650.35;
            line.quantity = 2.1;
            line.spec = "1500x1200(5)";
            OrderEntrySave::LineSave save;
            save.item = &line;
            save.rowsId = first;
            QString error;
            QVERIFY2(OrderEntrySave::saveLine(save, &error), qPrintable(error));
            QVERIFY_SUMMARIES();

            save.rowsId = OrderEntrySave::newTempId();
            QVERIFY(addRows(save.rowsId, { { 9, 12.25 } }));
            QVERIFY2(OrderEntrySave::saveLine(save, &error), qPrintable(error));
            QVERIFY_SUMMARIES();
            QCOMPARE(scalar("SELECT `cut_count` FROM `order_summary` WHERE `order_id` = ?", { order }).toInt(), 13);

            const int rowId = scalar("SELECT `id` FROM `out_item` WHERE `order_item_id` = ?", { first }).toInt();
            save.rowsId = first;
            save.rowEdits[rowId].insert("count", 11);
            save.rowEdits[rowId].insert("total", 3.3);
            save.rowSeen[rowId].insert("count", 9);
            save.rowSeen[rowId].insert("total", 12.25);
            QVERIFY2(OrderEntrySave::saveLine(save, &error), qPrintable(error));
            QVERIFY_SUMMARIES();
        }

        // A line copied, and a line removed through the order entry.
        QString error;
        QVERIFY2(OrderEntrySave::copyLine(second, UserModel::superUserName(), &error) > 0, qPrintable(error));
        QVERIFY_SUMMARIES();
        QVERIFY2(OrderEntrySave::removeLine(third, &error), qPrintable(error));
        QVERIFY_SUMMARIES();

        // Rows added and deleted in the cutting list of a stored line.
        {
            OutItemView rows;
            rows.showOrderItem(second);
            rows.addRow();
            QVERIFY_SUMMARIES();
            QCOMPARE(rows.model()->rowCount(), 2);
            rows.selectRow(0);
            rows.delRow();
            QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item` WHERE `order_item_id` = ?", { second }).toInt(), 1);
            QVERIFY_SUMMARIES();
        }

        // A payment, and the order saved again with another order beside it.
        PayModel pay(-1);
        pay.order_id = order;
        pay.pay_money = 100;
        QVERIFY(pay.enter());
        QVERIFY_SUMMARIES();
        const int otherTemp = OrderEntrySave::newTempId();
        QVERIFY(saveLine(otherTemp, "(1)", 1, 10, 1, { { 1, 1 } }) > 0);
        const int other = saveOrder(otherTemp, "S-2");
        QVERIFY(other > 0);
        QVERIFY(saveOrder(order, "S-1") == order);
        QVERIFY_SUMMARIES();

        // The order deleted with its lines: its summary goes, the other's stays.
        OrderModel stored(order);
        QVERIFY(stored.removeWithItems());
        QVERIFY_SUMMARIES();
        QCOMPARE(scalar("SELECT COUNT(*) FROM `order_summary`").toInt(), 1);
    }

    // Two workstations save lines of one order at the same moment: each summary is computed from what is
    // committed, so the later one counts the earlier one's line, never a stale read of the rows.
    void twoWorkstationsSavingLinesOfOneOrder()
    {
        const int tempOrder = OrderEntrySave::newTempId();
        QVERIFY(saveLine(tempOrder, "(1)", 1, 100, 10, { { 1, 1 } }) > 0);
        const int order = saveOrder(tempOrder, "T-1");
        QVERIFY(order > 0);
        // The rows of the line saved here are made before the other workstation begins, as a formula run
        // makes them while the line is typed: the other's read of the order's rows holds the gap where
        // rows under a temporary id go, and the save is what must wait for it.
        const int myRows = OrderEntrySave::newTempId();
        QVERIFY(addRows(myRows, { { 5, 6.5 } }));

        // The other workstation adds a line with its rows and its order's summary, and keeps its transaction
        // open until the save here waits for it.
        std::promise<bool> written;
        const qlonglong here = scalar("SELECT CONNECTION_ID()").toLongLong();
        std::thread otherWorkstation([order, here, &written] {
            bool ok = false;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "other_workstation");
                db.setHostName(TestDb::host());
                db.setPort(TestDb::port());
                db.setUserName(TestDb::user());
                db.setPassword(TestDb::password());
                db.setDatabaseName(TestDb::database());
                QSqlQuery q(db);
                ok = db.open() && db.transaction()
                    && q.exec(QString("INSERT INTO `order_item` (`order_id`, `spec`, `quantity`, `money`, `cost`) "
                                      "VALUES (%1, '(2)', 2, 200, 20)")
                                  .arg(order))
                    && q.exec(QString("INSERT INTO `out_item` (`order_item_id`, `count`, `total`) VALUES (%1, 3, 4.5)")
                                  .arg(q.lastInsertId().toInt()))
                    && OrderSummary::refresh(order, db);
                written.set_value(ok);
                // Commits once the save here waits for one of its locks (or after a minute, when it never
                // does: then the summary here was read without waiting, and the comparison below fails).
                QDeadlineTimer deadline(60000);
                while (ok && !deadline.hasExpired() && TestSupport::waitingStatement(db, here) < 0)
                    QThread::msleep(50);
                if (ok)
                    db.commit();
                db.close();
            }
            QSqlDatabase::removeDatabase("other_workstation");
        });
        const bool theirs = written.get_future().get();
        const int mine = theirs ? saveLine(order, "(4)", 4, 400, 40, myRows) : -1;
        otherWorkstation.join();
        QVERIFY(theirs);
        QVERIFY(mine > 0);
        QVERIFY_SUMMARIES();
        QCOMPARE(scalar("SELECT `line_money` FROM `order_summary` WHERE `order_id` = ?", { order }).toDouble(), 700.0);
        QCOMPARE(scalar("SELECT `cut_count` FROM `order_summary` WHERE `order_id` = ?", { order }).toInt(), 9);
    }

    void retriedRoadsKeepTheSummaryEqualToItsRows_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("cutCount");
        QTest::addColumn<double>("lineMoney");
        QTest::addColumn<int>("rows");
        QTest::newRow("line added") << "line added" << 6 << 500.0 << 2;
        QTest::newRow("rows made anew") << "rows made anew" << 11 << 100.0 << 2;
        QTest::newRow("line copied") << "line copied" << 2 << 200.0 << 2;
        QTest::newRow("line removed") << "line removed" << 0 << 0.0 << 0;
        QTest::newRow("row added") << "row added" << 1 << 100.0 << 2;
        QTest::newRow("row removed") << "row removed" << 0 << 100.0 << 0;
        QTest::newRow("line fields") << "line fields" << 1 << 150.0 << 1;
        QTest::newRow("order saved") << "order saved" << 1 << 100.0 << 1;
    }

    // Another workstation holds the order's summary until the save here met it twice: the first try, which
    // had already stored the line and moved or made its rows, is rolled back and the road tries again. What
    // the second try stores is the whole save: nothing the first try did or learnt (ids, rows taken as moved,
    // the rows it read) is taken as done, and the summary counts every row that is stored.
    void retriedRoadsKeepTheSummaryEqualToItsRows()
    {
        QFETCH(QString, road);
        QFETCH(int, cutCount);
        QFETCH(double, lineMoney);
        QFETCH(int, rows);
        const int tempOrder = OrderEntrySave::newTempId();
        const int first = saveLine(tempOrder, "(1)", 1, 100, 10, { { 1, 1 } });
        QVERIFY(first > 0);
        const int order = saveOrder(tempOrder, "R-1");
        QVERIFY(order > 0);
        const int firstRow = scalar("SELECT `id` FROM `out_item` WHERE `order_item_id` = ?", { first }).toInt();
        // Rows a formula run makes are made before the save begins.
        const int madeRows = OrderEntrySave::newTempId();
        if (road == "line added")
            QVERIFY(addRows(madeRows, { { 5, 6.5 } }));
        else if (road == "rows made anew")
            QVERIFY(addRows(madeRows, { { 9, 12.25 }, { 2, 1 } }));

        LockHolder workstation;
        QVERIFY(workstation.hold(
            QString("SELECT `order_id` FROM `order_summary` WHERE `order_id` = %1 FOR UPDATE").arg(order),
            scalar("SELECT CONNECTION_ID()").toLongLong(), true));
        const qint64 retriesBefore = RetryingTransaction::counts().retries;
        QString error;
        bool saved = false;
        if (road == "line added") {
            saved = saveLine(order, "(4)", 4, 400, 40, madeRows) > 0;
        } else if (road == "rows made anew") {
            OrderItemModel line(first);
            OrderEntrySave::LineSave save;
            save.item = &line;
            save.rowsId = madeRows;
            saved = OrderEntrySave::saveLine(save, &error);
        } else if (road == "line copied") {
            saved = OrderEntrySave::copyLine(first, UserModel::superUserName(), &error) > 0;
        } else if (road == "line removed") {
            saved = OrderEntrySave::removeLine(first, &error);
        } else if (road == "row added") {
            saved = OrderEntrySave::addRow(first, &error) > 0;
        } else if (road == "row removed") {
            saved = OrderEntrySave::removeRow(firstRow, &error);
        } else if (road == "line fields") {
            OrderItemModel line(first);
            line.money = 150;
            saved = OrderEntrySave::saveLineFields(line, &error);
        } else {
            saved = saveOrder(order, "R-1") == order;
        }
        workstation.finish();
        QVERIFY2(saved, qPrintable(error));
        QVERIFY2(RetryingTransaction::counts().retries > retriesBefore, "the save never met the held summary");
        QVERIFY_SUMMARIES();
        QCOMPARE(scalar("SELECT `cut_count` FROM `order_summary` WHERE `order_id` = ?", { order }).toInt(), cutCount);
        QCOMPARE(
            scalar("SELECT `line_money` FROM `order_summary` WHERE `order_id` = ?", { order }).toDouble(), lineMoney);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item` o JOIN `order_item` i ON i.`id` = o.`order_item_id` "
                        "WHERE i.`order_id` = ?",
                     { order })
                     .toInt(),
            rows);
    }

    // An older database, its rows written before the summary existed: the upgrade fills the summary from
    // them, and the statistics read the same totals from it as from the rows.
    void upgradeFillsTheSummaryOfAnOlderDatabase()
    {
        const int a = insert("INSERT INTO `order` (`code`, `order_date`) VALUES ('U-1', '2024-03-01')");
        const int b = insert("INSERT INTO `order` (`code`, `order_date`) VALUES ('U-2', '2024-04-01')");
        const int empty = insert("INSERT INTO `order` (`code`, `order_date`) VALUES ('U-3', '2024-04-02')");
        const int l1 = insert("INSERT INTO `order_item` (`order_id`, `spec`, `quantity`, `money`, `cost`) VALUES (?, "
                              "'1x1(2)', 1.25, 100.1, 50)",
            { a });
        const int l2 = insert("INSERT INTO `order_item` (`order_id`, `spec`, `quantity`, `money`, `cost`) VALUES (?, "
                              "'1x1(3*4)', 2, 200.2, NULL)",
            { b });
        const int unsaved = insert("INSERT INTO `order_item` (`order_id`, `spec`, `money`) VALUES (-9, '(7)', 999)");
        QVERIFY(addRows(l1, { { 2, 3.5 }, { 1, 0.25 } }));
        QVERIFY(addRows(l2, { { 4, 8 } }));
        QVERIFY(addRows(unsaved, { { 9, 9 } }));
        QVERIFY(addRows(123456, { { 5, 5 } }));
        exec("DROP TABLE `order_summary`");
        exec("UPDATE `parameter` SET `pvalue` = '13' WHERE `pname` = ?", { schemaVersionKey() });

        QVERIFY(upgradeDatabaseSchema());

        QCOMPARE(databaseSchemaVersion(), CurrentSchemaVersion);
        QVERIFY_SUMMARIES();
        QCOMPARE(
            scalar("SELECT `line_pieces` + `cut_count` FROM `order_summary` WHERE `order_id` = ?", { empty }).toInt(),
            0);
        const QString every;
        const QString march = "order_date >= '2024-03-01' AND order_date <= '2024-03-31'";
        for (const QString& orders : { every, march }) {
            const QString where = orders.isEmpty() ? QString() : " WHERE " + orders;
            const QString lineCondition = QString("order_id IN (SELECT `id` FROM `order`%1)").arg(where);
            const StatisticTotals::Lines fromRows = StatisticTotals::lines(lineCondition);
            const StatisticTotals::Lines fromSummary = StatisticTotals::linesOfOrders(orders);
            QCOMPARE(fromSummary.money, fromRows.money);
            QCOMPARE(fromSummary.quantity, fromRows.quantity);
            QCOMPARE(fromSummary.pieces, fromRows.pieces);
            QCOMPARE(fromSummary.cost, fromRows.cost);
            const StatisticTotals::CuttingRows rowsFromRows = StatisticTotals::cuttingRows(
                QString("order_item_id IN (SELECT `id` FROM `order_item` WHERE %1)").arg(lineCondition));
            const StatisticTotals::CuttingRows rowsFromSummary = StatisticTotals::cuttingRowsOfOrders(orders);
            QCOMPARE(rowsFromSummary.count, rowsFromRows.count);
            QCOMPARE(rowsFromSummary.total, rowsFromRows.total);
        }
        QCOMPARE(StatisticTotals::linesOfOrders(march).pieces, qint64(2));
        QCOMPARE(StatisticTotals::cuttingRowsOfOrders(QString()).count, qint64(7));
    }
};

QTEST_MAIN(TestOrderSummary)
#include "tst_ordersummary.moc"
