#include "autostockout.h"
#include "autostockutil.h"
#include "cutitem.h"
#include "inventoryleftmodel.h"
#include "inventorymodel.h"
#include "inventorytest.h"
#include "materialstock.h"
#include "stockcode.h"
#include "stockunits.h"

#include <QProcess>
#include <QtTest>

using namespace InventoryTest;

namespace {

// Plans the rows of a line as the order form does: in id order, one after the other over one read of
// the stock, the plan in front of the row's note.
void planLine(int orderItemId)
{
    const QList<CutItem> rows = CutItem::ofOrderItem(orderItemId);
    MaterialStock stock;
    QList<int> handles;
    for (const CutItem& r : rows)
        handles << stock.add(r.itemName, r.spec, r.color);
    QVERIFY(stock.load(true));
    for (int i = 0; i < rows.size(); ++i) {
        const CutItem& r = rows.at(i);
        run("UPDATE `out_item` SET `note` = ? WHERE `id` = ?",
            { AutoStockUtil::withPlan(r.note, stock.plan(handles.at(i), r.size.toDouble() * 0.001, r.count)), r.id });
    }
}

QStringList notes(int orderItemId)
{
    QStringList out;
    QSqlQuery q = run("SELECT `note` FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id`", { orderItemId });
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The stock-out lines as "type:quantity:note", in the order written.
QStringList booked()
{
    QStringList out;
    QSqlQuery q = run("SELECT `inventory_type`, `quantity`, `note` FROM `stock_out_item` ORDER BY `id`");
    while (q.next())
        out << QStringLiteral("%1:%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toDouble()).arg(q.value(2).toString());
    return out;
}

// The whole stock as one text: items, pieces in stock and pieces kept aside.
QString ledger()
{
    return value("SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(CONCAT(`id`, ':', `quantity`) ORDER BY `id`) FROM "
                 "`inventory`), (SELECT GROUP_CONCAT(CONCAT(`id`, ':', `length_left`) ORDER BY `id`) FROM "
                 "`inventory_left`), (SELECT GROUP_CONCAT(CONCAT(`piece_id`, ':', `length_left`) ORDER BY `piece_id`) "
                 "FROM `inventory_left_removed`))")
        .toString();
}

// Every piece (in stock or kept aside) holds what it was made with less what the lines took from it,
// no piece gave more than it had, and every item holds its start less the bars taken. made: the length
// a piece started with by id, for the pieces of the fixture; pieces the bars left start with their rest
// (or, when a line gave back its share of a bar another line still cuts from, with that share).
QString unbalanced(const QHash<int, double>& made, double barRest, double itemStart)
{
    QSqlQuery q = run("SELECT p.`id`, p.`length_left`, p.`stock_out_item_id`, COALESCE((SELECT SUM(s.`quantity`) "
                      "FROM `stock_out_item` s WHERE s.`inventory_type` = 1 AND s.`inventory_id` = p.`id`), 0), "
                      "p.`length_made` FROM (SELECT `id`, `length_left`, `stock_out_item_id`, `length_made` FROM "
                      "`inventory_left` UNION ALL SELECT `piece_id`, `length_left`, `stock_out_item_id`, "
                      "`length_made` FROM `inventory_left_removed`) p");
    while (q.next()) {
        const int id = q.value(0).toInt();
        const double start = made.value(id, q.value(4).isNull() ? barRest : q.value(4).toDouble());
        if (!made.contains(id) && q.value(2).isNull())
            return QStringLiteral("piece %1 made by no line").arg(id);
        if (std::abs(start - q.value(3).toDouble() - q.value(1).toDouble()) > 1e-6 || q.value(1).toDouble() < 0)
            return QStringLiteral("piece %1: %2 less %3 is not %4")
                .arg(id)
                .arg(start)
                .arg(q.value(3).toDouble())
                .arg(q.value(1).toDouble());
    }
    QSqlQuery items = run("SELECT i.`id`, i.`quantity`, COALESCE((SELECT SUM(s.`quantity`) FROM `stock_out_item` s "
                          "WHERE COALESCE(s.`inventory_type`, 0) = 0 AND s.`inventory_id` = i.`id`), 0) FROM "
                          "`inventory` i");
    while (items.next())
        if (std::abs(itemStart - items.value(2).toDouble() - items.value(1).toDouble()) > 1e-6)
            return QStringLiteral("item %1: %2 less %3 is not %4")
                .arg(items.value(0).toInt())
                .arg(itemStart)
                .arg(items.value(2).toDouble())
                .arg(items.value(1).toDouble());
    // The pieces the bars made hold no more than the bars, never a bar twice.
    const double bars = value("SELECT COALESCE(SUM(`quantity` * `length`), 0) FROM `stock_out_item` WHERE "
                              "`inventory_type` = 0 AND `inventory_id` > 0")
                            .toDouble();
    const double madeByBars
        = value("SELECT COALESCE(SUM(p.`length_made`), 0) FROM (SELECT `stock_out_item_id`, `length_made` FROM "
                "`inventory_left` UNION ALL SELECT `stock_out_item_id`, `length_made` FROM "
                "`inventory_left_removed`) p JOIN `stock_out_item` s ON s.`id` = p.`stock_out_item_id` WHERE "
                "s.`inventory_type` = 0")
              .toDouble();
    if (madeByBars > bars + 1e-6)
        return QStringLiteral("%1 m of pieces made by %2 m of bars").arg(madeByBars).arg(bars);
    const int missing = count("stock_out_item", "`inventory_id` IS NULL OR `inventory_id` < 0");
    if (missing > 0)
        return QStringLiteral("%1 lines took nothing").arg(missing);
    return QString();
}

QDate kDay(2026, 12, 14);

// A second workstation: stocks out the order lines of $BOOKING_LINES, one transaction each; with
// $BOOKING_NEW as lines saved a moment ago (no document, nothing taken yet).
int runBooker()
{
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    if (!TestSupport::openWorkstationDb())
        return 2;
    g_length_precision = 2;
    g_money_precision = 2;
    g_auto_inventory_stock_out = true;
    g_auto_stock_by_meter = false;
    const bool newLines = qEnvironmentVariableIsSet("BOOKING_NEW");
    for (const QString& line : qEnvironmentVariable("BOOKING_LINES").split(QLatin1Char(','))) {
        QString error;
        if (!AutoStockOut::stockOutOrderItem(line.toInt(), QStringLiteral("王"), &error, newLines)) {
            qWarning("%s", qPrintable(error));
            return 3;
        }
    }
    return 0;
}

// A second workstation taking stock-out codes, each alone, and adding one of each of $BOOKING_NAMES
// items by name, interleaved.
int runCoder()
{
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    if (!TestSupport::openWorkstationDb())
        return 2;
    const int names = qEnvironmentVariableIntValue("BOOKING_NAMES");
    for (int n = 0; n < names; ++n) {
        const QString code = StockCode::take(StockCode::StockOut, kDay);
        if (code.isEmpty())
            return 3;
        run("INSERT INTO `taken` (`code`) VALUES (?)", { code });
        if (!InventoryModel::addQuantity(QStringLiteral("配件%1").arg(n), QStringLiteral("A"), QStringLiteral("白"), 1))
            return 4;
    }
    return 0;
}

QProcess* startBooker(QObject* parent, const QList<int>& lines, int names = 0, bool newLines = false)
{
    QStringList ids;
    for (int id : lines)
        ids << QString::number(id);
    QList<std::pair<QString, QString>> values { { "BOOKING_LINES", ids.join(QLatin1Char(',')) } };
    if (names > 0)
        values.append(std::pair<QString, QString>("BOOKING_NAMES", QString::number(names)));
    if (newLines)
        values.append(std::pair<QString, QString>("BOOKING_NEW", "1"));
    return TestSupport::startWorkstations(1, "BOOKING_WORKER", values, parent).constFirst();
}

}

// Stock booked by the automatic stock-out, worked out by hand: stock item 框料 60 白, 6 m bars counted
// in bars, 100 in stock, scrap below 0.3 m. Every piece a plan cuts is booked once, from one place.
class TestStockBooking : public QObject {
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
        g_length_precision = 2;
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = false;
    }

    // Rows of one line on one profile (size in mm × count), planned in id order over the leftovers of
    // the fixture, then taken: the plans, the lines booked ("type:quantity:note"), the pieces left in
    // stock and the bars taken.
    void rowsOfOneLine_data()
    {
        QTest::addColumn<QList<double>>("leftovers");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QStringList>("plans");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<double>>("after");
        QTest::addColumn<double>("bars");

        // The leftover serves the first row's two pieces (2.4 of 2.5 m, 0.1 m scrap); the second row
        // gets a bar, whose 3.6 m rest stays.
        QTest::newRow("two rows, one leftover")
            << QList<double> { 2.5 } << QList<int> { 1200, 1200 } << QList<int> { 2, 2 }
            << QStringList { "余2.5*1", "整6*1" } << QStringList { "1:2.4:余料2.5利用", "0:1:产生余料:3.6 " }
            << QList<double> { 3.6 } << 99.0;
        // Each row takes the shortest leftover that holds its piece; the third row is left the bars.
        QTest::newRow("three rows, two leftovers")
            << QList<double> { 2.5, 1.3 } << QList<int> { 1200, 1200, 1200 } << QList<int> { 1, 1, 1 }
            << QStringList { "余1.3*1", "余2.5*1", "整6*1" }
            << QStringList { "1:1.2:余料1.3利用", "1:1.2:余料2.5利用", "0:1:产生余料:4.8 " }
            << QList<double> { 1.3, 4.8 } << 99.0;
        // Width and height rows: the long rows take the leftovers that hold them, the short ones what
        // is left; no leftover is named twice.
        QTest::newRow("frame widths and heights")
            << QList<double> { 3.0, 2.0, 1.0 } << QList<int> { 1450, 950, 1450, 950 } << QList<int> { 2, 2, 2, 2 }
            << QStringList { "余3*1", "余2*1", "整6*1", "余1*1整6*1" }
            << QStringList { "1:2.9:余料3利用", "1:1.9:余料2利用", "0:1:产生余料:3.1 ", "1:0.95:余料1利用",
                   "0:1:产生余料:5.05 " }
            << QList<double> { 3.1, 5.05 } << 98.0;
        // A row whose pieces need two leftovers and a bar, then one that fits on neither.
        QTest::newRow("leftovers and bars in one row")
            << QList<double> { 1.5, 1.5 } << QList<int> { 1400, 1400 } << QList<int> { 4, 1 }
            << QStringList { "余1.5*2整6*1", "整6*1" }
            << QStringList { "1:1.4:余料1.5利用", "1:1.4:余料1.5利用", "0:1:产生余料:3.2 ", "0:1:产生余料:4.6 " }
            << QList<double> { 3.2, 4.6 } << 98.0;
    }
    void rowsOfOneLine()
    {
        QFETCH(QList<double>, leftovers);
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, plans);
        QFETCH(QStringList, lines);
        QFETCH(QList<double>, after);
        QFETCH(double, bars);
        Item i;
        const int item = addItem(i);
        for (double l : leftovers)
            addPiece(item, i, l);
        const QString before = ledger();
        const int line = addOrderItem();
        for (int r = 0; r < sizes.size(); ++r)
            addCutRow(line, i, sizes.at(r), counts.at(r), QString());
        planLine(line);
        QCOMPARE(notes(line), plans);
        QString error;
        QVERIFY2(AutoStockOut::stockOutOrderItem(line, "王", &error), qPrintable(error));
        QCOMPARE(booked(), lines);
        QCOMPARE(pieces(i), after);
        QCOMPARE(quantity(item), bars);
        QVERIFY(AutoStockOut::releaseOrderItem(line));
        QCOMPARE(ledger(), before);
    }

