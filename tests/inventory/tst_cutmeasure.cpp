/*
 * Checks CutMeasure through three table-driven tests: classifying a stock item by warehouse and
 * unit, reading a typed size, and recalculating a row after one cell changes. Each _data slot
 * fills a table, and the slot of the same name runs once per row of it, passing the inputs to
 * CutMeasure and comparing the answers with the expected columns. The locale and the two rounding
 * precisions are process-wide state, set once before the tables run. The expected figures depend
 * on them, so changing a precision can change what a row should say.
 */
#include "cutmeasure.h"
#include "globalparam.h"

#include <QCoreApplication>
#include <QLocale>
#include <QtTest>

// A cutting-list row read as the firm means it: its kind from how its stock item is counted, its size as a
// clerk types it, and the cells that follow a typed one.
class TestCutMeasure : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the other test slots and their data tables.
    void initTestCase()
    {
        // The program reads numbers under its own locale.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        // Both precisions are globals, pinned here so that the expected numbers do not hang on
        // their defaults. With two area decimals, a pane of 1234*567 mm is 0.699678 square metres
        // and is expected as 0.7.
        g_length_precision = 2;
        g_area_precision = 2;
    }

    // The kind and whether the item is a profile, from where it is kept and how it is counted: the one answer
    // the form, the save and the stock road read.
    void kindOfAStockItem_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("profile");
        // The table checks the type of each streamed value against its column, so the enum values
        // are turned into int first. Rows that use a kind without such a local cast it in place
        // for the same reason.
        const int length = CutMeasure::Length;
        const int count = CutMeasure::Count;
        QTest::newRow("profile in bars") << "型材"
                                         << "支" << length << true;
        // The all-warehouses entry counts as a possible home of profiles, so a unit of bars still
        // gives a length and a profile.
        QTest::newRow("profile in bars, any warehouse") << "所有仓库"
                                                        << "支" << length << true;
        QTest::newRow("profile in metres") << "型材"
                                           << "米" << length << true;
        QTest::newRow("profile in millimetres") << "型材"
                                                << "毫米" << length << true;
        // Blanks around the unit are ignored. Blanks in the warehouse name are not, as the row
        // with a leading blank before 型材 shows: it falls back to a plain count.
        QTest::newRow("unit with blanks") << "型材"
                                          << " 支 " << length << true;
        // The warehouse alone does not make a profile; the unit must also be one of length. Pieces
        // and kilograms kept among the profiles stay a count and an amount.
        QTest::newRow("corner cleats kept with the profiles") << "型材"
                                                              << "个" << count << false;
        QTest::newRow("a measure kept with the profiles") << "型材"
                                                          << "公斤" << int(CutMeasure::Amount) << false;
        // The same unit 支 means a bar among the profiles but a single article elsewhere, so both
        // arguments are needed to decide the kind.
        QTest::newRow("tubes of sealant") << "辅料"
                                          << "支" << count << false;
        QTest::newRow("a warehouse named like the profiles'") << " 型材"
                                                              << "支" << count << false;
        // Metres make a length row in any of the warehouses listed here, yet outside the profile
        // warehouse the item is not a profile.
        QTest::newRow("metres elsewhere") << "五金"
                                          << "米" << length << false;
        QTest::newRow("millimetres elsewhere") << "五金"
                                               << "毫米" << length << false;
        QTest::newRow("glass") << "玻璃"
                               << "平方" << int(CutMeasure::Area) << false;
        QTest::newRow("square metres sign") << "玻璃"
                                            << "㎡" << int(CutMeasure::Area) << false;
        QTest::newRow("pieces") << "五金"
                                << "个" << count << false;
        QTest::newRow("a measure") << "辅料"
                                   << "公斤" << int(CutMeasure::Amount) << false;
    }
    void kindOfAStockItem()
    {
        QFETCH(QString, warehouse);
        QFETCH(QString, unit);
        QFETCH(int, kind);
        QFETCH(bool, profile);
        QCOMPARE(int(CutMeasure::kindOf(warehouse, unit)), kind);
        QCOMPARE(CutMeasure::isProfile(warehouse, unit), profile);
    }

    // What a size reads as on a row of the kind; the piece its pieces are cut and booked as.
    void sizesAsTyped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("size");
        // The total must be written as a double, 2500.0 rather than 2500, because the table
        // rejects an int streamed into a double column.
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("piece");
        const int length = CutMeasure::Length;
        const int area = CutMeasure::Area;
        QTest::newRow("plain") << length << "1250" << 2500.0 << true << "1250" << 1250.0;
        QTest::newRow("with mm") << length << "1250mm" << 2500.0 << true << "1250" << 1250.0;
        QTest::newRow("with MM and a blank") << length << " 1250 MM" << 2500.0 << true << "1250" << 1250.0;
        QTest::newRow("with 毫米") << length << "1250毫米" << 2500.0 << true << "1250" << 1250.0;
        QTest::newRow("full-width") << length << "１２５０" << 2500.0 << true << "1250" << 1250.0;
        QTest::newRow("full-width with a point") << length << "１２５０．５" << 2501.0 << true << "1250.5" << 1250.5;
        QTest::newRow("thousands comma") << length << "1,250" << 2500.0 << true << "1250" << 1250.0;
        // The row has two pieces, so 4080 / 2 = 2040 mm each: 50 mm more than the typed 1990. The
        // piece is booked with that allowance, while the shown size stays 1990.
        QTest::newRow("allowance in 小计") << length << "1990" << 4080.0 << true << "1990" << 2040.0;
        // Here 3000 / 2 = 1500 is shorter than the typed size, so the total is not taken as an
        // allowance and the piece stays 1990.
        QTest::newRow("小计 below the pieces") << length << "1990" << 3000.0 << true << "1990" << 1990.0;
        QTest::newRow("empty") << length << "" << 2500.0 << false << "" << 0.0;
        QTest::newRow("no number") << length << "边框" << 2500.0 << false << "边框" << 0.0;
        // A size that does not suit the kind is reported as unread, its text is kept for display,
        // and its piece length is 0.
        QTest::newRow("a pane on a length row") << length << "1400*600" << 2500.0 << false << "1400*600" << 0.0;
        // Zero and negative lengths are numbers but not usable sizes, so they count as unread.
        QTest::newRow("nothing long") << length << "0" << 0.0 << false << "0" << 0.0;
        QTest::newRow("below nothing") << length << "-5" << 0.0 << false << "-5" << 0.0;
        // A pane has two sides and no single cutting length, so its piece is 0 even when the size
        // is read.
        QTest::newRow("pane") << area << "1400*600" << 0.84 << true << "1400*600" << 0.0;
        QTest::newRow("pane with ×") << area << "1400×600" << 0.84 << true << "1400*600" << 0.0;
        QTest::newRow("pane with x and units") << area << "1400mm x 600mm" << 0.84 << true << "1400*600" << 0.0;
        QTest::newRow("pane full-width") << area << "１４００＊６００" << 0.84 << true << "1400*600" << 0.0;
        QTest::newRow("pane with a full-width x") << area << "１４００ｘ６００" << 0.84 << true << "1400*600" << 0.0;
        QTest::newRow("pane of three sides") << area << "1400*600*2" << 0.84 << false << "1400*600*2" << 0.0;
        QTest::newRow("pane without a height") << area << "1400*" << 0.84 << false << "1400*" << 0.0;
        QTest::newRow("pane without a width") << area << "*600" << 0.84 << false << "*600" << 0.0;
        QTest::newRow("pane of one length") << area << "1400" << 0.84 << false << "1400" << 0.0;
        // The shape's area is (0.6 + 0.8) / 2 * 0.5 = 0.35, but the text is not width*height. It
        // stays unread and is shown unchanged.
        QTest::newRow("trapezium") << area << "(600+800)*500*(90,90)" << 0.35 << false << "(600+800)*500*(90,90)"
                                   << 0.0;
        QTest::newRow("not in stock, one length")
            << int(CutMeasure::Unknown) << "１２５０" << 2500.0 << true << "1250" << 1250.0;
        // A count row accepts free text as its size. The x is part of the fitting's name here and
        // must not become a * as it does for a pane.
        QTest::newRow("a fitting's text") << int(CutMeasure::Count) << "M6x30" << 4.0 << true << "M6x30" << 0.0;
    }
    void sizesAsTyped()
    {
        QFETCH(int, kind);
        QFETCH(QString, size);
        QFETCH(double, total);
        // The cells are size, area, count and total; the count is fixed at 2, which is what the
        // expected piece lengths divide by.
        const CutMeasure m = CutMeasure::read(CutMeasure::Kind(kind), { size, 0, 2, total });
        // QTEST compares the value with the named column of the current row, so the expected
        // columns need no QFETCH.
        QTEST(m.sizeRead, "read");
        QTEST(m.sizeText(), "shown");
        QTEST(m.piece(), "piece");
    }

    // The row after one cell typed: before and after as size|area|count|total.
    void cellsThatFollow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("typed");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("after");
        const int length = CutMeasure::Length;
        const int area = CutMeasure::Area;
        const int count = CutMeasure::Count;
        QTest::newRow("length, count") << length << "1420|0|4|5680" << int(CutMeasure::CountTyped) << "2"
                                       << "1420|0|2|2840";
        QTest::newRow("length, size with a unit") << length << "1500|0|2|3000" << int(CutMeasure::SizeTyped) << "1250mm"
                                                  << "1250|0|2|2500";
        // With no readable size there is nothing to multiply, so the old total stays instead of
        // dropping to zero.
        QTest::newRow("length, size unread keeps 小计") << length << "1500|0|2|3000" << int(CutMeasure::SizeTyped) << ""
                                                        << "|0|2|3000";
        // The allowance belongs to each piece: 4080 / 2 = 2040, and three pieces make 6120.
        QTest::newRow("allowance, count") << length << "1990|0|2|4080" << int(CutMeasure::CountTyped) << "3"
                                          << "1990|0|3|6120";
        // The allowance outlives a new size: 4080 - 2 * 1990 = 100 over both pieces, so 2 * 1800 +
        // 100 = 3700.
        QTest::newRow("allowance, size") << length << "1990|0|2|4080" << int(CutMeasure::SizeTyped) << "1800"
                                         << "1800|0|2|3700";
        QTest::newRow("allowance typed") << length << "1990|0|2|3980" << int(CutMeasure::TotalTyped) << "4180"
                                         << "1990|0|2|4180";
        // A length total cannot fall below its bare pieces. Typing 100 gives 2 * 1990 = 3980, not
        // the earlier 4080.
        QTest::newRow("小计 typed below the pieces")
            << length << "1990|0|2|4080" << int(CutMeasure::TotalTyped) << "100"
            << "1990|0|2|3980";
        QTest::newRow("pane, size") << area << "1400*1100|1.54|1|1.54" << int(CutMeasure::SizeTyped) << "1400*600"
                                    << "1400*600|0.84|1|0.84";
        // The area is rounded before it is multiplied: 0.699678 becomes 0.7, and two panes make
        // 1.4.
        QTest::newRow("pane, size rounded as the formula")
            << area << "1400*1100|1.54|2|3.08" << int(CutMeasure::SizeTyped) << "1234*567"
            << "1234*567|0.7|2|1.4";
        QTest::newRow("pane not in stock, size")
            << int(CutMeasure::Unknown) << "1400*1100|1.54|2|3.08" << int(CutMeasure::SizeTyped) << "1400*600"
            << "1400*600|0.84|2|1.68";
        QTest::newRow("pane not in stock, size with a full-width x")
            << int(CutMeasure::Unknown) << "|0|1|0" << int(CutMeasure::SizeTyped) << "１４００ｘ６００"
            << "1400*600|0.84|1|0.84";
        // A typed area overrides what the size would give. The size text stays, and the total
        // follows as 0.84 * 2 = 1.68.
        QTest::newRow("pane, 面积") << area << "1400*1100|1.54|2|3.08" << int(CutMeasure::AreaTyped) << "0.84"
                                    << "1400*1100|0.84|2|1.68";
        QTest::newRow("pane, count of one") << area << "1400*1100|1.54|1|1.54" << int(CutMeasure::CountTyped) << "3"
                                            << "1400*1100|1.54|3|4.62";
        QTest::newRow("pane, count from none") << area << "1400*1100|1.54|0|0" << int(CutMeasure::CountTyped) << "2"
                                               << "1400*1100|1.54|2|3.08";
        // In proportion, 5 / 4 * 3 is 3.75; fittings come whole, so 4 is expected. The measure row
        // at the end has the same numbers and keeps 3.75.
        QTest::newRow("fittings, count after a spare") << count << "|0|4|5" << int(CutMeasure::CountTyped) << "3"
                                                       << "|0|3|4";
        QTest::newRow("fittings, 小计 a fraction") << count << "|0|4|4" << int(CutMeasure::TotalTyped) << "4.5"
                                                   << "|0|4|5";
        // A count of zero gives no ratio to scale by, so the total starts at one per piece.
        QTest::newRow("fittings, count from none") << count << "|0|0|0" << int(CutMeasure::CountTyped) << "3"
                                                   << "|0|3|3";
        // This row already held a fractional total, so 0.75 stands as typed, whereas 4.5 typed on
        // a whole total of 4 becomes 5.
        QTest::newRow("fittings, 小计 typed on a fraction")
            << count << "|0|2|0.6" << int(CutMeasure::TotalTyped) << "0.75"
            << "|0|2|0.75";
        // The share per piece is 0.6 / 2 = 0.3, so three pieces need 0.9, which is not rounded to
        // a whole fitting.
        QTest::newRow("a fraction a window, count") << count << "|0|2|0.6" << int(CutMeasure::CountTyped) << "3"
                                                    << "|0|3|0.9";
        QTest::newRow("two a piece, count") << count << "|0|2|4" << int(CutMeasure::CountTyped) << "3"
                                            << "|0|3|6";
        QTest::newRow("a measure keeps its fraction")
            << int(CutMeasure::Amount) << "|0|4|5" << int(CutMeasure::CountTyped) << "3"
            << "|0|3|3.75";
    }
    void cellsThatFollow()
    {
        QFETCH(int, kind);
        QFETCH(QString, before);
        QFETCH(int, typed);
        QFETCH(QString, value);
        // Splitting keeps empty parts, so a row with no size, such as "|0|4|5", still yields four
        // cells.
        const QStringList b = before.split('|');
        const CutMeasure::Cells was { b.at(0), b.at(1).toDouble(), b.at(2).toInt(), b.at(3).toDouble() };
        // Only the typed cell is changed. The others keep their old values, and follow gets both
        // states to work out ratios and allowances from the row as it was.
        CutMeasure::Cells now = was;
        if (typed == CutMeasure::SizeTyped)
            now.size = value;
        else if (typed == CutMeasure::AreaTyped)
            now.area = value.toDouble();
        else if (typed == CutMeasure::CountTyped)
            now.count = value.toInt();
        else
            now.total = value.toDouble();
        const CutMeasure::Cells after = CutMeasure::follow(CutMeasure::Kind(kind), was, now, typed);
        // The %1 style placeholders format numbers without the default locale and to six
        // significant digits, so the text matches the table under the Chinese locale too. An
        // unrounded 1.399356 would appear as 1.39936 and fail against 1.4.
        QTEST(QStringLiteral("%1|%2|%3|%4").arg(after.size).arg(after.area).arg(after.count).arg(after.total), "after");
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCutMeasure)
#include "tst_cutmeasure.moc"
