/*
 * Saves records through their model classes, then reads the tables back through lookups, lists and
 * helper queries, so that what an object holds and what was stored are compared separately. init()
 * clears the stock before every test function and data row, which lets the tests expect exact
 * counts and lists. Many expected values rest on the defaults of Item: name 框料, spec 60, colour 白,
 * length 6, quantity 100 and scrap length 0.3. A test that needs other values changes its Item
 * before addItem().
 */
#include "autostockutil.h"
#include "colormodel.h"
#include "inventorycheckmodel.h"
#include "inventoryleftmodel.h"
#include "inventorymodel.h"
#include "inventorytest.h"
#include "warehousemodel.h"

#include <QColor>
#include <QtTest>

using namespace InventoryTest;

// Items, warehouses, colours, leftover pieces and check records as records and lists.
class TestStockRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init() { clearStock(); }

    void itemLookupByNameSpecColourAndLength()
    {
        Item six;
        const int first = addItem(six);
        Item shorter = six;
        shorter.length = 5.85;
        const int other = addItem(shorter);
        addItem(six);

        // Length 0 stands for any length: all three items match, and the one added first is
        // returned.
        QCOMPARE(InventoryModel(six.name, six.spec, six.color, 0).id, first);
        QCOMPARE(InventoryModel(six.name, six.spec, six.color, 5.85).id, other);
        // A plan writes lengths with six digits; the stored length is found again.
        QCOMPARE(InventoryModel(six.name, six.spec, six.color, 5.850001).id, other);

        // A lookup without a match keeps the texts asked for, but has id -1 and length 0, not the
        // 7 it was given.
        const InventoryModel none(six.name, six.spec, six.color, 7);
        QCOMPARE(none.id, -1);
        QVERIFY(!none.isStored());
        QCOMPARE(none.name, six.name);
        QCOMPARE(none.color, six.color);
        QCOMPARE(none.length, 0.0);
    }

    // An item and a piece saved without spec or colour (null texts) store empty texts, and are found by
    // their blank spec and colour.
    void blankSpecAndColourSavedAsEmptyTexts()
    {
        InventoryModel item(-1);
        item.name = QStringLiteral("玻璃");
        item.length = 0;
        QVERIFY(item.save());
        InventoryLeftModel piece;
        piece.name = QStringLiteral("玻璃");
        piece.length_left = 1.5;
        QVERIFY(piece.save());
        // In SQL a NULL is not equal to '', so a count of 1 also proves that the null texts were
        // not stored as NULL.
        for (const char* table : { "inventory", "inventory_left" })
            QCOMPARE(count(table, "`spec` = '' AND `color` = ''"), 1);
        QCOMPARE(InventoryModel(QStringLiteral("玻璃"), QString(), QString(), 0).id, item.id);
        QVERIFY(InventoryLeftModel::exists(QString(), QString(), QStringLiteral("玻璃")));
    }

    // lengthsOf() returns the lengths in ascending order and keeps duplicates, here 5.85, 6, 6.
    // Scrap lengths of -1 and -2 come back as 0, never as a negative number.
    void lengthsOfAndExists()
    {
        Item a;
        a.trash = -1;
        addItem(a);
        Item b = a;
        b.length = 5.85;
        b.trash = -2;
        addItem(b);
        addItem(a);
        // The start values 99 and false make writes visible: a match sets both outputs, while an
        // unknown name leaves them as the caller had them.
        double trash = 99;
        bool found = false;
        QCOMPARE(InventoryModel::lengthsOf(a.name, a.spec, a.color, &trash, &found), (QList<double> { 5.85, 6, 6 }));
        QCOMPARE(trash, 0.0);
        QVERIFY(found);

        trash = 99;
        found = false;
        QVERIFY(InventoryModel::lengthsOf("无", a.spec, a.color, &trash, &found).isEmpty());
        QCOMPARE(trash, 99.0);
        QVERIFY(!found);

        // Colour first, name last.
        QVERIFY(InventoryModel::exists(a.color, a.spec, a.name));
        QVERIFY(!InventoryModel::exists(a.name, a.spec, a.color));
    }

    // Names reach SQL as values: quotes and backslashes are just characters.
    void hostileTextsAreValues()
    {
        Item odd;
        odd.name = "框' OR '1'='1";
        odd.spec = "60\\";
        const int id = addItem(odd);
        QVERIFY(InventoryModel::exists(odd.color, odd.spec, odd.name));
        QVERIFY(!InventoryModel::exists(odd.color, odd.spec, "框"));
        QCOMPARE(InventoryModel(odd.name, odd.spec, odd.color, 6).id, id);
        QVERIFY(InventoryModel::addQuantity(odd.name, odd.spec, odd.color, 1));
        QCOMPARE(quantity(id), 101.0);

        InventoryModel list(this);
        // No text of the item contains 100%, so nothing is listed; the quotes of the next search
        // do occur in the name and find it as plain text.
        list.search("100%");
        QCOMPARE(list.rowCount(), 0);
        list.search("' OR '");
        QCOMPARE(list.rowCount(), 1);
    }

    // The stock value is quantity × issue price in every write.
    void stockValueRule()
    {
        Item i;
        i.quantity = 10;
        i.priceOut = 12;
        const int id = addItem(i);
        // Plants a stale value by SQL. Loading already shows 10 × 12 = 120 in the object, and the
        // save then writes 120 to the row.
        run("UPDATE `inventory` SET `money` = 100 WHERE `id` = ?", { id });
        InventoryModel item(id);
        QCOMPARE(item.money, 120.0);
        item.note = "改";
        QVERIFY(item.save());
        QCOMPARE(money(id), 120.0);

        // Booking stock moves the value along with the quantity: 10 − 4 = 6, and 6 × 12 = 72.
        QVERIFY(InventoryModel::addQuantity(i.name, i.spec, i.color, -4));
        QCOMPARE(quantity(id), 6.0);
        QCOMPARE(money(id), 72.0);

        run("UPDATE `inventory` SET `money` = 0 WHERE `id` = ?", { id });
        // The object was loaded with quantity 10, yet the result is 72 and not 120: updateMoney()
        // works from the stored quantity, not from its own copy.
        item.updateMoney();
        QCOMPARE(money(id), 72.0);

        InventoryModel fresh(-1);
        fresh.name = "新";
        fresh.quantity = 3;
        fresh.price_out = 2.5;
        QVERIFY(fresh.save());
        QCOMPARE(money(fresh.id), 7.5);
    }

    // The item does not exist yet, so addQuantity() creates it with the booked amount as its
    // stock.
    void addQuantityMakesAMissingItem()
    {
        QVERIFY(InventoryModel::addQuantity("玻璃", "5mm", "", 12.5));
        const InventoryModel made("玻璃", "5mm", "", 0);
        QVERIFY(made.isStored());
        QCOMPARE(made.quantity, 12.5);
    }

    // An item editor's save writes what it changed, not a quantity read before someone booked stock.
    void editorSaveKeepsConcurrentBookings()
    {
        const int id = addItem(Item());
        InventoryModel editor(id);
        // Booked behind the editor's back, which still holds the 100 it loaded. Its save has to
        // leave 70 in place and value the stock as 70 × 20 = 1400; writing its own copy would give
        // 100 and 2000.
        QVERIFY(InventoryModel::addQuantity("框料", "60", "白", -30));
        editor.note = "换位置";
        editor.price_out = 20;
        QVERIFY(editor.save());
        QCOMPARE(quantity(id), 70.0);
        QCOMPARE(money(id), 1400.0);
    }

    void rowColours()
    {
        Item low;
        // A quantity equal to the warning level already counts as low; 6 against 5 does not.
        low.quantity = 5;
        low.warning = 5;
        addItem(low);
        Item plenty;
        plenty.name = "扇料";
        plenty.quantity = 6;
        plenty.warning = 5;
        addItem(plenty);
        InventoryModel list(this);
        list.setSort(0, Qt::AscendingOrder);
        list.select();
        const QColor orange(255, 170, 127);
        // The low row has orange in column 20, where the other row has no background at all.
        // Columns 2 and 9 share one green and differ in alpha, which QColor's comparison includes.
        QCOMPARE(list.data(list.index(0, 20), Qt::BackgroundRole).value<QColor>(), orange);
        QCOMPARE(list.data(list.index(0, 2), Qt::BackgroundRole).value<QColor>(), QColor(210, 230, 210));
        QCOMPARE(list.data(list.index(0, 9), Qt::BackgroundRole).value<QColor>(), QColor(210, 230, 210, 128));
        QVERIFY(!list.data(list.index(1, 20), Qt::BackgroundRole).isValid());
    }

    void searchByWarehouseAndKeyword()
    {
        const int profile = addItem(Item());
        run("UPDATE `inventory` SET `note` = '红色 备注' WHERE `id` = ?", { profile });
        Item glass;
        glass.name = "红玻璃";
        glass.warehouse = "玻璃";
        addItem(glass);
        InventoryModel list(this);
        // The keyword matches the note as well as the name, so both items contain 红 and the
        // warehouse decides: one row for 型材, two when the warehouse is blank.
        list.search("型材", "红");
        QCOMPARE(list.rowCount(), 1);
        list.search(" ", "红");
        QCOMPARE(list.rowCount(), 2);
        list.search("");
        QCOMPARE(list.rowCount(), 2);
    }

    void warehouses()
    {
        QVERIFY(WarehouseModel::isProfileWarehouse("型材"));
        // The warehouse name is compared as it stands; a leading space is not trimmed away.
        QVERIFY(!WarehouseModel::isProfileWarehouse(" 型材"));
        QVERIFY(WarehouseModel::isAllWarehouses("所有仓库"));
        WarehouseModel w(-1);
        w.name = "五金";
        QVERIFY(w.save());
        const int id = w.id;
        // The first save gave the object its id, so the second one has to update that row and keep
        // the id.
        w.keeper = "王";
        QVERIFY(w.save());
        QCOMPARE(w.id, id);
        QVERIFY(WarehouseModel::getNames().contains("五金"));
        QCOMPARE(WarehouseModel(id).keeper, QString("王"));
        QVERIFY(WarehouseModel::remove(id));
    }

    void colours()
    {
        // A colour without text is a valid row of its own and appears in the list as an empty
        // entry. Renaming 白 updates its row, so the count stays at 2.
        ColorModel empty(-1);
        QVERIFY(empty.save());
        ColorModel white(-1);
        white.color = "白";
        QVERIFY(white.save());
        white.color = "瓷白";
        QVERIFY(white.save());
        QCOMPARE(count("color"), 2);
        QCOMPARE(ColorModel::colorList(), (QStringList { "", "瓷白" }));

        // A colour deleted elsewhere is not saved as if it were stored.
        ColorModel gone(white.id);
        // gone was loaded while the row still existed, so it carries a real id that matches
        // nothing by the time it is saved. The save must fail with RowMissing and not insert the
        // colour again.
        QVERIFY(ColorModel::remove(white.id));
        gone.color = "灰";
        QVERIFY(!gone.save());
        QCOMPARE(gone.saveError(), Record::RowMissing);
    }

    // A piece shorter than its scrap length is accepted by save() and gets an id, but is not among
    // the kept pieces: 0.5 against 1.0. A piece exactly as long as its scrap length is kept.
    void leftoverPieces()
    {
        Item i;
        const int item = addItem(i);
        InventoryLeftModel scrap(-1);
        scrap.inventory_id = item;
        scrap.name = i.name;
        scrap.spec = i.spec;
        scrap.color = i.color;
        scrap.length_left = 0.5;
        scrap.trash = 1.0;
        QVERIFY(scrap.save());
        QVERIFY(scrap.id > 0);
        QVERIFY(!left(scrap.id).isValid());

        InventoryLeftModel edge(-1);
        edge.name = i.name;
        edge.spec = i.spec;
        edge.color = i.color;
        edge.length_left = 1.0;
        edge.trash = 1.0;
        QVERIFY(edge.save());
        QVERIFY(left(edge.id).isValid());

        // Lengths are stored to the millimetre.
        InventoryLeftModel fine(-1);
        fine.name = i.name;
        fine.spec = i.spec;
        fine.color = i.color;
        fine.length_left = 2.3456;
        fine.trash = 0.5;
        QVERIFY(fine.save());
        QCOMPARE(left(fine.id).toDouble(), 2.346);
        addPiece(item, i, 0.2); // below its scrap length of 0.3

        // The 0.2 piece is in the table but below its scrap length, so it is left out here.
        QCOMPARE(InventoryLeftModel::leftLengths(i.name, i.spec, i.color), (QList<double> { 1.0, 2.346 }));
        QCOMPARE(InventoryLeftModel(i.name, i.spec, i.color, 2.346).id, fine.id);
        // The lookup rounds as the save does, so 2.3456 finds the piece stored as 2.346, while
        // 2.35 finds nothing. Length 0 accepts any usable piece, and 1.5 is not served by a longer
        // one.
        QCOMPARE(InventoryLeftModel(i.name, i.spec, i.color, 2.3456).id, fine.id);
        QCOMPARE(InventoryLeftModel(i.name, i.spec, i.color, 0).id, edge.id);
        QCOMPARE(InventoryLeftModel(i.name, i.spec, i.color, 1.5).id, -1);
        QCOMPARE(InventoryLeftModel(i.name, i.spec, i.color, 2.35).id, -1);
        QVERIFY(InventoryLeftModel::exists(i.color, i.spec, i.name));
        QVERIFY(!InventoryLeftModel::exists(i.color, i.spec, "扇料"));
    }

    // What the bars of a cut leave becomes leftover pieces of the item, each with the item's texts, bar
    // length and scrap length; the report lists every remainder, kept or scrap.
    void registerLeftovers_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("pieceCount");
        QTest::addColumn<double>("stock");
        QTest::addColumn<int>("bars");
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("unplaced");
        QTest::addColumn<QList<double>>("kept");
        // The length of one piece is total / pieceCount: 3.6 / 3 = 1.2, and three of them leave 6
        // − 3.6 = 2.4 of the bar.
        QTest::newRow("three pieces on one bar")
            << true << 3.6 << 3 << 6.0 << 1 << "产生余料:2.4 " << 0 << QList<double> { 2.4 };
        // Seven pieces of 1.0: the first bar takes five, not six, and leaves 1; the second takes
        // the other two and leaves 4.
        QTest::newRow("two bars") << true << 7.0 << 7 << 6.0 << 2 << "产生余料:1 4 " << 0 << QList<double> { 1.0, 4.0 };
        // Pieces of 5.8 go one to a bar and leave 0.2 each, below the scrap length of 0.3, so they
        // are reported without being stored.
        QTest::newRow("scrap listed, not kept")
            << true << 11.6 << 2 << 6.0 << 2 << "产生余料:0.2 0.2 " << 0 << QList<double> {};
        // Pieces of 7 fit no bar of 6: both stay unplaced and the report holds nothing after its
        // label.
        QTest::newRow("pieces longer than the bar")
            << true << 14.0 << 2 << 6.0 << 1 << "产生余料:" << 2 << QList<double> {};
        // Zero pieces give the same report as a missing item.
        QTest::newRow("no pieces") << true << 0.0 << 0 << 6.0 << 1 << "库存不存在" << 0 << QList<double> {};
        QTest::newRow("no item id") << false << 3.6 << 3 << 6.0 << 1 << "库存不存在" << 3 << QList<double> {};
    }
    void registerLeftovers()
    {
        QFETCH(bool, known);
        QFETCH(double, total);
        QFETCH(int, pieceCount);
        QFETCH(double, stock);
        QFETCH(int, bars);
        QFETCH(QString, report);
        QFETCH(int, unplaced);
        QFETCH(QList<double>, kept);
        Item i;
        const int item = addItem(i);
        // Passed by reference: it goes in as the number of pieces to cut and comes back as the
        // number that found no place.
        int pieces = pieceCount;
        QCOMPARE(AutoStockUtil::registerLeftovers(known ? item : -1, total, pieces, stock, bars), report);
        QCOMPARE(pieces, unplaced);
        // The qualified name is needed because the local variable pieces hides the helper
        // function.
        QCOMPARE(InventoryTest::pieces(i), kept);
        QCOMPARE(count("inventory_left",
                     "`inventory_id` = ? AND `length` = 6 AND `trash` = 0.3 AND `unit` = '支' "
                     "AND `left_date` = CURDATE()",
                     { item }),
            int(kept.size()));
    }

    // An id that names no item stores nothing.
    void registerLeftoversOfNoItem()
    {
        // Unlike the -1 of the data row above, this id looks valid, and the missing row has to be
        // noticed by looking it up. The piece count stays untouched.
        int pieces = 3;
        QCOMPARE(AutoStockUtil::registerLeftovers(987654, 3.6, pieces, 6.0, 1), QString("库存不存在"));
        QCOMPARE(pieces, 3);
        QCOMPARE(count("inventory_left"), 0);
    }

    void checkRecords()
    {
        QCOMPARE(InventoryCheckModel::lastCheckId(7), -1);
        const InventoryCheckModel none(-1);
        QVERIFY(!none.this_date.isValid());
        QCOMPARE(none.actual_quantity, 0.0);

        InventoryCheckModel later(-1);
        later.inventory_id = 7;
        later.this_date = QDate(2026, 12, 10);
        later.actual_quantity = 40;
        QVERIFY(later.save());
        // Saved second with the earlier day, so that the order of entry and the order of dates
        // disagree.
        InventoryCheckModel earlierDay(-1);
        earlierDay.inventory_id = 7;
        earlierDay.this_date = QDate(2026, 12, 1);
        QVERIFY(earlierDay.save());
        // The latest check is the one entered last, whatever its day.
        QCOMPARE(InventoryCheckModel::lastCheckId(7), earlierDay.id);
        QCOMPARE(InventoryCheckModel(later.id).actual_quantity, 40.0);
        // The code is the date as yyyyMMdd with leading zeros; an invalid date gives an empty
        // text.
        QCOMPARE(InventoryCheckModel::checkCode(QDate(2026, 3, 4)), QString("20260304"));
        QVERIFY(InventoryCheckModel::checkCode(QDate()).isEmpty());
    }
};

QTEST_MAIN(TestStockRecords)
#include "tst_stockrecords.moc"
