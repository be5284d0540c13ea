/*
 * Checks how a planned use is graded against the stock, how the stock is estimated from the last
 * check, and how receipts and issues are summed over a period. The helpers insert documents by SQL
 * and leave the quantity in `inventory` alone, so a test sets the booked stock and the movements
 * independently. The estimate adds up receipts since the check, and stockState() uses that
 * estimate in place of the booked quantity when the guess setting is on. init() switches the
 * setting off again, since estimate() turns it on.
 */
#include "inventorycheckmodel.h"
#include "inventorymodel.h"
#include "inventorytest.h"
#include "localsetting.h"
#include "stockinmodel.h"
#include "stockoutmodel.h"

#include <QtTest>

using namespace InventoryTest;

namespace {
void stockIn(int itemId, const QDate& date, double quantity)
{
    QSqlQuery doc = run("INSERT INTO `stock_in` (`code`, `in_date`) VALUES (NULL, ?)", { date });
    run("INSERT INTO `stock_in_item` (`stock_in_id`, `inventory_id`, `quantity`) VALUES (?, ?, ?)",
        { doc.lastInsertId(), itemId, quantity });
}

// objectId is an item id for type 0 and a piece id for type 1; both land in `inventory_id`, so a
// reader has to check `inventory_type` as well.
void stockOut(int objectId, int type, const QDate& date, double quantity)
{
    QSqlQuery doc = run("INSERT INTO `stock_out` (`code`, `out_date`) VALUES (NULL, ?)", { date });
    run("INSERT INTO `stock_out_item` (`stock_out_id`, `inventory_id`, `inventory_type`, `quantity`) VALUES (?, ?, ?, "
        "?)",
        { doc.lastInsertId(), objectId, type, quantity });
}
}

