#include "dbsqlrepairdlg.h"
#include "rowtest.h"
#include "testsupport.h"

#include <QtTest>

using RowTest::exec;
using RowTest::scalar;

// A statement typed into the repair dialog writes lines and cutting-list rows behind the saves that keep
// the per-order summary: the summary follows what the statement changed.
class TestRepairSummary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void summaryFollowsARepairStatement_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<double>("expected");
        QTest::newRow("line money") << "UPDATE `order_item` SET `money` = 75.5"
                                    << "line_money" << 75.5;
        QTest::newRow("cutting row added")
            << "INSERT INTO `out_item` (`order_item_id`, `name`, `count`, `total`) SELECT `id`, '边框', 4, 2 FROM "
               "`order_item`"
            << "cut_count" << 7.0;
        QTest::newRow("line deleted") << "DELETE FROM `order_item`"
                                      << "line_money" << 0.0;
    }

    void summaryFollowsARepairStatement()
    {
        QFETCH(QString, statement);
        QFETCH(QString, figure);
        QFETCH(double, expected);
        for (const char* table : { "order", "order_item", "out_item", "order_summary" })
            QVERIFY(exec(QString("DELETE FROM `%1`").arg(table)));
        const int order = RowTest::insert("INSERT INTO `order` (`code`, `customer`, `order_date`) VALUES ('R-1', "
                                          "'张三', '2024-03-05')");
        const int line = RowTest::insert("INSERT INTO `order_item` (`order_id`, `money`) VALUES (?, 20)", { order });
        QVERIFY(exec(
            "INSERT INTO `out_item` (`order_item_id`, `name`, `count`, `total`) VALUES (?, '边框', 3, 1)", { line }));
        QVERIFY(exec("INSERT INTO `order_summary` (`order_id`, `line_money`, `line_quantity`, `line_pieces`, "
                     "`line_cost`, `cut_count`, `cut_total`) VALUES (?, 20, 0, 0, 0, 3, 1)",
            { order }));

        DbSqlRepairDlg dlg;
        dlg.teCmd->setPlainText(statement);
        DialogAnswer::press("确定");
        dlg.pbRepair->click();
        QVERIFY(DialogAnswer::lastText().contains("数据修复成功"));
        QCOMPARE(
            scalar(QString("SELECT `%1` FROM `order_summary` WHERE `order_id` = ?").arg(figure), { order }).toDouble(),
            expected);
    }
};

QTEST_MAIN(TestRepairSummary)
#include "tst_repairsummary.moc"
