#include "entrysaves.h"
#include "globalparam.h"
#include "lockholder.h"
#include "orderitemmodelservice.h"
#include "ordermodel.h"
#include "outitemmodel.h"
#include "rowtest.h"
#include "salemodel.h"
#include "sessionsettings.h"
#include "usermodel.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

using namespace EntrySaves;

namespace {
// How a workstation's road ended, as its exit code: PieceRefused names the leftover piece it was to take.
enum Outcome { Done = 0, ToldGone = 1, Refused = 2, NotStarted = 3, PieceRefused = 4 };

// One road on the thing of that id: "line" removes a line, "row" a cutting-list row, "order" an order
// with its lines, "resave" saves a line again with a new cutting list, "newline" saves a new line into an
// order, "edit" saves a line again with an edit of a cutting-list cell, "copy" copies a line and "addrow"
// adds a row to one; "stockin" and "stockout" remove a stock
// document, "sale" removes a sale and "resale" saves one again; "piece" saves a stock-out document taking
// $PIECE_TAKE metres of the leftover piece.
bool runRoad(const QString& road, int id, QString* error)
{
    if (road == QLatin1String("piece"))
        return stockOutDocument(pieceLine(kProfile, id, qEnvironmentVariable("PIECE_TAKE").toDouble()), error) > 0;
    if (road == QLatin1String("line"))
        return OrderEntrySave::removeLine(id, error);
    if (road == QLatin1String("row"))
        return OrderEntrySave::removeRow(id, error);
    if (road == QLatin1String("resave"))
        return resaveLine(id, error);
    if (road == QLatin1String("edit")) {
        // The line saved again with a cell of its cutting list edited, its rows kept.
        OrderItemModel item(id);
        OrderEntrySave::LineSave save;
        save.item = &item;
        save.rowsId = id;
        save.handler = QStringLiteral("王");
        const int rowId = value("SELECT MIN(`id`) FROM `out_item` WHERE `order_item_id` = ?", { id }).toInt();
        save.rowEdits.insert(rowId, { { QStringLiteral("note"), QStringLiteral("改") } });
        return OrderEntrySave::saveLine(save, error);
    }
    if (road == QLatin1String("copy"))
        return OrderEntrySave::copyLine(id, QStringLiteral("王"), error) > 0;
    if (road == QLatin1String("addrow"))
        return OrderEntrySave::addRow(id, error) > 0;
    if (road == QLatin1String("newline"))
        return saveNewLine(id, 1, error);
    if (road == QLatin1String("stockin"))
        return StockDocuments::removeStockIn(id) == StockDocuments::Removed;
    if (road == QLatin1String("stockout"))
        return StockDocuments::removeStockOut(id) == StockDocuments::Removed;
    if (road == QLatin1String("sale"))
        return SaleModel::remove(id);
    if (road == QLatin1String("resale")) {
        SaleModel sale(id);
        sale.note = QStringLiteral("改");
        if (sale.saveWithItems(-1))
            return true;
        *error = sale.saveError() == Record::RowMissing ? QStringLiteral("销售单已被其他用户删除") : sale.saveMessage();
        return false;
    }
    if (road == QLatin1String("order")) {
        OrderModel order(id);
        if (order.removeWithItems())
            return true;
        *error
            = order.saveError() == Record::RowMissing ? QStringLiteral("订单已被其他用户删除") : order.saveErrorText();
        return false;
    }
    *error = QStringLiteral("no road %1").arg(road);
    return false;
}

// One workstation: opened as the program opens its connections, it waits for the others, then runs its
// road once.
int runWorkstation()
{
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    if (!TestSupport::openWorkstationDb() || !SessionSettings::apply())
        return NotStarted;
    g_length_precision = 2;
    g_money_precision = 2;
    g_auto_inventory_stock_out = true;
    g_auto_stock_by_meter = false;
    UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    OrderItemModelService lines;
    OrderItemService::install(&lines);
    // Through the statement helper, which writes the name into the statement the test sees waiting.
    const QString start = qEnvironmentVariable("START_LOCK");
    if (!RecordSql::value("SELECT GET_LOCK(?, 600)", { start }).toBool()
        || !RecordSql::value("SELECT RELEASE_LOCK(?)", { start }).toBool())
        return NotStarted;
    QString error;
    if (runRoad(qEnvironmentVariable("ROAD"), qEnvironmentVariableIntValue("ROAD_ID"), &error))
        return Done;
    qInfo("%s refused: %s", qPrintable(qEnvironmentVariable("ROAD")), qPrintable(error));
    if (qEnvironmentVariable("ROAD") == QLatin1String("piece")
        && error.contains(QStringLiteral("余料(编号%1)").arg(qEnvironmentVariable("ROAD_ID"))))
        return PieceRefused;
    return error.contains(QStringLiteral("已被其他用户删除")) ? ToldGone : Refused;
}

// Rows of the order form's tables that hang on no live parent: lines of a removed order, and the rows,
// steps and processing documents of removed lines.
QString orphans()
{
    QStringList found;
    const struct {
        const char* what;
        const char* sql;
    } checks[] = {
        { "lines",
            "SELECT COUNT(*) FROM `order_item` i WHERE NOT EXISTS (SELECT 1 FROM `order` o WHERE o.`id` = "
            "i.`order_id`)" },
        { "rows",
            "SELECT COUNT(*) FROM `out_item` r WHERE NOT EXISTS (SELECT 1 FROM `order_item` i WHERE i.`id` = "
            "r.`order_item_id`) AND r.`order_item_id` NOT IN (SELECT `temp_id` FROM `entry_temp_id`)" },
        { "steps",
            "SELECT COUNT(*) FROM `step_item` s WHERE NOT EXISTS (SELECT 1 FROM `order_item` i WHERE i.`id` = "
            "s.`order_item_id`)" },
        { "documents",
            "SELECT COUNT(*) FROM `stock_out` d WHERE d.`out_type` = '加工出库' AND NOT EXISTS (SELECT 1 "
            "FROM `order_item` i WHERE i.`id` = d.`order_item_id`)" },
        { "stock-out lines",
            "SELECT COUNT(*) FROM `stock_out_item` s WHERE NOT EXISTS (SELECT 1 FROM `stock_out` d "
            "WHERE d.`id` = s.`stock_out_id`)" },
    };
    for (const auto& c : checks) {
        const int n = value(QLatin1String(c.sql)).toInt();
        if (n > 0)
            found << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(c.what));
    }
    return found.join(QStringLiteral(", "));
}

