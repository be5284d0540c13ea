#include "globalparam.h"
#include "statisticpanel.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

using TestSupport::exec;

// The figures once the panel has shown those of the last list it was given.
QStringList readOuts(StatisticPanel& panel)
{
    if (panel.isComputing()) {
        QSignalSpy shown(&panel, &StatisticPanel::statisticShown);
        if (!shown.wait(120000))
            return { "never shown" };
    }
    return { panel.leMoneySum->text(), panel.leMoneyGet->text(), panel.leMoneyLeft->text(), panel.leDoorSuit->text(),
        panel.leDoorCount->text(), panel.leArea->text() };
}

} // namespace

class TestStatisticPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        g_money_precision = 2;
        QVERIFY(exec("INSERT INTO `order` (`id`, `money_sum`, `money_get`) VALUES (1, 1000, 250), "
                     "(2, 149391725.3, 1234567.49), (3, 100, 300), (4, 10, 0), (5, 0, 0)"));
        QVERIFY(exec("INSERT INTO `order_item` (`id`, `order_id`, `quantity`) VALUES (51, 5, 0.1), (52, 5, 0.2), "
                     "(53, 5, 1234567)"));
        QVERIFY(exec("INSERT INTO `door` (`id`, `order_item_id`, `count`) VALUES (501, 51, 1), (502, 52, 1), "
                     "(503, 53, 1)"));
        QVERIFY(exec("INSERT INTO `door_ext` (`door_id`, `suit_count`) VALUES (501, 1), (502, 1), (503, 1)"));
        // Order 4: one line with two doors, each with extra data; one line without extra data.
        QVERIFY(exec("INSERT INTO `order_item` (`id`, `order_id`, `quantity`) VALUES (41, 4, 2.5), (42, 4, 7)"));
        QVERIFY(exec("INSERT INTO `door` (`id`, `order_item_id`, `count`) VALUES (401, 41, 2), (402, 41, 3), "
                     "(403, 42, 5)"));
        QVERIFY(exec("INSERT INTO `door_ext` (`door_id`, `suit_count`) VALUES (401, 1), (402, 1)"));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void joinIds()
    {
        QCOMPARE(StatisticPanel::joinIds({}), QString());
        QCOMPARE(StatisticPanel::joinIds({ 3, 1, 20 }), QString("3,1,20"));
    }

    void sums_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no orders") << QList<int>() << QStringList { "0.00", "0.00", "0.00", "0", "0", "0" };
        QTest::newRow("paid in part") << QList<int> { 1 }
                                      << QStringList { "1000.00", "250.00", "750.00", "0", "0", "0" };
        // Every digit of a large sum, never "1.49392e+08".
        QTest::newRow("large total") << QList<int> { 2 }
                                     << QStringList { "149391725.30", "1234567.49", "148157157.81", "0", "0", "0" };
        QTest::newRow("overpaid") << QList<int> { 3 } << QStringList { "100.00", "300.00", "-200.00", "0", "0", "0" };
        QTest::newRow("doors") << QList<int> { 4 } << QStringList { "10.00", "0.00", "10.00", "2", "5", "5" };
        QTest::newRow("together") << QList<int> { 1, 4 }
                                  << QStringList { "1010.00", "250.00", "760.00", "2", "5", "5" };
        // The quantity without the noise of its sum, and without an exponent.
        QTest::newRow("quantities") << QList<int> { 5 } << QStringList { "0.00", "0.00", "0.00", "3", "3", "1234567" };
        // More ids than one statement takes: the orders of the last batch count, and an order listed twice
        // (in two batches) counts once.
        QList<int> many { 4 };
        for (int id = 10; id <= 1010; ++id)
            many << id;
        many << 1 << 4;
        QTest::newRow("ids beyond one batch") << many << QStringList { "1010.00", "250.00", "760.00", "2", "5", "5" };
    }
    void sums()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, shown);
        StatisticPanel panel;
        panel.showStatistic(ids);
        QCOMPARE(readOuts(panel), shown);
        // The main window hands the listed orders over by the other name: the same figures.
        StatisticPanel listed;
        listed.setOrders(ids);
        QCOMPARE(readOuts(listed), shown);
    }

    // Lists given one after another before the first figures came: only the last list's figures show, once.
    void laterListDropsTheEarlier()
    {
        StatisticPanel panel;
        QSignalSpy shown(&panel, &StatisticPanel::statisticShown);
        panel.setOrders({ 2 });
        panel.setOrders({ 1, 2 });
        panel.setOrders({ 4 });
        QCOMPARE(readOuts(panel), (QStringList { "10.00", "0.00", "10.00", "2", "5", "5" }));
        QVERIFY(!panel.isComputing());
        QCOMPARE(shown.count(), 1);
    }

    void formIsTheDockOfTheLayout()
    {
        StatisticPanel panel;
        QCOMPARE(panel.objectName(), QString("StatisticPanel"));
        QCOMPARE(panel.windowTitle(), QString("简要统计"));
    }
};

QTEST_MAIN(TestStatisticPanel)
#include "tst_statisticpanel.moc"
