/*
 * Runs nine ways of saving through one data-driven test and judges each by the statements the
 * server logged meanwhile: a locking statement that scans fails the row. Every data row first
 * rebuilds the same stock, two items with leftover pieces and two orders issued over both, so a
 * scan would have another order's and item's rows to hit. The two global switches are set before
 * any stock is issued, because the fixture and the tested save share them. The StatementLog starts
 * once the fixture is complete and stops before the verdict, which keeps other statements out of
 * it.
 */
#include "autostockout.h"
#include "autostockutil.h"
#include "inventorytest.h"
#include "ordermodel.h"
#include "retryingtransaction.h"
#include "statementlog.h"
#include "stepitemmodel.h"
#include "stockdocuments.h"
#include "stockinitemmodel.h"
#include "stockinmodel.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"

#include <QtTest>

using namespace InventoryTest;

namespace {
int addOrder(const QString& code)
{
    return run("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_cut`) VALUES (?, '张三', CURDATE(), 0)",
        { code })
        .lastInsertId()
        .toInt();
}

// A line of the order with a row of each material, planned over the stock as it stands.
int addLine(int orderId, const QString& code, const QList<std::pair<Item, int>>& rows)
{
    // The order id is bound twice, as the line's key and inside the subselect that copies the
    // order's code, so the order has to be inserted first.
    const int line
        = run("INSERT INTO `order_item` (`order_id`, `code`, `order_code`, `back`, `money`) VALUES (?, ?, (SELECT "
              "`code` FROM `order` WHERE `id` = ?), 0, 100)",
            { orderId, code, orderId })
              .lastInsertId()
              .toInt();
    // The size is scaled by 0.001 for the plan, so 1200 is planned as 1.2; the count of 2 goes to
    // both the cut row and its plan.
    for (const auto& [item, size] : rows)
        addCutRow(line, item, size, 2, AutoStockUtil::materialPlan(item.name, item.spec, item.color, size * 0.001, 2));
    return line;
}

// Saves a new document (id -1) that issues one unit of the item, and returns the result of the
// save. The line is created without a parent, so this function owns it and frees it after the save
// has returned, whether or not that succeeded.
bool stockOutDocument(const Item& item, int itemId, QString* error)
{
    StockOutModel document(-1);
    document.out_date = QDate::currentDate();
    auto* line = new StockOutItemModel(static_cast<QObject*>(nullptr));
    line->inventory_id = itemId;
    line->name = item.name;
    line->spec = item.spec;
    line->color = item.color;
    line->quantity = 1;
    line->price = 12;
    line->money = 12;
    line->out_item_id = -1;
    QList<StockOutItemModel*> lines { line };
    QList<StockOutItemModel*> removed;
    const bool saved = StockDocuments::saveStockOut(document, lines, removed, true, error);
    qDeleteAll(lines);
    return saved;
}

// Receives one unit at 10 in the same way as stockOutDocument() issues one, with the same
// ownership of the line.
bool stockInDocument(const Item& item, int itemId, QString* error)
{
    StockInModel document(-1);
    document.in_date = QDate::currentDate();
    auto* line = new StockInItemModel(static_cast<QObject*>(nullptr));
    line->inventory_id = itemId;
    line->name = item.name;
    line->spec = item.spec;
    line->color = item.color;
    line->quantity = 1;
    line->price = 10;
    line->money = 10;
    QList<StockInItemModel*> lines { line };
    QList<StockInItemModel*> removed;
    const bool saved = StockDocuments::saveStockIn(document, lines, removed, true, error);
    qDeleteAll(lines);
    return saved;
}
}

