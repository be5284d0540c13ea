/*
 * Checks the order search dock by the rows its condition really selects. A test sets the dock's
 * controls, the needFilter signal carries the condition text to the list's doFilter(), the list
 * reads its rows on another thread, and shownCodes() waits for them and returns the codes. The
 * orders are inserted once in initTestCase() and shared, so a test must not change them; view and
 * dock are built anew in each test.
 */
#include "orderfilter.h"
#include "ordermodel.h"
#include "orderstest.h"
#include "orderview.h"
#include "usermodel.h"

#include <QSignalSpy>

using namespace OrdersTest;

// The order search dock: the condition it hands the list, run against real rows, with typed
// texts that would break or widen a condition built by pasting them in.
class TestOrderFilter : public QObject {
    Q_OBJECT

    // The codes of the orders the list shows after the dock sent its condition.
    static QStringList shownCodes(OrderView& view)
    {
        // The message is returned as if it were a code, so the caller's QCOMPARE fails and prints
        // it. QVERIFY cannot be used here, as it returns without a value.
        if (!settled(view))
            return { QStringLiteral("the search's rows never came") };
        QStringList codes;
        for (int row = 0; row < view.model()->rowCount(); ++row)
            codes << view.model()->index(row, OrderModel::ColCode).data().toString();
        // Sorting makes the result independent of the list's own order. Expected lists must follow
        // the same character order: capitals, then small letters, then Chinese.
        codes.sort();
        return codes;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        clearOrders();
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        // Dates are relative to the day of the run because the dock's initial period is too. The
        // old order lies three months back, outside that period.
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        const QString old = QDate::currentDate().addMonths(-3).toString("yyyy-MM-dd");
        insertOrder("P%1", "甲", today, 100, 100, 0, "", "可以生产");
        insertOrder("U_1", "乙", today, 100, 30);
        insertOrder("Q'1", "O'Brien", today);
        insertOrder("S\\1", "丙", today, 100, 0, 0, "", "");
        insertOrder("门窗1", "丁", today);
        insertOrder("old%", "甲", old);
        // Four backslashes here are two in the SQL text, which MySQL reads as one, matching the
        // code S\1 stored through a bound value. The row now has NULL where others may hold an
        // empty text.
        exec("UPDATE `order` SET `print` = NULL WHERE `code` = 'S\\\\1'");
        // Values above 1 stand for work or payment beyond the full amount, those between 0 and 1
        // for a part; the remaining orders keep the 0 from insertOrder(). No arg() is applied, so
        // %1 stays literal.
        exec("UPDATE `order` SET `process_status` = 1.2 WHERE `code` = 'P%1'");
        exec("UPDATE `order` SET `process_status` = 0.5 WHERE `code` = 'U_1'");
        exec("UPDATE `order` SET `pay_status` = 1.5 WHERE `code` = 'P%1'");
        exec("UPDATE `order` SET `pay_status` = 0.3 WHERE `code` = 'U_1'");
        // Customers are tied to orders by name: 乙 leads to U_1 and 丁 to 门窗1. The other orders have
        // no customer row.
        exec("INSERT INTO `customer` (`name`, `address`, `region`) VALUES ('乙', '广州 100%路', '华\\'南'), "
             "('丁', '佛山', '华北')");
        exec("INSERT INTO `region` (`name`) VALUES ('华北'), ('华\\'南')");
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void initialConditionShowsTheMonth()
    {
        OrderView view;
        OrderFilter dock(&view);
        QObject::connect(&dock, &OrderFilter::needFilter, &view, &OrderView::doFilter);
        // The length of the whole initial condition: wording that grows or shrinks by even one
        // blank fails here, and the number has to be changed with it.
        QCOMPARE(dock.filterText().size(), 108);
        dock.pbFilter->click();
        QCOMPARE(shownCodes(view), QStringList({ "P%1", "Q'1", "S\\1", "U_1", "门窗1" }));
    }

    void keywords_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("byCustomerInfo");
        QTest::addColumn<QStringList>("expected");
        // As a wildcard "%" would match the whole month. The code old% contains the character too,
        // but its date keeps it out.
        QTest::newRow("percent is literal") << "%" << false << QStringList { "P%1" };
        QTest::newRow("underscore is literal") << "_" << false << QStringList { "U_1" };
        QTest::newRow("quote") << "'" << false << QStringList { "Q'1" };
        QTest::newRow("backslash") << "\\" << false << QStringList { "S\\1" };
        QTest::newRow("chinese") << "门窗" << false << QStringList { "门窗1" };
        // Pasted in unescaped, the quote would end the literal and OR 1=1 would let every order
        // through; as plain text it matches none.
        QTest::newRow("injection stays text") << "' OR 1=1 -- " << false << QStringList();
        QTest::newRow("customer name") << "Brien" << false << QStringList { "Q'1" };
        QTest::newRow("customer address") << "100%" << true << QStringList { "U_1" };
        // No code or customer holds two blanks in a row, so nothing is found; a trimmed keyword
        // would show the whole month instead.
        QTest::newRow("blanks are searched") << "  " << false << QStringList();
    }
    void keywords()
    {
        QFETCH(QString, keyword);
        QFETCH(bool, byCustomerInfo);
        QFETCH(QStringList, expected);
        OrderView view;
        OrderFilter dock(&view);
        QObject::connect(&dock, &OrderFilter::needFilter, &view, &OrderView::doFilter);
        dock.cbByCustomerInfo->setChecked(byCustomerInfo);
        dock.leKeywords->setText(keyword);
        // Created after the fields are set, so the count covers only what the Return key sends.
        QSignalSpy sent(&dock, &OrderFilter::needFilter);
        QTest::keyClick(dock.leKeywords, Qt::Key_Return);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(shownCodes(view), expected);
    }

