/*
 * Runs Qt Test cases against a test database to check that saving, changing and removing stock
 * lines moves item quantities, money and piece lengths by the right amounts, and that document
 * codes do not repeat. The database is set up once and the stock cleared before each test
 * function, so the expected numbers start from a fresh item holding 100 at a price of 12. Small
 * helpers save a new line and return its id, by which tests load the line again to change or
 * remove it. With STOCK_BOOKER set, the same executable skips the tests and runs a booking loop
 * instead; the concurrency test starts two such processes and judges them by exit code and final
 * totals.
 */
#include "inventorytest.h"
#include "stockinitemmodel.h"
#include "stockinmodel.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"
#include "transactionguard.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QtTest>

using namespace InventoryTest;

namespace {
// Fixed rather than today's date, because the expected codes below spell this day out as the
// prefix 20261214; changing it means changing those strings too.
const QDate kDay(2026, 12, 14);

// Books a new stock-in line and returns its id, or -1 when the save fails. The line belongs to no
// document, since stock_in_id is left as constructed.
int stockInLine(int itemId, double quantity)
{
    StockInItemModel line(-1);
    line.inventory_id = itemId;
    line.quantity = quantity;
    return line.save() ? line.id : -1;
}

// The type decides what objectId refers to: an item for StockOutItemModel::Item, a single piece
// for StockOutItemModel::Leftover. Returns -1 when the save fails.
int stockOutLine(int objectId, int type, double quantity)
{
    StockOutItemModel line(-1);
    line.inventory_id = objectId;
    line.inventory_type = type;
    line.quantity = quantity;
    return line.save() ? line.id : -1;
}

// A second workstation: books stock and takes document codes through the records, round after round.
int runBooker()
{
    // QCoreApplication keeps a reference to argc, so the int it is given has to outlive the
    // application object.
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    if (!TestSupport::openWorkstationDb())
        return 2;
    // This process never reaches initTestCase, so it sets the precisions itself. The 0.01 taken
    // from the piece each round is exactly one step at two decimals.
    g_length_precision = 2;
    g_money_precision = 2;
    const int item = qEnvironmentVariableIntValue("STOCK_ITEM");
    const int piece = qEnvironmentVariableIntValue("STOCK_PIECE");
    // An unset or non-numeric variable reads as 0, in which case no round runs and the process
    // exits with 0.
    for (int round = 0; round < qEnvironmentVariableIntValue("STOCK_ROUNDS"); ++round) {
        // Declared inside the loop, so each round is one transaction covering the code, the
        // document and the three lines. The return codes tell the steps apart: 2 for opening the
        // database, 3 for the code or document, 4 for a line, 5 for the commit.
        TransactionGuard guard;
        StockOutModel document(-1);
        if (!document.takeNewCode(kDay) || !document.save())
            return 3;
        // A round adds 2 to the item and takes 1, a net gain of 1, and shortens the piece by 0.01.
        // The totals in twoWorkstationsAtOnce are worked out from these amounts.
        if (stockInLine(item, 2) < 0 || stockOutLine(item, StockOutItemModel::Item, 1) < 0
            || stockOutLine(piece, StockOutItemModel::Leftover, 0.01) < 0)
            return 4;
        if (!guard.commit())
            return 5;
    }
    return 0;
}
}

