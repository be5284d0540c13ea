#include "autostockout.h"
#include "autostockutil.h"
#include "cutitem.h"
#include "inventorytest.h"
#include "materialstock.h"
#include "recordsql.h"
#include "stockoutmaterial.h"
#include "stockoutmodel.h"
#include "transactionguard.h"

#include <QtTest>

using namespace InventoryTest;

namespace {
struct Line {
    int type;
    int object;
    double quantity;
    QString unit;
    double money;
    QString note;
};

QList<Line> lines()
{
    QList<Line> out;
    QSqlQuery q = run("SELECT `inventory_type`, `inventory_id`, `quantity`, `unit`, `money`, `note` FROM "
                      "`stock_out_item` ORDER BY `id`");
    while (q.next())
        out << Line { q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble(), q.value(3).toString(),
            q.value(4).toDouble(), q.value(5).toString() };
    return out;
}

// Hardware counted in metres, taken by the order's save by metres (switched on here).
Item takenByMetres()
{
    g_auto_stock_by_meter = true;
    Item i;
    i.unit = "米";
    i.warehouse = "五金";
    return i;
}
}

// The automatic stock-out of order lines, checked against ledgers computed by hand: stock item 框料 60
// 白, profile bars of 6 m counted in bars, 100 in stock, scrap below 0.3 m, bought at 10, sold at 12.
class TestAutoStockOut : public QObject {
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
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = false;
    }

    // Six pieces of 1.2 m: two from the 2.5 m leftover (0.1 m left is scrap), four from one bar
    // (1.2 m left over). Re-saving changes nothing; releasing gives every length back.
    void takeResaveAndRelease()
    {
        Item i;
        const int item = addItem(i);
        const int piece = addPiece(item, i, 2.5);
        const QString plan = AutoStockUtil::materialPlan(i.name, i.spec, i.color, 1.2, 6);
        QCOMPARE(plan, QString("余2.5*1整6*1"));
        const int line = addOrderItem();
        addCutRow(line, i, 1200, 6, plan);

        for (int save = 0; save < 2; ++save) {
            QString error;
            QVERIFY2(AutoStockOut::stockOutOrderItem(line, "王", &error), qPrintable(error));
            QCOMPARE(quantity(item), 99.0);
            QCOMPARE(money(item), 99.0 * 12);
            QVERIFY(!left(piece).isValid());
            QCOMPARE(pieces(i), (QList<double> { 1.2 }));
            const QList<Line> written = lines();
            QCOMPARE(written.size(), 2);
            QCOMPARE(written.at(0).type, 1);
            QCOMPARE(written.at(0).object, piece);
            QCOMPARE(written.at(0).quantity, 2.4);
            QCOMPARE(written.at(0).unit, QString("米"));
            QCOMPARE(written.at(0).note, QString("余料2.5利用"));
            QCOMPARE(written.at(1).type, 0);
            QCOMPARE(written.at(1).object, item);
            QCOMPARE(written.at(1).quantity, 1.0);
            QCOMPARE(written.at(1).money, 10.0);
            QCOMPARE(written.at(1).note, QString("产生余料:1.2 "));
            QCOMPARE(count("stock_out"), 1);
        }
        QSqlQuery doc = run("SELECT `out_type`, `handler`, `product`, `order_code`, `order_item_id`, `money`, `code`, "
                            "`out_date` FROM `stock_out`");
        QVERIFY(doc.next());
        QCOMPARE(doc.value(0).toString(), QString("加工出库"));
        QCOMPARE(doc.value(1).toString(), QString("王"));
        QCOMPARE(doc.value(2).toString(), QString("P-1"));
        QCOMPARE(doc.value(3).toString(), QString("O-1"));
        QCOMPARE(doc.value(4).toInt(), line);
        QCOMPARE(doc.value(5).toDouble(), 10.0);
        QVERIFY(doc.value(6).toString().startsWith(QDate::currentDate().toString("yyyyMMdd-")));
        QCOMPARE(doc.value(7).toDate(), QDate::currentDate());

        QVERIFY(AutoStockOut::releaseOrderItem(line));
        QCOMPARE(quantity(item), 100.0);
        QCOMPARE(money(item), 1200.0);
        QCOMPARE(left(piece).toDouble(), 2.5);
        QCOMPARE(pieces(i), (QList<double> { 2.5 }));
        QCOMPARE(count("stock_out_item"), 0);
        QCOMPARE(count("stock_out"), 0);
        QCOMPARE(count("inventory_left_removed"), 0);
    }

    // Two lines cut from one leftover piece; then the first line's rows are made anew and taken again.
    // The second line's take stays as it was, and giving it back afterwards leaves the stock as if the
    // second line had never cut. "shared piece": both cut from a 2.5 m piece, the second takes it below
    // its scrap length; it comes back whole. "piece of the first line's bar": the first line's bar left
    // 3 m, the second cut 2 m from it; the bar stays taken while the second line holds its cut (the
    // piece, and the first line's 3 m of it back as a piece), then comes back whole with it.
    void remakingOneLineKeepsTheOthersPieces_data()
    {
        QTest::addColumn<double>("piece");
        QTest::addColumn<int>("firstSize");
        QTest::addColumn<QString>("firstPlan");
        QTest::addColumn<int>("secondSize");
        QTest::addColumn<int>("secondCount");
        QTest::addColumn<QString>("secondPlan");
        QTest::addColumn<QList<double>>("afterRemake");
        QTest::addColumn<QList<double>>("afterSecondGone");
        QTest::addColumn<double>("barsAfterRemake");
        // Bar lines the second line holds after the remake: the first line's bar it cut from passes to it.
        QTest::addColumn<int>("barsPassed");
        // The remade first line's piece, planned over what the line gave back: no piece it gave back holds
        // it, and it comes from a bar.
        QTest::addColumn<int>("remadeSize");
        QTest::newRow("shared piece") << 2.5 << 1000 << "余2.5*1" << 1300 << 1 << "余1.5*1"
                                      << QList<double> { 1.2, 4.0 } << QList<double> { 2.5, 4.0 } << 99.0 << 0 << 2000;
        QTest::newRow("piece of the first line's bar")
            << 0.0 << 3000 << "整6*1" << 1000 << 2 << "余3*1" << QList<double> { 1.0, 2.5, 3.0 }
            << QList<double> { 2.5 } << 98.0 << 1 << 3500;
    }
    void remakingOneLineKeepsTheOthersPieces()
    {
        QFETCH(double, piece);
        QFETCH(int, firstSize);
        QFETCH(QString, firstPlan);
        QFETCH(int, secondSize);
        QFETCH(int, secondCount);
        QFETCH(QString, secondPlan);
        QFETCH(QList<double>, afterRemake);
        QFETCH(QList<double>, afterSecondGone);
        QFETCH(double, barsAfterRemake);
        QFETCH(int, barsPassed);
        QFETCH(int, remadeSize);
        Item i;
        const int item = addItem(i);
        if (piece > 0)
            addPiece(item, i, piece);
        const int first = addOrderItem(1, "P-1");
        const int firstRow = addCutRow(first, i, firstSize, 1, firstPlan);
        QVERIFY(AutoStockOut::stockOutOrderItem(first, "王"));
        const int second = addOrderItem(1, "P-2");
        addCutRow(second, i, secondSize, secondCount, secondPlan);
        QVERIFY(AutoStockOut::stockOutOrderItem(second, "王"));
        const int secondLines = count("stock_out_item",
            QString("`out_item_id` IN (SELECT `id` FROM `out_item` WHERE "
                    "`order_item_id` = %1)")
                .arg(second));
        QVERIFY(secondLines > 0);

        run("DELETE FROM `out_item` WHERE `id` = ?", { firstRow });
        addCutRow(first, i, remadeSize, 1, "整6*1");
        QVERIFY(AutoStockOut::stockOutOrderItem(first, "王"));
        QCOMPARE(pieces(i), afterRemake);
        QCOMPARE(quantity(item), barsAfterRemake);
        QCOMPARE(count("stock_out_item",
                     QString("`out_item_id` IN (SELECT `id` FROM `out_item` WHERE `order_item_id` = %1)").arg(second)),
            secondLines + barsPassed);

        QVERIFY(AutoStockOut::releaseOrderItem(second));
        QCOMPARE(pieces(i), afterSecondGone);
        QCOMPARE(quantity(item), 99.0);
        QCOMPARE(count("inventory_left_removed"), 0);
        QVERIFY(AutoStockOut::releaseOrderItem(first));
        QCOMPARE(quantity(item), 100.0);
    }

    // A piece stored a hair longer than its cuts (2.4000001 m for two cuts of 1.2 m) is read at the
    // stock's resolution everywhere: the plan, the take and the give-back all see 2.4 m, which is too
    // short for two cuts, so one comes from a bar. Saving the unchanged line again takes exactly what
    // the first save took, and the give-back leaves the piece as it was read.
    void pieceFinerThanTheResolution()
    {
        Item i;
        const int item = addItem(i);
        addPiece(item, i, 2.4000001);
        const QString plan = AutoStockUtil::materialPlan(i.name, i.spec, i.color, 1.2, 2);
        const int line = addOrderItem();
        addCutRow(line, i, 1200, 2, plan);
        QString error;
        QVERIFY2(AutoStockOut::stockOutOrderItem(line, "王", &error), qPrintable(error));
        const double taken = quantity(item);
        const QList<double> kept = pieces(i);
        for (int save = 0; save < 2; ++save) {
            QVERIFY2(AutoStockOut::stockOutOrderItem(line, "王", &error), qPrintable(error));
            QCOMPARE(quantity(item), taken);
            QCOMPARE(pieces(i), kept);
        }
        QCOMPARE(plan, QString("余2.4*1整6*1"));
        QCOMPARE(taken, 99.0);
        QCOMPARE(kept, (QList<double> { 1.2, 4.8 }));
        QVERIFY(AutoStockOut::releaseOrderItem(line));
        QCOMPARE(quantity(item), 100.0);
        QCOMPARE(pieces(i), (QList<double> { 2.4 }));
        QCOMPARE(AutoStockUtil::materialPlan(i.name, i.spec, i.color, 1.2, 2), plan);
    }

    // A leftover gives only the pieces the plan put on it; the bar's remainder counts the rest.
    void leftoverGivesItsPlannedPieces()
    {
        Item i;
        const int item = addItem(i);
        const int piece = addPiece(item, i, 3.0);
        const QString plan = AutoStockUtil::materialPlan(i.name, i.spec, i.color, 1.5, 2);
        QCOMPARE(plan, QString("余3*1整6*1"));
        const int line = addOrderItem();
        addCutRow(line, i, 1500, 2, plan);
        QVERIFY(AutoStockOut::stockOutOrderItem(line, "王"));
        QCOMPARE(left(piece).toDouble(), 1.5);
        QCOMPARE(quantity(item), 99.0);
        QCOMPARE(pieces(i), (QList<double> { 1.5, 4.5 }));
    }

    // A material without spec or colour: the cutting list holds them as null texts (as a formula's ''
    // reaches it), the item as empty texts. The bar is found, and its leftover piece is stored with the
    // empty texts, found again by the same material.
    void blankSpecAndColourLeftover()
    {
        Item stored;
        stored.spec = QStringLiteral("");
        stored.color = QStringLiteral("");
        const int item = addItem(stored);
        Item cut = stored;
        cut.spec = QString();
        cut.color = QString();
        const int line = addOrderItem();
        addCutRow(line, cut, 1200, 4, AutoStockUtil::materialPlan(cut.name, cut.spec, cut.color, 1.2, 4));
        QString error;
        QVERIFY2(AutoStockOut::stockOutOrderItem(line, "王", &error), qPrintable(error));
        QCOMPARE(quantity(item), 99.0);
        QCOMPARE(count("inventory_left", "`spec` = '' AND `color` = '' AND ABS(`length_left` - 1.2) < 0.0005"), 1);
        QCOMPARE(AutoStockUtil::materialPlan(cut.name, cut.spec, cut.color, 1.0, 1), QString("余1.2*1"));
    }

    // Each row is taken in its item's own unit, as the stock test counts it.
    void takenInTheItemsUnit_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("note");
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("taken");
        QTest::addColumn<double>("money");
        QTest::newRow("metres") << "米"
                                << "五金"
                                << "" << 1200.0 << 2 << 2400.0 << 10.0 << 2.4 << 24.0;
        // 2.5 m at 3.333 a metre is 8.3325: the line's money is kept at the money precision.
        QTest::newRow("metres at a price of many decimals") << "米"
                                                            << "五金"
                                                            << "" << 1250.0 << 2 << 2500.0 << 3.333 << 2.5 << 8.33;
        // A profile's row without a plan is planned at the take: whole bars, never a share of one.
        QTest::newRow("bars of a profile") << "支"
                                           << "型材"
                                           << "" << 1500.0 << 2 << 3000.0 << 10.0 << 1.0 << 10.0;
        QTest::newRow("millimetres") << "毫米"
                                     << "型材"
                                     << "" << 1200.0 << 2 << 2400.0 << 10.0 << 6000.0 << 60000.0;
        QTest::newRow("pieces") << "个"
                                << "五金"
                                << "" << 0.0 << 4 << 4.0 << 10.0 << 4.0 << 40.0;
        QTest::newRow("whole bars of an item in metres") << "米"
                                                         << "型材"
                                                         << "整6*2" << 1000.0 << 10 << 10000.0 << 10.0 << 12.0 << 120.0;
    }
    void takenInTheItemsUnit()
    {
        QFETCH(QString, unit);
        QFETCH(QString, warehouse);
        QFETCH(QString, note);
        QFETCH(double, size);
        QFETCH(int, pieces);
        QFETCH(double, total);
        QFETCH(double, price);
        QFETCH(double, taken);
        QFETCH(double, money);
        Item i;
        i.unit = unit;
        i.warehouse = warehouse;
        i.priceIn = price;
        const int item = addItem(i);
        const int line = addOrderItem();
        addCutRow(line, i, size, pieces, note, total);
        QVERIFY(AutoStockOut::stockOutOrderItem(line, "王"));
        QCOMPARE(quantity(item), 100.0 - taken);
        QCOMPARE(lines().first().quantity, taken);
        QCOMPARE(lines().first().unit, unit);
        QCOMPARE(lines().first().money, money);
        QVERIFY(AutoStockOut::releaseOrderItem(line));
        QCOMPARE(quantity(item), 100.0);
    }

    // A plan naming a leftover and a bar length that are not in stock is planned again over what is:
    // the 2.5 m leftover holds two of the three pieces, a 6 m bar the third.
    void missingStockIsPlannedAgain()
    {
        Item i;
        const int item = addItem(i);
        const int piece = addPiece(item, i, 2.5);
        const int line = addOrderItem();
        addCutRow(line, i, 1200, 3, "余3*1整7*1");
        QVERIFY(AutoStockOut::stockOutOrderItem(line, "王"));
        const QList<Line> written = lines();
        QCOMPARE(written.size(), 2);
        QCOMPARE(written.at(0).object, piece);
        QCOMPARE(written.at(0).quantity, 2.4);
        QCOMPARE(written.at(1).object, item);
        QCOMPARE(written.at(1).note, QString("产生余料:4.8 "));
        QCOMPARE(quantity(item), 99.0);
        QCOMPARE(pieces(i), (QList<double> { 4.8 }));
    }

    // Without any stock item of the material the row is written as a plain line that moves nothing.
    void missingMaterialMovesNothing()
    {
        Item i;
        const int item = addItem(i);
        Item other = i;
        other.name = "扇料";
        const int line = addOrderItem();
        addCutRow(line, other, 1200, 3, "余3*1整7*1");
        QVERIFY(AutoStockOut::stockOutOrderItem(line, "王"));
        const QList<Line> written = lines();
        QCOMPARE(written.size(), 1);
        QCOMPARE(written.at(0).note, QString("库存不存在"));
        QCOMPARE(written.at(0).object, -1);
        QCOMPARE(quantity(item), 100.0);
    }

    // A planned leftover is found again though the plan wrote its length short.
    void plannedLeftoverFoundAgain()
    {
        Item i;
        const int item = addItem(i);
        const int piece = addPiece(item, i, 2.3456); // stored unrounded by an older version
        const QString plan = AutoStockUtil::materialPlan(i.name, i.spec, i.color, 1.0, 2);
        QCOMPARE(plan, QString("余2.3456*1"));
        const int line = addOrderItem();
        addCutRow(line, i, 1000, 2, plan);
        QVERIFY(AutoStockOut::stockOutOrderItem(line, "王"));
        // The piece keeps its stored digits: the release gives back exactly what it had.
        QCOMPARE(left(piece).toDouble(), 0.3456);
        QVERIFY(AutoStockOut::releaseOrderItem(line));
        QCOMPARE(left(piece).toDouble(), 2.3456);
    }

    void orderLineGone()
    {
        const int item = addItem(Item());
        QString error;
        QVERIFY(!AutoStockOut::stockOutOrderItem(987654, "王", &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(count("stock_out"), 0);
        QCOMPARE(quantity(item), 100.0);
    }

    // The stock-out joins its caller's transaction: the caller's rollback, or a failure part-way,
    // moves nothing.
    void allOrNothing()
    {
        Item i;
        const int item = addItem(i);
        const int piece = addPiece(item, i, 2.5);
        const int line = addOrderItem();
        addCutRow(line, i, 1200, 6, "余2.5*1整6*1");
        {
            TransactionGuard caller;
            QVERIFY(AutoStockOut::stockOutOrderItem(line, "王"));
            caller.rollback();
        }
        QCOMPARE(quantity(item), 100.0);
        QCOMPARE(count("stock_out_item"), 0);

        // The document is coded last, after every line has moved its stock.
        run("RENAME TABLE `stock_code` TO `codes_away`");
        QString error;
        const bool taken = AutoStockOut::stockOutOrderItem(line, "王", &error);
        run("RENAME TABLE `codes_away` TO `stock_code`");
        QVERIFY(!taken);
        QVERIFY(!error.isEmpty());
        QCOMPARE(quantity(item), 100.0);
        QCOMPARE(left(piece).toDouble(), 2.5);
        QCOMPARE(count("stock_out_item"), 0);
        QCOMPARE(count("stock_out"), 0);
    }

    // The leftover pieces of a material come from the server as one list. Should the server cut it (its
    // list length limit set low here), the stock read of the formula's plan and the stock-out fail: no
    // plan from part of the pieces, no piece taken by a length cut short.
    void piecesReadWholeOrNotAtAll()
    {
        Item i;
        const int item = addItem(i);
        QList<int> ids;
        for (double length : { 2.5, 1.75, 3.125, 0.875 })
            ids << addPiece(item, i, length);
        const int line = addOrderItem();
        addCutRow(line, i, 800, 1, "余0.875*1");
        MaterialStock stock;
        const int material = stock.add(i.name, i.spec, i.color);
        QVERIFY(stock.load(true));
        QCOMPARE(stock.plan(material, 0.8, 1), QString("余0.875*1"));

        QSqlQuery limit = run("SELECT @@SESSION.group_concat_max_len");
        QVERIFY(limit.next());
        const QVariant before = limit.value(0);
        run("SET SESSION group_concat_max_len = 8");
        const bool cutRead = MaterialStock().load(true) && stock.load(true);
        QString error;
        const bool taken = AutoStockOut::stockOutOrderItem(line, "王", &error);
        QSqlQuery restore;
        QVERIFY(restore.prepare("SET SESSION group_concat_max_len = ?"));
        restore.addBindValue(before);
        QVERIFY(restore.exec());

        QVERIFY(!cutRead);
        QVERIFY(!taken);
        // The user hears why.
        QVERIFY2(error.contains("出库失败") && error.contains("库存清单没有完整读出"), qPrintable(error));
        QCOMPARE(quantity(item), 100.0);
        QCOMPARE(left(ids.last()).toDouble(), 0.875);
        QCOMPARE(count("stock_out_item"), 0);
        QCOMPARE(count("stock_out"), 0);

        QVERIFY2(AutoStockOut::stockOutOrderItem(line, "王", &error), qPrintable(error));
        QCOMPARE(lines().value(0).object, ids.last());
    }

    // The server lost while a line's stock is read: the read fails as a statement does, so that the save
    // says the server cannot be reached instead of a bare database failure.
    void stockReadMeetingALostServer()
    {
        Item i;
        addPiece(addItem(i), i, 2.5);
        const qlonglong self = value("SELECT CONNECTION_ID()").toLongLong();
        {
            QSqlDatabase killer = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), QStringLiteral("killer"));
            QVERIFY(killer.open());
            QVERIFY(QSqlQuery(killer).exec(QStringLiteral("KILL CONNECTION %1").arg(self)));
            killer.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("killer"));
        MaterialStock stock;
        stock.add(i.name, i.spec, i.color);
        const bool read = stock.load(true);
        const bool unreachable = RecordSql::lastServerUnreachable();
        QSqlDatabase db = QSqlDatabase::database();
        db.close();
        QVERIFY(db.open());
        QVERIFY(!read);
        QVERIFY(unreachable);
    }

    void switchedOff()
    {
        const int item = addItem(Item());
        const int line = addOrderItem();
        addCutRow(line, Item(), 1200, 2, "");
        g_auto_inventory_stock_out = false;
        QVERIFY(AutoStockOut::stockOutOrderItem(line, "王"));
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = true;
        QVERIFY(AutoStockOut::stockOutOrderItem(line, "王"));
        QCOMPARE(quantity(item), 100.0);
        QCOMPARE(count("stock_out_item"), 0);
    }

    // By metres: each row's material once per order save, the row keeping its line.
    void byMetres()
    {
        const Item i = takenByMetres();
        const int item = addItem(i);
        const int line = addOrderItem(5);
        const int row = addCutRow(line, i, 1200, 2, "");
        const int rework = addOrderItem(5, "P-2");
        run("UPDATE `order_item` SET `back` = 1 WHERE `id` = ?", { rework });
        addCutRow(rework, i, 1000, 1, "");

        QVERIFY(AutoStockOut::stockOutOrder(5, "王"));
        QCOMPARE(quantity(item), 97.6);
        const int stockLine = value("SELECT `stock_flag` FROM `out_item` WHERE `id` = ?", { row }).toInt();
        QVERIFY(stockLine > 0);
        QCOMPARE(lines().first().money, 24.0);

        run("UPDATE `out_item` SET `total` = 1200 WHERE `id` = ?", { row });
        QVERIFY(AutoStockOut::stockOutOrder(5, "王"));
        QCOMPARE(quantity(item), 98.8);
        QCOMPARE(value("SELECT `stock_flag` FROM `out_item` WHERE `id` = ?", { row }).toInt(), stockLine);
        QCOMPARE(count("stock_out_item"), 1);

        // Giving back one line: its rows no longer name the deleted stock-out line.
        QVERIFY(AutoStockOut::releaseOrderItem(line));
        QCOMPARE(quantity(item), 100.0);
        QCOMPARE(value("SELECT `stock_flag` FROM `out_item` WHERE `id` = ?", { row }).toInt(), -1);

        QVERIFY(AutoStockOut::releaseOrder(5));
        QCOMPARE(quantity(item), 100.0);
        QCOMPARE(count("stock_out"), 0);
        QCOMPARE(value("SELECT `stock_flag` FROM `out_item` WHERE `id` = ?", { row }).toInt(), -1);
    }

    // A material line the server refuses to write is a failure of the whole save, not a material missing
    // from stock: the save says so and moves nothing; once the server takes it, the stock moves.
    void byMetresLineRefusedIsAFailure()
    {
        const Item i = takenByMetres();
        const int item = addItem(i);
        const int line = addOrderItem(5);
        const int row = addCutRow(line, i, 1200, 2, "");
        run("CREATE TRIGGER `refuse_material_line` BEFORE INSERT ON `stock_out_item` FOR EACH ROW "
            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
        QString error;
        const bool taken = AutoStockOut::stockOutOrder(5, "王", &error);
        run("DROP TRIGGER `refuse_material_line`");
        QVERIFY(!taken);
        QVERIFY(!error.isEmpty());
        QCOMPARE(quantity(item), 100.0);
        QCOMPARE(value("SELECT `stock_flag` FROM `out_item` WHERE `id` = ?", { row }).toInt(), -1);
        QCOMPARE(count("stock_out_item"), 0);
        QCOMPARE(count("stock_out"), 0);

        QVERIFY(AutoStockOut::stockOutOrder(5, "王"));
        QCOMPARE(quantity(item), 97.6);
        QVERIFY(value("SELECT `stock_flag` FROM `out_item` WHERE `id` = ?", { row }).toInt() > 0);
    }

    // A profile counted in bars: a metre of a 6 m bar is a sixth of a bar. The line says what the stock
    // moved, to the stock's resolution, so lines and stock add up.
    void materialLineIsWhatTheStockMoved()
    {
        const Item i;
        const int item = addItem(i);
        StockOutModel document(-1);
        QVERIFY(document.save());
        const int line = document.addMaterial(StockOutMaterial { i.name, i.spec, i.color, 1000, -1 });
        QVERIFY(line > 0);
        const double moved = 100.0 - quantity(item);
        QCOMPARE(value("SELECT `quantity` FROM `stock_out_item` WHERE `id` = ?", { line }).toDouble(), moved);
        QCOMPARE(moved, 0.1667);
    }

    void documentOperations()
    {
        Item i;
        i.unit = "米";
        i.warehouse = "五金";
        const int item = addItem(i);
        StockOutModel unsaved(-1);
        QCOMPARE(unsaved.addSaleItem(item, 1, -1), -1);
        QCOMPARE(unsaved.addMaterial(StockOutMaterial { i.name, i.spec, i.color, 1000, -1 }), -1);
        CutItem cut;
        cut.id = 1;
        QCOMPARE(unsaved.addOutItem(cut), -1);
        QCOMPARE(quantity(item), 100.0);

        StockOutModel document(-1);
        QVERIFY(document.save());
        const int sale = document.addSaleItem(item, 5, -1);
        QVERIFY(sale > 0);
        QCOMPARE(document.addSaleItem(item, 3, sale), sale);
        QCOMPARE(quantity(item), 97.0);

        const int material = document.addMaterial(StockOutMaterial { i.name, i.spec, i.color, 2400, -1 });
        QVERIFY(material > 0);
        QCOMPARE(quantity(item), 94.6);
        QCOMPARE(value("SELECT `money` FROM `stock_out_item` WHERE `id` = ?", { material }).toDouble(), 24.0);
        QCOMPARE(document.addMaterial(StockOutMaterial { "无此物料", "", "", 2400, material }), -1);

        // A cutting-list row taken twice: the first lines and their stock are back first.
        const int orderLine = addOrderItem();
        const int row = addCutRow(orderLine, i, 1000, 2, "");
        const int first = document.addOutItem(CutItem::load(row));
        QVERIFY(first > 0);
        QCOMPARE(quantity(item), 92.6);
        const int second = document.addOutItem(CutItem::load(row));
        QVERIFY(second > 0 && second != first);
        QCOMPARE(quantity(item), 92.6);
        QCOMPARE(count("stock_out_item", "`out_item_id` = ?", { row }), 1);
    }
};

QTEST_MAIN(TestAutoStockOut)
#include "tst_autostockout.moc"
