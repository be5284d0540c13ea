#include "globalparam.h"
#include "sessionsettings.h"
#include "statisticpanel.h"
#include "testsupport.h"

#include <QScopeGuard>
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

// The statement that lists those orders, as the main window hands its list over.
QString listing(const QList<int>& ids)
{
    return ids.isEmpty()
        ? QStringLiteral("SELECT `id` FROM `order` WHERE FALSE")
        : QStringLiteral("SELECT `id` FROM `order` WHERE `id` IN (%1)").arg(StatisticPanel::joinIds(ids));
}

// The connections of the dock on the server: every connection to this test's database but the program's.
QList<qlonglong> dockConnections()
{
    QList<qlonglong> ids;
    QSqlQuery q;
    if (!q.exec("SELECT `ID` FROM `information_schema`.`PROCESSLIST` WHERE `DB` = DATABASE() AND `ID` <> "
                "CONNECTION_ID() ORDER BY `ID`"))
        return { -1 };
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// Orders far beyond one batch of ids, each with money and one line of one door set: order n has the money n.
constexpr int kBulkFirst = 10001;
constexpr int kBulkCount = 2500;

bool insertBulk()
{
    QStringList orders, items, doors, extras;
    for (int id = kBulkFirst; id < kBulkFirst + kBulkCount; ++id) {
        const QString n = QString::number(id);
        orders << QStringLiteral("(%1, %1, 1)").arg(n);
        items << QStringLiteral("(%1, %1, 0.5)").arg(n);
        doors << QStringLiteral("(%1, %1, 1)").arg(n);
        extras << QStringLiteral("(%1, 1)").arg(n);
    }
    const QString comma = QStringLiteral(", ");
    return exec("INSERT INTO `order` (`id`, `money_sum`, `money_get`) VALUES " + orders.join(comma))
        && exec("INSERT INTO `order_item` (`id`, `order_id`, `quantity`) VALUES " + items.join(comma))
        && exec("INSERT INTO `door` (`id`, `order_item_id`, `count`) VALUES " + doors.join(comma))
        && exec("INSERT INTO `door_ext` (`door_id`, `suit_count`) VALUES " + extras.join(comma));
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
        // Order 6: money given back (a negative amount) and a line taken back (a negative quantity).
        QVERIFY(exec("INSERT INTO `order` (`id`, `money_sum`, `money_get`) VALUES (6, -300.5, -0.25)"));
        QVERIFY(exec("INSERT INTO `order_item` (`id`, `order_id`, `quantity`) VALUES (61, 6, -2.5)"));
        QVERIFY(exec("INSERT INTO `door` (`id`, `order_item_id`, `count`) VALUES (601, 61, 1)"));
        QVERIFY(exec("INSERT INTO `door_ext` (`door_id`, `suit_count`) VALUES (601, 1)"));
        QVERIFY(insertBulk());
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
        // Every order of two and a half batches counts, the first and last of each batch too: order n adds n.
        QList<int> bulk;
        for (int id = kBulkFirst; id < kBulkFirst + kBulkCount; ++id)
            bulk << id;
        QTest::newRow("orders of several batches, each counted")
            << bulk << QStringList { "28126250.00", "2500.00", "28123750.00", "2500", "2500", "1250" };
        // Negative amounts subtract, whole and fraction alike, alone and beside positive ones.
        QTest::newRow("negative amounts")
            << QList<int> { 6 } << QStringList { "-300.50", "-0.25", "-300.25", "1", "1", "-2.5" };
        QTest::newRow("negative beside positive")
            << QList<int> { 1, 4, 6 } << QStringList { "709.50", "249.75", "459.75", "3", "6", "2.5" };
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
        // And as the statement that lists them, read with the sums.
        StatisticPanel byStatement;
        byStatement.setOrdersListedBy(listing(ids));
        QCOMPARE(readOuts(byStatement), shown);
    }

    // The dock keeps one connection of its own from list to list, and closes it when it goes.
    void keepsItsConnection()
    {
        QTRY_VERIFY(dockConnections().isEmpty());
        {
            StatisticPanel panel;
            panel.setOrders({ 1 });
            QCOMPARE(readOuts(panel), (QStringList { "1000.00", "250.00", "750.00", "0", "0", "0" }));
            const QList<qlonglong> kept = dockConnections();
            QCOMPARE(kept.size(), 1);
            panel.setOrders({ 4 });
            QCOMPARE(readOuts(panel), (QStringList { "10.00", "0.00", "10.00", "2", "5", "5" }));
            QCOMPARE(dockConnections(), kept);
            panel.setOrdersListedBy(listing({ 1, 4 }));
            QCOMPARE(readOuts(panel), (QStringList { "1010.00", "250.00", "760.00", "2", "5", "5" }));
            QCOMPARE(dockConnections(), kept);
        }
        QTRY_VERIFY(dockConnections().isEmpty());
    }

    // A connection the server dropped between two lists (a restart, a long idle time) is opened anew, and the
    // next list's figures are right, whichever way the list comes.
    void reopensAfterTheLinkDrops_data()
    {
        QTest::addColumn<bool>("byStatement");
        QTest::newRow("ids") << false;
        QTest::newRow("statement") << true;
    }
    void reopensAfterTheLinkDrops()
    {
        QFETCH(bool, byStatement);
        QTRY_VERIFY(dockConnections().isEmpty());
        StatisticPanel panel;
        panel.setOrders({ 1 });
        QCOMPARE(readOuts(panel), (QStringList { "1000.00", "250.00", "750.00", "0", "0", "0" }));
        const QList<qlonglong> dropped = dockConnections();
        QCOMPARE(dropped.size(), 1);
        QVERIFY(exec(QStringLiteral("KILL CONNECTION %1").arg(dropped.first())));
        QTRY_VERIFY(dockConnections().isEmpty());
        if (byStatement)
            panel.setOrdersListedBy(listing({ 4 }));
        else
            panel.setOrders({ 4 });
        QCOMPARE(readOuts(panel), (QStringList { "10.00", "0.00", "10.00", "2", "5", "5" }));
        const QList<qlonglong> opened = dockConnections();
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened != dropped);
    }

    // Figures whose statement failed (ended by another session while it waited for a table) show nothing: never 0,
    // never those of the list before. The figures of the lines, read by a statement of their own, still show.
    void failedSumsShowNothing()
    {
        StatisticPanel panel;
        panel.setOrders({ 1 });
        QCOMPARE(readOuts(panel), (QStringList { "1000.00", "250.00", "750.00", "0", "0", "0" }));
        const QList<qlonglong> dock = dockConnections();
        QCOMPARE(dock.size(), 1);
        QSqlDatabase other = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "other");
        const auto close = qScopeGuard([&] {
            QSqlQuery(other).exec("UNLOCK TABLES");
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("other");
        });
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec("LOCK TABLES `order` WRITE"));
        panel.setOrders({ 4 });
        QVERIFY(QTest::qWaitFor([&] { return TestSupport::waitingStatement(other, dock.first()) >= 0; }, 60000));
        QVERIFY(q.exec(QStringLiteral("KILL QUERY %1").arg(dock.first())));
        QVERIFY(q.exec("UNLOCK TABLES"));
        QCOMPARE(readOuts(panel), (QStringList { "", "", "", "2", "5", "5" }));
    }

    // When the program's connection goes to another database, the dock follows it instead of summing the old one.
    void followsTheProgramsConnection()
    {
        StatisticPanel panel;
        panel.setOrders({ 1 });
        QCOMPARE(readOuts(panel), (QStringList { "1000.00", "250.00", "750.00", "0", "0", "0" }));
        QSqlDatabase db = QSqlDatabase::database();
        const QString own = db.databaseName();
        const QString other = TestDb::createEmptyDatabase(QStringLiteral("elsewhere"));
        QVERIFY(!other.isEmpty());
        db.close();
        db.setDatabaseName(other);
        QVERIFY(db.open());
        QVERIFY(exec("CREATE TABLE `order` LIKE `" + own + "`.`order`"));
        QVERIFY(exec("INSERT INTO `order` (`id`, `money_sum`, `money_get`) VALUES (1, 7, 3)"));
        panel.setOrders({ 1 });
        const QStringList elsewhere = readOuts(panel);
        db.close();
        db.setDatabaseName(own);
        QVERIFY(db.open() && SessionSettings::apply(db));
        // The lines' tables are missing there: no figures of lines rather than the old database's, nor 0.
        QCOMPARE(elsewhere, (QStringList { "7.00", "3.00", "4.00", "", "", "" }));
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
