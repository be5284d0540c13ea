#include "autostockout.h"
#include "dbconfig.h"
#include "dbconnection.h"
#include "dbupgrade.h"
#include "globalparam.h"
#include "inventoryleftmodel.h"
#include "inventorymodel.h"
#include "inventorytest.h"
#include "shippedschema.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace InventoryTest;

// An older database gets what the stock rules need: the link from a leftover to the line that made
// it, the pieces kept aside for the lines that used them up, the document code counters, and a blank
// spec or colour stored as the empty text the look-ups compare with.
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
        run("ALTER TABLE `stock_in` DROP KEY `idx_stock_in_code`");
        run("ALTER TABLE `stock_in` ADD KEY `idx_stock_in_code` (`code`)");
        // Codes an older version gave twice: the first document keeps its code, the others get the next
        // free number of their day; empty codes become none.
        run("INSERT INTO `stock_out` (`id`, `code`) VALUES (1, '20261214-2'), (2, '20261214-2'), (3, '20261214-3'), "
            "(4, '20261214-2'), (5, ''), (6, ''), (7, 'A'), (8, 'a')");
        run("INSERT INTO `stock_in` (`id`, `code`) VALUES (1, '20261214-1'), (2, '20261214-1')");
        run("INSERT INTO `inventory_left` (`name`, `length_left`) VALUES ('框料', 2.5)");
        QVERIFY(upgradeDatabaseSchema());
        QCOMPARE(value("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                       "TABLE_NAME = 'inventory_left' AND COLUMN_NAME = 'stock_out_item_id'")
                     .toInt(),
            1);
        QCOMPARE(count("inventory_left", "`length_left` = 2.5"), 1);
        QCOMPARE(count("inventory_left_removed"), 0);
        QCOMPARE(count("stock_code"), 0);
        for (const char* table : { "stock_out", "stock_in" })
            QCOMPARE(value("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                           "TABLE_NAME = ? AND INDEX_NAME = ? AND NON_UNIQUE = 0",
                         { table, QString("idx_%1_code").arg(table) })
                         .toInt(),
                1);
        QCOMPARE(value("SELECT GROUP_CONCAT(COALESCE(`code`, '-') ORDER BY `id`) FROM `stock_out`").toString(),
            QString("20261214-2,20261214-4,20261214-3,20261214-5,-,-,A,a-2"));
        QCOMPARE(value("SELECT GROUP_CONCAT(`code` ORDER BY `id`) FROM `stock_in`").toString(),
            QString("20261214-1,20261214-2"));
    }

    // Items, pieces and pieces kept aside an older version stored with a NULL spec or colour are found by
    // their blank spec and colour once the database is upgraded.
    void blankSpecAndColourBecomeEmptyTexts()
    {
        clearStock();
        run("INSERT INTO `inventory` (`name`, `spec`, `color`, `quantity`) VALUES ('玻璃', NULL, NULL, 4), "
            "('压线', '60', NULL, 2), ('拉手', NULL, '黑', 1)");
        run("INSERT INTO `inventory_left` (`name`, `spec`, `color`, `length_left`) VALUES ('压线', '60', NULL, 1.5)");
        run("INSERT INTO `inventory_left_removed` (`piece_id`, `name`, `spec`, `color`, `length_left`) VALUES "
            "(900, '压线', NULL, NULL, 0.1)");
        run("UPDATE `parameter` SET `pvalue` = '17' WHERE `pname` = 'upgrade_database_v'");
        QVERIFY(upgradeDatabaseIfOld());
        for (const char* table : { "inventory", "inventory_left", "inventory_left_removed" })
            QCOMPARE(count(table, "`spec` IS NULL OR `color` IS NULL"), 0);
        QVERIFY(InventoryModel::exists(QString(), QString(), QStringLiteral("玻璃")));
        QVERIFY(InventoryModel::exists(QString(), QStringLiteral("60"), QStringLiteral("压线")));
        QVERIFY(InventoryModel::exists(QStringLiteral("黑"), QString(), QStringLiteral("拉手")));
        QVERIFY(InventoryLeftModel::exists(QString(), QStringLiteral("60"), QStringLiteral("压线")));
        QCOMPARE(databaseSchemaVersion(), CurrentSchemaVersion);
    }

    // A backup the program made of the version before this one, restored while the program runs: the stock
    // roads work on the restored rows at once, with no restart and no upgrade of their own.
    void restoredOlderBackupTakesStockAtOnce()
    {
        const QString script = TestSupport::shippedSchemaOfVersion(CurrentSchemaVersion - 1);
        if (script.isEmpty())
            QSKIP("the sources carry no schema of the version before this one");
        const QString older = TestDb::createEmptyDatabase(QStringLiteral("older"));
        QVERIFY(!older.isEmpty());
        QSqlDatabase db = QSqlDatabase::database();
        const QString home = db.databaseName();
        const auto back = qScopeGuard([&db, &home] {
            db.close();
            db.setDatabaseName(home);
            db.open();
        });
        db.close();
        db.setDatabaseName(older);
        QVERIFY(db.open());
        QSqlQuery q;
        for (const QString& statement : ShippedSchema::splitStatements(script))
            QVERIFY2(q.exec(statement), qPrintable(statement.left(120)));
        QVERIFY(q.exec("INSERT INTO `user` (`username`, `password`) VALUES ('老板', 'hash')"));
        Item i;
        const int item = addItem(i);
        const int piece = addPiece(item, i, 2.5);
        const int line = addOrderItem();
        addCutRow(line, i, 1200, 6, QStringLiteral("余2.5*1整6*1"));
        DbConfig config;
        config.ip = TestDb::host();
        config.port = TestDb::port();
        config.database = older;
        config.dbuser = TestDb::user();
        config.dbpwd = TestDb::password();
        DbConnection connection(&config);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("older.bkz"));
        QVERIFY(connection.backup(file));
        run("DELETE FROM `inventory_left`");

        QVERIFY2(connection.recover(file), qPrintable(connection.errorText()));
        QCOMPARE(databaseSchemaVersion(), CurrentSchemaVersion);
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = false;
        QString error;
        QVERIFY2(AutoStockOut::stockOutOrderItem(line, "王", &error), qPrintable(error));
        QCOMPARE(quantity(item), 99.0);
        QVERIFY(!left(piece).isValid());
        QCOMPARE(pieces(i), (QList<double> { 1.2 }));
        QVERIFY(AutoStockOut::releaseOrderItem(line));
        QCOMPARE(quantity(item), 100.0);
        QCOMPARE(left(piece).toDouble(), 2.5);
    }
};

QTEST_MAIN(TestStockUpgrade)
#include "tst_stockupgrade.moc"