// What the order form's roads change, to compare before and after; the rows an entry makes under its
// temporary id before it saves are its own until then.
QStringList stored()
{
    QStringList out = RowTest::snapshot({ "order", "order_item", "step_item", "stock_out", "stock_out_item",
        "inventory", "inventory_left", "inventory_left_removed" });
    out << RowTest::rows(QStringLiteral("SELECT * FROM `out_item` WHERE `order_item_id` NOT IN (SELECT `temp_id` "
                                        "FROM `entry_temp_id`) ORDER BY `id`"));
    return out;
}
}

// Two workstations act on one order at the same moment: each road takes its locks before it reads what
// it changes, so the one that comes second sees what the first did. Stock stays what the documents say,
// a removal of something already gone changes nothing and says so, and nothing is stored under a parent
// another workstation removed.
class TestRemovalsAtOnce : public QObject {
    Q_OBJECT

    QHash<int, double> items;
    QHash<int, double> pieces;
    int order = -1;
    int line = -1;
    int row = -1;
    int stockIn = -1;
    int stockOut = -1;
    int sale = -1;
    // The leftover piece the line's bar left, when it took one.
    int barPiece = -1;

    // A fresh order with one stored line whose profile row is cut from a leftover piece, taken by pieces;
    // with a piece too short for the row, from a bar, whose rest stays as a leftover piece.
    void makeOrder(double fixturePiece = 2.5)
    {
        clearSales();
        for (const char* table :
            { "order", "order_delete", "door", "door_ext", "step_item", "order_summary", "pay", "ext_cost" })
            run(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        items.clear();
        pieces.clear();
        Item profile = kProfile;
        profile.quantity = 100;
        items.insert(addItem(profile), profile.quantity);
        pieces.insert(addPiece(profileId(), profile, fixturePiece), fixturePiece);
        order = addOrder(QStringLiteral("A-1"));
        QString error;
        QVERIFY2(saveNewLine(order, 1, &error), qPrintable(error));
        line = value("SELECT MAX(`id`) FROM `order_item`").toInt();
        const int item = profileId();
        stockIn = stockInDocument(kProfile, item, &error);
        stockOut = stockOutDocument(kProfile, item, &error);
        const int temp = OrderEntrySave::newTempId();
        addLine(temp, item, 2);
        SaleModel sold(-1);
        sold.customer = QStringLiteral("客户");
        sold.order_date = QDate::currentDate();
        QVERIFY2(sold.saveWithItems(temp), qPrintable(sold.saveMessage()));
        sale = sold.id;
        QVERIFY(stockIn > 0 && stockOut > 0 && sale > 0);
        row = value("SELECT MIN(`id`) FROM `out_item` WHERE `order_item_id` = ?", { line }).toInt();
        QVERIFY(row > 0);
        const QVariant made = value("SELECT `id` FROM `inventory_left` WHERE `stock_out_item_id` IS NOT NULL");
        barPiece = made.isValid() ? made.toInt() : -1;
        QVERIFY(count("stock_out_item") > 0);
        const QString wrong = ledgerWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    int idFor(const QString& what) const
    {
        if (what == QLatin1String("line") || what == QLatin1String("resave") || what == QLatin1String("edit")
            || what == QLatin1String("copy") || what == QLatin1String("addrow"))
            return line;
        if (what == QLatin1String("row"))
            return row;
        if (what == QLatin1String("stockin"))
            return stockIn;
        if (what == QLatin1String("stockout"))
            return stockOut;
        if (what == QLatin1String("sale") || what == QLatin1String("resale"))
            return sale;
        if (what == QLatin1String("piece"))
            return barPiece;
        return order;
    }

    // The row every road on that thing locks first.
    QString parentOf(const QString& what) const
    {
        if (what == QLatin1String("stockin"))
            return QStringLiteral("stock_in");
        if (what == QLatin1String("stockout"))
            return QStringLiteral("stock_out");
        if (what == QLatin1String("sale") || what == QLatin1String("resale"))
            return QStringLiteral("sale");
        return QStringLiteral("order");
    }

    // What is wrong with the ledger: each item holds its start, plus what the stored stock-in lines brought,
    // less what the stored stock-out lines took; each piece as stockWrong reckons it.
    QString ledgerWrong() const
    {
        QStringList wrong;
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            const double in = value(
                "SELECT COALESCE(SUM(`quantity`), 0) FROM `stock_in_item` WHERE `inventory_id` = ?", { it.key() })
                                  .toDouble();
            const double out = value("SELECT COALESCE(SUM(`quantity`), 0) FROM `stock_out_item` WHERE "
                                     "COALESCE(`inventory_type`, 0) = 0 AND `inventory_id` = ?",
                { it.key() })
                                   .toDouble();
            if (std::abs(it.value() + in - out - quantity(it.key())) > 1e-6)
                wrong << QStringLiteral("item %1: %2 + %3 - %4 is not %5")
                             .arg(it.key())
                             .arg(it.value())
                             .arg(in)
                             .arg(out)
                             .arg(quantity(it.key()));
        }
        const QString pieceWrong = stockWrong({}, pieces);
        if (!pieceWrong.isEmpty())
            wrong << pieceWrong;
        // A piece a bar left holds what it was made with less what the stored lines cut of it, in stock or
        // kept aside, and the line that made it is there.
        QSqlQuery made = run("SELECT p.`id`, p.`length_made` - COALESCE((SELECT SUM(s.`quantity`) FROM "
                             "`stock_out_item` s WHERE s.`inventory_type` = 1 AND s.`inventory_id` = p.`id`), 0), "
                             "p.`length_left`, (SELECT COUNT(*) FROM `stock_out_item` b WHERE b.`id` = "
                             "p.`stock_out_item_id`) FROM (SELECT `id`, `length_made`, `length_left`, "
                             "`stock_out_item_id` FROM `inventory_left` UNION ALL SELECT `piece_id`, `length_made`, "
                             "`length_left`, `stock_out_item_id` FROM `inventory_left_removed`) p WHERE "
                             "p.`length_made` IS NOT NULL");
        while (made.next()) {
            if (std::abs(made.value(1).toDouble() - made.value(2).toDouble()) > 1e-6)
                wrong << QStringLiteral("piece %1 made by a bar: %2 left after the cuts is not %3")
                             .arg(made.value(0).toInt())
                             .arg(made.value(1).toDouble())
                             .arg(made.value(2).toDouble());
            if (made.value(3).toInt() != 1)
                wrong << QStringLiteral("piece %1 made by no line").arg(made.value(0).toInt());
        }
        // Each document's money is its lines' money (no money here was typed), whichever road moved a line
        // into it.
        QSqlQuery documents = run("SELECT d.`id`, d.`money`, COALESCE((SELECT SUM(s.`money`) FROM `stock_out_item` s "
                                  "WHERE s.`stock_out_id` = d.`id`), 0) FROM `stock_out` d");
        while (documents.next())
            if (std::abs(documents.value(1).toDouble() - documents.value(2).toDouble()) > 0.005)
                wrong << QStringLiteral("stock-out %1: money %2, its lines %3")
                             .arg(documents.value(0).toInt())
                             .arg(documents.value(1).toDouble())
                             .arg(documents.value(2).toDouble());
        return wrong.join(QStringLiteral("; "));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(setUp(&error), qPrintable(error));
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // Two roads held at the order's row by a third workstation until both wait there, the first one first,
    // then let go: both began before either changed anything, and the first goes first.
    void twoRoadsAtOnce_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("secondOutcome");
        QTest::addColumn<bool>("lineStays");
        // The line's row cut from a bar, whose rest is the leftover piece a document takes whole ("piece"):
        // then the roads are held at that piece's row.
        QTest::addColumn<bool>("bar");
        QTest::newRow("a line removed twice") << "line"
                                              << "line" << int(ToldGone) << false << false;
        QTest::newRow("a line, then its order") << "line"
                                                << "order" << int(Done) << false << false;
        QTest::newRow("an order, then its line") << "order"
                                                 << "line" << int(ToldGone) << false << false;
        QTest::newRow("a line, then one of its rows") << "line"
                                                      << "row" << int(ToldGone) << false << false;
        QTest::newRow("a row, then its line") << "row"
                                              << "line" << int(Done) << false << false;
        QTest::newRow("a line, then its re-save") << "line"
                                                  << "resave" << int(ToldGone) << false << false;
        QTest::newRow("a re-save, then its line removed") << "resave"
                                                          << "line" << int(Done) << false << false;
        QTest::newRow("a row removed twice") << "row"
                                             << "row" << int(ToldGone) << true << false;
        QTest::newRow("an order removed twice") << "order"
                                                << "order" << int(ToldGone) << false << false;
        QTest::newRow("an order removed, then a new line into it") << "order"
                                                                   << "newline" << int(ToldGone) << false << false;
        QTest::newRow("a new line, then its order removed") << "newline"
                                                            << "order" << int(Done) << false << false;
        // Removals that answer only whether they removed: the second is refused.
        QTest::newRow("a stock-in document removed twice") << "stockin"
                                                           << "stockin" << int(Refused) << true << false;
        QTest::newRow("a stock-out document removed twice") << "stockout"
                                                            << "stockout" << int(Refused) << true << false;
        QTest::newRow("a sale removed twice") << "sale"
                                              << "sale" << int(Refused) << true << false;
        QTest::newRow("a sale removed, then saved again") << "sale"
                                                          << "resale" << int(ToldGone) << true << false;
        QTest::newRow("a sale saved again, then removed") << "resale"
                                                          << "sale" << int(Done) << true << false;
        // A document taking the piece a line's bar left, against another document, the line's re-save and its
        // removal: the piece is issued once, and a bar given back whole takes its piece with it.
        QTest::newRow("a document taking a bar's piece, twice") << "piece"
                                                                << "piece" << int(PieceRefused) << true << true;
        QTest::newRow("a line removed, then a document taking its bar's piece")
            << "line"
            << "piece" << int(PieceRefused) << false << true;
        QTest::newRow("a document taking a bar's piece, then the line removed") << "piece"
                                                                                << "line" << int(Done) << false << true;
        QTest::newRow("a line saved again, then a document taking its bar's piece")
            << "resave"
            << "piece" << int(PieceRefused) << true << true;
        QTest::newRow("a document taking a bar's piece, then the line saved again")
            << "piece"
            << "resave" << int(Done) << true << true;
    }

    void twoRoadsAtOnce()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, secondOutcome);
        QFETCH(bool, lineStays);
        QFETCH(bool, bar);
        makeOrder(bar ? 1.0 : 2.5);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(barPiece > 0, bar);
        const QString pieceTake = bar
            ? value("SELECT `length_left` FROM `inventory_left` WHERE `id` = ?", { barPiece }).toString()
            : QString();

