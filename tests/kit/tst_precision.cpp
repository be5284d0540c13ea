/*
 * Checks rounding by the firm's precisions, the money texts that use them, the minimum area, and
 * the way settings travel from the parameter table into the globals. The SystemParam setters
 * change table and global together, while reloadGlobalParameters copies stored values, or defaults
 * where there are none, into the globals. The table is emptied before each test but the globals
 * live on, so tests that round set the precisions they need. The first test relies on globals
 * nobody has loaded yet; Qt Test runs the slots in the order they are declared.
 */
#include "globalparam.h"
#include "localsetting.h"
#include "moneytext.h"
#include "systemparam.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

namespace {
using TestSupport::storeParameter;

// Writes the globals directly and leaves the table alone, so rounding can be tested without stored
// rows. Table and globals may disagree until a setter or a reload runs.
void setPrecisions(int money, int area, int length)
{
    g_money_precision = money;
    g_area_precision = area;
    g_length_precision = length;
}
}

class TestPrecision : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Qt Test calls init() before each data row too, so a limit stored by one row is gone for the
    // next. The globals are not reset here.
    void init() { QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM parameter"))); }

    // Must run first: nothing has been reloaded yet. A precision used then is the firm's, read at that
    // use with a warning, never a whole number for want of a value.
    void firmsPrecisionBeforeTheFirstReload()
    {
        // The two values differ from each other, so a mix-up of money and length would show in the
        // results below.
        storeParameter("money_precision", 3);
        storeParameter("length_precision", 1);
        // The number in the message is the kind asked for, not the count of decimals: 3 is
        // LengthPrecision, stored here as 1, and the 1 in the next message is MoneyPrecision,
        // stored as 3. ignoreMessage also fails the test if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("precision 3 used before the firm's parameters"));
        QCOMPARE(roundByPrecision(3.14159, LengthPrecision), 3.1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("precision 1 used before the firm's parameters"));
        QCOMPARE(MoneyText::money(2.5), QString("2.500"));
        QCOMPARE(g_money_precision, 3);
        // Reading a precision early leaves these globals at their starting values, which are not
        // what a reload of an empty table gives: that turns the 240 into 0 and swaps both flags.
        QCOMPARE(g_design_pic_html_w, 240);
        QCOMPARE(g_open_way_pic_h, 40);
        QCOMPARE(g_is4To5, true);
        QCOMPARE(g_auto_stock_by_meter, false);
    }

    void roundsHalfUp_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("money 2 down") << 2 << 1 << 12.344 << 12.34;
        // A tie goes up towards plus infinity, not away from zero: 0.125 gives 0.13 but -0.125
        // gives -0.12. Past the tie the nearest value wins, so -0.126 gives -0.13.
        QTest::newRow("money 2 half") << 2 << 1 << 0.125 << 0.13;
        QTest::newRow("money 2 negative half") << 2 << 1 << -0.125 << -0.12;
        QTest::newRow("money 2 negative") << 2 << 1 << -0.126 << -0.13;
        // The double for 2.675 lies slightly below the tie, yet it must round as the written
        // digits do.
        QTest::newRow("money 2 double nearest 2.675") << 2 << 1 << 2.675 << 2.68;
        QTest::newRow("length 1 half") << 1 << 3 << 1.25 << 1.3;
        QTest::newRow("length 1 negative half") << 1 << 3 << -1.25 << -1.2;
        QTest::newRow("area 3") << 3 << 2 << 1.23449 << 1.234;
        QTest::newRow("area 4") << 4 << 2 << 0.00016 << 0.0002;
        QTest::newRow("precision 0 half") << 0 << 1 << 2.5 << 3.0;
        QTest::newRow("precision 0 negative half") << 0 << 1 << -2.5 << -2.0;
        // A negative precision does not round to tens, which would give 0 here; it keeps one
        // decimal.
        QTest::newRow("precision -1 scales like 1") << -1 << 1 << 1.25 << 1.3;
        // Kinds outside 1 to 3 round to whole numbers. All three globals are 2 in these rows, so
        // using any of them would leave 2.5 as it is.
        QTest::newRow("kind 0 whole") << 2 << 0 << 2.5 << 3.0;
        QTest::newRow("kind 4 whole") << 2 << 4 << -7.4 << -7.0;
        // Scaled by 100 this is 12345678912.5, beyond a 32-bit integer, so the scaled value must
        // not pass through an int.
        QTest::newRow("beyond 32 bits") << 2 << 1 << 123456789.125 << 123456789.13;
        QTest::newRow("large negative") << 2 << 1 << -98765432.104 << -98765432.10;
        QTest::newRow("large whole") << 0 << 1 << 5e12 + 0.5 << 5e12 + 1;
    }
    void roundsHalfUp()
    {
        QFETCH(int, precision);
        QFETCH(int, kind);
        QFETCH(double, value);
        QFETCH(double, expected);
        // The other precisions are 0, so reading the wrong global would give a whole number and
        // fail the rows that expect decimals.
        setPrecisions(0, 0, 0);
        if (kind >= 1 && kind <= 3)
            (kind == 1 ? g_money_precision : kind == 2 ? g_area_precision : g_length_precision) = precision;
        else
            setPrecisions(precision, precision, precision);
        QCOMPARE(roundByPrecision(value, kind), expected);
    }

    // Money as lists show it: fixed decimals at the money precision, ties up.
    void moneyText_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tie stored below") << 2 << 2.675 << "2.68";
        QTest::newRow("tie") << 2 << 0.125 << "0.13";
        QTest::newRow("whole") << 2 << 30.0 << "30.00";
        QTest::newRow("almost nothing") << 2 << -0.001 << "0.00";
        QTest::newRow("no decimals") << 0 << 2.5 << "3";
    }
    void moneyText()
    {
        QFETCH(int, precision);
        QFETCH(double, value);
        setPrecisions(precision, 0, 0);
        // QTEST compares with the column of that name in the current row, so "shown" needs no
        // QFETCH.
        QTEST(MoneyText::money(value), "shown");
    }

    // Nothing is shown as nothing on every road, whatever sign the figure carries: a debt that rounds to
    // nothing is no "-0.00", a negative zero no "-0".
    void nothingHasNoSign_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        // At precision 2 money and amount share these expectations, so each road gets the same two
        // rows, with its name in the row's title.
        for (const char* road : { "money", "amount" }) {
            QTest::addRow("%s, a debt below half a cent", road) << road << -0.004 << "0.00";
            QTest::addRow("%s, negative zero", road) << road << -0.0 << "0.00";
        }
        QTest::newRow("money, a debt below a yuan, whole yuan") << "money whole" << -0.4 << "0";
        QTest::newRow("full, negative zero") << "text" << -0.0 << "0";
        QTest::newRow("significant, negative zero") << "significant" << -0.0 << "0";
        // The full text does not round to the money precision: a tiny debt keeps its digits and
        // its sign, and is written without an exponent.
        QTest::newRow("full, a tiny debt") << "text" << -0.000001 << "-0.000001";
    }
    void nothingHasNoSign()
    {
        QFETCH(QString, road);
        QFETCH(double, value);
        // "money whole" is the money road at precision 0; the startsWith below sends both names to
        // MoneyText::money.
        setPrecisions(road == "money whole" ? 0 : 2, 0, 0);
        QString shown;
        if (road.startsWith("money"))
            shown = MoneyText::money(value);
        else if (road == "amount")
            shown = MoneyText::amount(value);
        else if (road == "text")
            shown = MoneyText::text(value);
        else
            shown = MoneyText::significant(value);
        QTEST(shown, "shown");
    }

    // A computed figure: six significant digits, no noise, no exponent, every digit of its whole part.
    void significantDigits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two thirds") << 4.0 / 6.0 << "0.666667";
        // The sum is stored as 0.30000000000000004; six digits cut the noise, and trailing zeros
        // are dropped.
        QTest::newRow("sum noise") << 0.1 + 0.2 << "0.3";
        // The figure is 5.208333e-6. Leading zeros do not count among the six digits, which leaves
        // 520833 after five zeros.
        QTest::newRow("small") << 12.5 / 6 * 2.5 / 1000 / 1000 << "0.00000520833";
        QTest::newRow("whole") << 12.0 << "12";
        // Seven whole digits are more than six, but none is replaced by a zero: only the decimals
        // are rounded away, not 1234570.
        QTest::newRow("large") << 1234567.891 << "1234568";
        QTest::newRow("negative") << -1.0 / 3 << "-0.333333";
        // Rounding carries into a new digit, and the result is a bare "1" without zeros after it.
        QTest::newRow("rounds to a power of ten") << 0.99999999 << "1";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void significantDigits()
    {
        QFETCH(double, value);
        QTEST(MoneyText::significant(value), "shown");
    }

    void roundsDown_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // Down means towards minus infinity: 1.29 gives 1.2, while -1.21 gives -1.3.
        QTest::newRow("1 decimal") << 1 << 1.29 << 1.2;
        QTest::newRow("1 decimal negative") << 1 << -1.21 << -1.3;
        QTest::newRow("0 negative half") << 0 << -2.5 << -3.0;
        QTest::newRow("0 positive") << 0 << 2.99 << 2.0;
        QTest::newRow("2 decimals") << 2 << 1234.5678 << 1234.56;
        QTest::newRow("3 decimals") << 3 << 0.0019 << 0.001;
        QTest::newRow("beyond 32 bits") << 2 << 98765432.129 << 98765432.12;
    }
    void roundsDown()
    {
        QFETCH(int, precision);
        QFETCH(double, value);
        QFETCH(double, expected);
        // Only the length precision varies, so a floor that took another global would fail the
        // rows with decimals. Kind 0 below ignores it and must equal std::floor.
        setPrecisions(0, 0, precision);
        QCOMPARE(floorByPrecision(value, LengthPrecision), expected);
        QCOMPARE(floorByPrecision(value, 0), std::floor(value));
    }

    void minimumAreaRaisesSmallerAreas_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<double>("area");
        QTest::addColumn<double>("expected");
        QTest::newRow("below") << "0.5" << 0.3 << 0.5;
        QTest::newRow("equal") << "0.5" << 0.5 << 0.5;
        QTest::newRow("above") << "0.5" << 0.7 << 0.7;
        // A null limit means no row is stored. The lower bound is then 0, so -0.2 is raised to 0
        // and positive areas pass unchanged.
        QTest::newRow("no row, negative") << QString() << -0.2 << 0.0;
        QTest::newRow("no row, positive") << QString() << 1.2 << 1.2;
    }
    void minimumAreaRaisesSmallerAreas()
    {
        QFETCH(QString, limit);
        QFETCH(double, area);
        QFETCH(double, expected);
        if (!limit.isNull())
            storeParameter(QStringLiteral("min_area_limit"), limit);
        QCOMPARE(applyMinAreaLimit(area), expected);
    }

    void minimumAreaIsReadAtEveryCall()
    {
        // The second limit is lower on purpose: if 0.5 were remembered from the first call, 0.3
        // would come back as 0.5.
        SystemParam::setMinAreaLimit(0.5);
        QCOMPARE(applyMinAreaLimit(0.3), 0.5);
        SystemParam::setMinAreaLimit(0.2);
        QCOMPARE(applyMinAreaLimit(0.3), 0.3);
    }

    // Storing a precision changes the rounding at once, with no reload in between, and the store
    // holds what rounding uses.
    void settersApplyAtOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::newRow("money") << int(MoneyPrecision) << "money_precision";
        QTest::newRow("area") << int(AreaPrecision) << "area_precision";
        QTest::newRow("length") << int(LengthPrecision) << "length_precision";
    }

    void settersApplyAtOnce()
    {
        QFETCH(int, kind);
        QFETCH(QString, key);
        setPrecisions(2, 2, 2);
        // Maps each kind to its setter, so one body serves the three precisions.
        const QMap<int, void (*)(int)> setters { { MoneyPrecision, &SystemParam::setMoneyPrecision },
            { AreaPrecision, &SystemParam::setAreaPrecision }, { LengthPrecision, &SystemParam::setLengthPrecision } };
        // From a start of 2, the value 1.234 appears only if the new 3 is already in force; the
        // old precision would give 1.23.
        setters.value(kind)(3);
        QCOMPARE(roundByPrecision(1.23449, kind), 1.234);
        // The fallback -1 is no value the test stores, so a missing row cannot pass for a stored
        // one.
        QCOMPARE(SystemParam::getInt(key, -1), 3);
        // 0 is a real precision, not a sign for unset: 1.9 floors to 1, and the table holds 0.
        setters.value(kind)(0);
        QCOMPARE(floorByPrecision(1.9, kind), 1.0);
        QCOMPARE(SystemParam::getInt(key, -1), 0);
    }

    void ruleAndStockMethodApplyAtOnce()
    {
        // Both values are set in turn, so at least one call has to change the flag whatever it was
        // before.
        SystemParam::set4To5(false);
        QCOMPARE(g_is4To5, false);
        SystemParam::set4To5(true);
        QCOMPARE(g_is4To5, true);
        SystemParam::setAutoStockByMeter(true);
        QCOMPARE(g_auto_stock_by_meter, true);
        SystemParam::setAutoStockByMeter(false);
        QCOMPARE(g_auto_stock_by_meter, false);
        QCOMPARE(SystemParam::isAutoStockByMeter(), false);
    }

    void reloadOfAnEmptyTableTakesTheDefaults()
    {
        // Starts from values unlike the defaults, so a global the reload left untouched would
        // show.
        setPrecisions(4, 4, 4);
        g_due_day_count = 99;
        // A stored icon width of 0 counts as unset and becomes 160 below, while the height of 80
        // is kept. The icon sizes come from LocalSetting, not from the emptied table.
        LocalSetting::setIconWidth(0);
        LocalSetting::setIconHeight(80);
        reloadGlobalParameters();
        QCOMPARE(g_money_precision, 2);
        QCOMPARE(g_area_precision, 2);
        QCOMPARE(g_length_precision, 2);
        QCOMPARE(g_due_day_count, 7);
        QCOMPARE(g_left_for_install_len, 3);
        QCOMPARE(g_design_view_columns, 3);
        QCOMPARE(g_design_pic_html_w, 0);
        QCOMPARE(g_order_confirm_pic_column, 0);
        QCOMPARE(g_open_way_pic_w, 0);
        QCOMPARE(g_auto_inventory_stock_out, false);
        QCOMPARE(g_is4To5, false);
        QCOMPARE(g_auto_stock_by_meter, true);
        QCOMPARE(g_icon_width, 160);
        QCOMPARE(g_icon_height, 80);
        QCOMPARE(g_icon_cache, true);
        QCOMPARE(roundByPrecision(12.344, MoneyPrecision), 12.34);
    }

    void reloadCopiesStoredValues()
    {
        SystemParam::setMoneyPrecision(1);
        // A row that holds a null value is not the same as no row: it reads as precision 0 below,
        // where a missing row gives the default 2.
        storeParameter(QStringLiteral("area_precision"), QVariant(QMetaType::fromType<QString>()));
        SystemParam::setLengthPrecision(3);
        SystemParam::set4To5(true);
        // The values stored from here on differ from the defaults of an empty table, so a reload
        // that took the defaults would fail the checks.
        SystemParam::setAutoStockByMeter(false);
        SystemParam::setAutoInventoryStockOut(true);
        SystemParam::setOpenWayPicSize(120, 30);
        SystemParam::setDesignPicHtmlWidth(300);
        SystemParam::setDesignPicHtmlHeight(400);
        SystemParam::setOrderConfirmPicColumn(6);
        SystemParam::setDueDayCount(14);
        LocalSetting::setIconHidden(true);
        reloadGlobalParameters();
        QCOMPARE(g_money_precision, 1);
        QCOMPARE(g_area_precision, 0);
        QCOMPARE(g_length_precision, 3);
        QCOMPARE(g_is4To5, true);
        QCOMPARE(g_auto_stock_by_meter, false);
        QCOMPARE(g_auto_inventory_stock_out, true);
        QCOMPARE(g_open_way_pic_w, 120);
        QCOMPARE(g_open_way_pic_h, 30);
        QCOMPARE(g_design_pic_html_w, 300);
        QCOMPARE(g_design_pic_html_h, 400);
        QCOMPARE(g_order_confirm_pic_column, 6);
        QCOMPARE(g_due_day_count, 14);
        QCOMPARE(g_icon_hidden, true);
        // Rounding has to follow the reloaded globals: one decimal for money gives 1.3, none for
        // area gives 2, three for length gives 1.235.
        QCOMPARE(roundByPrecision(1.25, MoneyPrecision), 1.3);
        QCOMPARE(roundByPrecision(1.5, AreaPrecision), 2.0);
        QCOMPARE(roundByPrecision(1.2346, LengthPrecision), 1.235);
    }
};

QTEST_MAIN(TestPrecision)
#include "tst_precision.moc"
