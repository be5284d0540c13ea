#include "dbupgrade.h"
#include "inventorytest.h"

#include <QtTest>

using namespace InventoryTest;

// An older database gets what the stock rules need: the link from a leftover to the line that made
// it, the pieces kept aside for the lines that used them up, and the document code counters.
class TestStockUpgrade : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void olderDatabaseIsCompleted()
    {
        run("ALTER TABLE `inventory_left` DROP KEY `idx_inventory_left_made_by`");
        run("ALTER TABLE `inventory_left` DROP COLUMN `stock_out_item_id`");
        run("DROP TABLE `inventory_left_removed`");
        run("DROP TABLE `stock_code`");
        run("ALTER TABLE `stock_out` DROP KEY `idx_stock_out_code`");
        run("INSERT INTO `inventory_left` (`name`, `length_left`) VALUES ('框料', 2.5)");
        QVERIFY(upgradeDatabaseSchema());
        QCOMPARE(value("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                       "TABLE_NAME = 'inventory_left' AND COLUMN_NAME = 'stock_out_item_id'")
                     .toInt(),
            1);
        QCOMPARE(count("inventory_left", "`length_left` = 2.5"), 1);
        QCOMPARE(count("inventory_left_removed"), 0);
        QCOMPARE(count("stock_code"), 0);
        QCOMPARE(value("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                       "TABLE_NAME = 'stock_out' AND INDEX_NAME = 'idx_stock_out_code'")
                     .toInt(),
            1);
    }
};

QTEST_MAIN(TestStockUpgrade)
#include "tst_stockupgrade.moc"