    void states_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("paid, also overpaid") << "rbMoneyPayed" << QStringList { "P%1" };
        QTest::newRow("deposit taken") << "rbMoneyPayedSome" << QStringList { "U_1" };
        QTest::newRow("nothing paid") << "rbMoneyPayedNothing" << QStringList { "Q'1", "S\\1", "门窗1" };
        QTest::newRow("released") << "rbConfirm" << QStringList { "P%1" };
        // In SQL a comparison with NULL is not true, so a plain "not equal" would lose S\1; the
        // condition has to admit NULL separately.
        QTest::newRow("not released, empty or NULL") << "rbConfirmNot" << QStringList { "Q'1", "S\\1", "U_1", "门窗1" };
        QTest::newRow("finished, also beyond 1") << "rbProcessCompleted" << QStringList { "P%1" };
        QTest::newRow("started") << "rbProcessSome" << QStringList { "U_1" };
        QTest::newRow("not started") << "rbProcessNothing" << QStringList { "Q'1", "S\\1", "门窗1" };
    }
    void states()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, expected);
        OrderView view;
        OrderFilter dock(&view);
        QObject::connect(&dock, &OrderFilter::needFilter, &view, &OrderView::doFilter);
        // Found by object name, so renaming a button in the dock breaks this lookup at run time,
        // not at compile time.
        dock.findChild<QRadioButton*>(button)->click();
        QCOMPARE(shownCodes(view), expected);
    }

    void customerAttributeWithQuote()
    {
        OrderView view;
        OrderFilter dock(&view);
        QObject::connect(&dock, &OrderFilter::needFilter, &view, &OrderView::doFilter);
        dock.gbCustomer->setChecked(true);
        dock.rbRegion->setChecked(true);
        QVERIFY(dock.cbRegion->isEnabled() && !dock.cbCategory->isEnabled());
        // Choosing another name sends at once; a typed name goes with the next send.
        dock.cbRegion->setCurrentIndex(dock.cbRegion->findText("华'南"));
        QCOMPARE(shownCodes(view), QStringList({ "U_1" }));
        // This changes only the text of the box, hence the click below to send it.
        dock.cbRegion->setCurrentText("华北");
        dock.pbFilter->click();
        QCOMPARE(shownCodes(view), QStringList({ "门窗1" }));
    }

    void monthWindow()
    {
        OrderView view;
        OrderFilter dock(&view);
        QObject::connect(&dock, &OrderFilter::needFilter, &view, &OrderView::doFilter);
        dock.deTo->setDate(QDate(2024, 3, 31));
        dock.cbMouthCount->setEditText("0");
        QCOMPARE(dock.deFrom->date(), QDate(2024, 3, 31));
        // One month back from 31 March has no matching day, so the date falls on the last of
        // February, the 29th in 2024.
        dock.cbMouthCount->setCurrentIndex(1);
        QCOMPARE(dock.deFrom->date(), QDate(2024, 2, 29));
        // Letters and a count below none are refused naming the box; the period stays.
        for (const QString& typed : { QStringLiteral("x"), QStringLiteral("-1") }) {
            // Arranged first, because the message appears while setEditText() is still running.
            DialogAnswer::press("确定");
            dock.cbMouthCount->setEditText(typed);
            QVERIFY2(DialogAnswer::lastText().contains(QStringLiteral("只能是不小于0的整数:") + typed),
                qPrintable(DialogAnswer::lastText()));
            QCOMPARE(dock.deFrom->date(), QDate(2024, 2, 29));
        }
        dock.cbMouthCount->setEditText("12");
        dock.deTo->setDate(QDate::currentDate());
        // Six months reach back past the order dated three months ago, so old% appears. There is
        // no click on pbFilter: changing the period has to send by itself.
        dock.cbMouthCount->setEditText("6");
        QCOMPARE(shownCodes(view), QStringList({ "P%1", "Q'1", "S\\1", "U_1", "old%", "门窗1" }));
    }

    void typingFiltersOnlyWhenAsked()
    {
        OrderView view;
        OrderFilter dock(&view);
        QSignalSpy sent(&dock, &OrderFilter::needFilter);
        dock.leKeywords->insert("门");
        QCOMPARE(sent.size(), 0);
        dock.cbImmediately->setChecked(true);
        dock.leKeywords->insert("窗");
        // Polls for a while, so a send that comes shortly after the typing is accepted too. The
        // text sent must also hold the character typed before the box was checked.
        QTRY_COMPARE(sent.size(), 1);
        QVERIFY(sent.last().at(0).toString().contains("门窗"));
    }

    void listOwnsOneDock()
    {
        OrderView view;
        view.show();
        view.showFilterPanel();
        OrderFilter* first = view.filterPanel();
        QVERIFY(first && first->isVisible());
        QTest::keyClick(first, Qt::Key_Escape);
        QVERIFY(!first->isVisible());
        view.showFilterPanel();
        // The same pointer shows that Escape hid the dock without destroying it.
        QCOMPARE(view.filterPanel(), first);
        QVERIFY(first->isVisible());
        view.hide();
        QVERIFY(!first->isVisible());
    }
};

QTEST_MAIN(TestOrderFilter)
#include "tst_orderfilter.moc"