    // A plan made before another line took its leftover is planned again over what is left when the
    // line is taken: the second line gets a bar instead of a line that moves nothing.
    void planOfATakenPieceIsMadeAgain()
    {
        Item i;
        const int item = addItem(i);
        const int piece = addPiece(item, i, 2.5);
        const int first = addOrderItem(1, "P-1");
        addCutRow(first, i, 1200, 2, QString());
        const int second = addOrderItem(1, "P-2");
        addCutRow(second, i, 1200, 2, QString());
        planLine(first);
        planLine(second);
        QCOMPARE(notes(first), QStringList { "余2.5*1" });
        QCOMPARE(notes(second), QStringList { "余2.5*1" });
        QVERIFY(AutoStockOut::stockOutOrderItem(first, "王"));
        QVERIFY(AutoStockOut::stockOutOrderItem(second, "王"));
        QCOMPARE(booked(), (QStringList { "1:2.4:余料2.5利用", "0:1:产生余料:3.6 " }));
        QCOMPARE(pieces(i), QList<double> { 3.6 });
        QCOMPARE(quantity(item), 99.0);
        // The first line gives its piece back; the second keeps its bar.
        QVERIFY(AutoStockOut::releaseOrderItem(first));
        QCOMPARE(left(piece).toDouble(), 2.5);
        QCOMPARE(quantity(item), 99.0);
        QVERIFY(AutoStockOut::releaseOrderItem(second));
        QCOMPARE(pieces(i), QList<double> { 2.5 });
        QCOMPARE(quantity(item), 100.0);
    }

