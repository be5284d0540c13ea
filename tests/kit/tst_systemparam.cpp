/*
 * Checks SystemParam's getters and setters against the parameter table of a test database. Values
 * are put in with storeParameter and read through the getters, or written by the setters and read
 * back as raw text by storedValues(), so each direction is tested without leaning on the other.
 * init() empties the table before every test function and data row. The temp-id tests follow a
 * single counter row, first in one process and then across several: the program starts copies of
 * itself, and main() turns such a copy into a worker that prints ids instead of running tests.
 */
#include "systemparam.h"
#include "testsupport.h"

#include <QDateTime>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

namespace {
using TestSupport::storeParameter;

// Gives the raw text of every row with this name, oldest id first, so a test sees duplicates and
// the exact stored form that a getter would hide. A failed query gives an empty list, which no
// caller expects.
QStringList storedValues(const QString& name)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT pvalue FROM parameter WHERE pname = ? ORDER BY id"));
    // Bound, not pasted into the statement, because some tests use names with quotes in them.
    q.addBindValue(name);
    q.exec();
    QStringList values;
    // NULL gets a mark of its own, as toString() would make it look like an empty text.
    while (q.next())
        values << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
    return values;
}

using Getter = std::function<QVariant()>;
// Ties each key to the call that reads it, so that tests can go by key. The list is built once,
// but a lambda asks SystemParam anew each time it is called and so sees what the test has just
// stored. A getter that returns a pair has one entry for each half, since each half has its own
// key.
const QList<QPair<const char*, Getter>>& getters()
{
    static const QList<QPair<const char*, Getter>> list {
        { "area_precision", [] { return QVariant(SystemParam::getAreaPrecision()); } },
        { "money_precision", [] { return QVariant(SystemParam::getMoneyPrecision()); } },
        { "length_precision", [] { return QVariant(SystemParam::getLengthPrecision()); } },
        { "min_area_limit", [] { return QVariant(SystemParam::getMinAreaLimit()); } },
        { "is4To5", [] { return QVariant(SystemParam::is4To5()); } },
        { "auto_stock_by_meter", [] { return QVariant(SystemParam::isAutoStockByMeter()); } },
        { "is_auto_inventory_stock_out", [] { return QVariant(SystemParam::isAutoInventoryStockOut()); } },
        { "due_day_count", [] { return QVariant(SystemParam::getDueDayCount()); } },
        { "left_for_install_len", [] { return QVariant(SystemParam::getLeftForInstallLen()); } },
        { "is_output_border_tag_on", [] { return QVariant(SystemParam::isOutputBorderTagOn()); } },
        { "open_way_pic_w", [] { return QVariant(SystemParam::getOpenWayPicSize().first); } },
        { "open_way_pic_h", [] { return QVariant(SystemParam::getOpenWayPicSize().second); } },
        { "g_design_pic_html_width", [] { return QVariant(SystemParam::getDesignPicHtmlWidth()); } },
        { "g_design_pic_html_height", [] { return QVariant(SystemParam::getDesignPicHtmlHeight()); } },
        { "order_confirm_pic_column", [] { return QVariant(SystemParam::getOrderConfirmPicColumn()); } },
        { "order_confirm_note", [] { return QVariant(SystemParam::getOrderConfirmNote()); } },
        { "work_form_hor_by_color", [] { return QVariant(SystemParam::isWorkFormHorByColor()); } },
        { "work_4col_auto_hide", [] { return QVariant(SystemParam::isWork4colAutoHide()); } },
        { "work_form_4col_row", [] { return QVariant(SystemParam::getWorkForm4colRow()); } },
        { "mark_on", [] { return QVariant(SystemParam::isMarkOn()); } },
        { "work_form_addup", [] { return QVariant(SystemParam::isWorkFormAddup()); } },
        { "work_form_ver", [] { return QVariant(SystemParam::isWorkFormVer()); } },
        { "work_form_hor", [] { return QVariant(SystemParam::isWorkFormHor()); } },
        { "work_form_auto_group", [] { return QVariant(SystemParam::isWorkFormAutoGroup()); } },
        { "is_work_form_simple", [] { return QVariant(SystemParam::isWorkFormSimple()); } },
        { "work_form_show_address", [] { return QVariant(SystemParam::isWorkFormShowAddress()); } },
        { "work_form_page_break", [] { return QVariant(SystemParam::isWorkFormPageBreak()); } },
        { "print_zoom_factor", [] { return QVariant(SystemParam::getPrintZoomFactor()); } },
        { "print_design_column", [] { return QVariant(SystemParam::getPrintDesignColumn()); } },
        { "get_money_by_gate", [] { return QVariant(SystemParam::isGetMoneyByGate()); } },
        { "double_click_to_print", [] { return QVariant(SystemParam::isDoubleClickToPrint()); } },
        { "ext_cost_auto_note", [] { return QVariant(SystemParam::isExtCostAutoNote()); } },
        { "door_default", [] { return QVariant(SystemParam::isDoorDefault()); } },
        { "gate_track_space", [] { return QVariant(SystemParam::getGateTrackSpace()); } },
        { "gate_up_down_space", [] { return QVariant(SystemParam::getGateUpDownSpace()); } },
        { "gate_left_right_space", [] { return QVariant(SystemParam::getGateLeftRightSpace()); } },
        { "gate_overlap_width", [] { return QVariant(SystemParam::getGateOverlapWidth()); } },
        { "last_order_num", [] { return QVariant(SystemParam::getLastOrderNum()); } },
        { "print_work_form_times", [] { return QVariant(SystemParam::getPrintWorkFormTimes()); } },
        { "zoom_step", [] { return QVariant(SystemParam::getZoomStep()); } },
        { "product_min_area", [] { return QVariant(SystemParam::getProductMinArea()); } },
        { "package_price", [] { return QVariant(SystemParam::getPackagePrice()); } },
    };
    return list;
}