        LockHolder gate;
        const QString waitingAtGate = bar
            ? QStringLiteral("SELECT `id` FROM `inventory_left` WHERE `id` = %1 FOR UPDATE").arg(barPiece)
            : QStringLiteral("SELECT `id` FROM `%1` WHERE `id` = %2 FOR UPDATE").arg(parentOf(first)).arg(idFor(first));
        QVERIFY(gate.hold(waitingAtGate, -1, false));
        // A road held at the piece waits in a statement that locks or changes it, by its id or among the
        // pieces it locks.
        const QString waiting = bar ? QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE `DB` = "
                                                     "DATABASE() AND `COMMAND` = 'Query' AND (`INFO` LIKE "
                                                     "'%`inventory_left`%FOR UPDATE%' OR `INFO` LIKE 'UPDATE "
                                                     "`inventory_left`%') AND `INFO` REGEXP ?")
                                    : QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE `DB` = "
                                                     "DATABASE() AND `COMMAND` = 'Query' AND `INFO` LIKE ?");
        const QString waitingFor = bar ? QStringLiteral("([(, ]%1[,)]|`id` = %1$)").arg(barPiece) : waitingAtGate;
        const QStringList starts { QStringLiteral("removal_start_1"), QStringLiteral("removal_start_2") };
        for (const QString& start : starts)
            QVERIFY(value("SELECT GET_LOCK(?, 0)", { start }).toBool());
        QList<QProcess*> stations;
        for (int i = 0; i < 2; ++i) {
            const QString road = i == 0 ? first : second;
            stations << TestSupport::startWorkstations(1, "REMOVAL_WORKSTATION",
                { { "ROAD", road }, { "ROAD_ID", QString::number(idFor(road)) }, { "START_LOCK", starts.at(i) },
                    { "PIECE_TAKE", pieceTake } },
                this);
        }
        QTRY_VERIFY_WITH_TIMEOUT(value("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE `INFO` LIKE "
                                       "'SELECT GET_LOCK(''removal_start_%'")
                                     .toInt()
                == 2,
            120000);
        // Each in turn waits for the order's row, so the server hands it to the first one first. Seen in the
        // process list: the server's transaction table is a copy refreshed only when nobody read it for a
        // moment.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(value("SELECT RELEASE_LOCK(?)", { starts.at(i) }).toBool());
            QTRY_VERIFY_WITH_TIMEOUT(
                value(waiting, { waitingFor }).toInt() == i + 1 || stations.at(i)->state() != QProcess::Running, 60000);
        }
        gate.finish();
        QList<int> outcomes;
        for (QProcess* p : std::as_const(stations)) {
            QVERIFY(p->state() == QProcess::NotRunning || p->waitForFinished(120000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            outcomes << p->exitCode();
        }
        QCOMPARE(outcomes, QList<int>({ Done, secondOutcome }));

        const QString wrong = ledgerWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        const QString left = orphans();
        QVERIFY2(left.isEmpty(), qPrintable(left));
        QCOMPARE(count("order_item", "`id` = ?", { line }), lineStays ? 1 : 0);
    }

    // A road on what another workstation removed before it began: refused, told so, nothing changed.
    void roadAfterItsParentWentAway_data()
    {
        QTest::addColumn<QString>("removal");
        QTest::addColumn<QString>("road");
        // What the user is told: the thing the road works on, or its parent, is gone.
        QTest::addColumn<QString>("told");
        const QString lineGone = QStringLiteral("该产品已被其他用户删除");
        QTest::newRow("a new line into a removed order") << "order"
                                                         << "newline"
                                                         << "这个订单已被其他用户删除";
        QTest::newRow("a line of a removed order removed") << "order"
                                                           << "line" << lineGone;
        QTest::newRow("a removed line removed again") << "line"
                                                      << "line" << lineGone;
        QTest::newRow("a removed line saved again") << "line"
                                                    << "resave" << lineGone;
        QTest::newRow("a line of a removed order saved again") << "order"
                                                               << "resave" << lineGone;
        QTest::newRow("a line of a removed order saved with a row edit") << "order"
                                                                         << "edit" << lineGone;
        QTest::newRow("a removed line copied") << "line"
                                               << "copy" << lineGone;
        QTest::newRow("a row added to a removed line") << "line"
                                                       << "addrow" << lineGone;
        QTest::newRow("a row of a removed line removed") << "line"
                                                         << "row"
                                                         << "下料单中的这一行已被其他用户删除";
        QTest::newRow("a removed order removed again") << "order"
                                                       << "order"
                                                       << "订单已被其他用户删除";
    }

    void roadAfterItsParentWentAway()
    {
        QFETCH(QString, removal);
        QFETCH(QString, road);
        QFETCH(QString, told);
        makeOrder();
        if (QTest::currentTestFailed())
            return;
        OrderItemModelService lines;
        OrderItemService::install(&lines);
        QString error;
        QVERIFY2(runRoad(removal, idFor(removal), &error), qPrintable(error));
        const QStringList before = stored();
        error.clear();
        QVERIFY(!runRoad(road, idFor(road), &error));
        OrderItemService::install(nullptr);
        QVERIFY2(error.contains(told), qPrintable(error));
        QCOMPARE(stored(), before);
    }

    // A line an earlier version left under an order that is gone goes with its rows, steps and documents,
    // and gives its stock back; the lines of an order being entered (under a temporary id) stay.
    void orphanedLineGoesWithWhatItTook()
    {
        makeOrder();
        if (QTest::currentTestFailed())
            return;
        const int entering = OrderEntrySave::newTempId();
        run("INSERT INTO `order_item` (`order_id`, `code`, `name`, `back`) VALUES (?, 'T', '平开门', 0)", { entering });
        run("DELETE FROM `order` WHERE `id` = ?", { order });
        QVERIFY(OrderItemModel::deleteOrphans());
        QCOMPARE(count("order_item", "`id` = ?", { line }), 0);
        QCOMPARE(count("order_item", "`order_id` = ?", { entering }), 1);
        run("DELETE FROM `order_item` WHERE `order_id` = ?", { entering });
        const QString left = orphans();
        QVERIFY2(left.isEmpty(), qPrintable(left));
        QCOMPARE(count("stock_out", "`out_type` = '加工出库'"), 0);
        const QString wrong = ledgerWrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("REMOVAL_WORKSTATION"))
        return runWorkstation();
    QCoreApplication app(argc, argv);
    TestRemovalsAtOnce test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_removalsatonce.moc"