// Every save road that moves stock, money or progress, on a small database where the server scans a
// table whenever it may: each statement of the save that locks what it reads (as the server's general
// log has it) reads through a key, so that it locks only its own order's and materials' rows, never
// those of every order or material.
class TestStockLocks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // The road texts are compared literally in savesLockOnlyTheirRows(); one that matches no
    // branch leaves stored false and fails. byMetres is true for the two whole-order roads, and
    // the fixture then issues by whole order too.
    void savesLockOnlyTheirRows_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("byMetres");
        QTest::newRow("new line by pieces") << "new line" << false;
        QTest::newRow("line saved again by pieces") << "line again" << false;
        QTest::newRow("line given back by pieces") << "line given back" << false;
        QTest::newRow("order saved again by metres") << "order again" << true;
        QTest::newRow("order given back by metres") << "order given back" << true;
        QTest::newRow("stock-out document") << "stock-out document" << false;
        QTest::newRow("stock-in document") << "stock-in document" << false;
        QTest::newRow("order's money") << "money" << false;
        QTest::newRow("step finished") << "step finished" << false;
    }

    void savesLockOnlyTheirRows()
    {
        QFETCH(QString, road);
        QFETCH(bool, byMetres);
        clearStock();
        // A table name cannot be bound as an SQL value, so it is put into the text; the names come
        // from this fixed list.
        for (const char* table : { "order", "step_item", "pay", "ext_cost", "make_log" })
            run(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = byMetres;

        // Two materials with pieces in stock and kept aside, two orders with a line over both, their
        // payments, extra costs and steps.
        Item a;
        a.quantity = 1000;
        const int itemA = addItem(a);
        Item b;
        b.name = QStringLiteral("中梃");
        b.spec = QStringLiteral("70");
        b.quantity = 1000;
        const int itemB = addItem(b);
        for (double left : { 2.5, 1.8, 0.9 })
            addPiece(itemA, a, left);
        for (double left : { 2.0, 1.5 })
            addPiece(itemB, b, left);
        // Two removed pieces for each item, with made-up piece ids that do not collide: item 3
        // would get 9030 and 9031.
        for (const auto& [item, material] : { std::pair(itemA, a), std::pair(itemB, b) })
            for (int n = 0; n < 2; ++n)
                run("INSERT INTO `inventory_left_removed` (`piece_id`, `inventory_id`, `name`, `spec`, `color`, "
                    "`unit`, `length`, `length_left`, `trash`, `removed_by`) VALUES (?, ?, ?, ?, ?, '支', 6, 0.1, "
                    "0.3, 0)",
                    { 9000 + item * 10 + n, item, material.name, material.spec, material.color });
        const int orderA = addOrder("A-1");
        const int orderB = addOrder("B-1");
        const int lineB = addLine(orderB, "P-2", { { b, 1200 }, { a, 700 } });
        const int lineA = addLine(orderA, "P-1", { { a, 1200 }, { b, 800 } });
        QString error;
        // Both lines were planned before either is issued here. The roads that save again or give
        // back need something already booked, and order B's bookings are the foreign rows a scan
        // would lock.
        if (byMetres) {
            QVERIFY2(AutoStockOut::stockOutOrder(orderB, "王", &error), qPrintable(error));
            QVERIFY2(AutoStockOut::stockOutOrder(orderA, "王", &error), qPrintable(error));
        } else {
            QVERIFY2(AutoStockOut::stockOutOrderItem(lineB, "王", &error), qPrintable(error));
            QVERIFY2(AutoStockOut::stockOutOrderItem(lineA, "王", &error), qPrintable(error));
        }
        QList<int> steps;
        for (const auto& [order, line] : { std::pair(orderA, lineA), std::pair(orderB, lineB) }) {
            run("INSERT INTO `pay` (`order_id`, `pay_money`) VALUES (?, 10), (?, 20)", { order, order });
            run("INSERT INTO `ext_cost` (`order_id`, `money`, `reason`) VALUES (?, 5, '安装'), (?, 6, '运输')",
                { order, order });
            // Order A's line comes first in the outer loop, so steps.first() is the first step of
            // lineA.
            for (const char* name : { "下料", "组装" })
                steps << run("INSERT INTO `step_item` (`order_item_id`, `name`, `order_code`, `status`, "
                             "`finish_flag`) VALUES (?, ?, 'A-1', '未分配', -1)",
                    { line, QString(name) })
                             .lastInsertId()
                             .toInt();
        }
        // Refreshes the index statistics after the inserts, since the optimizer uses them to
        // choose between a key and a scan.
        run("ANALYZE TABLE `inventory`, `inventory_left`, `inventory_left_removed`, `stock_out`, `stock_out_item`, "
            "`order_item`, `out_item`, `pay`, `ext_cost`, `step_item`");

        // Added before the log starts, so its own inserts are not judged, and after both orders
        // were issued, so it is planned over what they left. The other roads do not use the id.
        const int newLine = road == "new line" ? addLine(orderA, "P-3", { { a, 600 }, { b, 500 } }) : -1;

        StatementLog log;
        bool stored = false;
        if (road == "new line")
            stored = AutoStockOut::stockOutOrderItem(newLine, "王", &error, true);
        else if (road == "line again")
            stored = AutoStockOut::stockOutOrderItem(lineA, "王", &error);
        else if (road == "line given back")
            stored = AutoStockOut::releaseOrderItem(lineA, &error);
        else if (road == "order again")
            stored = AutoStockOut::stockOutOrder(orderA, "王", &error);
        else if (road == "order given back")
            stored = AutoStockOut::releaseOrder(orderA, &error);
        else if (road == "stock-out document")
            stored = stockOutDocument(a, itemA, &error);
        else if (road == "stock-in document")
            stored = stockInDocument(a, itemA, &error);
        else if (road == "money")
            stored = RetryingTransaction::run([&] { return OrderModel::reCalculateMoney(orderA); });
        else if (road == "step finished")
            stored = StepItemModel::setFinished(steps.first(), true);
        log.stop();
        QVERIFY2(stored, qPrintable(error));
        // An empty log would also give an empty list of scanning statements, so the count of
        // locking statements has to be above zero for the result to mean anything.
        int locking = 0;
        const QStringList wrong = log.scanningLocks(&locking);
        QVERIFY2(locking > 0, "no locking statement logged");
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String("\n"))));
    }
};

QTEST_GUILESS_MAIN(TestStockLocks)
#include "tst_stocklocks.moc"