// A key that is not in the list gives an empty function, and calling that throws
// std::bad_function_call. A new data row therefore needs its key in getters() first.
Getter getterOf(const QString& key)
{
    for (const auto& g : getters())
        if (key == QLatin1String(g.first))
            return g.second;
    return {};
}
}

class TestSystemParam : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // If the database cannot be set up, no test function runs and the database's own error is
        // shown.
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs before each data row too, not just each function. Without it, rows left by an earlier
    // test would turn up in storedValues(), hide the defaults and move the temp-id counter.
    void init() { QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM parameter"))); }

    void absentKeysGiveTheirDefaults()
    {
        // These hold when the table has no row for the key. A row that holds NULL is another case,
        // with results of its own in storedValuesFollowTheReadRules.
        const QMap<QString, QVariant> expected {
            { "area_precision", 2 },
            { "money_precision", 2 },
            { "length_precision", 2 },
            { "min_area_limit", 0.0 },
            { "is4To5", false },
            { "auto_stock_by_meter", true },
            { "is_auto_inventory_stock_out", false },
            { "due_day_count", 7 },
            { "left_for_install_len", 3 },
            { "is_output_border_tag_on", false },
            { "open_way_pic_w", 0 },
            { "open_way_pic_h", 0 },
            { "g_design_pic_html_width", 0 },
            { "g_design_pic_html_height", 0 },
            { "order_confirm_pic_column", 0 },
            { "order_confirm_note", QString() },
            { "work_form_hor_by_color", true },
            { "work_4col_auto_hide", false },
            { "work_form_4col_row", 16 },
            { "mark_on", false },
            { "work_form_addup", false },
            { "work_form_ver", true },
            { "work_form_hor", false },
            { "work_form_auto_group", false },
            { "is_work_form_simple", false },
            { "work_form_show_address", false },
            { "work_form_page_break", false },
            { "print_zoom_factor", 0.0 },
            { "print_design_column", 4 },
            { "get_money_by_gate", false },
            { "double_click_to_print", false },
            { "ext_cost_auto_note", false },
            { "door_default", false },
            { "gate_track_space", 0 },
            { "gate_up_down_space", 0 },
            { "gate_left_right_space", 0 },
            { "gate_overlap_width", 0 },
            { "last_order_num", 0 },
            { "print_work_form_times", 0 },
            { "zoom_step", 0.0 },
            { "product_min_area", 0.0 },
            { "package_price", 0.0 },
        };
        // A getter that was added to the list but not to the map is compared with an invalid
        // QVariant, so it fails here and the message names its key.
        for (const auto& g : getters()) {
            const QVariant got = g.second();
            QVERIFY2(got == expected.value(QLatin1String(g.first)),
                qPrintable(QStringLiteral("%1 gave %2").arg(g.first, got.toString())));
        }
        // A missing colour reads as white, while the plain getValue() shows that nothing is stored
        // and getString() hands back the caller's default.
        QCOMPARE(SystemParam::getColor(QStringLiteral("订单确认单")), QColor(Qt::white));
        QVERIFY(!SystemParam::getValue("nothing").isValid());
        QCOMPARE(SystemParam::getString(QStringLiteral("nothing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    }

    void storedValuesFollowTheReadRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");
        // A null QVariant that still has the type QString; it is stored as SQL NULL, which is
        // neither a missing row nor an empty text.
        const QVariant null = QVariant(QMetaType::fromType<QString>());
        // For the due days, zero and negative numbers count as not set and give the default of 7.
        QTest::newRow("due days 0") << "due_day_count" << QVariant("0") << QVariant(7);
        QTest::newRow("due days -3") << "due_day_count" << QVariant("-3") << QVariant(7);
        QTest::newRow("due days 10") << "due_day_count" << QVariant("10") << QVariant(10);
        QTest::newRow("install gap 0") << "left_for_install_len" << QVariant("0") << QVariant(3);
        QTest::newRow("install gap 5") << "left_for_install_len" << QVariant("5") << QVariant(5);
        QTest::newRow("4col rows 0") << "work_form_4col_row" << QVariant("0") << QVariant(16);
        // Here only 0 is replaced by the default of 16; a negative number comes through unchanged,
        // unlike with the due days.
        QTest::newRow("4col rows -1") << "work_form_4col_row" << QVariant("-1") << QVariant(-1);
        // With no row the precision is 2, but a row holding NULL reads as 0: the default covers
        // the missing row and not the missing value.
        QTest::newRow("area precision NULL") << "area_precision" << null << QVariant(0);
        QTest::newRow("money precision 3") << "money_precision" << QVariant("3") << QVariant(3);
        // A text that is no number also reads as 0 and not as the default.
        QTest::newRow("precision not a number") << "length_precision" << QVariant("two") << QVariant(0);
        // This switch and work_form_hor_by_color treat NULL like a missing row and stay on.
        QTest::newRow("stock by meter NULL") << "auto_stock_by_meter" << null << QVariant(true);
        QTest::newRow("stock by meter false") << "auto_stock_by_meter" << QVariant("false") << QVariant(false);
        QTest::newRow("hor by colour NULL") << "work_form_hor_by_color" << null << QVariant(true);
        QTest::newRow("hor by colour 0") << "work_form_hor_by_color" << QVariant("0") << QVariant(false);
        // Without a row this switch is on, yet NULL turns it off, so it must not be read the way
        // the two switches above are.
        QTest::newRow("ver NULL") << "work_form_ver" << null << QVariant(false);
        // Text switches follow QVariant's rule: empty, "0" and "false" in any case are off, and
        // any other text is on, which is why even "no" reads as true.
        QTest::newRow("bool TRUE") << "mark_on" << QVariant("TRUE") << QVariant(true);
        QTest::newRow("bool False") << "mark_on" << QVariant("False") << QVariant(false);
        QTest::newRow("bool 0") << "mark_on" << QVariant("0") << QVariant(false);
        QTest::newRow("bool no") << "mark_on" << QVariant("no") << QVariant(true);
        QTest::newRow("bool empty") << "is4To5" << QVariant("") << QVariant(false);
        QTest::newRow("bool digit 1") << "get_money_by_gate" << QVariant("1") << QVariant(true);
        QTest::newRow("double") << "min_area_limit" << QVariant("0.35") << QVariant(0.35);
        QTest::newRow("gate space int") << "gate_overlap_width" << QVariant("12") << QVariant(12);
        // A fraction is not cut down to 12: the text as a whole is no integer, so the result is 0.
        QTest::newRow("gate space not an int") << "gate_track_space" << QVariant("12.5") << QVariant(0);
        QTest::newRow("reserved double") << "package_price" << QVariant("12.5") << QVariant(12.5);
        QTest::newRow("double not a number") << "print_zoom_factor" << QVariant("x1") << QVariant(0.0);
        QTest::newRow("text NULL") << "order_confirm_note" << null << QVariant(QString());
        // The quote inside the text must come back as it went in.
        QTest::newRow("text") << "order_confirm_note" << QVariant("请核对尺寸'颜色") << QVariant("请核对尺寸'颜色");
    }
    void storedValuesFollowTheReadRules()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        // Stored without the setters, so that values they would not write, such as NULL or "two",
        // can be tried.
        storeParameter(key, stored);
        QCOMPARE(getterOf(key)(), expected);
    }

    void writesTextForms_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // Stored with every digit it has: six significant digits would store 1234570.
        QTest::newRow("large double") << "print_zoom_factor"
                                      << "1234567.49";
        QTest::newRow("min area") << "min_area_limit"
                                  << "0.35";
        // Switches are stored in two forms: this one as true or false, get_money_by_gate and
        // door_default as 1 or 0. The form is part of what is kept in the database, so a setter
        // must stay with its own.
        QTest::newRow("bool") << "mark_on"
                              << "true";
        QTest::newRow("digit bool") << "get_money_by_gate"
                                    << "1";
        // The setter stores -4 as given, although getDueDayCount() would answer 7 for it: the
        // limit is applied on reading, not on writing.
        QTest::newRow("int") << "due_day_count"
                             << "-4";
        QTest::newRow("gate space") << "gate_up_down_space"
                                    << "25";
        QTest::newRow("digit bool off") << "door_default"
                                        << "0";
        // A colour's key is the name of the printed form itself, and its value is the #rrggbb
        // text.
        QTest::newRow("colour") << "生产单"
                                << "#ff0000";
    }
    void writesTextForms()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        // Every row runs all the setters and then looks at one key, so a setter that wrote under
        // another's key would show as well. The one-element list also asks for exactly one row.
        SystemParam::setPrintZoomFactor(1234567.49);
        SystemParam::setMinAreaLimit(0.35);
        SystemParam::setMarkOn(true);
        SystemParam::setGetMoneyByGate(true);
        SystemParam::setDueDayCount(-4);
        SystemParam::setColor(QStringLiteral("生产单"), QColor(255, 0, 0));
        SystemParam::setGateUpDownSpace(25);
        SystemParam::setDoorDefault(false);
        QCOMPARE(storedValues(key), QStringList { text });
    }

    void coloursReadAnyColourName()
    {
        storeParameter(QStringLiteral("送货单"), QStringLiteral("red"));
        // A text that names no colour gives an invalid QColor and not the white of a missing row,
        // so callers can meet an invalid colour.
        storeParameter(QStringLiteral("报价单"), QStringLiteral("abc"));
        storeParameter(QStringLiteral("对账单"), QStringLiteral("#00ff00"));
        QCOMPARE(SystemParam::getColor(QStringLiteral("送货单")), QColor(Qt::red));
        QVERIFY(!SystemParam::getColor(QStringLiteral("报价单")).isValid());
        QCOMPARE(SystemParam::getColor(QStringLiteral("对账单")), QColor(Qt::green));
    }

    void writesUpdateEveryRowOfTheName()
    {
        // The first write makes the row and the second changes it; a second insert would show as
        // "1", "2".
        SystemParam::setInt(QStringLiteral("last_order_num"), 1);
        SystemParam::setInt(QStringLiteral("last_order_num"), 2);
        QCOMPARE(storedValues(QStringLiteral("last_order_num")), QStringList { "2" });

        // The table accepts two rows with one name. A write has to change both, or a reader could
        // still be given the old value.
        storeParameter(QStringLiteral("zoom_step"), QStringLiteral("1"));
        storeParameter(QStringLiteral("zoom_step"), QStringLiteral("2"));
        SystemParam::setZoomStep(0.5);
        QCOMPARE(storedValues(QStringLiteral("zoom_step")), (QStringList { "0.5", "0.5" }));
    }

    void quotesInKeysAndValuesAreData()
    {
        const QString key = QStringLiteral("客户's 'note");
        // Quotes, a semicolon and a backslash would end or bend a statement built by joining
        // strings. Reading the same text back, with one row left under the key, shows that both
        // key and value were bound.
        const QString value = QStringLiteral("a'); DELETE FROM parameter; -- \\");
        SystemParam::setString(key, value);
        QCOMPARE(SystemParam::getString(key, QString()), value);
        QCOMPARE(SystemParam::getValue(key).toString(), value);
        QCOMPARE(storedValues(key).size(), 1);
    }

    // The blanks and dashes are part of the match, so a new version number or another title layout
    // needs a change here too.
    void titleNamesTheVersion() { QVERIFY(SystemParam::appTitle().contains(QStringLiteral(" 2.6.0  --"))); }

    void tempIdsNeverRepeat()
    {
        // Temp ids are negative and go down by one. On the empty table the five draws are -2 to
        // -6, and the table then holds the counter without its sign, "6".
        QList<int> ids;
        for (int i = 0; i < 5; ++i)
            ids << SystemParam::nextTempId();
        for (int i = 0; i < ids.size(); ++i) {
            // -1 itself must never be handed out.
            QVERIFY(ids.at(i) < -1);
            if (i > 0)
                QCOMPARE(ids.at(i), ids.at(i - 1) - 1);
        }
        QCOMPARE(storedValues(QStringLiteral("last_temp_id")), QStringList { QString::number(-ids.last()) });
    }

    void tempIdsStepPastAStoredValueAhead()
    {
        // A stored counter ahead of the clock still decides: the next ids are the numbers right
        // after it, negated. The 64-bit type keeps the sum out of int arithmetic.
        const qint64 ahead = QDateTime::currentSecsSinceEpoch() + 1000;
        storeParameter(QStringLiteral("last_temp_id"), QString::number(ahead));
        QCOMPARE(SystemParam::nextTempId(), int(-(ahead + 1)));
        QCOMPARE(SystemParam::nextTempId(), int(-(ahead + 2)));
    }

    // The counter knows nothing of the clock: a new database starts low, and a counter at the end of
    // the int columns starts over instead of turning into a positive or repeated id.
    void tempIdsFollowTheCounterNotTheClock_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<int>>("ids");
        // A null text means that no row is stored. A missing, unreadable or negative counter acts
        // like 1: the next number is 2, which gives -2, and then -3.
        QTest::newRow("no row") << QString() << QList<int> { -2, -3 };
        QTest::newRow("no number") << QStringLiteral("garbage") << QList<int> { -2, -3 };
        QTest::newRow("negative") << QStringLiteral("-40") << QList<int> { -2, -3 };
        QTest::newRow("small") << QStringLiteral("41") << QList<int> { -42, -43 };
        // 2147483646 + 1 is the largest int, so -2147483647 can still be given. One more would not
        // fit, and the counter starts over at -2.
        QTest::newRow("at the int limit") << QStringLiteral("2147483646") << QList<int> { -2147483647, -2 };
        // 2200000000 is already above the largest int, so the first draw starts over at once.
        QTest::newRow("past the int limit, as a clock after 2038 gives")
            << QStringLiteral("2200000000") << QList<int> { -2, -3 };
    }

    void tempIdsFollowTheCounterNotTheClock()
    {
        QFETCH(QString, stored);
        QFETCH(QList<int>, ids);
        QVERIFY(TestSupport::exec(QStringLiteral("DELETE FROM parameter WHERE pname = 'last_temp_id'")));
        if (!stored.isNull())
            storeParameter(QStringLiteral("last_temp_id"), stored);
        QList<int> drawn;
        for (int i = 0; i < ids.size(); ++i)
            drawn << SystemParam::nextTempId();
        QCOMPARE(drawn, ids);
        // The row follows the counter through a restart as well: after -2147483647 and -2 it holds
        // "2".
        QCOMPARE(storedValues(QStringLiteral("last_temp_id")), QStringList { QString::number(-ids.last()) });
    }

    // Two workstations, each its own process and connection, draw ids at the same moment.
    void tempIdsAreUniqueAcrossWorkstations()
    {
        // Each prints the ids it drew.
        const QList<QProcess*> workers = TestSupport::startWorkstations(
            3, QStringLiteral("QUARN_TEMPID_WORKER"), {}, this, QProcess::SeparateChannels);
        // The set drops repeats while total counts every line, so the two differ as soon as any
        // two workers, or one worker twice, drew the same id.
        QSet<int> seen;
        int total = 0;
        for (QProcess* p : workers) {
            // All workers were started before this loop, so waiting for one does not hold back the
            // others, and they compete for the counter row.
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
            // Only standard output is parsed; the separate channels keep warnings on the error
            // output from being read as ids. The last newline leaves an empty piece after the
            // split, which is skipped.
            for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
                if (line.isEmpty())
                    continue;
                ++total;
                seen.insert(line.toInt());
            }
        }
        // The 40 has to match the loop in drawTempIds(), and the 3 the number of workers started
        // above.
        QCOMPARE(total, 3 * 40);
        QCOMPARE(seen.size(), total);
    }
};

// Worker mode of tempIdsAreUniqueAcrossWorkstations: draw ids on a connection of its own.
static int drawTempIds()
{
    // A failed connection shows as a non-zero exit code, which the parent checks before it reads
    // any ids.
    if (!TestSupport::openWorkstationDb())
        return 1;
    // The stream buffers its text and writes the rest when it is destroyed on return, so the ids
    // are out before the process ends.
    QTextStream out(stdout);
    for (int i = 0; i < 40; ++i)
        out << SystemParam::nextTempId() << '\n';
    return 0;
}

// Written by hand in place of a QTEST macro because the same program also serves as the worker.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Must come before qExec(): a worker that went on to the tests would run the whole suite and
    // start workers of its own. The application object is made first, since Qt's database drivers
    // are plugins and need it.
    if (qEnvironmentVariableIsSet("QUARN_TEMPID_WORKER"))
        return drawTempIds();
    TestSystemParam test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_systemparam.moc"
