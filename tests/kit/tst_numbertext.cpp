/*
 * Feeds typed strings to NumberText::read and checks three results: whether the text is a number
 * at all, its value, and the cleaned-up text it leaves. Each string then goes through
 * NumberField::readDouble as well, which must agree on every row. A field's name travels with the
 * string, because NumberText::unitsOf takes from it the units that may follow the number. A
 * second, shorter table puts similar forms to SizeText::length. The rows do not depend on one
 * another and share only the default locale set at the start.
 */
#include "numberfield.h"
#include "numbertext.h"
#include "sizetext.h"

#include <QtTest>

// The one reader of typed numbers, over the forms a clerk types: plain and full-width, a thousands comma in
// its place and a comma slipped for a point, a unit where the field names one, and what is no number.
class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    // Set before any row runs, so the results do not change with the locale of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

    void typed_data()
    {
        // typed() fetches the columns by these names and types, so a change to either has to be
        // made in both places. Refused rows carry 0.0 and an empty number; the 0.0 is what
        // readDouble must return for them.
        QTest::addColumn<QString>("typed");
        // The field's name, whose brackets may name a unit.
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("value");
        // The number as written for a validator to judge.
        QTest::addColumn<QString>("number");
        const QString plainField = QStringLiteral("数量");
        QTest::newRow("whole") << "1250" << plainField << true << 1250.0 << "1250";
        QTest::newRow("decimal") << "4.5" << plainField << true << 4.5 << "4.5";
        QTest::newRow("minus") << "-3.5" << plainField << true << -3.5 << "-3.5";
        // The cleaned-up text is not reformatted from the value: the plus sign here, and the bare
        // point of ".5" and "5." below, stay as typed.
        QTest::newRow("plus") << "+2" << plainField << true << 2.0 << "+2";
        QTest::newRow("point first") << ".5" << plainField << true << 0.5 << ".5";
        QTest::newRow("point last") << "5." << plainField << true << 5.0 << "5.";
        QTest::newRow("spaces around") << " 8 " << plainField << true << 8.0 << "8";
        QTest::newRow("full-width digits") << "９８０" << plainField << true << 980.0 << "980";
        QTest::newRow("full-width point") << "４．５" << plainField << true << 4.5 << "4.5";
        QTest::newRow("full-width digits, plain point") << "４.５" << plainField << true << 4.5 << "4.5";
        // The ideographic full stop counts as a decimal point just as the full-width point does.
        QTest::newRow("point of Chinese punctuation") << "４。５" << plainField << true << 4.5 << "4.5";
        QTest::newRow("full-width minus") << "－３" << plainField << true << -3.0 << "-3";
        // This is the mathematical minus, another character than the hyphen and the full-width
        // minus above; all three come out as "-".
        QTest::newRow("minus sign") << "−3" << plainField << true << -3.0 << "-3";
        QTest::newRow("full-width spaces around") << "　５０００　" << plainField << true << 5000.0 << "5000";
        // A comma is dropped only where it sets off groups of three digits, and it is gone from
        // the cleaned-up text too.
        QTest::newRow("thousands comma") << "1,250" << plainField << true << 1250.0 << "1250";
        QTest::newRow("thousands commas with decimals")
            << "12,345,678.9" << plainField << true << 12345678.9 << "12345678.9";
        QTest::newRow("full-width thousands comma") << "１，２５０" << plainField << true << 1250.0 << "1250";
        QTest::newRow("thousands comma, minus") << "-5,000" << plainField << true << -5000.0 << "-5000";
        // A misplaced comma refuses the whole text. Merely dropping it would turn "0,84" into 84,
        // a hundred times too much.
        QTest::newRow("comma for a point") << "0,84" << plainField << false << 0.0 << "";
        QTest::newRow("comma for a point, one decimal") << "4,5" << plainField << false << 0.0 << "";
        QTest::newRow("comma for a point, full-width") << "２，５" << plainField << false << 0.0 << "";
        // Group lengths are checked on both sides: "1,2500" has four digits after the comma,
        // "1250,000" four before it, and "1,23,456" a middle group of two.
        QTest::newRow("comma with four digits after") << "1,2500" << plainField << false << 0.0 << "";
        QTest::newRow("comma with two digits after") << "12,34" << plainField << false << 0.0 << "";
        QTest::newRow("comma with four digits before") << "1250,000" << plainField << false << 0.0 << "";
        QTest::newRow("groups of two") << "1,23,456" << plainField << false << 0.0 << "";
        QTest::newRow("comma first") << ",123" << plainField << false << 0.0 << "";
        QTest::newRow("comma last") << "123," << plainField << false << 0.0 << "";
        // Point and comma do not swap roles: this is not read as 1250.5.
        QTest::newRow("comma among the decimals") << "1.250,5" << plainField << false << 0.0 << "";
        // The unit is taken off before the number is judged, so neither the value nor the
        // cleaned-up text carries it.
        QTest::newRow("money with its unit") << "8元"
                                             << "单价(元)" << true << 8.0 << "8";
        QTest::newRow("money, full-width, unit after a space") << "５０００ 元"
                                                               << "本次付款(元)" << true << 5000.0 << "5000";
        QTest::newRow("money with a unit, full-width brackets") << "8元"
                                                                << "单价（元）" << true << 8.0 << "8";
        // The same text reads under 单价(元) above; here the field names no unit, so the 元 is a stray
        // character.
        QTest::newRow("unit no field names") << "8元" << plainField << false << 0.0 << "";
        QTest::newRow("another unit than named") << "8米"
                                                 << "单价(元)" << false << 0.0 << "";
        QTest::newRow("metres") << "1.5米"
                                << "长度(米)" << true << 1.5 << "1.5";
        // A unit may be typed in its other spelling: 米 in the name admits "m", and mm admits 毫米.
        QTest::newRow("metres in letters") << "1.5m"
                                           << "长度(米)" << true << 1.5 << "1.5";
        QTest::newRow("millimetres") << "1,250mm"
                                     << "门高(mm)" << true << 1250.0 << "1250";
        QTest::newRow("millimetres in words") << "1250毫米"
                                              << "门高(mm)" << true << 1250.0 << "1250";
        // 面积 has no brackets, yet both spellings of square metres are read, so here the name
        // itself brings the unit.
        QTest::newRow("square metres of an area") << "0.84㎡"
                                                  << "面积" << true << 0.84 << "0.84";
        QTest::newRow("square metres in words") << "0.84平方米"
                                                << "面积" << true << 0.84 << "0.84";
        // A valid unit does not loosen the comma rule.
        QTest::newRow("area, comma for a point with its unit") << "0,84㎡"
                                                               << "面积" << false << 0.0 << "";
        QTest::newRow("unit alone") << "元"
                                    << "单价(元)" << false << 0.0 << "";
        QTest::newRow("unit first") << "元8"
                                    << "单价(元)" << false << 0.0 << "";
        // What stands in brackets is not taken for a unit blindly; otherwise "8*" would read as 8.
        QTest::newRow("a field's mark is no unit") << "8*"
                                                   << "数量(*)" << false << 0.0 << "";
        QTest::newRow("empty") << "" << plainField << false << 0.0 << "";
        QTest::newRow("spaces only") << "　 " << plainField << false << 0.0 << "";
        QTest::newRow("point alone") << "." << plainField << false << 0.0 << "";
        QTest::newRow("minus alone") << "-" << plainField << false << 0.0 << "";
        QTest::newRow("letters") << "abc" << plainField << false << 0.0 << "";
        QTest::newRow("a letter after") << "3a" << plainField << false << 0.0 << "";
        QTest::newRow("exponent") << "1e3" << plainField << false << 0.0 << "";
        QTest::newRow("space inside") << "1 000" << plainField << false << 0.0 << "";
        QTest::newRow("fraction") << "2/3" << plainField << false << 0.0 << "";
        QTest::newRow("two minus") << "--3" << plainField << false << 0.0 << "";
        QTest::newRow("two points") << "1.2.3" << plainField << false << 0.0 << "";
        QTest::newRow("in words") << "九" << plainField << false << 0.0 << "";
        QTest::newRow("infinity") << "inf" << plainField << false << 0.0 << "";
    }
    void typed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(bool, reads);
        QFETCH(double, value);
        QFETCH(QString, number);
        // No row expects -1, so a read that returned true without storing a value would fail the
        // comparison below.
        double read = -1;
        QString written;
        QCOMPARE(NumberText::read(typed, &read, NumberText::unitsOf(field), &written), reads);
        if (reads) {
            // QCOMPARE allows doubles a relative difference of about one in 10^12, so the last
            // bits need not match.
            QCOMPARE(read, value);
            QCOMPARE(written, number);
        }
        // A prompt's or a cell's number is read by the same reader.
        bool ok = !reads;
        // ok starts as the opposite of what is expected, so the check after this passes only if
        // readDouble sets it.
        QCOMPARE(NumberField::readDouble(typed, &ok, field), reads ? value : 0.0);
        QCOMPARE(ok, reads);
    }

    // A size is read by the same rules, in millimetres: what reads as a number above 0 is a length.
    void sizeReadsAsNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("millimetres");
        QTest::newRow("full-width") << "９８０" << true << 980.0;
        QTest::newRow("thousands comma") << "1,250" << true << 1250.0;
        QTest::newRow("comma out of place") << "1,2500" << false << 0.0;
        QTest::newRow("full-width comma out of place") << "１，２５" << false << 0.0;
        QTest::newRow("millimetres") << "1250mm" << true << 1250.0;
        // Only the millimetre unit is taken for a size; metres are refused, not converted to 1250.
        QTest::newRow("metres are no size") << "1.25米" << false << 0.0;
        QTest::newRow("none") << "0" << false << 0.0;
    }
    void sizeReadsAsNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, reads);
        QFETCH(double, millimetres);
        double read = 0;
        QCOMPARE(SizeText::length(typed, &read), reads);
        if (reads)
            QCOMPARE(read, millimetres);
    }
};

// The Q_OBJECT class is declared in a .cpp, so its generated .moc has to be included after it, or
// the program would not link.
QTEST_MAIN(TestNumberText)
#include "tst_numbertext.moc"