// Stock document lines move stock exactly once, back to where it came from; documents and codes.
class TestStockLines : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Qt Test calls this before every test function and again before every data row, so the rows
    // of proposedCodes do not see each other's documents or counters.
    void init() { clearStock(); }

    void stockInLedger()
    {
        const int item = addItem(Item());
        const int id = stockInLine(item, 5);
        QVERIFY(id > 0);
        QCOMPARE(quantity(item), 105.0);
        StockInItemModel line(id);
        // Saving a changed line undoes the stored quantity and applies the new one: 105 - 5 + 3 =
        // 103. Saving again without a change undoes 3 and applies 3, so the stock stays at 103.
        line.quantity = 3;
        QVERIFY(line.save());
        QCOMPARE(quantity(item), 103.0);
        QVERIFY(line.save());
        QCOMPARE(quantity(item), 103.0);
        QCOMPARE(money(item), 103.0 * 12);
        // Removing gives back what the stored row brought, not what the record holds unsaved.
        line.quantity = 4;
        QVERIFY(line.remove());
        QCOMPARE(quantity(item), 100.0);
        QCOMPARE(count("stock_in_item"), 0);
    }

    void stockOutLedger()
    {
        const int item = addItem(Item());
        const int id = stockOutLine(item, StockOutItemModel::Item, 5);
        QCOMPARE(quantity(item), 95.0);
        StockOutItemModel line(id);
        line.quantity = 3;
        QVERIFY(line.save());
        QCOMPARE(quantity(item), 97.0);
        // Left unsaved on purpose: the stored row still says 3, so removal must give 97 + 3 = 100,
        // where using the record's 4 would give 101.
        line.quantity = 4;
        QVERIFY(line.remove());
        QCOMPARE(quantity(item), 100.0);
    }

    // A changed line gives its stored quantity back to the object the stored row names.
    void changedLineRestoresTheStoredObject()
    {
        Item a;
        const int first = addItem(a);
        Item b = a;
        b.name = "扇料";
        const int second = addItem(b);
        const int piece = addPiece(first, a, 2.5);

        StockInItemModel in(stockInLine(first, 5));
        // Item and quantity change in one save, so the first item loses the stored 5 (105 back to
        // 100) and the second gains the new 3 (100 to 103).
        in.inventory_id = second;
        in.quantity = 3;
        QVERIFY(in.save());
        QCOMPARE(quantity(first), 100.0);
        QCOMPARE(quantity(second), 103.0);

        StockOutItemModel out(stockOutLine(first, StockOutItemModel::Item, 2));
        QCOMPARE(quantity(first), 98.0);
        // Here the kind of object changes as well: the item gets its 2 back (98 to 100), and the
        // piece gives up 1 of its 2.5.
        out.inventory_id = piece;
        out.inventory_type = StockOutItemModel::Leftover;
        out.quantity = 1;
        QVERIFY(out.save());
        QCOMPARE(quantity(first), 100.0);
        QCOMPARE(left(piece).toDouble(), 1.5);
    }

    void linesWithoutStockObjectMoveNothing()
    {
        const int item = addItem(Item());
        // An id of -1 names no stock object; the line is still stored and can be removed, with no
        // quantity changed.
        QVERIFY(stockInLine(-1, 5) > 0);
        StockOutItemModel out(stockOutLine(-1, StockOutItemModel::Item, 5));
        QVERIFY(out.remove());
        QCOMPARE(quantity(item), 100.0);
    }

    // A line deleted elsewhere is not saved as an update of nothing that still moves stock.
    void lineDeletedElsewhere()
    {
        const int item = addItem(Item());
        StockInItemModel in(stockInLine(item, 5));
        StockOutItemModel out(stockOutLine(item, StockOutItemModel::Item, 2));
        QCOMPARE(quantity(item), 103.0);
        // Plain SQL deletes the rows behind the records' backs, so the stock stays at 100 + 5 - 2
        // = 103. The failed saves and removes below must leave that figure alone, and must not
        // insert the rows again.
        run("DELETE FROM `stock_in_item`");
        run("DELETE FROM `stock_out_item`");
        in.quantity = 9;
        QVERIFY(!in.save());
        QCOMPARE(in.saveError(), Record::RowMissing);
        out.quantity = 9;
        QVERIFY(!out.save());
        QCOMPARE(out.saveError(), Record::RowMissing);
        QVERIFY(!in.remove());
        QVERIFY(!out.remove());
        QCOMPARE(quantity(item), 103.0);
        QCOMPARE(count("stock_in_item"), 0);
    }

    // A piece taken below its scrap length leaves the stock and comes back whole with its line.
    void usedUpPieceComesBack()
    {
        Item i;
        const int item = addItem(i);
        const int piece = addPiece(item, i, 2.5);
        // Leaves 2.5 - 2.3 = 0.2, below the scrap length, so the piece is no longer found in
        // stock. Lowering the line to 1 returns it with 0.2 + 2.3 - 1 = 1.5.
        StockOutItemModel line(stockOutLine(piece, StockOutItemModel::Leftover, 2.3));
        QVERIFY(!left(piece).isValid());
        line.quantity = 1;
        QVERIFY(line.save());
        QCOMPARE(left(piece).toDouble(), 1.5);
        line.quantity = 2.3;
        QVERIFY(line.save());
        QVERIFY(!left(piece).isValid());
        QVERIFY(line.remove());
        QCOMPARE(left(piece).toDouble(), 2.5);
        // The piece returns under its old id with its original date, and no row stays behind in
        // inventory_left_removed.
        QCOMPARE(
            value("SELECT `left_date` FROM `inventory_left` WHERE `id` = ?", { piece }).toDate(), QDate(2026, 1, 5));
        QCOMPARE(count("inventory_left_removed"), 0);
    }

    // Two lines take from one piece, the second below its scrap length. What the first gives back, by a
    // change or by going, reaches the piece all the same (it comes back to stock once long enough), and
    // the piece is whole again when both are gone.
    void pieceKeptAsideByAnotherLineGetsItsLengthBack()
    {
        Item i;
        const int piece = addPiece(addItem(i), i, 2.5);
        StockOutItemModel first(stockOutLine(piece, StockOutItemModel::Leftover, 1.0));
        StockOutItemModel second(stockOutLine(piece, StockOutItemModel::Leftover, 1.3));
        QVERIFY(!left(piece).isValid());
        first.quantity = 0.5;
        QVERIFY(first.save());
        QCOMPARE(left(piece).toDouble(), 0.7);
        QVERIFY(first.remove());
        QCOMPARE(left(piece).toDouble(), 1.2);
        QVERIFY(second.remove());
        QCOMPARE(left(piece).toDouble(), 2.5);
        QCOMPARE(count("inventory_left_removed"), 0);
    }

    // Lengths stay on the length precision's steps, so taking and giving back returns exactly.
    void pieceLengthsStayRounded()
    {
        Item i;
        const int piece = addPiece(addItem(i), i, 2.35);
        // In binary floating point 0.1 + 0.2 is slightly more than 0.3, which makes it a handy
        // quantity that is not on a rounding step.
        StockOutItemModel line(stockOutLine(piece, StockOutItemModel::Leftover, 0.1 + 0.2));
        QCOMPARE(left(piece).toDouble(), 2.05);
        QVERIFY(line.remove());
        QCOMPARE(left(piece).toDouble(), 2.35);
    }

    void documentsAndMoney()
    {
        const int item = addItem(Item());
        StockOutModel document(-1);
        document.code = "X";
        QVERIFY(document.save());
        for (double money : { 10.5, 4.5 }) {
            StockOutItemModel line(-1);
            line.stock_out_id = document.id;
            line.inventory_id = item;
            line.quantity = 1;
            line.money = money;
            QVERIFY(line.save());
        }
        // The lines were saved through separate records that this document object never saw, so
        // the sum 10.5 + 4.5 has to come from the stored rows.
        document.calcMoney();
        QCOMPARE(document.money, 15.0);
        QCOMPARE(document.itemIds().size(), 2);
        // A document that was never saved has no lines: its money comes out as 0 and its list
        // stays empty.
        StockOutModel never(-1);
        never.calcMoney();
        QCOMPARE(never.money, 0.0);
        never.loadItems();
        QVERIFY(never.items.isEmpty());

        // Deleting a whole document keeps what its lines took.
        QVERIFY(StockOutModel::remove(document.id));
        QCOMPARE(count("stock_out_item"), 0);
        QCOMPARE(quantity(item), 98.0);

        StockInModel in(-1);
        QVERIFY(in.save());
        StockInItemModel line(-1);
        line.stock_in_id = in.id;
        line.inventory_id = item;
        line.quantity = 2;
        QVERIFY(line.save());
        in.loadItems();
        QCOMPARE(in.items.size(), 1);
        // Removing the stock-in document keeps the 2 its line brought, so the item stays at 98 + 2
        // = 100; giving them back would show 98.
        QVERIFY(in.remove());
        QCOMPARE(quantity(item), 100.0);
    }

    void proposedCodes_data()
    {
        QTest::addColumn<QStringList>("codes");
        // The last number the day's counters handed out (0: the day has no counter).
        QTest::addColumn<int>("issued");
        QTest::addColumn<QString>("stockIn");
        QTest::addColumn<QString>("stockOut");
        // With neither documents nor a counter the two series differ: stock-in starts at 1 and
        // stock-out at 2. In the other rows both propose the same code.
        QTest::newRow("first of the day") << QStringList {} << 0 << "20261214-1"
                                          << "20261214-2";
        QTest::newRow("after nine") << QStringList { "20261214-9" } << 0 << "20261214-10"
                                    << "20261214-10";
        // The highest number counts, not the latest row: 5 is inserted before 3, and the proposal
        // is 6.
        QTest::newRow("newest carries a lower number")
            << QStringList { "20261214-5", "20261214-3" } << 0 << "20261214-6"
            << "20261214-6";
        QTest::newRow("no number") << QStringList { "月初" } << 0 << "20261214-1"
                                   << "20261214-1";
        QTest::newRow("coded for the day, dated another") << QStringList { "20261214-7" } << 0 << "20261214-8"
                                                          << "20261214-8";
        // The larger of the counter and the highest document number wins, plus one: 12 against 3
        // gives 13 here, and 4 against 9 gives 10 in the next row.
        QTest::newRow("counter ahead of the documents") << QStringList { "20261214-3" } << 12 << "20261214-13"
                                                        << "20261214-13";
        QTest::newRow("counter behind the documents") << QStringList { "20261214-9" } << 4 << "20261214-10"
                                                      << "20261214-10";
        QTest::newRow("counter of a day without documents") << QStringList {} << 7 << "20261214-8"
                                                            << "20261214-8";
    }
    void proposedCodes()
    {
        QFETCH(QStringList, codes);
        QFETCH(int, issued);
        QFETCH(QString, stockIn);
        QFETCH(QString, stockOut);
        // The row whose tag starts with "coded" dates its documents a day earlier, showing that
        // the day is matched by the code's prefix and not by the document date. Renaming that tag
        // would silently drop the case.
        const QDate dated = QString(QTest::currentDataTag()).startsWith("coded") ? kDay.addDays(-1) : kDay;
        for (const QString& code : codes) {
            run("INSERT INTO `stock_in` (`code`, `in_date`) VALUES (?, ?)", { code, dated });
            run("INSERT INTO `stock_out` (`code`, `out_date`) VALUES (?, ?)", { code, dated });
        }
        if (issued > 0)
            run("INSERT INTO `stock_code` (`kind`, `day`, `number`) VALUES ('in', ?, ?), ('out', ?, ?)",
                { kDay, issued, kDay, issued });
        QCOMPARE(StockInModel::newCode(kDay), stockIn);
        QCOMPARE(StockOutModel::newCode(kDay), stockOut);
    }

    void takenCodesNeverRepeat()
    {
        StockOutModel a(-1);
        QVERIFY(a.takeNewCode(kDay));
        StockOutModel b(-1);
        // Neither document is saved, yet the second code moves on from 2 to 3, so taking a code
        // uses up its number at once.
        QVERIFY(b.takeNewCode(kDay));
        QCOMPARE(a.code, QString("20261214-2"));
        QCOMPARE(b.code, QString("20261214-3"));
        // A code the user typed counts too.
        run("INSERT INTO `stock_out` (`code`, `out_date`) VALUES ('20261214-8', ?)", { kDay });
        // The typed 8 is above the last number taken, 3, so the next is 9. Stock-in codes run in
        // their own series and still start at 1.
        QVERIFY(a.takeNewCode(kDay));
        QCOMPARE(a.code, QString("20261214-9"));
        StockInModel in(-1);
        QVERIFY(in.takeNewCode(kDay));
        QCOMPARE(in.code, QString("20261214-1"));
    }

    // Two workstations booking the same item and piece and coding documents at once lose nothing.
    void twoWorkstationsAtOnce()
    {
        Item i;
        const int item = addItem(i);
        Item longPiece = i;
        const int piece = addPiece(item, longPiece, 50);
        const int rounds = 25;
        // The ids and the round count reach the child processes through the environment, where
        // runBooker reads them.
        const QList<QProcess*> bookers = TestSupport::startWorkstations(2, "STOCK_BOOKER",
            { { "STOCK_ITEM", QString::number(item) }, { "STOCK_PIECE", QString::number(piece) },
                { "STOCK_ROUNDS", QString::number(rounds) } },
            this);
        for (QProcess* p : bookers) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
        }
        // Two processes times 25 rounds at a net gain of 1 make 150. The piece ends at 50 - 50 *
        // 0.01 = 49.5, and the 50 documents must carry 50 different codes. An update lost between
        // the processes would show up as a wrong total.
        QCOMPARE(quantity(item), 100.0 + 2 * rounds * (2 - 1));
        QCOMPARE(money(item), quantity(item) * 12);
        QCOMPARE(left(piece).toDouble(), 50 - 2 * rounds * 0.01);
        QCOMPARE(count("stock_out"), 2 * rounds);
        QCOMPARE(value("SELECT COUNT(DISTINCT `code`) FROM `stock_out`").toInt(), 2 * rounds);
    }

    void searchesTakeKeywordsLiterally()
    {
        run("INSERT INTO `stock_out` (`code`, `out_date`, `note`) VALUES ('A', ?, '100% 折'), ('B', ?, '1000 折')",
            { kDay, kDay });
        StockOutModel list(this);
        // As a LIKE wildcard the percent sign would let "100%" match the note "1000 折" too; taken
        // literally it finds just the first document.
        list.search("100%", kDay, kDay);
        QCOMPARE(list.rowCount(), 1);
        // The quote and the SQL after it are searched for as plain text, which matches no
        // document. An empty keyword, by contrast, leaves just the date range to filter by.
        list.search("' OR 1=1 -- ", kDay, kDay);
        QCOMPARE(list.rowCount(), 0);
        list.search("", kDay, kDay);
        QCOMPARE(list.rowCount(), 2);
        list.search("", kDay.addDays(1), kDay.addDays(2));
        QCOMPARE(list.rowCount(), 0);
    }
};

int main(int argc, char** argv)
{
    // Checked before QApplication is created, because runBooker builds its own QCoreApplication
    // and a process may hold just one application object.
    if (qEnvironmentVariableIsSet("STOCK_BOOKER"))
        return runBooker();
    QApplication app(argc, argv);
    TestStockLines test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stocklines.moc"
