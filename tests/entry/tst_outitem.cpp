/*
 * Checks OutItemModel in its two roles: as a single cutting-list row that is saved, loaded and
 * tested against the stock, and as a table model that tints rows matching a stock item. Each test
 * inserts its own inventory and rows, because init() empties the three tables and switches the
 * stock test on again. The tint tests read the background colour through tints(), which condenses
 * the list to one character a row, and statements() counts what painting sends to the database.
 * For a list read in pages the tint arrives later, so those checks wait and ask again.
 */
#include "globalparam.h"
#include "materialstock.h"
#include "outitemmodel.h"
#include "rowtest.h"
#include "systemparam.h"
#include "testsupport.h"

#include <QColor>
#include <QSet>
#include <QSqlQuery>
#include <QtTest>

using namespace RowTest;

namespace {
// Reads the server's count of statements sent by this connection, or -1 if that fails. The SHOW
// statement is itself counted, so the difference between two readings includes 1 for the second
// reading.
qlonglong statements()
{
    QSqlQuery q;
    return q.exec("SHOW SESSION STATUS LIKE 'Questions'") && q.next() ? q.value(1).toLongLong() : -1;
}
}

// Cutting-list rows: storage, the stock test, the size text and the tint of rows naming a stock item.
class TestOutItem : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        // Rows left by an earlier test would change the stock found, the row counts and the tints.
        for (const char* t : { "out_item", "inventory", "stock_out_item" })
            QVERIFY(exec(QStringLiteral("DELETE FROM `%1`").arg(t)));
        SystemParam::setAutoInventoryStockOut(true);
        // Comes after the setting is written, as in stockTestOff(), so that the global parameters
        // are read with the new value.
        reloadGlobalParameters();
    }

    // Saves a row, compares the stored columns, then follows it through loading, summing and
    // deletion. The quote in the name must survive the way to the database and back.
    void roundTrip()
    {
        OutItemModel r(-1);
        QCOMPARE(r.stock_flag, -1);
        // A negative order item id marks the row as temporary, which is why deleteTemporary()
        // removes it further down.
        r.order_item_id = -9;
        r.name = "边框'";
        r.size = "600 * 800";
        r.area = 0.48;
        r.count = 2;
        r.total = 1.2;
        r.note = QString(300, QChar(u'余')); // a long cutting plan fits
        r.color = "白";
        r.spec = "60系列";
        r.item_name = "型材";
        QVERIFY(r.save());
        QSqlQuery row(QString("SELECT * FROM `out_item` WHERE `id` = %1").arg(r.id));
        QVERIFY(row.next());
        // Listed in the table's column order and compared by position, so a column added in
        // between needs its place here. The tint tests use the same positions: 8 is the colour, 9
        // the spec and 10 the item name.
        const QVariantList expected { r.id, -9, "边框'", "600 * 800", 0.48, 2, 1.2, r.note, "白", "60系列", "型材",
            -1 };
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(row.value(i).toString(), expected.at(i).toString());
        const OutItemModel loaded(r.id);
        QCOMPARE(loaded.note, r.note);
        QCOMPARE(OutItemModel::getIdsByOrderItemId(-9), QList<int>({ r.id }));
        // No row belongs to -8, so it adds nothing to the sum. An empty list gives 0 and not an
        // error.
        QCOMPARE(OutItemModel::sumTotal({ "-9", "-8" }), 1.2);
        QCOMPARE(OutItemModel::sumTotal({}), 0.0);
        QVERIFY(OutItemModel::deleteTemporary());
        QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item`").toInt(), 0);
        r.total = 3;
        // The object still has its id, so saving is an update that finds no row, and this must be
        // reported as a failure.
        QVERIFY(!r.save()); // the row is gone
        // Removing the rows of an order item that has none counts as success.
        QVERIFY(OutItemModel::removeByOrderItem(12345));
    }

    // The size without its blanks and the count are joined by an asterisk when both are there. A
    // missing part takes the asterisk with it, and a count of 0 is treated as missing.
    void sizeText_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("blanks removed") << "600 * 800" << 2 << "600*800*2";
        QTest::newRow("count alone") << "" << 3 << "3";
        QTest::newRow("no count") << "1200" << 0 << "1200";
        QTest::newRow("nothing") << "" << 0 << "";
    }
    void sizeText()
    {
        QFETCH(QString, size);
        QFETCH(int, count);
        QFETCH(QString, text);
        OutItemModel r(-1);
        r.size = size;
        r.count = count;
        QCOMPARE(r.getSizeText(), text);
    }

    // The stock is 10 in 米 with a warning level of 2. Read as millimetres, a total of 1000 takes 1
    // and leaves 9, which is enough, while 9000 leaves 1, which is below the level.
    void stockTest_data()
    {
        QTest::addColumn<QString>("itemName");
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("color");
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("lacking");
        QTest::addColumn<QString>("message");
        const QString rule = "\n必须颜色、规格、物料名称一一匹配";
        QTest::newRow("enough") << "型材"
                                << "60'系列"
                                << "白" << 1000.0 << false << "";
        QTest::newRow("short in metres") << "型材"
                                         << "60'系列"
                                         << "白" << 9000.0 << true
                                         << "名称为【型材】规格为【60'系列】颜色为【白】 的库存不足" + rule;
        QTest::newRow("missing") << "型材"
                                 << "60'系列"
                                 << "黑" << 1.0 << true
                                 << "名称为【型材】规格为【60'系列】颜色为【黑】 的库存不存在" + rule;
        // The stock has 100 of this glass, but its warning level is -1, and such an item is
        // reported as not existing. The empty colour is left out of the message.
        QTest::newRow("no warning level") << "玻璃"
                                          << "5mm"
                                          << "" << 1.0 << true << "名称为【玻璃】规格为【5mm】 的库存不存在" + rule;
        // A row that names no material is not tested, so it never lacks stock.
        QTest::newRow("nothing named") << ""
                                       << ""
                                       << "" << 1.0 << false << "";
    }
    void stockTest()
    {
        QFETCH(QString, itemName);
        QFETCH(QString, spec);
        QFETCH(QString, color);
        QFETCH(double, total);
        QFETCH(bool, lacking);
        QFETCH(QString, message);
        QVERIFY(exec("INSERT INTO `inventory` (`name`, `spec`, `color`, `quantity`, `waring_quantity`, `unit`) VALUES "
                     "('型材', '60''系列', '白', 10, 2, '米'), ('玻璃', '5mm', '', 100, -1, '平方')"));
        OutItemModel r(-1);
        r.item_name = itemName;
        r.spec = spec;
        r.color = color;
        r.total = total;
        // checkStock() returns true when stock is lacking and writes the message just then. This
        // starting value shows that the text is left alone otherwise.
        QString text = "unchanged";
        QCOMPARE(r.checkStock(text), lacking);
        QCOMPARE(text, lacking ? message : QString("unchanged"));
        // The same test over the stock of a whole cutting list read beforehand.
        MaterialStock stock;
        // The material is registered before load() reads the stock, and the handle returned here
        // is what checkStock() needs to find its answer. Both ways of testing must give the same
        // result and message.
        const int handle = stock.add(itemName, spec, color);
        QVERIFY(stock.load(false));
        text = "unchanged";
        QCOMPARE(r.checkStock(text, stock, handle), lacking);
        QCOMPARE(text, lacking ? message : QString("unchanged"));
    }

    // The inventory is empty, so with the test switched on this item would be reported as missing.
    // Switched off, the row passes and no message is written.
    void stockTestOff()
    {
        SystemParam::setAutoInventoryStockOut(false);
        reloadGlobalParameters();
        OutItemModel r(-1);
        r.item_name = "不存在";
        QString text;
        QVERIFY(!r.checkStock(text));
        QVERIFY(text.isEmpty());
        // What a row took goes back whatever the switch says: the switch decides only whether saves take.
        QVERIFY(r.releaseStock());
    }

    // Two ways lead from cutting-list rows to a stock-out document: by lines, where the document
    // line names the row's id, and by flags, where the row's stock_flag names the document line's
    // id. Either gives -1 when nothing matches or the list is empty.
    void stockOutDocuments()
    {
        const int line = insert("INSERT INTO `stock_out_item` (`stock_out_id`, `out_item_id`) VALUES (31, 500)");
        QVERIFY(exec("INSERT INTO `stock_out_item` (`stock_out_id`, `out_item_id`) VALUES (32, 501)"));
        OutItemModel a(-1), b(-1);
        a.id = 499;
        b.id = 501;
        // Row 499 has no document line, so the answer comes from row 501 and is document 32.
        QCOMPARE(OutItemModel::stockOutIdByLines({ &a, &b }), 32);
        QCOMPARE(OutItemModel::stockOutIdByLines({ &a }), -1);
        QCOMPARE(OutItemModel::stockOutIdByFlags({ &a, &b }), -1);
        b.stock_flag = line;
        // The flag leads to the line of document 31, although that line names row 500, which is
        // neither of the two. The flag is followed by itself, without regard to row ids.
        QCOMPARE(OutItemModel::stockOutIdByFlags({ &a, &b }), 31);
        QCOMPARE(OutItemModel::stockOutIdByFlags({}), -1);
    }

    // Rows naming a stock item exactly are tinted; the answer follows the stock at the next select.
    // Painting asks the database once per select, not once per row.
    void rowTint()
    {
        QVERIFY(exec("INSERT INTO `out_item` (`order_item_id`, `color`, `spec`, `item_name`) VALUES "
                     "(1, '白', '60', '型材'), (1, '白 ', '60', '型材'), (1, '黑', '60', '型材')"));
        QVERIFY(exec("INSERT INTO `inventory` (`name`, `spec`, `color`) VALUES ('型材', '60', '白')"));
        OutItemModel model(this);
        QVERIFY(model.select());
        QCOMPARE(model.rowCount(), 3);
        const qlonglong before = statements();
        // Asks for the background of all cells, as a view does when it paints. With three rows, a
        // lookup per row would push the count below past 2.
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                model.data(model.index(row, column), Qt::BackgroundRole);
        QCOMPARE(statements() - before, 2); // the lookup and the counter's own read
        const QColor green(210, 230, 210);
        QCOMPARE(model.data(model.index(0, 2), Qt::BackgroundRole).value<QColor>(), green);
        QVERIFY(model.data(model.index(2, 2), Qt::BackgroundRole).value<QColor>() != green);
        QVERIFY(exec("INSERT INTO `inventory` (`name`, `spec`, `color`) VALUES ('型材', '60', '黑')"));
        // The new stock item shows after this select, which drops the earlier answer and allows a
        // fresh lookup.
        QVERIFY(model.select());
        QCOMPARE(model.data(model.index(2, 5), Qt::BackgroundRole).value<QColor>(), green);
        QCOMPARE(model.headerData(9, Qt::Horizontal).toString(), QString("规格/编号"));
    }

    // A list read in pages (the statistics) looks the materials up on the list's own thread: painting its rows
    // sends nothing here, and the tint comes with the answer, for the first page and for a later one, matched
    // as the database matches the texts.
    void rowTintOfAListReadInPages()
    {
        QVERIFY(exec("INSERT INTO `out_item` (`order_item_id`, `color`, `spec`, `item_name`) VALUES "
                     "(1, '白', '60', '型材'), (1, '白 ', '60', '型材'), (1, '黑', '60', '型材')"));
        // seq_1_to_600 is a virtual table of MariaDB's sequence engine with 600 rows. With the
        // three rows before and the one after, the list has 604, more than the first page holds.
        QVERIFY(exec("INSERT INTO `out_item` (`order_item_id`, `color`, `spec`, `item_name`) SELECT 1, '黑', '60', "
                     "'型材' FROM `seq_1_to_600`"));
        QVERIFY(exec("INSERT INTO `out_item` (`order_item_id`, `color`, `spec`, `item_name`) VALUES "
                     "(1, '灰', '60', '型材')"));
        QVERIFY(exec("INSERT INTO `inventory` (`name`, `spec`, `color`) VALUES ('型材', '60', '白'), "
                     "('型材', '60', '灰')"));
        OutItemModel model(this);
        model.setReadInPages(true);
        QVERIFY(model.select());
        QVERIFY(TestSupport::waitForList(&model));
        QVERIFY(model.rowCount() < 604);
        const qlonglong before = statements();
        // This pass asks for the colours and so sets off the lookup; its result is dropped because
        // the answer isn't there yet.
        tints(model);
        QCOMPARE(statements() - before, 1); // the counter's own read
        // The second row's colour has a trailing blank that the database ignores when comparing,
        // so it is tinted like the first. The next two are 黑, which isn't in stock. The macro runs
        // the event loop between tries, which lets the answer arrive.
        QTRY_COMPARE_WITH_TIMEOUT(tints(model).left(4), QString("++--"), 60000);
        while (model.canFetchMore()) {
            model.fetchMore();
            // A page is also read in the background, so it must have arrived before the next one
            // is asked for.
            QVERIFY(TestSupport::waitForList(&model));
        }
        QCOMPARE(model.rowCount(), 604);
        tints(model);
        // The last row is 灰, which is in stock, after a 黑 one. It came with a later page, so its
        // material needed a lookup of its own.
        QTRY_COMPARE_WITH_TIMEOUT(tints(model).right(2), QString("-+"), 60000);
        // The answer follows the stock at the next select.
        QVERIFY(exec("INSERT INTO `inventory` (`name`, `spec`, `color`) VALUES ('型材', '60', '黑')"));
        QVERIFY(model.select());
        QVERIFY(TestSupport::waitForList(&model));
        tints(model);
        QTRY_COMPARE_WITH_TIMEOUT(tints(model).left(4), QString("++++"), 60000);
    }

    // An edit of a row's colour, spec or item name waiting in the list retints the row at once, every
    // cell of it, and no other row.
    void rowTintFollowsEdits_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("tinted");
        // The columns are row, column, new value and whether the row is tinted afterwards. Row 0
        // matches the stock item, and rows 1, 2 and 3 miss it by colour, spec and item name in
        // turn, so a single edit is enough to break or complete a match.
        QTest::newRow("colour leaves the stock item") << 0 << 8 << "黑" << false;
        QTest::newRow("spec leaves the stock item") << 0 << 9 << "70" << false;
        QTest::newRow("item name leaves the stock item") << 0 << 10 << "玻璃" << false;
        QTest::newRow("colour comes to the stock item") << 1 << 8 << "白" << true;
        QTest::newRow("spec comes to the stock item") << 2 << 9 << "60" << true;
        QTest::newRow("item name comes to the stock item") << 3 << 10 << "型材" << true;
    }
    void rowTintFollowsEdits()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(bool, tinted);
        QVERIFY(exec("INSERT INTO `out_item` (`order_item_id`, `color`, `spec`, `item_name`) VALUES "
                     "(1, '白', '60', '型材'), (1, '黑', '60', '型材'), (1, '白', '70', '型材'), "
                     "(1, '白', '60', '玻璃')"));
        QVERIFY(exec("INSERT INTO `inventory` (`name`, `spec`, `color`) VALUES ('型材', '60', '白')"));
        OutItemModel model(this);
        // Keeps edits in the model until submitAll(). The tint therefore has to follow the waiting
        // value, as the table still holds the old one.
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        QVERIFY(model.select());
        const QString before = QStringLiteral("+---");
        QCOMPARE(tints(model), before);
        QVERIFY(model.setData(model.index(row, column), value));
        QString after = before;
        // Changes one character, so the comparison also shows that the other rows keep their tint.
        // Colour 白 in row 1 turns +--- into ++--.
        after[row] = tinted ? QLatin1Char('+') : QLatin1Char('-');
        QCOMPARE(tints(model), after);
        // Back as stored.
        model.revertAll();
        QCOMPARE(tints(model), before);
    }

    // Rows put in or taken out of the list move the tints with their rows.
    void rowTintFollowsInsertsAndRemovals()
    {
        QVERIFY(exec("INSERT INTO `out_item` (`order_item_id`, `color`, `spec`, `item_name`) VALUES "
                     "(1, '黑', '60', '型材'), (1, '白', '60', '型材')"));
        QVERIFY(exec("INSERT INTO `inventory` (`name`, `spec`, `color`) VALUES ('型材', '60', '白')"));
        OutItemModel model(this);
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        QVERIFY(model.select());
        QCOMPARE(tints(model), QString("-+"));
        QVERIFY(model.insertRows(0, 1));
        // The new row is still empty and matches nothing, and the tinted row has moved from
        // position 1 to 2.
        QCOMPARE(tints(model), QString("--+"));
        // Values for columns 1 to 10, hence the index column - 1 below: column 8, the colour,
        // takes entry 7. The id in column 0 is left for the database to assign.
        const QVariantList values { 1, QString(), QString(), 0, 0, 0, QString(), "白", "60", "型材" };
        for (int column = 1; column <= 10; ++column)
            QVERIFY(model.setData(model.index(0, column), values.at(column - 1)));
        QCOMPARE(tints(model), QString("+-+"));
        QVERIFY(model.submitAll());
        // Submitting reads the list again, and the new row, stored last, moves from the top to the
        // end: +-+ becomes -++.
        QCOMPARE(tints(model), QString("-++"));
        // Row 0 is now the 黑 one; once its removal is submitted, the two tinted rows are left.
        QVERIFY(model.removeRows(0, 1));
        QVERIFY(model.submitAll());
        QCOMPARE(tints(model), QString("++"));
    }

private:
    // Per row "+" tinted, "-" not, "?" when its cells disagree.
    static QString tints(const OutItemModel& model)
    {
        const QColor green(210, 230, 210);
        QString out;
        for (int row = 0; row < model.rowCount(); ++row) {
            // Collects the distinct answers of a row's cells. Two of them mean that the row is
            // tinted in part, which gives a question mark and fails the comparison in the calling
            // test.
            QSet<bool> seen;
            for (int column = 0; column < model.columnCount(); ++column)
                seen << (model.data(model.index(row, column), Qt::BackgroundRole).value<QColor>() == green);
            out += seen.size() > 1 ? QLatin1Char('?') : seen.contains(true) ? QLatin1Char('+') : QLatin1Char('-');
        }
        return out;
    }
};

QTEST_MAIN(TestOutItem)
#include "tst_outitem.moc"
