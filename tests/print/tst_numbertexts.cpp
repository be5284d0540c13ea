#include "autostockutil.h"
#include "fitdelegate.h"
#include "globalparam.h"
#include "htmlfill.h"
#include "moneydelegate.h"
#include "moneytext.h"
#include "orderdelegate.h"
#include "processnumber.h"
#include "stocktext.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// How many digits a road may show: a money road its fixed decimals, any other road at most so many
// significant digits (never fewer than the whole part has).
struct Road {
    const char* name;
    std::function<QString(double)> text;
    int significant; // 0 for money
    int decimals; // the fixed decimals of money
};

const FitDelegate& listDelegate()
{
    static const FitDelegate delegate(nullptr);
    return delegate;
}

QList<Road> roads()
{
    return {
        { "MoneyText::text", &MoneyText::text, 15, 0 },
        { "MoneyText::significant", &MoneyText::significant, 6, 0 },
        { "MoneyText::money", &MoneyText::money, 0, 2 },
        { "MoneyText::amount", &MoneyText::amount, 0, 2 },
        { "MoneyDelegate::text", [](double v) { return MoneyDelegate::text(v); }, 0, 2 },
        { "list cell", [](double v) { return listDelegate().displayText(v, QLocale()); }, 6, 0 },
        { "order progress bar", [](double v) { return OrderDelegate::barText(v / 100).chopped(1); }, 6, 0 },
        { "ProcessNumber::text", &ProcessNumber::text, 15, 0 },
        { "StockText::number", &StockText::number, 15, 0 },
        { "StockText::money", &StockText::money, 0, 2 },
        { "AutoStockUtil::formatLength", &AutoStockUtil::formatLength, 6, 0 },
        { "HtmlFill::money", &HtmlFill::money, 0, 2 },
        { "HtmlFill::plain", &HtmlFill::plain, 15, 0 },
    };
}

// The significant digits a plain decimal text shows.
int significantDigits(QString text)
{
    text.remove(QLatin1Char('-'));
    text.remove(QLatin1Char('.'));
    while (text.startsWith(QLatin1Char('0')))
        text.remove(0, 1);
    return int(text.size());
}

int wholeDigits(double value)
{
    return value == 0 || std::abs(value) < 1 ? 1 : int(std::floor(std::log10(std::abs(value)))) + 1;
}

}

// Every road that turns a double into the text a clerk reads: no exponent, no binary noise, and no more
// digits than its field shows.
class TestNumberTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        g_money_precision = 2;
    }

    void shownAsTheFieldShows_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<double>("value");
        const QList<QPair<const char*, double>> values { { "sum noise", 0.1 + 0.2 }, { "two thirds", 2.0 / 3 },
            { "large", 1234567.49 }, { "tiny", 1e-7 }, { "small debt", -0.004 }, { "large debt", -98765432.125 } };
        const QList<Road> all = roads();
        for (int r = 0; r < all.size(); ++r)
            for (const auto& v : values)
                QTest::addRow("%s %s", all.at(r).name, v.first) << r << v.second;
    }
    void shownAsTheFieldShows()
    {
        QFETCH(int, road);
        QFETCH(double, value);
        const Road r = roads().at(road);
        const QString shown = r.text(value);
        QVERIFY2(QRegularExpression(QStringLiteral("^-?\\d+(\\.\\d+)?$")).match(shown).hasMatch(), qPrintable(shown));
        QVERIFY2(
            shown != QLatin1String("-0") && !QRegularExpression(QStringLiteral("^-0\\.0*$")).match(shown).hasMatch(),
            qPrintable(shown));
        const double back = shown.toDouble();
        if (r.significant == 0) {
            QCOMPARE(int(shown.section(QLatin1Char('.'), 1).size()), r.decimals);
            QVERIFY2(std::abs(back - value) <= 0.005 + 1e-9 * std::abs(value), qPrintable(shown));
        } else {
            QVERIFY2(significantDigits(shown) <= qMax(r.significant, wholeDigits(value)), qPrintable(shown));
            QVERIFY2(std::abs(back - value) <= std::abs(value) * std::pow(10.0, 1 - r.significant), qPrintable(shown));
        }
    }

    // What the clerk reads of a few figures.
    void readAsPeopleCount_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full sum") << 0 << 0.1 + 0.2 << "0.3";
        QTest::newRow("full large") << 0 << 1234567.49 << "1234567.49";
        QTest::newRow("full tiny") << 0 << 1e-7 << "0.0000001";
        QTest::newRow("computed two thirds") << 1 << 2.0 / 3 << "0.666667";
        QTest::newRow("money large") << 2 << 1234567.49 << "1234567.49";
        QTest::newRow("money small debt") << 2 << -0.004 << "0.00";
        QTest::newRow("list large") << 5 << 1234567.49 << "1234567";
        QTest::newRow("stock money small debt") << 9 << -0.004 << "0.00";
        QTest::newRow("length tiny") << 10 << 0.00005 << "0.00005";
    }
    void readAsPeopleCount()
    {
        QFETCH(int, road);
        QFETCH(double, value);
        QTEST(roads().at(road).text(value), "shown");
    }

    // A number written in the general format shows "1.23457e+06" or "0.30000000000000004": outside the
    // number helpers it is written only into files and statements that need the exact value back.
    void noGeneralNumberFormat()
    {
        const QString root = QStringLiteral(QUARN_SOURCE_DIR);
        const QStringList modules { "kit", "db", "customers", "orders", "process", "inventory", "wizards", "formula",
            "design", "entry", "delivery", "print", "fax", "sales", "screen", "shell" };
        // file: why the exact value is needed there
        const QStringList exact {
            "design/designexport.cpp", // the statements of an exported design file
            "customers/customerimporter.cpp", // an imported number into its statement
            "entry/orderitemfilter.cpp", // a typed price into the filter's statement
            "screen/abstractparammodel.cpp", // a stored setting
        };
        static const QRegularExpression general(
            QStringLiteral("(,\\s*'g'\\s*[,)])|(%[0-9.]*g)|FloatingPointShortest|setNum\\([^)]*,\\s*'g'"));
        QStringList found;
        for (const QString& module : modules) {
            QDirIterator files(root + QLatin1Char('/') + module, { "*.cpp", "*.h" }, QDir::Files);
            while (files.hasNext()) {
                const QString path = files.next();
                const QString relative = path.mid(root.size() + 1);
                if (exact.contains(relative))
                    continue;
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
                for (int i = 0; i < lines.size(); ++i)
                    if (general.match(lines.at(i)).hasMatch())
                        found << QStringLiteral("%1:%2: %3").arg(relative).arg(i + 1).arg(lines.at(i).trimmed());
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestNumberTexts)
#include "tst_numbertexts.moc"
