#include "autostockutil.h"
#include "inventorymodel.h"
#include "inventorytest.h"
#include "localsetting.h"
#include "materialstock.h"

#include <QtTest>

using namespace InventoryTest;

namespace {
qlonglong statementsSince(qlonglong before)
{
    QSqlQuery q = run(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
    // The counter's own two reads count too.
    return q.next() ? q.value(1).toLongLong() - before - 1 : -1;
}
}

// The stock of many materials read at once answers as the lookup of each material alone: the same
// items (the database matching the texts), the same stock test and the same cutting plan.
class TestMaterialStock : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(setUp(&error), qPrintable(error));
        LocalSetting::setGuessQuantityOn(false);
        clearStock();
        // A profile in two bar lengths with leftovers (one of them scrap), a profile out of stock, a
        // material counted in pieces, and one with no warning level.
        Item frame;
        frame.quantity = 3;
        frame.warning = 1;
        const int bar6 = addItem(frame);
        addPiece(bar6, frame, 2.5);
        addPiece(bar6, frame, 1.2);
        addPiece(bar6, frame, 0.2);
        Item shortBars = frame;
        shortBars.length = 4.5;
        addItem(shortBars);
        Item empty;
        empty.name = QStringLiteral("压线");
        empty.quantity = 0;
        addItem(empty);
        Item hinge;
        hinge.name = QStringLiteral("合页");
        hinge.spec = QStringLiteral("A");
        hinge.color = QStringLiteral("黑");
        hinge.warehouse = QStringLiteral("五金");
        hinge.unit = QStringLiteral("个");
        hinge.quantity = 10;
        hinge.warning = 2;
        addItem(hinge);
        Item glass;
        glass.name = QStringLiteral("玻璃");
        glass.spec = QStringLiteral("5");
        glass.color = QStringLiteral("透明");
        glass.warehouse = QStringLiteral("玻璃");
        glass.unit = QStringLiteral("平方");
        glass.warning = -1;
        addItem(glass);
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void sameAsOneLookup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("color");
        QTest::addColumn<double>("piece");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("use");
        QTest::newRow("profile over leftovers") << "框料"
                                                << "60"
                                                << "白" << 1.1 << 2 << 2200.0;
        QTest::newRow("profile past its leftovers") << "框料"
                                                    << "60"
                                                    << "白" << 1.0 << 9 << 9000.0;
        QTest::newRow("profile too short for the short bars") << "框料"
                                                              << "60"
                                                              << "白" << 5.0 << 1 << 5000.0;
        QTest::newRow("profile short in stock") << "框料"
                                                << "60"
                                                << "白" << 2.0 << 6 << 12000.0;
        QTest::newRow("trailing blanks as the database compares") << "框料"
                                                                  << "60 "
                                                                  << "白" << 1.1 << 2 << 2200.0;
        QTest::newRow("letter case as the database compares") << "合页"
                                                              << "a"
                                                              << "黑" << 0.0 << 4 << 4.0;
        QTest::newRow("profile without stock or leftovers") << "压线"
                                                            << "60"
                                                            << "白" << 1.0 << 2 << 2000.0;
        QTest::newRow("pieces, enough") << "合页"
                                        << "A"
                                        << "黑" << 0.0 << 4 << 4.0;
        QTest::newRow("pieces, down to the warning level") << "合页"
                                                           << "A"
                                                           << "黑" << 0.0 << 8 << 8.0;
        QTest::newRow("no warning level") << "玻璃"
                                          << "5"
                                          << "透明" << 1.0 << 1 << 1.0;
        QTest::newRow("missing material") << "锁"
                                          << "S1"
                                          << "" << 1.0 << 1 << 1.0;
        QTest::newRow("no pieces asked") << "框料"
                                         << "60"
                                         << "白" << 1.0 << 0 << 0.0;
    }
    void sameAsOneLookup()
    {
        QFETCH(QString, name);
        QFETCH(QString, spec);
        QFETCH(QString, color);
        QFETCH(double, piece);
        QFETCH(int, count);
        QFETCH(double, use);
        // Read among the other materials, as a cutting list reads them.
        MaterialStock stock;
        stock.add(QStringLiteral("合页"), QStringLiteral("A"), QStringLiteral("黑"));
        const int handle = stock.add(name, spec, color);
        stock.add(QStringLiteral("框料"), QStringLiteral("60"), QStringLiteral("白"));
        QCOMPARE(stock.add(name, spec, color), handle);
        QVERIFY(stock.load(true));
        QCOMPARE(stock.exists(handle), InventoryModel::exists(color, spec, name));
        QCOMPARE(stock.stockState(handle, use), InventoryModel::stockState(name, spec, color, use));
        QCOMPARE(stock.plan(handle, piece, count), AutoStockUtil::materialPlan(name, spec, color, piece, count));
    }

    // The plans over the fixture, worked out by hand: the 1.2 m and 2.5 m leftovers first (the 0.2 m
    // one is scrap), then the shortest bar that holds the pieces.
    void plansByHand()
    {
        MaterialStock stock;
        const int frame = stock.add(QStringLiteral("框料"), QStringLiteral("60"), QStringLiteral("白"));
        QVERIFY(stock.load(true));
        QCOMPARE(stock.plan(frame, 1.1, 6), QStringLiteral("余1.2*1+2.5*1整4.5*1"));
    }

    // The order form plans over a piece stored a hair longer than the stock's resolution (2.4000001 m) as
    // the stock-out takes it, at 2.4 m: too short for two cuts of 1.2 m, so one comes from a bar.
    void pieceFinerThanTheResolution()
    {
        Item sash;
        sash.name = QStringLiteral("扇料");
        addPiece(addItem(sash), sash, 2.4000001);
        MaterialStock stock;
        const int handle = stock.add(sash.name, sash.spec, sash.color);
        QVERIFY(stock.load(true));
        QCOMPARE(stock.plan(handle, 1.2, 2), QStringLiteral("余2.4*1整6*1"));
    }

    // Rows planned one after the other: the leftovers the first row uses are gone for the next ones,
    // the bars stay.
    void rowsAfterRows()
    {
        MaterialStock stock;
        const int frame = stock.add(QStringLiteral("框料"), QStringLiteral("60"), QStringLiteral("白"));
        QVERIFY(stock.load(true));
        QCOMPARE(stock.plan(frame, 1.1, 1), QStringLiteral("余1.2*1"));
        QCOMPARE(stock.plan(frame, 1.1, 3), QStringLiteral("余2.5*1整4.5*1"));
        QCOMPARE(stock.plan(frame, 1.1, 6), QStringLiteral("整4.5*1+6*1"));
        QCOMPARE(stock.plan(frame, 5.0, 1), QStringLiteral("整6*1"));
    }

    // However many materials, the items take one statement and the leftovers another.
    void twoStatementsForManyMaterials()
    {
        MaterialStock stock;
        for (int i = 0; i < 40; ++i)
            stock.add(QStringLiteral("料%1").arg(i), QStringLiteral("60"), QStringLiteral("白"));
        const int frame = stock.add(QStringLiteral("框料"), QStringLiteral("60"), QStringLiteral("白"));
        QSqlQuery counter = run(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
        QVERIFY(counter.next());
        const qlonglong before = counter.value(1).toLongLong();
        QVERIFY(stock.load(true));
        QCOMPARE(statementsSince(before), 2);
        QVERIFY(stock.exists(frame));
        QVERIFY(!stock.exists(0));
    }
};

QTEST_GUILESS_MAIN(TestMaterialStock)
#include "tst_materialstock.moc"