// The stock test of a cutting-list row, the estimated stock, and the period sums behind them.
class TestStockState : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        clearStock();
        LocalSetting::setGuessQuantityOn(false);
    }

    // The states are 1 for no warning level (a negative one), 2 when the stock left after the use
    // is at or below the level, and 3 when it is above: 10 − 8 = 2 gives 2, 10 − 7.9 = 2.1 gives
    // 3.
    void stockState_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("warning");
        QTest::addColumn<double>("use");
        QTest::addColumn<int>("state");
        QTest::newRow("no warning level") << "个"
                                          << "五金" << 1000.0 << -1.0 << 1.0 << 1;
        QTest::newRow("down to the warning level") << "个"
                                                   << "五金" << 10.0 << 2.0 << 8.0 << 2;
        QTest::newRow("above the warning level") << "个"
                                                 << "五金" << 10.0 << 2.0 << 7.9 << 3;
        // For stock in metres the use is divided by 1000: 6 − 5 = 1 is above 0. The same 5000 in
        // another unit is taken as it comes and exceeds the stock.
        QTest::newRow("metres, use in millimetres") << "米"
                                                    << "五金" << 6.0 << 0.0 << 5000.0 << 3;
        QTest::newRow("metres, all used") << "米"
                                          << "五金" << 6.0 << 0.0 << 6000.0 << 2;
        QTest::newRow("other unit as it comes") << "个"
                                                << "五金" << 6.0 << 0.0 << 5000.0 << 2;
        // Here the use is converted to bars of the item's length, 6 m: 6000 is one bar and leaves
        // 9, above 8, while 12000 is two and leaves exactly 8.
        QTest::newRow("bars of a profile") << "支"
                                           << "型材" << 10.0 << 8.0 << 6000.0 << 3;
        QTest::newRow("bars of a profile, two used") << "支"
                                                     << "型材" << 10.0 << 8.0 << 12000.0 << 2;
    }
    void stockState()
    {
        QFETCH(QString, unit);
        QFETCH(QString, warehouse);
        QFETCH(double, stock);
        QFETCH(double, warning);
        QFETCH(double, use);
        QFETCH(int, state);
        Item i;
        i.unit = unit;
        i.warehouse = warehouse;
        i.quantity = stock;
        i.warning = warning;
        addItem(i);
        QCOMPARE(InventoryModel::stockState(i.name, i.spec, i.color, use), state);
        // An unknown item gets the same state as one without a warning level.
        QCOMPARE(InventoryModel::stockState("无", i.spec, i.color, use), 1);
    }

    // Counted 100 at the check, 50 received since (20 of it on the check day), 90 booked now,
    // use rate 0.8: 150 − 60 / 0.8 = 75.
    void estimate()
    {
        Item i;
        i.quantity = 90;
        i.unit = "个";
        i.warehouse = "五金";
        const int item = addItem(i);
        run("UPDATE `inventory` SET `use_rate` = 0.8 WHERE `id` = ?", { item });
        const QDate checkDay = QDate::currentDate().addDays(-10);
        InventoryCheckModel check(-1);
        check.inventory_id = item;
        check.this_date = checkDay;
        check.actual_quantity = 100;
        QVERIFY(check.save());
        // The day before the check is already covered by the count, so these 1000 must not enter
        // the estimate; receipts on the check day and today do.
        stockIn(item, checkDay.addDays(-1), 1000);
        stockIn(item, checkDay, 20);
        stockIn(item, QDate::currentDate(), 30);
        QCOMPARE(InventoryModel::estimatedQuantity(item), 75.0);

        LocalSetting::setGuessQuantityOn(true);
        // The level of 74 tells the two quantities apart: from the estimate of 75, a use of 0.5
        // leaves 74.5 and a use of 1 leaves 74. From the booked 90, both would be above the level.
        run("UPDATE `inventory` SET `waring_quantity` = 74 WHERE `id` = ?", { item });
        QCOMPARE(InventoryModel::stockState(i.name, i.spec, i.color, 0.5), 3);
        QCOMPARE(InventoryModel::stockState(i.name, i.spec, i.color, 1), 2);
    }

    // A use rate never set (0) counts as 1: the estimate is the booked quantity.
    void estimateWithoutUseRate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -0.5;
    }
    void estimateWithoutUseRate()
    {
        QFETCH(double, rate);
        Item i;
        i.quantity = 42;
        const int item = addItem(i);
        run("UPDATE `inventory` SET `use_rate` = ? WHERE `id` = ?", { rate, item });
        QCOMPARE(InventoryModel::estimatedQuantity(item), 42.0);
        // With a rate of 1 and no check, receipts cancel out: 8 − (8 − 42) = 42.
        stockIn(item, QDate::currentDate(), 8);
        QCOMPARE(InventoryModel::estimatedQuantity(item), 42.0);
    }

    // Consecutive check periods share their boundary day: a booking on it counts in one period only.
    void periodsAreHalfOpen()
    {
        const int item = addItem(Item());
        const QDate d(2026, 6, 10);
        stockIn(item, d, 5);
        stockOut(item, 0, d, 3);
        // The end day is excluded and the start day included, so the first sum is 0 and the second
        // 5. Counting both ends would give 10.
        QCOMPARE(
            StockInModel::stockInSum(item, d.addDays(-30), d) + StockInModel::stockInSum(item, d, d.addDays(30)), 5.0);
        QCOMPARE(StockInModel::stockInSum(item, d, d.addDays(1)), 5.0);
        QCOMPARE(
            StockOutModel::stockOutSum(item, d.addDays(-30), d) + StockOutModel::stockOutSum(item, d, d.addDays(30)),
            3.0);
        // A period whose end lies before its start sums to 0.
        QCOMPARE(StockInModel::stockInSum(item, d.addDays(1), d), 0.0);
    }

    // A leftover line counts metres of a piece, not the item's stock.
    void stockOutSumCountsItemLinesOnly()
    {
        Item i;
        const int item = addItem(i);
        const int piece = addPiece(item, i, 2.5);
        const QDate d(2026, 6, 10);
        stockOut(item, 0, d, 2);
        stockOut(piece, 1, d, 1.2);
        // A line of piece id that happens to equal the item's id is still a piece's line.
        stockOut(item, 1, d, 7);
        // Matching by id alone would add the 7 and give at least 9; the type keeps the sum at 2.
        QCOMPARE(StockOutModel::stockOutSum(item, d, d.addDays(1)), 2.0);
    }
};

QTEST_MAIN(TestStockState)
#include "tst_stockstate.moc"