    // A plan written by hand names a leftover within half a millimetre of a piece that holds fewer of
    // the row's pieces than planned (2.4 m holds one 1.2 m piece, a saw cut needs room): the piece takes
    // what it holds and the rest is planned again over what is left, here a bar. No piece goes unbooked.
    void handPlannedLeftoverHoldingFewerPieces()
    {
        Item i;
        const int item = addItem(i);
        const int piece = addPiece(item, i, 2.4);
        const QString before = ledger();
        const int line = addOrderItem();
        addCutRow(line, i, 1200, 2, "余2.4004*1");
        QString error;
        QVERIFY2(AutoStockOut::stockOutOrderItem(line, "王", &error), qPrintable(error));
        QCOMPARE(booked(), (QStringList { "1:1.2:余料2.4利用", "0:1:产生余料:4.8 " }));
        QCOMPARE(left(piece).toDouble(), 1.2);
        QCOMPARE(pieces(i), (QList<double> { 1.2, 4.8 }));
        QCOMPARE(quantity(item), 99.0);
        QVERIFY(AutoStockOut::releaseOrderItem(line));
        QCOMPARE(ledger(), before);
    }

    // More pieces than the planner's rounds of bars reach (one 5 m piece to a 6 m bar, a hundred rounds a plan):
    // the row's plan takes a hundred, the rest is planned again; an item counted in bars then gets further
    // rounds, a bar each, and one counted in metres takes the pieces no round reaches as a plain line. No piece
    // goes unbooked, and the release gives every one back.
    void piecesBeyondThePlansRounds_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("taken");
        QTest::addColumn<QString>("last");
        QTest::newRow("bars, one past two plans") << "支" << 201 << 201.0 << "0:1:产生余料:1 ";
        QTest::newRow("metres, one past two plans") << "米" << 201 << 1205.0 << "0:5:普通出库";
        QTest::newRow("metres, two past two plans") << "米" << 202 << 1210.0 << "0:10:普通出库";
        QTest::newRow("metres, the second plan's last")
            << "米" << 200 << 1200.0 << "0:600:产生余料:" + QString("1 ").repeated(100);
    }
    void piecesBeyondThePlansRounds()
    {
        QFETCH(QString, unit);
        QFETCH(int, count);
        QFETCH(double, taken);
        QFETCH(QString, last);
        Item i;
        i.unit = unit;
        i.quantity = 1300;
        const int item = addItem(i);
        const QString before = ledger();
        const int line = addOrderItem();
        addCutRow(line, i, 5000, count, QString());
        planLine(line);
        QString error;
        QVERIFY2(AutoStockOut::stockOutOrderItem(line, "王", &error), qPrintable(error));
        QCOMPARE(booked().constLast(), last);
        QCOMPARE(quantity(item), 1300 - taken);
        QVERIFY(AutoStockOut::releaseOrderItem(line));
        QCOMPARE(ledger(), before);
    }

    // A piece stored finer than the millimetre keeps its digits through a take and its release.
    void releaseGivesBackTheStoredLength()
    {
        Item i;
        const int item = addItem(i);
        const int piece = addPiece(item, i, 3.7004);
        const QString before = ledger();
        const int line = addOrderItem();
        addCutRow(line, i, 1200, 1, QString());
        planLine(line);
        QCOMPARE(notes(line), QStringList { "余3.7004*1" });
        QVERIFY(AutoStockOut::stockOutOrderItem(line, "王"));
        QCOMPARE(left(piece).toDouble(), 2.5004);
        QVERIFY(AutoStockOut::releaseOrderItem(line));
        QCOMPARE(left(piece).toDouble(), 3.7004);
        QCOMPARE(ledger(), before);
    }

    // Two processes stock out lines over three materials at the same moment, every line planned
    // before either started (so all plans name the same leftovers): no piece is cut twice, the ledger
    // adds up after both, after releasing either one's lines, and the stock is whole after both; as
    // lines stocked out again, and as lines saved a moment ago (no document looked for, nothing given back).
    void twoWorkstationsOverSeveralMaterials_data()
    {
        QTest::addColumn<bool>("newLines");
        QTest::newRow("stored lines") << false;
        QTest::newRow("new lines") << true;
    }
    void twoWorkstationsOverSeveralMaterials()
    {
        QFETCH(bool, newLines);
        QList<Item> materials;
        QHash<int, double> made;
        for (int m = 0; m < 3; ++m) {
            Item i;
            i.name = QStringLiteral("框料%1").arg(m);
            const int item = addItem(i);
            for (int p = 0; p < 4; ++p)
                made.insert(addPiece(item, i, 2.5), 2.5);
            materials << i;
        }
        const QString before = ledger();
        QList<int> lines[2];
        for (int k = 0; k < 12; ++k) {
            const int line = addOrderItem(1, QStringLiteral("P-%1").arg(k));
            addCutRow(line, materials.at(k % 3), 1200, 2, QString());
            addCutRow(line, materials.at((k + 1) % 3), 1200, 2, QString());
            planLine(line);
            QCOMPARE(notes(line), (QStringList { "余2.5*1", "余2.5*1" }));
            lines[k % 2] << line;
        }
        QProcess* a = startBooker(this, lines[0], 0, newLines);
        QProcess* b = startBooker(this, lines[1], 0, newLines);
        for (QProcess* p : { a, b }) {
            QVERIFY(p->waitForFinished(180000));
            QCOMPARE(p->exitCode(), 0);
        }
        // 24 rows of two 1.2 m pieces: each row cut from one leftover or one bar.
        QCOMPARE(count("stock_out_item"), 24);
        QCOMPARE(count("stock_out_item", "`quantity` = 2.4 AND `inventory_type` = 1")
                + count("stock_out_item", "`quantity` = 1 AND `inventory_type` = 0"),
            24);
        QString fault = unbalanced(made, 3.6, 100);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        for (int line : lines[0])
            QVERIFY(AutoStockOut::releaseOrderItem(line));
        fault = unbalanced(made, 3.6, 100);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        for (int line : lines[1])
            QVERIFY(AutoStockOut::releaseOrderItem(line));
        QCOMPARE(ledger(), before);
    }

    // The stock-out locks and reads a material's pieces in batches: the piece its plan names is found, and
    // cut, wherever it falls among a thousand pieces, at the edges of a batch too.
    void pieceAtEveryPlaceOfTheBatchesIsCut_data()
    {
        QTest::addColumn<int>("place");
        for (int place : { 1, 499, 500, 501, 1000, 1001 })
            QTest::newRow(qPrintable(QStringLiteral("piece %1 of 1001").arg(place))) << place;
    }
    void pieceAtEveryPlaceOfTheBatchesIsCut()
    {
        QFETCH(int, place);
        Item i;
        const int item = addItem(i);
        QStringList rows;
        QVariantList values;
        for (int at = 1; at <= 1001; ++at) {
            rows << QStringLiteral("(?, ?, ?, ?, '支', 6, ?, 0.3)");
            values << item << i.name << i.spec << i.color << (at == place ? 2.5 : 0.4);
        }
        run(QStringLiteral("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, `color`, `unit`, `length`, "
                           "`length_left`, `trash`) VALUES ")
                + rows.join(QLatin1String(", ")),
            values);
        const int piece = value("SELECT `id` FROM `inventory_left` WHERE `length_left` = 2.5").toInt();
        const int line = addOrderItem();
        addCutRow(line, i, 1200, 1, QStringLiteral("余2.5*1"));
        QVERIFY(AutoStockOut::stockOutOrderItem(line, "王", nullptr, true));
        QCOMPARE(left(piece).toDouble(), 1.3);
        QCOMPARE(quantity(item), 100.0);
    }

    // Two processes stock out new lines over the same two profiles, one taking them in one order and the
    // other in the other, each profile with six hundred pieces whose ids alternate between the two. No
    // stock item is left of either (its pieces stay), so no item lock puts one process behind the other:
    // the pieces are locked in the order of their ids across both materials and every batch, and neither
    // deadlocks the other.
    void thousandPiecesOfTwoMaterialsInOppositeOrders()
    {
        Item a;
        Item b;
        b.name = QStringLiteral("扇料");
        const int itemA = 900001;
        const int itemB = 900002;
        QStringList rows;
        QVariantList values;
        for (int at = 0; at < 1200; ++at) {
            const Item& m = at % 2 ? b : a;
            rows << QStringLiteral("(?, ?, ?, ?, '支', 6, 0.4, 0.3)");
            values << (at % 2 ? itemB : itemA) << m.name << m.spec << m.color;
        }
        run(QStringLiteral("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, `color`, `unit`, `length`, "
                           "`length_left`, `trash`) VALUES ")
                + rows.join(QLatin1String(", ")),
            values);
        QList<int> lines[2];
        for (int k = 0; k < 16; ++k) {
            const int line = addOrderItem(1, QStringLiteral("P-%1").arg(k));
            addCutRow(line, k % 2 ? b : a, 1200, 1, QString());
            addCutRow(line, k % 2 ? a : b, 1200, 1, QString());
            lines[k % 2] << line;
        }
        QProcess* one = startBooker(this, lines[0], 0, true);
        QProcess* other = startBooker(this, lines[1], 0, true);
        for (QProcess* p : { one, other }) {
            QVERIFY(p->waitForFinished(180000));
            QCOMPARE(p->exitCode(), 0);
        }
        QCOMPARE(count("stock_out_item"), 32);
        QCOMPARE(count("inventory_left", "`length_left` = 0.4"), 1200);
    }

    // Two processes take stock-out codes, each in a transaction of its own, and add items by name at
    // the same moment: every code once, every name one item holding both additions.
    void codesAndItemsByNameAtOnce()
    {
        const int names = 150;
        run("DROP TABLE IF EXISTS `taken`");
        run("CREATE TABLE `taken` (`code` varchar(64))");
        QProcess* a = startBooker(this, {}, names);
        QProcess* b = startBooker(this, {}, names);
        for (QProcess* p : { a, b }) {
            QVERIFY(p->waitForFinished(180000));
            QCOMPARE(p->exitCode(), 0);
        }
        QCOMPARE(count("taken"), 2 * names);
        QCOMPARE(value("SELECT COUNT(DISTINCT `code`) FROM `taken`").toInt(), 2 * names);
        QCOMPARE(count("inventory"), names);
        QCOMPARE(count("inventory", "`quantity` = 2"), names);
        run("DROP TABLE `taken`");
    }

    // Stock lengths are metres kept to the millimetre whatever the length precision of cutting lists:
    // rests, scrap limits and bar lengths as they are, and a lookup finds only a piece within half a
    // millimetre.
    void lengthsToTheMillimetre_data()
    {
        QTest::addColumn<int>("precision");
        QTest::newRow("no decimals") << 0;
        QTest::newRow("four decimals") << 4;
    }
    void lengthsToTheMillimetre()
    {
        QFETCH(int, precision);
        g_length_precision = precision;
        Item i;
        i.length = 6.5;
        const int item = addItem(i);
        addPiece(item, i, 2.6);
        addPiece(item, i, 1.45);
        const QString before = ledger();
        const int line = addOrderItem();
        addCutRow(line, i, 1200, 1, QString());
        addCutRow(line, i, 1200, 2, QString());
        addCutRow(line, i, 2000, 3, QString());
        planLine(line);
        QCOMPARE(notes(line), (QStringList { "余1.45*1", "余2.6*1", "整6.5*1" }));
        QVERIFY(AutoStockOut::stockOutOrderItem(line, "王"));
        QCOMPARE(booked(), (QStringList { "1:1.2:余料1.45利用", "1:2.4:余料2.6利用", "0:1:产生余料:0.5 " }));
        // The 0.25 m and 0.2 m rests are scrap below 0.3 m; the bar's 0.5 m rest stays, of a 6.5 m bar.
        QSqlQuery q = run("SELECT `length`, `length_left`, `trash` FROM `inventory_left`");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 6.5);
        QCOMPARE(q.value(1).toDouble(), 0.5);
        QCOMPARE(q.value(2).toDouble(), 0.3);
        QVERIFY(!q.next());
        QCOMPARE(
            value("SELECT GROUP_CONCAT(`length_left` ORDER BY `length_left`) FROM `inventory_left_removed`").toString(),
            QString("0.2,0.25"));
        QCOMPARE(InventoryLeftModel("框料", "60", "白", 0.9).id, -1);
        QCOMPARE(InventoryLeftModel("框料", "60", "白", 0.5004).length_left, 0.5);
        QVERIFY(AutoStockOut::releaseOrderItem(line));
        QCOMPARE(ledger(), before);

        // A piece entered by hand keeps its millimetres and its scrap limit.
        InventoryLeftModel piece(-1);
        piece.inventory_id = item;
        piece.name = i.name;
        piece.spec = i.spec;
        piece.color = i.color;
        piece.length = 6.5;
        piece.length_left = 1.2346;
        piece.trash = 0.3;
        QVERIFY(piece.save());
        QCOMPARE(left(piece.id).toDouble(), 1.235);
        QCOMPARE(value("SELECT `trash` FROM `inventory_left` WHERE `id` = ?", { piece.id }).toDouble(), 0.3);
    }

    // A note is a plan only when its first word reads whole as one with positive counts; anything
    // else the user chose is a note: it stays, behind the plan the row is planned with at the take, and
    // the row's pieces are cut from a leftover or whole bars, never booked as a share of a bar. A note
    // asking for whole bars (整支) is obeyed: the leftover stays, a bar is cut, and the plan says so, also
    // when the plan written in front of it named the leftover.
    void notesAreNotPlans_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("wholeBar");
        const QString plan = QStringLiteral("余2.5*1 ");
        QTest::newRow("整支") << "整支"
                              << "整6*1 整支" << true;
        QTest::newRow("整支 behind a plan naming the leftover") << "余2.5*1 整支"
                                                                << "整6*1 整支" << true;
        QTest::newRow("整支 among other words") << "加急 整支"
                                                << "整6*1 加急 整支" << true;
        QTest::newRow("余料优先") << "余料优先" << plan + "余料优先" << false;
        QTest::newRow("negative bars") << "整6*-5" << plan + "整6*-5" << false;
        QTest::newRow("加急") << "加急" << plan + "加急" << false;
        QTest::newRow("plan and note") << "余2.5*1 加急" << plan + "加急" << false;
        QTest::newRow("plan with trailing text") << "余2.5*1加急" << plan + "余2.5*1加急" << false;
    }
    void notesAreNotPlans()
    {
        QFETCH(QString, note);
        QFETCH(QString, stored);
        QFETCH(bool, wholeBar);
        Item i;
        const int item = addItem(i);
        addPiece(item, i, 2.5);
        const int line = addOrderItem();
        const int row = addCutRow(line, i, 1200, 2, note);
        QVERIFY(AutoStockOut::stockOutOrderItem(line, "王"));
        if (wholeBar) {
            QCOMPARE(booked(), QStringList { "0:1:产生余料:3.6 " });
            QCOMPARE(quantity(item), 99.0);
            QCOMPARE(pieces(i), (QList<double> { 2.5, 3.6 }));
        } else {
            QCOMPARE(booked(), QStringList { "1:2.4:余料2.5利用" });
            QCOMPARE(quantity(item), 100.0);
            QCOMPARE(pieces(i), QList<double> {});
        }
        QCOMPARE(value("SELECT `note` FROM `out_item` WHERE `id` = ?", { row }).toString(), stored);
    }

    // A plain line (an item that is no profile: glass in square metres) takes a quantity finer than the
    // stock keeps: the line is stored as the stock moves, and its release gives the start back exactly,
    // whichever way the quantity rounds.
    void plainLineReleaseGivesBackTheStart_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("line");
        QTest::newRow("0.45945") << 6.0 << 0.45945 << 0.4595;
        QTest::newRow("0.61725") << 10.0 << 0.61725 << 0.6173;
        QTest::newRow("1.268145") << 100.0 << 1.268145 << 1.2681;
    }
    void plainLineReleaseGivesBackTheStart()
    {
        QFETCH(double, start);
        QFETCH(double, total);
        QFETCH(double, line);
        Item i;
        i.name = QStringLiteral("玻璃");
        i.warehouse = QStringLiteral("五金");
        i.unit = QStringLiteral("平方米");
        i.quantity = start;
        const int item = addItem(i);
        const int orderItem = addOrderItem();
        addCutRow(orderItem, i, 500, 1, QStringLiteral("加急"), total);
        QString error;
        QVERIFY2(AutoStockOut::stockOutOrderItem(orderItem, "王", &error), qPrintable(error));
        const double stored
            = value("SELECT `quantity` FROM `stock_out_item` WHERE `inventory_id` = ?", { item }).toDouble();
        QCOMPARE(stored, line);
        QCOMPARE(quantity(item), StockUnits::quantity(start - line));
        QVERIFY(AutoStockOut::releaseOrderItem(orderItem));
        QCOMPARE(quantity(item), start);
    }

    // Planning writes the plan in front of what the user noted and keeps the note.
    void planInFrontOfTheNote_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("written");
        QTest::newRow("note only") << "加急"
                                   << "余2.5*1"
                                   << "余2.5*1 加急";
        QTest::newRow("plan replaced") << "余2.5*1 加急"
                                       << "整6*1"
                                       << "整6*1 加急";
        QTest::newRow("plan dropped") << "余2.5*1 加急" << QString() << "加急";
        QTest::newRow("a note like a plan") << "余料优先"
                                            << "整6*1"
                                            << "整6*1 余料优先";
        QTest::newRow("empty") << QString() << "整6*1"
                               << "整6*1";
    }
    void planInFrontOfTheNote()
    {
        QFETCH(QString, note);
        QFETCH(QString, plan);
        QFETCH(QString, written);
        const QString result = AutoStockUtil::withPlan(note, plan);
        QCOMPARE(result, written);
        QCOMPARE(AutoStockUtil::planOf(result), plan);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("BOOKING_WORKER"))
        return qEnvironmentVariableIsSet("BOOKING_NAMES") ? runCoder() : runBooker();
    QCoreApplication app(argc, argv);
    TestStockBooking test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stockbooking.moc"
