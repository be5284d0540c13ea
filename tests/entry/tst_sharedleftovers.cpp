#include "globalparam.h"
#include "inventoryleftmodel.h"
#include "materialstock.h"
#include "orderentrysave.h"
#include "orderitemmodel.h"
#include "orderitemmodelservice.h"
#include "ordermodel.h"
#include "outitemmodel.h"
#include "retryingtransaction.h"
#include "rowtest.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>
#include <iostream>
#include <string>

using namespace RowTest;

namespace {
// The two profiles of the firm's windows and doors: 6 m bars counted in bars, scrap below 0.3 m.
const char* const kProfiles[] = { "框料", "扇料" };
// The bars of each profile at the start.
double g_bars = 30;

// A cutting-list row: the profile, the size in millimetres and the number of pieces.
struct Cut {
    QString profile;
    int size;
    int count;
};

// The rows a formula makes for a casement window and for a door of those sizes.
QList<Cut> window(int width, int height, int n)
{
    return { { "框料", width, 2 * n }, { "框料", height, 2 * n }, { "扇料", width / 2 - 25, 4 * n },
        { "扇料", height - 50, 4 * n } };
}

QList<Cut> door(int height, int width, int n)
{
    return { { "框料", height, 2 * n }, { "框料", width, n }, { "扇料", height - 50, 2 * n },
        { "扇料", width - 50, 2 * n } };
}

// The rows go in under ownerId as the order form stores a formula's rows: each planned in turn over the
// stock as it stands, with the form's planner.
bool addRows(int ownerId, const QList<Cut>& cuts)
{
    MaterialStock stock;
    QList<int> handles;
    for (const Cut& c : cuts)
        handles << stock.add(c.profile, QStringLiteral("60"), QStringLiteral("白"));
    if (!stock.load(true))
        return false;
    for (int i = 0; i < cuts.size(); ++i) {
        const Cut& c = cuts.at(i);
        if (!query(QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`, "
                                  "`note`, `color`, `spec`, `item_name`, `stock_flag`) VALUES (?, '边框', ?, ?, ?, ?, "
                                  "'白', '60', ?, -1)"),
                { ownerId, QString::number(c.size), c.count, c.size * c.count,
                    stock.plan(handles.at(i), c.size * 0.001, c.count), c.profile })
                 .isActive())
            return false;
    }
    return true;
}

// A new line of the (temporary or stored) order, saved as the order form saves it; its id, -1 when refused.
int saveNewLine(int orderId, const QList<Cut>& cuts, QString* error)
{
    OrderItemModel line(-1);
    line.order_id = orderId;
    line.name = QStringLiteral("平开窗");
    line.code = QStringLiteral("C-1");
    line.quantity = 1;
    line.price = 100;
    line.money = 100;
    line.door()->count = 1;
    OrderEntrySave::LineSave save;
    save.item = &line;
    save.rowsId = OrderEntrySave::newTempId();
    save.handler = QStringLiteral("王");
    if (!addRows(save.rowsId, cuts))
        return -1;
    return OrderEntrySave::saveLine(save, error) ? line.id : -1;
}

// The stored line saved again with the rows a new run of its formula made (planned while the line still
// holds its stock, as in the form).
bool resaveLine(int lineId, const QList<Cut>& cuts, QString* error)
{
    OrderItemModel line(lineId);
    OrderEntrySave::LineSave save;
    save.item = &line;
    save.rowsId = OrderEntrySave::newTempId();
    save.handler = QStringLiteral("王");
    return addRows(save.rowsId, cuts) && OrderEntrySave::saveLine(save, error);
}

// A new order with its lines, as the form saves it: the lines under its temporary id, then the order.
int saveOrder(const QList<QList<Cut>>& lines, QString* error)
{
    const int temp = OrderEntrySave::newTempId();
    for (const QList<Cut>& cuts : lines)
        if (saveNewLine(temp, cuts, error) < 0)
            return -1;
    OrderModel order(-1);
    order.id = temp;
    order.customer = QStringLiteral("张三");
    order.order_date = QDate::currentDate();
    OrderEntrySave::Order save;
    save.order = &order;
    save.handler = QStringLiteral("王");
    return OrderEntrySave::saveOrder(save, error) ? order.id : -1;
}

// What the bar lines of the profile noted as cut off below its scrap length: "产生余料:" lists every bar's
// remainder, kept or not.
double scrapOfBars(int itemId, double trash)
{
    double scrap = 0;
    for (const QString& note : rows(QStringLiteral("SELECT `note` FROM `stock_out_item` WHERE `inventory_id` = ? "
                                                   "AND COALESCE(`inventory_type`, 0) = 0"),
             { itemId })) {
        if (!note.startsWith(QStringLiteral("产生余料:")))
            continue;
        for (const QString& rest : note.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (rest.toDouble() < trash - 1e-9)
                scrap += rest.toDouble();
    }
    return scrap;
}

// What is wrong with the stock of each profile: its bars taken times their length are the pieces of the
// lines that took stock, the leftovers in stock and what was cut off as scrap (bar remainders below the
// scrap length, pieces kept aside once cut below it); and the leftover records: every maker a bar line of
// the piece's item, every taker's piece there, every piece kept aside kept for a line that took it.
QString stockWrong()
{
    QStringList wrong;
    for (const char* profile : kProfiles) {
        const QStringList item
            = rows(QStringLiteral("SELECT `id`, `quantity`, `length`, `trash` FROM `inventory` WHERE `name` = ?"),
                { profile });
        const QStringList f = item.value(0).split(QLatin1Char('|'));
        const int id = f.value(0).toInt();
        const double taken = (g_bars - f.value(1).toDouble()) * f.value(2).toDouble();
        const double pieces = scalar(QStringLiteral("SELECT COALESCE(SUM(o.`count` * o.`size`), 0) / 1000 FROM "
                                                    "`out_item` o WHERE o.`item_name` = ? AND EXISTS (SELECT 1 FROM "
                                                    "`stock_out_item` s WHERE s.`out_item_id` = o.`id`)"),
            { profile })
                                  .toDouble();
        const double leftovers
            = scalar(QStringLiteral("SELECT COALESCE(SUM(`length_left`), 0) FROM `inventory_left` WHERE "
                                    "`inventory_id` = ?"),
                { id })
                  .toDouble();
        const double kept = scalar(QStringLiteral("SELECT COALESCE(SUM(`length_left`), 0) FROM "
                                                  "`inventory_left_removed` WHERE `inventory_id` = ?"),
            { id })
                                .toDouble();
        const double scrap = scrapOfBars(id, f.value(3).toDouble()) + kept;
        if (std::abs(taken - pieces - leftovers - scrap) > 0.0005)
            wrong << QStringLiteral("%1: %2 m of bars taken, %3 m of pieces + %4 m of leftovers + %5 m of scrap")
                         .arg(QLatin1String(profile))
                         .arg(taken)
                         .arg(pieces)
                         .arg(leftovers)
                         .arg(scrap);
    }
    const auto none = [&](const QString& what, const QString& sql) {
        const int n = scalar(sql).toInt();
        if (n > 0)
            wrong << QStringLiteral("%1 %2").arg(n).arg(what);
    };
    for (const char* table : { "inventory_left", "inventory_left_removed" })
        none(QStringLiteral("pieces of %1 made by no bar line of their item").arg(QLatin1String(table)),
            QStringLiteral("SELECT COUNT(*) FROM `%1` p WHERE p.`stock_out_item_id` IS NOT NULL AND NOT EXISTS "
                           "(SELECT 1 FROM `stock_out_item` s WHERE s.`id` = p.`stock_out_item_id` AND "
                           "COALESCE(s.`inventory_type`, 0) = 0 AND s.`inventory_id` = p.`inventory_id`)")
                .arg(QLatin1String(table)));
    none(QStringLiteral("cuts of pieces that are nowhere"),
        QStringLiteral("SELECT COUNT(*) FROM `stock_out_item` s WHERE s.`inventory_type` = 1 AND NOT EXISTS (SELECT 1 "
                       "FROM `inventory_left` p WHERE p.`id` = s.`inventory_id`) AND NOT EXISTS (SELECT 1 FROM "
                       "`inventory_left_removed` k WHERE k.`piece_id` = s.`inventory_id`)"));
    // A piece kept aside for no line was cleared as scrap.
    none(QStringLiteral("pieces kept aside for no line that cut them"),
        QStringLiteral("SELECT COUNT(*) FROM `inventory_left_removed` k WHERE k.`removed_by` IS NOT NULL AND NOT "
                       "EXISTS (SELECT 1 FROM "
                       "`stock_out_item` s WHERE s.`id` = k.`removed_by` AND s.`inventory_type` = 1 AND "
                       "s.`inventory_id` = k.`piece_id`)"));
    // Two pieces of one bar counted as two bars each get a share of their own: together more than the bar.
    none(QStringLiteral("bars whose pieces were made longer than the bar"),
        QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM (SELECT `id` AS `piece`, `bar_piece_id`, `length`, "
                       "`length_made` FROM `inventory_left` UNION ALL SELECT `piece_id`, `bar_piece_id`, `length`, "
                       "`length_made` FROM `inventory_left_removed`) p GROUP BY COALESCE(p.`bar_piece_id`, p.`piece`) "
                       "HAVING SUM(COALESCE(p.`length_made`, 0)) > MAX(p.`length`) + 0.0005) b"));
    none(QStringLiteral("pieces below nothing"),
        QStringLiteral("SELECT COUNT(*) FROM `inventory_left` WHERE `length_left` < 0"));
    none(QStringLiteral("stock-out lines of no document"),
        QStringLiteral("SELECT COUNT(*) FROM `stock_out_item` s WHERE NOT EXISTS (SELECT 1 FROM `stock_out` d WHERE "
                       "d.`id` = s.`stock_out_id`)"));
    return wrong.join(QStringLiteral("; "));
}

// The lengths of the profile's leftovers in stock, ascending.
QString leftovers(const char* profile)
{
    return rows(QStringLiteral("SELECT `length_left` FROM `inventory_left` WHERE `name` = ? ORDER BY `length_left`"),
        { profile })
        .join(QLatin1Char(' '));
}

int lineOf(int orderId, int place)
{
    return scalar(QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ? ORDER BY `id` LIMIT 1 OFFSET ?"),
        { orderId, place })
        .toInt();
}
}

// One random step of a day at the firm: an order or a line saved, a line saved again with other sizes, a
// row, a line or an order removed. What it acts on is drawn from targets, one draw for each of an order, a
// line of it and a row of that line whatever the step, so two stations with the same targets at the same
// moment act on one order, one line, one row: each on the level its step works at. False when the save
// was refused; done tells what it was.
bool randomStep(QRandomGenerator& random, QRandomGenerator& targets, QString* doneText, QString* errorText)
{
    const auto sizes = [&random]() -> QList<Cut> {
        const int width = 600 + 100 * int(random.bounded(19));
        const int height = 600 + 100 * int(random.bounded(19));
        return random.bounded(3) == 0 ? door(height, width, 1 + int(random.bounded(2)))
                                      : window(width, height, 1 + int(random.bounded(3)));
    };
    const auto pick = [&targets](const QString& sql, int parent) {
        const quint32 draw = targets.generate();
        const QStringList ids = rows(sql, { parent });
        return parent < 0 || ids.isEmpty() ? -1 : ids.at(int(draw % quint32(ids.size()))).toInt();
    };
    QString& done = *doneText;
    QString& error = *errorText;
    const int order = pick(QStringLiteral("SELECT `id` FROM `order` WHERE `id` > ? ORDER BY `id`"), 0);
    const int line = pick(QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ? ORDER BY `id`"), order);
    const int row = pick(QStringLiteral("SELECT `id` FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id`"), line);
    const int orders = scalar(QStringLiteral("SELECT COUNT(*) FROM `order`")).toInt();
    const int kind = orders == 0 ? 0 : int(random.bounded(orders > 6 ? 7 : 6));
    const QList<Cut> cuts = sizes();
    error.clear();
    if (kind == 0) {
        QList<QList<Cut>> lines { cuts };
        if (random.bounded(2))
            lines << sizes();
        done = QStringLiteral("new order");
        return saveOrder(lines, &error) > 0;
    }
    if (kind == 1) {
        done = QStringLiteral("new line of order %1").arg(order);
        return order < 0 || saveNewLine(order, cuts, &error) > 0;
    }
    if (kind == 2 || kind == 3) {
        done = QStringLiteral("line %1 saved again").arg(line);
        return line < 0 || resaveLine(line, cuts, &error);
    }
    if (kind == 4) {
        done = QStringLiteral("row %1 removed").arg(row);
        return row < 0 || OrderEntrySave::removeRow(row, &error);
    }
    if (kind == 5) {
        done = QStringLiteral("line %1 removed").arg(line);
        return line < 0 || OrderEntrySave::removeLine(line, &error);
    }
    done = QStringLiteral("order %1 removed").arg(order);
    OrderModel removed(order);
    return order < 0 || removed.removeWithItems();
}

// The second station, on its own connection: a step from the seeds $SHARED_SEED and $SHARED_TARGETS for
// every "go" line on its input, the leftover window's clearing of scrap for every "clear", "done" on its
// output after each. Its exit code counts the saves refused
// because another user held the rows to the end.
int runStation()
{
    QCoreApplication app(*new int(0), nullptr);
    if (!TestSupport::openWorkstationDb())
        return 100;
    g_length_precision = 2;
    g_money_precision = 2;
    g_auto_inventory_stock_out = true;
    g_auto_stock_by_meter = false;
    OrderItemModelService lines;
    OrderItemService::install(&lines);
    UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    QRandomGenerator random(quint32(qEnvironmentVariableIntValue("SHARED_SEED")));
    QRandomGenerator targets(quint32(qEnvironmentVariableIntValue("SHARED_TARGETS")));
    int busy = 0;
    std::string command;
    while (std::getline(std::cin, command) && (command == "go" || command == "clear")) {
        QString done;
        QString error;
        if (command == "clear") {
            if (!InventoryLeftModel::removeScrap())
                return 101;
        } else if (!randomStep(random, targets, &done, &error) && error == RetryingTransaction::busyText()) {
            ++busy;
        }
        std::cout << "done" << std::endl;
    }
    return busy;
}

// Orders whose lines cut from each other's leftover pieces, saved, saved again and removed through the
// saves of the order form: after every step each profile's bars taken are its lines' pieces, its
// leftovers and its scrap, and the leftover pieces' makers and takers are lines that exist.
class TestSharedLeftovers : public QObject {
    Q_OBJECT

    OrderItemModelService lineService;

    // The second station, started with those seeds; it ends when its input closes or the test ends.
    QProcess* station(int seed, int targets)
    {
        return TestSupport::startWorkstations(1, "SHARED_STATION",
            { { "SHARED_SEED", QString::number(seed) }, { "SHARED_TARGETS", QString::number(targets) } }, this,
            QProcess::ForwardedErrorChannel)
            .constFirst();
    }

    void freshStock(double bars = 30)
    {
        g_bars = bars;
        for (const char* table :
            { "order", "order_item", "out_item", "door", "door_ext", "step_item", "stock_out", "stock_out_item",
                "inventory", "inventory_left", "inventory_left_removed", "stock_code", "order_summary" })
            query(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        for (const char* profile : kProfiles)
            query(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `length`, "
                                 "`quantity`, `trash`, `price_in`, `price_out`, `waring_quantity`, `money`, "
                                 "`use_rate`) VALUES (?, '60', '白', '型材', '支', 6, ?, 0.3, 10, 12, 0, 0, 1)"),
                { profile, bars });
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        OrderItemService::install(&lineService);
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
        g_length_precision = 2;
        g_money_precision = 2;
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = false;
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // Order A: a window 1500 x 1200, two of them. Order B: the same window and a door 2100 x 900, cut in
    // part from A's leftovers. A's window is then made 1400 wide: what B cut from A's bars stays B's, and
    // A gives back only the rest. Then the lines and orders go, one by one, and every bar comes back.
    void editingALineAnotherOrderCutFrom()
    {
        freshStock();
        QString error;
        const int a = saveOrder({ window(1500, 1200, 2) }, &error);
        QVERIFY2(a > 0, qPrintable(error));
        QCOMPARE(leftovers("框料"), QStringLiteral("1.2 1.5 4.5"));
        const int b = saveOrder({ window(1500, 1200, 2), door(2100, 900, 1) }, &error);
        QVERIFY2(b > 0, qPrintable(error));
        // B's frames come from A's leftovers.
        QVERIFY(scalar(QStringLiteral("SELECT COUNT(*) FROM `stock_out_item` s JOIN `out_item` o ON o.`id` = "
                                      "s.`out_item_id` JOIN `order_item` i ON i.`id` = o.`order_item_id` WHERE "
                                      "i.`order_id` = ? AND s.`inventory_type` = 1 AND o.`item_name` = '框料'"),
                    { b })
                    .toInt()
            > 0);
        QString wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

        QVERIFY2(resaveLine(lineOf(a, 0), window(1400, 1200, 2), &error), qPrintable(error));
        wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

        QVERIFY2(OrderEntrySave::removeLine(lineOf(b, 0), &error), qPrintable(error));
        wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        OrderModel orderA(a);
        QVERIFY(orderA.removeWithItems());
        wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        OrderModel orderB(b);
        QVERIFY(orderB.removeWithItems());
        wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(rows(QStringLiteral("SELECT `quantity` FROM `inventory` ORDER BY `id`")), QStringList({ "30", "30" }));
        QCOMPARE(leftovers("框料"), QString());
        QCOMPARE(leftovers("扇料"), QString());
    }

    // One bar, cut by A (1.2 m) and then from its rest by B (4 m). A goes: B keeps the bar, and A's 1.2 m
    // comes back as a piece of the same bar beside the bar's rest. C and D then cut those two pieces below
    // the scrap length, and B goes: the bar stays taken once, for C and D, and its two pieces are kept
    // aside for them, never counted as two bars.
    void twoPiecesOfOneBarHeldByTwoLines()
    {
        freshStock();
        QString error;
        const auto one = [](int size) { return QList<Cut> { { "框料", size, 1 } }; };
        const int a = saveOrder({ one(1200) }, &error);
        QVERIFY2(a > 0, qPrintable(error));
        const int b = saveOrder({ one(4000) }, &error);
        QVERIFY2(b > 0, qPrintable(error));
        QCOMPARE(leftovers("框料"), QStringLiteral("0.8"));
        QVERIFY2(OrderEntrySave::removeLine(lineOf(a, 0), &error), qPrintable(error));
        QCOMPARE(leftovers("框料"), QStringLiteral("0.8 1.2"));
        QVERIFY2(saveOrder({ one(1000) }, &error) > 0, qPrintable(error));
        QVERIFY2(saveOrder({ one(700) }, &error) > 0, qPrintable(error));
        QCOMPARE(leftovers("框料"), QString());
        QString wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY2(OrderEntrySave::removeLine(lineOf(b, 0), &error), qPrintable(error));
        wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(scalar(QStringLiteral("SELECT `quantity` FROM `inventory` WHERE `name` = '框料'")).toDouble(), 29.0);
        QCOMPARE(leftovers("框料"), QStringLiteral("4.1"));
    }

    // A takes 0.275 m of a bar and B 5 m of its rest; A goes, and its 0.275 m comes back as a piece below
    // the scrap length. The leftover window clears it, before B goes or on another station while B goes.
    // Cleared, it is kept as scrap, not lost from the stock, and when B goes the bar stays taken, what is
    // left of it a piece of its rest; gone with B first, the bar comes back whole and nothing is cleared.
    void scrapClearedBetweenSaves_data()
    {
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("cleared, then the bar's holder goes") << false;
        QTest::newRow("cleared on another station while the holder goes") << true;
    }
    void scrapClearedBetweenSaves()
    {
        QFETCH(bool, atOnce);
        freshStock();
        QString error;
        const int a = saveOrder({ { { "框料", 275, 1 } } }, &error);
        QVERIFY2(a > 0, qPrintable(error));
        const int b = saveOrder({ { { "框料", 5000, 1 } } }, &error);
        QVERIFY2(b > 0, qPrintable(error));
        QVERIFY2(OrderEntrySave::removeLine(lineOf(a, 0), &error), qPrintable(error));
        QCOMPARE(leftovers("框料"), QStringLiteral("0.275 0.725"));
        if (atOnce) {
            QProcess* other = station(0, 0);
            other->write("clear\n");
            QVERIFY(other->waitForBytesWritten(-1));
            QVERIFY2(OrderEntrySave::removeLine(lineOf(b, 0), &error), qPrintable(error));
            while (!other->canReadLine() && other->waitForReadyRead(-1)) { }
            QCOMPARE(other->readLine(), QByteArray("done\n"));
        } else {
            int removed = 0;
            QVERIFY(InventoryLeftModel::removeScrap(&removed));
            QCOMPARE(removed, 1);
            QCOMPARE(leftovers("框料"), QStringLiteral("0.725"));
            const QString wrong = stockWrong();
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            QVERIFY2(OrderEntrySave::removeLine(lineOf(b, 0), &error), qPrintable(error));
        }
        const QString wrong = stockWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        const QString after = QStringLiteral("%1 [%2]").arg(
            scalar(QStringLiteral("SELECT `quantity` FROM `inventory` WHERE `name` = '框料'")).toString(),
            leftovers("框料"));
        if (atOnce)
            QVERIFY2(after == QStringLiteral("29 [5.725]") || after == QStringLiteral("30 []"), qPrintable(after));
        else
            QCOMPARE(after, QStringLiteral("29 [5.725]"));
    }

    // A seeded random day of several hundred steps over orders whose lines cut from each other's leftovers:
    // orders and lines saved, lines saved again with other sizes, rows, lines and orders removed. After
    // every step the stock adds up and the leftover records hold; at the end, with every order gone, every
    // bar is back and no piece is left.
    void randomDayOfSharedLeftovers()
    {
        freshStock(1000);
        QRandomGenerator random(20261217);
        QRandomGenerator targets(20261216);
        QString error;
        int shared = 0;
        for (int step = 0; step < 400; ++step) {
            QString done;
            const bool ok = randomStep(random, targets, &done, &error);
            QVERIFY2(ok, qPrintable(QStringLiteral("step %1, %2: %3").arg(step).arg(done, error)));
            const QString wrong = stockWrong();
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("step %1, %2: %3").arg(step).arg(done, wrong)));
            shared += scalar(QStringLiteral("SELECT COUNT(*) FROM `stock_out_item` s JOIN `inventory_left` p ON p.`id` "
                                            "= s.`inventory_id` JOIN `stock_out_item` m ON m.`id` = "
                                            "p.`stock_out_item_id` WHERE s.`inventory_type` = 1 AND m.`stock_out_id` "
                                            "<> s.`stock_out_id`"))
                          .toInt()
                > 0;
        }
        // The day shared leftovers: steps began with a line holding a cut of a piece another line's bar made.
        QVERIFY2(shared > 40, qPrintable(QString::number(shared)));
        for (const QString& order : rows(QStringLiteral("SELECT `id` FROM `order`"))) {
            OrderModel removed(order.toInt());
            QVERIFY(removed.removeWithItems());
            const QString wrong = stockWrong();
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        QCOMPARE(
            rows(QStringLiteral("SELECT `quantity` FROM `inventory` ORDER BY `id`")), QStringList({ "1000", "1000" }));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `inventory_left`")).toInt()
                + scalar(QStringLiteral("SELECT COUNT(*) FROM `inventory_left_removed`")).toInt(),
            0);
    }

    // Two stations in step, each a seeded random run of steps over the same orders and the same leftovers:
    // at each step both draw the same order, line and row, so one line is removed or saved again by both
    // at once, a line goes while its order goes, a row while its line goes or is saved again; each cuts
    // from pieces the other's lines made and gives back what the other may hold a cut of. After every step
    // the stock adds up and the leftover records hold, and no save was refused for a lock held to the end.
    void twoStationsInterleaved()
    {
        freshStock(1000);
        QString error;
        for (int n = 0; n < 6; ++n)
            QVERIFY2(saveOrder({ window(1500, 1200, 2), door(2100, 900, 1) }, &error) > 0, qPrintable(error));
        QRandomGenerator random(20261218);
        for (int round = 0; round < 12; ++round) {
            QProcess* other = station(1000 + round, 3000 + round);
            QRandomGenerator targets(3000 + round);
            int busy = 0;
            for (int step = 0; step < 12; ++step) {
                other->write("go\n");
                QVERIFY(other->waitForBytesWritten(-1));
                QString done;
                if (!randomStep(random, targets, &done, &error) && error == RetryingTransaction::busyText())
                    ++busy;
                while (!other->canReadLine() && other->waitForReadyRead(-1)) { }
                QCOMPARE(other->readLine(), QByteArray("done\n"));
                const QString wrong = stockWrong();
                QVERIFY2(wrong.isEmpty(),
                    qPrintable(QStringLiteral("round %1, step %2, %3: %4").arg(round).arg(step).arg(done, wrong)));
            }
            other->closeWriteChannel();
            QVERIFY(other->waitForFinished(-1));
            QCOMPARE(other->exitStatus(), QProcess::NormalExit);
            QCOMPARE(other->exitCode() + busy, 0);
        }
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("SHARED_STATION"))
        return runStation();
    QApplication app(argc, argv);
    TestSharedLeftovers test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sharedleftovers.moc"
