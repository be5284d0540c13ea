/*
 * Drives an OrderForm the way a clerk would, by filling its fields and clicking its buttons, and
 * judges the result by the rows in the database as well as by what the form shows. init() empties
 * the order tables and builds a new form for each test and data row, and cleanup() deletes it.
 * Dialogs that would block a click get their answer registered through DialogAnswer before that
 * click. The tests on reloading compare snapshot() before and after a second save, so any row that
 * changes in the tables of an order or its stock makes them fail.
 */
#include "customerdlg.h"
#include "designbox.h"
#include "designdlg.h"
#include "globalparam.h"
#include "orderform.h"
#include "orderformdriver.h"
#include "outitemmodel.h"
#include "quickdescui.h"
#include "rowtest.h"
#include "testsupport.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <utility>

namespace {
using RowTest::query;
using RowTest::rows;
using RowTest::scalar;

// The whole content of the tables an order touches, to compare before and after.
QStringList snapshot()
{
    // Stock tables are included so that saving a line a second time cannot take its material out
    // of the inventory twice unnoticed.
    return RowTest::snapshot({ "order", "order_item", "door", "door_ext", "out_item", "step_item", "stock_out",
        "stock_out_item", "inventory", "inventory_left" });
}
}

// The order entry form on the real database: lines typed in, priced, saved, loaded again and saved again.
class TestOrderEntry : public QObject, public OrderFormDriver {
    Q_OBJECT

    // The inputs of a line with everything the input check needs.
    void typeLine(const QString& height, const QString& width, const QString& leaves, const QString& price,
        const QString& productSize = QStringLiteral("2000*900*2"))
    {
        // The three sizes come first because the processing group opens only once all of them are
        // typed. Callers may pass an empty one: setting text from code reaches a disabled widget
        // too, so the rest is still filled in.
        type("leHeight", height);
        type("leWidth", width);
        type("leCount", leaves);
        field<QComboBox>("cbPdtName")->setEditText(QStringLiteral("平开门"));
        type("lePdtCode", QStringLiteral("PK-1"));
        type("lePrice", price);
        type("lePdtSize", productSize);
        field<QTextEdit>("teDesc")->setPlainText(QStringLiteral("[宽:900]"));
    }

    // The processing group's fields take input (the tile aside, which always does).
    bool processingOpen() const
    {
        return field<QTextEdit>("teDesc")->isEnabled() && field<QPushButton>("pbQuickDesc")->isEnabled()
            && field<QComboBox>("cbPdtName")->isEnabled();
    }

    QStringList lineRow(int id) const
    {
        return rows(QStringLiteral("SELECT `order_id`, `name`, `code`, `spec`, `description`, `quantity`, `unit`, "
                                   "`price`, `money`, `back`, `back_reason`, `color` FROM `order_item` WHERE `id` = ?"),
            { id });
    }

private slots:
    // The two-decimal precisions fix the expected numbers of the pricing tests, such as the area
    // 3.33 for a minimum of 3.333. The colours are stored before the first form is built, since
    // loadedLineSavesUnchanged() picks 黑 in the colour box.
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(TestSupport::makeProgramDir().size() > 0);
        g_area_precision = 2;
        g_money_precision = 2;
        g_length_precision = 2;
        g_left_for_install_len = 3;
        query(QStringLiteral("INSERT INTO `color` (`color`) VALUES ('白'), ('黑')"));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Qt runs this before each test function and each data row. The stock flags are reset because
    // lineKeepsItsStoredPricing() turns one on. Tables not listed here, such as `design`,
    // `customer`, `inventory`, `ext_cost` and `pay`, are cleared by the tests that use them.
    void init()
    {
        g_auto_inventory_stock_out = false;
        g_auto_stock_by_meter = false;
        for (const char* table : { "order", "order_item", "door", "door_ext", "out_item", "step_item", "stock_out",
                 "stock_out_item", "step_define" })
            query(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        form = new OrderForm;
    }
    // Runs after a failed test as well, which makes it the place to release the form. The check
    // comes last because a failing QVERIFY returns at once and would otherwise leave the form
    // undeleted.
    void cleanup()
    {
        delete form;
        form = nullptr;
        QVERIFY(DialogAnswer::settled());
    }

    void newFormShowsEmptyLine()
    {
        for (const char* name : { "leHeight", "leWidth", "leCount", "lePrice", "lePdtCode", "lePdtSize" })
            QVERIFY2(field<QLineEdit>(name)->text().isEmpty(), name);
        QCOMPARE(field<QLineEdit>("leSuitCount")->text(), QStringLiteral("1"));
        QCOMPARE(field<QLineEdit>("leAreaLimt")->text(), QStringLiteral("0"));
        QCOMPARE(field<QPushButton>("designBox")->text(), QStringLiteral("点击选择计算公式"));
        QVERIFY(!processingOpen());
        QVERIFY(field<QPushButton>("designBox")->isEnabled());
        for (const char* name : { "tbAddOutItem", "tbDelOutItem", "tbEditScript", "tbSelectInnerBarScript" })
            QVERIFY2(!field<QToolButton>(name)->isEnabled(), name);
        // Nothing is stored yet, so line and order both carry provisional negative ids. The two
        // must differ from each other as well.
        QVERIFY(form->currentItemId() < 0);
        QVERIFY(form->orderId() < 0);
        QVERIFY(form->currentItemId() != form->orderId());
        QCOMPARE(field<QDateEdit>("deOrderDate")->date(), QDate::currentDate());
        QVERIFY(!field<QLineEdit>("leOrderCode")->text().isEmpty());

        // The processing group opens once all three sizes are typed, and stays open.
        type("leHeight", "2000");
        type("leWidth", "1400");
        QVERIFY(!processingOpen());
        type("leCount", "2");
        QVERIFY(processingOpen());
        type("leHeight", "");
        QVERIFY(processingOpen());
    }

    // A click on the design tile opens the design catalogue, before the sizes are typed as after.
    void tileClickOpensCatalogue()
    {
        // The mouse click is sent as a real event to a tile on screen, hence the wait until the
        // window is exposed.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto* tile = field<QPushButton>("designBox");
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        DesignDlg* catalogue = nullptr;
        // The assignment sits inside the condition so that each retry looks the catalogue up
        // again, until the click has created and shown it.
        QTRY_VERIFY((catalogue = form->findChild<DesignDlg*>()) && catalogue->isVisible());
        catalogue->hide();
        typeLine("2000", "1400", "2", "100");
        // The same pointer is used again: hiding the catalogue does not delete it, and this click
        // must show that very window.
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        QTRY_VERIFY(catalogue->isVisible());
    }

    // A canned description picked from the form's one quick-description window lands as a new
    // paragraph of the line's processing description, after what was typed.
    void quickDescriptionAppends()
    {
        // Only one description may exist, since the row count checked below is 1 and row 0 is the
        // one picked.
        query(QStringLiteral("DELETE FROM `quick_desc`"));
        query(QStringLiteral("INSERT INTO `quick_desc` (`desc`) VALUES ('双层中空玻璃 \"5+9+5\"')"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        type("leHeight", "2000");
        type("leWidth", "1400");
        type("leCount", "1");
        field<QTextEdit>("teDesc")->setPlainText(QStringLiteral("已有描述"));
        field<QPushButton>("pbQuickDesc")->click();
        QuickDescUi* dock = form->findChild<QuickDescUi*>();
        QVERIFY(dock);
        QVERIFY(dock->isFloating());
        QVERIFY(dock->isVisible());
        QTreeView* view = dock->findChild<QTreeView*>();
        QVERIFY(view && view->model()->rowCount() == 1);
        const QModelIndex text = view->model()->index(0, 1);
        view->setCurrentIndex(text);
        // Emitting the view's signal runs the connected slots directly, without having to aim a
        // double click at the cell. The picked text is in column 1.
        emit view->doubleClicked(text);
        QVERIFY(!dock->isVisible());
        QCOMPARE(field<QTextEdit>("teDesc")->toPlainText(), QStringLiteral("已有描述\n双层中空玻璃 \"5+9+5\""));
        // A second click must show the window that hid itself after the pick; a new window would
        // make two children of this type.
        field<QPushButton>("pbQuickDesc")->click();
        QCOMPARE(form->findChildren<QuickDescUi*>().size(), 1);
        QVERIFY(dock->isVisible());
    }

    // Pricing by each rule, as a user would read it off the saved line.
    void pricing_data()
    {
        // `expected` reads quantity|unit|money as stored. Every row is typed with a hole of 2000
        // by 1400, two leaves and price 190; `size` is the finished size and `minimum` the least
        // area. With minimum 3.333 the quantity is stored as 3.33, but the money is 3.333 * 190 =
        // 633.27, not 3.33 * 190 = 632.70.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("door");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("suits");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("expected");
        // 2.0 m * 1.4 m = 2.8 square metres, and 2.8 * 190 = 532. The leaves do not count here.
        QTest::newRow("door hole") << "rbByDoorHole" << false << "2000*900*2"
                                   << "1"
                                   << "0"
                                   << "2.8|平方|532";
        // With 门 chosen instead of the hole the same size is taken once per leaf: 2.8 * 2 = 5.6,
        // and 5.6 * 190 = 1064.
        QTest::newRow("door: leaves count") << "rbByDoorHole" << true << "2000*900*2"
                                            << "1"
                                            << "0"
                                            << "5.6|平方|1064";
        // The minimum is applied to one suit before multiplying: 2.8 is raised to 3.5, then 3.5 *
        // 2 = 7 and 7 * 190 = 1330.
        QTest::newRow("hole below the minimum, two suits") << "rbByDoorHole" << false << "2000*900*2"
                                                           << "2"
                                                           << "3.5"
                                                           << "7|平方|1330";
        // The raised area is kept at the area precision; the money is the price of the minimum as typed.
        QTest::newRow("hole below a minimum of many decimals") << "rbByDoorHole" << false << "2000*900*2"
                                                               << "1"
                                                               << "3.333"
                                                               << "3.33|平方|633.27";
        // Two leaves at 190 make 380. The three suits do not multiply it, and the quantity stays 0
        // because no area is charged.
        QTest::newRow("leaves") << "rbByCount" << false << "2000*900*2"
                                << "3"
                                << "0"
                                << "0|平方|380";
        // The perimeter is that of the finished size, not of the hole: 2 * (2.0 + 0.9) = 5.8 m,
        // times two suits is 11.6 m, and 11.6 * 190 = 2204.
        QTest::newRow("perimeter") << "rbByOther" << false << "2000*900*2"
                                   << "2"
                                   << "0"
                                   << "11.6|米|2204";
        // Without a finished size there is no perimeter; the line is still stored, with quantity
        // and money 0.
        QTest::newRow("perimeter of no size") << "rbByOther" << false << ""
                                              << "1"
                                              << "0"
                                              << "0|米|0";
        // One leaf of 2.0 * 0.9 = 1.8 is raised to the minimum 2 before the leaves are counted: 2
        // * 2 = 4, and 4 * 190 = 760. Raising the total of 3.6 instead would leave it at 3.6.
        QTest::newRow("finished door raised per leaf") << "rbByProductDoor" << false << "2000*900*2"
                                                       << "1"
                                                       << "2"
                                                       << "4|平方|760";
    }
    void pricing()
    {
        QFETCH(QString, rule);
        QFETCH(bool, door);
        QFETCH(QString, size);
        QFETCH(QString, suits);
        QFETCH(QString, minimum);
        QFETCH(QString, expected);
        typeLine("2000", "1400", "2", "190", size);
        type("leSuitCount", suits);
        type("leAreaLimt", minimum);
        field<QRadioButton>(door ? "rbDoor" : "rbDoorHole")->setChecked(true);
        // The column holds the radio button's object name. The bytes from toLatin1() live until
        // the end of the statement, which is long enough for the lookup.
        field<QRadioButton>(rule.toLatin1().constData())->setChecked(true);
        click("pbSaveOrderItem");
        // The order itself has not been saved, so its line is looked up under the provisional id
        // the form holds for it.
        const QStringList stored
            = rows(QStringLiteral("SELECT `quantity`, `unit`, `money` FROM `order_item` WHERE `order_id` = ?"),
                { form->orderId() });
        // Comparing with a list of one also proves that the click stored exactly one line.
        QCOMPARE(stored, QStringList { expected });
        // The form is ready for the next line.
        QVERIFY(field<QLineEdit>("leHeight")->text().isEmpty());
        // A negative id means that the next save adds a line instead of changing the one just
        // stored.
        QVERIFY(form->currentLineId() < 0);
    }

    // Each attempt to save must check the fields anew: once the width is typed its mark goes away,
    // and the emptied price is marked instead. Neither attempt may leave a row behind.
    void missingInputStopsTheLine()
    {
        typeLine("2000", "", "2", "190");
        click("pbSaveOrderItem");
        QCOMPARE(field<QLineEdit>("leWidth")->styleSheet(), QStringLiteral("background-color: rgb(255, 176, 178);"));
        QCOMPARE(TestSupport::rowCount(QStringLiteral("order_item")), 0);
        type("leWidth", "1400");
        type("lePrice", "");
        click("pbSaveOrderItem");
        QVERIFY(field<QLineEdit>("leWidth")->styleSheet().isEmpty());
        QVERIFY(!field<QLineEdit>("lePrice")->styleSheet().isEmpty());
        QCOMPARE(TestSupport::rowCount(QStringLiteral("order_item")), 0);
    }

    // Every numeric field reads what it shows under the program's locale: group separators are taken, an
    // input the field cannot read stops the save with the field marked, and nothing is stored as 0.
    void numbersReadAsShown_data()
    {
        // A row fills either `stored`, as height|price|money|suits, or `marked`, as object
        // name|label of the field that must be refused. The test branches on whether `marked` is
        // empty.
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("suits");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("marked");
        QTest::newRow("plain") << "2000"
                               << "190"
                               << "1"
                               << "2000|190|532|1"
                               << "";
        // The separators are dropped and not read as a decimal point: 2000 by 1400 is 2.8, and 2.8
        // * 1200 = 3360.
        QTest::newRow("grouped") << "2,000"
                                 << "1,200"
                                 << "1"
                                 << "2000|1200|3360|1"
                                 << "";
        // 2.8 * 1200.5 = 3361.4 for one suit, 6722.8 for two.
        QTest::newRow("grouped decimal price") << "2000"
                                               << "1,200.5"
                                               << "2"
                                               << "2000|1200.5|6722.8|2"
                                               << "";
        // A separator must be followed by a full group of three digits. Here only two follow, so
        // the text is refused and not taken as 200.
        QTest::newRow("bad grouping in the height") << "2,00"
                                                    << "190"
                                                    << "1"
                                                    << ""
                                                    << "leHeight|高(mm)";
        // Four digits after the separator are refused just as two are, even though dropping the
        // comma would give 12500.
        QTest::newRow("a comma out of place in the height") << "1,2500"
                                                            << "190"
                                                            << "1"
                                                            << ""
                                                            << "leHeight|高(mm)";
        // A comma is no decimal sign in this locale, so this is neither 1.5 nor 15.
        QTest::newRow("bad grouping in the price") << "2000"
                                                   << "1,5"
                                                   << "1"
                                                   << ""
                                                   << "lePrice|单价(元)";
        // Nothing follows the separator, so the field is refused and not read as 2.
        QTest::newRow("trailing separator in the suits") << "2000"
                                                         << "190"
                                                         << "2,"
                                                         << ""
                                                         << "leSuitCount|门套数";
    }
    void numbersReadAsShown()
    {
        QFETCH(QString, height);
        QFETCH(QString, price);
        QFETCH(QString, suits);
        QFETCH(QString, stored);
        QFETCH(QString, marked);
        // Height and price are left empty here because the loop below enters them key by key. Key
        // presses pass through a field's validator, which QLineEdit::setText() bypasses.
        typeLine(QString(), "1400", "2", QString());
        // The height and price typed as a clerk types them, each field left by Tab.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // A widget has the focus only while its window is the active one, and the loop waits for
        // hasFocus().
        QApplication::setActiveWindow(form);
        for (const auto& [name, text] : { std::pair { "leHeight", height }, std::pair { "lePrice", price } }) {
            auto* line = field<QLineEdit>(name);
            line->setFocus();
            QTRY_VERIFY(line->hasFocus());
            QTest::keyClicks(line, text);
            // Leaving the field gives it the chance to react to the end of input, so the waits
            // make sure the focus has really moved before the next field is typed.
            QTest::keyClick(line, Qt::Key_Tab);
            QTRY_VERIFY(!line->hasFocus());
        }
        type("leSuitCount", suits);
        field<QRadioButton>("rbDoorHole")->setChecked(true);
        field<QRadioButton>("rbByDoorHole")->setChecked(true);
        // The formula reads the height the field shows.
        if (marked.isEmpty())
            QCOMPARE(form->script()->getHeight(), 2000);
        // The field refused is marked and named with what it holds.
        const QString name = marked.section('|', 0, 0);
        if (!marked.isEmpty())
            DialogAnswer::press("确定");
        // The answer is registered before this click, because a message box opened by the save
        // keeps the click from returning until it is closed.
        click("pbSaveOrderItem");
        if (!marked.isEmpty()) {
            // Read back from the field, since the message must quote what the field holds.
            const QString typed = field<QLineEdit>(name.toLatin1().constData())->text();
            // A whole-number field says it takes whole numbers; any other that the text is no number.
            const bool whole
                = qobject_cast<const QIntValidator*>(field<QLineEdit>(name.toLatin1().constData())->validator());
            // The validator decides the wording: a field with a QIntValidator is reported as
            // taking whole numbers only, any other field as holding no number. A field without a
            // validator gives a null cast and so the second text.
            const QString says = whole ? QStringLiteral("“%1”只能是整数:%2") : QStringLiteral("“%1”不是数字:%2");
            QVERIFY2(DialogAnswer::lastText().contains(says.arg(marked.section('|', 1), typed)),
                qPrintable(DialogAnswer::lastText()));
        }
        // The four values are spread over the line, its door and the door's extension, so one
        // joined row shows that all three were stored and linked.
        const QStringList row = rows(QStringLiteral("SELECT d.`height`, i.`price`, i.`money`, e.`suit_count` FROM "
                                                    "`order_item` i JOIN `door` d ON d.`order_item_id` = i.`id` "
                                                    "JOIN `door_ext` e ON e.`door_id` = d.`id`"));
        if (marked.isEmpty()) {
            QCOMPARE(row, QStringList { stored });
            return;
        }
        // A refused field must stop the whole line, with no part of it stored under a guessed or
        // zero value.
        QVERIFY(row.isEmpty());
        QCOMPARE(field<QLineEdit>(name.toLatin1().constData())->styleSheet(),
            QStringLiteral("background-color: rgb(255, 176, 178);"));
        // What was typed stays for the user to mend.
        QCOMPARE(field<QLineEdit>("lePrice")->text(), price);
        QCOMPARE(field<QLineEdit>("leHeight")->text(), height);
    }

    // A price and minimum area the formula sets are shown in full, so the line stores them as set.
    void formulaSetsFullValues()
    {
        // Both numbers have more than the six significant digits QString::number() gives by
        // default, which would show 12345.7 and 1.23457e+06. A line saved from such text would
        // carry a different price or minimum.
        form->script()->setPrice(12345.67);
        QCOMPARE(field<QLineEdit>("lePrice")->text(), QStringLiteral("12345.67"));
        form->script()->setAreaLimt(1234567.5);
        QCOMPARE(field<QLineEdit>("leAreaLimt")->text(), QStringLiteral("1234567.5"));
    }

    // The order's money is the sum of its lines rounded at the money precision.
    void orderMoneyRoundedAtMoneyPrecision()
    {
        // One leaf per line under the leaves rule makes the money equal to the price, so the lines
        // are worth 0.1 and 0.2. Added as doubles they give 0.30000000000000004; the order must
        // store 0.3.
        for (const char* price : { "0.1", "0.2" }) {
            typeLine("2000", "1400", "1", QString::fromLatin1(price));
            field<QRadioButton>("rbByCount")->setChecked(true);
            click("pbSaveOrderItem");
        }
        // Up to here the lines belong to an order that is not stored. The customer is filled in
        // before pbSave writes the order row itself.
        type("leCustomer", QStringLiteral("张三"));
        click("pbSave");
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `order`")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT `money_sum` FROM `order`")).toDouble(), 0.3);
    }

    // 确定 in the customer picker fills the order's customer with the selected one.
    void customerPickerOkPicks()
    {
        query(QStringLiteral("DELETE FROM `customer`"));
        query(QStringLiteral("INSERT INTO `customer` (`name`) VALUES ('李四')"));
        // The picker does not block: the click returns while it is open, so the test can find it
        // as a child of the form and work in it.
        click("pbBrowseCustomer");
        auto* picker = form->findChild<CustomerDlg*>();
        QVERIFY(picker);
        auto* view = picker->findChild<QTableView*>(QStringLiteral("view"));
        // Retried because the list may be filled only after the picker has opened. The table was
        // emptied above, so the one row is 李四.
        QTRY_COMPARE(view->model()->rowCount(), 1);
        view->setCurrentIndex(view->model()->index(0, 1));
        picker->findChild<QToolButton*>(QStringLiteral("tbOk"))->click();
        QCOMPARE(field<QLineEdit>("leCustomer")->text(), QStringLiteral("李四"));
        QVERIFY(!picker->isVisible());
    }

    // After each save the line list shows the saved lines as stored, every shown cell whole: a later line's
    // longer texts widen the columns fitted to the earlier ones, and a shorter one leaves them wide enough.
    void savedLinesShownWhole_data()
    {
        // Names and prices belong together by position, and the lines are saved in that order.
        // Both orders are tried, as columns fitted to the last line alone would cut off the longer
        // texts of an earlier one.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("prices");
        QTest::newRow("short, then long")
            << QStringList { "门", "特别加宽的双开平开门带上亮窗和下亮窗" } << QStringList { "1", "123456.78" };
        QTest::newRow("long, then short")
            << QStringList { "特别加宽的双开平开门带上亮窗和下亮窗", "门" } << QStringList { "123456.78", "1" };
    }
    void savedLinesShownWhole()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, prices);
        form->show();
        auto* view = field<QTableView>("orderItemView");
        const auto* lines = qobject_cast<const QSqlTableModel*>(view->model());
        QVERIFY(lines);
        // Columns are found by field name through the model's record, so the check does not depend
        // on their order in the view.
        const auto column = [&](const char* name) { return lines->record().indexOf(QLatin1String(name)); };
        for (int i = 0; i < names.size(); ++i) {
            typeLine("2000", "1400", "2", prices.at(i));
            // Replaces the name typeLine() has just typed, so it has to come after that call.
            field<QComboBox>("cbPdtName")->setEditText(names.at(i));
            click("pbSaveOrderItem");
            QCOMPARE(lines->rowCount(), i + 1);
            // Goes through all lines after each save, not just the new one, since a save could
            // also disturb what is shown for the earlier ones.
            for (int row = 0; row < lines->rowCount(); ++row) {
                const QStringList stored = rows(QStringLiteral("SELECT `name`, `price`, `money` FROM `order_item` "
                                                               "WHERE `id` = ?"),
                    { lines->index(row, column("id")).data() });
                // rows() returns one string per record with its values joined by '|'. The shown
                // cells are joined the same way to be compared.
                QCOMPARE(stored.size(), 1);
                QCOMPARE(QStringList({ lines->index(row, column("name")).data().toString(),
                                         QString::number(lines->index(row, column("price")).data().toDouble()),
                                         QString::number(lines->index(row, column("money")).data().toDouble()) })
                             .join(QLatin1Char('|')),
                    stored.first());
            }
            QString why;
            QVERIFY2(TestSupport::wholeOnScreen(*view, &why), qPrintable(why));
        }
    }

    // Deleting a stored line from the form asks first; 取消 keeps it.
    void deletingALineAsksFirst()
    {
        typeLine("2000", "1400", "2", "190");
        click("pbSaveOrderItem");
        QCOMPARE(TestSupport::rowCount(QStringLiteral("order_item")), 1);
        auto* view = field<QTableView>("orderItemView");
        view->setCurrentIndex(view->model()->index(0, 2));
        view->selectRow(0);
        // Registered before the click because the question holds it until answered. Rejecting the
        // dialog must leave the line in place.
        DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* d) { d->reject(); });
        click("tbDelOrderItem");
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(TestSupport::rowCount(QStringLiteral("order_item")), 1);
        // The line is selected again so that the second attempt does not depend on what the
        // cancelled one left selected.
        view->setCurrentIndex(view->model()->index(0, 2));
        view->selectRow(0);
        DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* d) {
            QVERIFY(d->findChild<QLabel*>() != nullptr);
            d->accept();
        });
        click("tbDelOrderItem");
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(TestSupport::rowCount(QStringLiteral("order_item")), 0);
    }

    // An order saved again from a window that loaded it keeps its additional costs and payments in its
    // money: every order save ends with the order's money computed from the stored rows.
    void orderSaveKeepsAdditionalCosts()
    {
        typeLine("2000", "1400", "2", "190");
        field<QRadioButton>("rbDoorHole")->setChecked(true);
        field<QRadioButton>("rbByDoorHole")->setChecked(true);
        click("pbSaveOrderItem");
        type("leCustomer", QStringLiteral("张三"));
        click("pbSave");
        const int orderId = scalar(QStringLiteral("SELECT MAX(`id`) FROM `order`")).toInt();
        // Written straight to the tables, so the form that saved the order knows nothing of the
        // cost or the payment.
        query(QStringLiteral("INSERT INTO `ext_cost` (`order_id`, `price`, `quantity`, `money`, `reason`) "
                             "VALUES (%1, 100, 1, 100, '运费')")
                  .arg(orderId));
        query(QStringLiteral("INSERT INTO `pay` (`order_id`, `pay_money`) VALUES (%1, 316)").arg(orderId));
        // Only a form that loads the order from the database shows whether a later save takes the
        // stored rows into account.
        delete form;
        form = new OrderForm;
        form->loadOrder(orderId);
        click("pbSave");
        // The line is worth 2.8 * 190 = 532; with the extra cost of 100 the order comes to 632.
        // The payment of 316 is half of that, hence the status 0.5.
        QCOMPARE(rows(QStringLiteral("SELECT `money_sum`, `money_get`, `pay_status` FROM `order` WHERE `id` = ?"),
                     { orderId }),
            QStringList { "632|316|0.5" });
        // init() does not empty these two tables, so the rows are removed here to keep them away
        // from later tests.
        query(QStringLiteral("DELETE FROM `ext_cost`"));
        query(QStringLiteral("DELETE FROM `pay`"));
    }

    // A line whose money its formula fixed, or priced by leaves without a finished size, comes back priced as
    // stored, and saving it again unchanged changes nothing, with stock taken out automatically or not.
    void lineKeepsItsStoredPricing_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("productSize");
        QTest::addColumn<bool>("stockOut");
        QTest::addColumn<QString>("money");
        // The amount of 500 differs from what either rule would give, 2 * 190 = 380 by leaves and
        // 2.8 * 190 = 532 by the hole. A line priced anew on loading would therefore show up. With
        // two leaves the fitting comes to 2 * 2 = 4 pieces.
        const QString fixed = QStringLiteral("设置金额(500); 输出配件('合页', 门扇数 * 2, '黑', 'A', '合页');");
        QTest::newRow("leaves, formula money") << "rbByCount" << fixed << "2000*900*2" << false << "500";
        QTest::newRow("leaves, formula money, stock out") << "rbByCount" << fixed << "2000*900*2" << true << "500";
        QTest::newRow("door hole, formula money, stock out")
            << "rbByDoorHole" << fixed << "2000*900*2" << true << "500";
        // No formula runs here. The leaves rule needs no finished size: 2 * 190 = 380.
        QTest::newRow("leaves, no finished size") << "rbByCount" << QString() << "" << false << "380";
        QTest::newRow("door hole, stock out")
            << "rbByDoorHole" << QStringLiteral("输出配件('合页', 3, '黑', 'A', '合页');") << "2000*900*2" << true
            << "532";
    }
    void lineKeepsItsStoredPricing()
    {
        QFETCH(QString, rule);
        QFETCH(QString, formula);
        QFETCH(QString, productSize);
        QFETCH(bool, stockOut);
        QFETCH(QString, money);
        g_auto_inventory_stock_out = stockOut;
        query(QStringLiteral("DELETE FROM `inventory`"));
        query(QStringLiteral("DELETE FROM `design`"));
        // Name, spec and colour match the fitting the formulas put out, and 100 pieces cover the 4
        // or 3 they ask for, so automatic stock-out has something to take.
        query(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `unit`, `quantity`, `warehouse`) "
                             "VALUES ('合页', 'A', '黑', '个', 100, '五金')"));
        typeLine("2000", "1400", "2", "190", productSize);
        field<QRadioButton>("rbDoorHole")->setChecked(true);
        field<QRadioButton>(rule.toLatin1().constData())->setChecked(true);
        if (!formula.isEmpty()) {
            QSqlQuery q;
            q.prepare(QStringLiteral("INSERT INTO `design` (`name`, `script`, `group`) VALUES ('平开门', ?, '门')"));
            // Bound and not pasted into the statement, because the formula contains single quotes.
            q.addBindValue(formula);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            // Opens the catalogue, so that there is a DesignDlg to find. Emitting its signal then
            // does what choosing the design there would do.
            form->selectDesign();
            emit form->findChild<DesignDlg*>()->designSelected(q.lastInsertId().toInt());
            QVERIFY(form->outItemModel()->rowCount() > 0);
            // The formula leaves the price as typed.
            type("lePrice", QStringLiteral("190"));
        }
        click("pbSaveOrderItem");
        const int id = scalar(QStringLiteral("SELECT MAX(`id`) FROM `order_item`")).toInt();
        QCOMPARE(scalar(QStringLiteral("SELECT `money` FROM `order_item` WHERE `id` = %1").arg(id)).toString(), money);
        // Confirms that stock was really taken out; otherwise the comparison of the stock tables
        // below would prove nothing.
        if (stockOut)
            QVERIFY(scalar(QStringLiteral("SELECT COUNT(*) FROM `stock_out_item`")).toInt() > 0);
        // Taken after the first save, so that it holds the stock movements as well as the line.
        const QStringList before = snapshot();

        // Another rule stands in the form when the stored line is loaded.
        field<QRadioButton>(rule == "rbByCount" ? "rbByProductDoor" : "rbByCount")->setChecked(true);
        // The rule chosen just above differs from the stored one, so the check below passes only
        // if loading the line sets the radio button.
        form->selectItemRow(0);
        QCOMPARE(form->currentLineId(), id);
        QVERIFY(field<QRadioButton>(rule.toLatin1().constData())->isChecked());
        click("pbSaveOrderItem");
        // An emptied height shows that the save went through. Without this check a refused save
        // would also leave the tables unchanged.
        QVERIFY(field<QLineEdit>("leHeight")->text().isEmpty());
        QCOMPARE(snapshot(), before);
    }

    // A stored line loaded into the editor comes back with every choice it was saved with, so that saving
    // it again unchanged changes nothing.
    void loadedLineSavesUnchanged_data()
    {
        // Between them the rows try all four pricing rules, both hole and door, rework, the
        // transom and a minimum area.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("door");
        QTest::addColumn<bool>("rework");
        QTest::addColumn<bool>("transom");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("price");
        QTest::newRow("door hole") << "rbByDoorHole" << false << false << false << "0"
                                   << "190";
        // The price has nine decimals, so any rounding on the way to the table, back to the field
        // or into the second save would be noticed.
        QTest::newRow("door, rework, transom") << "rbByDoorHole" << true << true << true << "0"
                                               << "190.123456789";
        // The hole of 2.8 is below this minimum, so the stored line depends on the minimum coming
        // back too.
        QTest::newRow("minimum area") << "rbByDoorHole" << false << false << false << "3.1"
                                      << "200";
        QTest::newRow("finished door with minimum") << "rbByProductDoor" << false << false << true << "1.5"
                                                    << "88.8";
        QTest::newRow("leaves") << "rbByCount" << true << false << false << "0"
                                << "190";
        QTest::newRow("perimeter") << "rbByOther" << false << true << false << "0"
                                   << "33.3";
    }
    void loadedLineSavesUnchanged()
    {
        QFETCH(QString, rule);
        QFETCH(bool, door);
        QFETCH(bool, rework);
        QFETCH(bool, transom);
        QFETCH(QString, minimum);
        QFETCH(QString, price);
        typeLine("2000", "1400", "2", price);
        field<QRadioButton>(door ? "rbDoor" : "rbDoorHole")->setChecked(true);
        field<QRadioButton>(rule.toLatin1().constData())->setChecked(true);
        field<QCheckBox>("cbBack")->setChecked(rework);
        field<QGroupBox>("gbUpWindow")->setChecked(transom);
        // The transom height is typed only when its group is checked.
        if (transom)
            type("leUpWindow", "400");
        type("leAreaLimt", minimum);
        field<QComboBox>("cbColor")->setCurrentText(QStringLiteral("黑"));
        // Saving a rework line asks for a reason in an input dialog, so the answer has to be
        // registered before the click.
        if (rework)
            DialogAnswer::handleNext<QInputDialog>([](QInputDialog* d) {
                d->setTextValue(QStringLiteral("尺寸错"));
                d->accept();
            });
        click("pbSaveOrderItem");
        const int id = scalar(QStringLiteral("SELECT MAX(`id`) FROM `order_item`")).toInt();
        const QStringList before = snapshot();

        // Another line's choices stand in the form when the stored one is loaded.
        field<QRadioButton>(door ? "rbDoorHole" : "rbDoor")->setChecked(true);
        // Together with the lines around it, this turns each choice away from its stored value. A
        // control that loading forgot to set would keep the wrong state and fail below.
        field<QRadioButton>(rule == "rbByCount" ? "rbByOther" : "rbByCount")->setChecked(true);
        field<QCheckBox>("cbBack")->setChecked(!rework);
        field<QGroupBox>("gbUpWindow")->setChecked(!transom);
        // No data row uses 9 as its minimum; if it survived the loading, the second save would
        // price the line by it.
        type("leAreaLimt", "9");
        form->selectItemRow(0);
        QCOMPARE(form->currentLineId(), id);
        // The edit button being checked shows the form is changing the stored line, not entering a
        // new one.
        QVERIFY(field<QToolButton>("tbEditOrderItem")->isChecked());
        QCOMPARE(field<QRadioButton>("rbDoor")->isChecked(), door);
        QCOMPARE(field<QRadioButton>(rule.toLatin1().constData())->isChecked(), true);
        QCOMPARE(field<QCheckBox>("cbBack")->isChecked(), rework);
        QCOMPARE(field<QGroupBox>("gbUpWindow")->isChecked(), transom);
        QCOMPARE(field<QLineEdit>("lePrice")->text(), price);
        QCOMPARE(field<QComboBox>("cbColor")->currentText(), QStringLiteral("黑"));

        // The question comes again on the second save, and it must offer the stored reason, so
        // that simply accepting it changes nothing.
        if (rework)
            DialogAnswer::handleNext<QInputDialog>([](QInputDialog* d) {
                QCOMPARE(d->textValue(), QStringLiteral("尺寸错"));
                d->accept();
            });
        click("pbSaveOrderItem");
        QCOMPARE(snapshot(), before);
    }

    // The cutting list of a new line is read again once when its formula has run (its rows shown) and once
    // when the line is saved (the next line's empty list), not on the way as well.
    void newLineListReadOncePerStep()
    {
        const int design = sizesAndTwoRowDesign();
        QVERIFY(design > 0);
        // Each time the list is read again the model is reset, so the resets are counted. The spy
        // starts after the sizes are typed, which keeps typing out of the count.
        QSignalSpy reads(form->outItemModel(), &QAbstractItemModel::modelReset);
        form->selectDesign();
        emit form->findChild<DesignDlg*>()->designSelected(design);
        QCOMPARE(form->outItemModel()->rowCount(), 2);
        QCOMPARE(reads.count(), 1);
        click("pbSaveOrderItem");
        // The rows were made for a line with a provisional negative id. A positive `order_item_id`
        // shows that they now belong to the stored line.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `out_item` WHERE `order_item_id` > 0")).toInt(), 2);
        QCOMPARE(form->outItemModel()->rowCount(), 0);
        // The count is cumulative: one reset for the formula run and one for the save.
        QCOMPARE(reads.count(), 2);
    }

    // Running the formula again first removes the rows the last run made. Should the server refuse
    // that, the user is told and the run waits: the list does not get the new rows beside the old.
    void formulaRunAgainWhenTheOldRowsStay()
    {
        const int design = sizesAndTwoRowDesign();
        QVERIFY(design > 0);
        form->selectDesign();
        emit form->findChild<DesignDlg*>()->designSelected(design);
        QCOMPARE(form->outItemModel()->rowCount(), 2);

        // The trigger makes the server reject every delete on the table, which is how the removal
        // of the old rows is made to fail. SQLSTATE 45000 is the general state for errors raised
        // by a statement's own SIGNAL.
        query(QStringLiteral("CREATE TRIGGER `refuse_row_delete` BEFORE DELETE ON `out_item` FOR EACH ROW SIGNAL "
                             "SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
        DialogAnswer::press("确定");
        form->selectDesign();
        emit form->findChild<DesignDlg*>()->designSelected(design);
        const QString message = DialogAnswer::lastText();
        // Dropped before anything is compared: a failing QCOMPARE returns at once and would leave
        // the trigger behind, where it would break the clearing in init() for later tests.
        query(QStringLiteral("DROP TRIGGER `refuse_row_delete`"));
        QCOMPARE(message, QStringLiteral("原有的材料没有删除,公式没有运行。"));
        // Four rows here would mean the run had added its new ones beside the old.
        QCOMPARE(form->outItemModel()->rowCount(), 2);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `out_item`")).toInt(), 2);

        // With the trigger gone the same run must work again and replace the two rows, so the
        // refusal has left nothing stuck in the form.
        emit form->findChild<DesignDlg*>()->designSelected(design);
        QCOMPARE(form->outItemModel()->rowCount(), 2);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `out_item`")).toInt(), 2);
    }

    // Notes typed into the cutting list come back on the rows a new run of the formula makes, each in the
    // place it was typed; a place left without a note stays without one.
    void formulaRunAgainKeepsTheNotes_data()
    {
        // One entry for each row the formula makes; an empty entry means that nothing is typed
        // there.
        QTest::addColumn<QStringList>("typed");
        QTest::newRow("first row noted") << QStringList { "先切", "" };
        QTest::newRow("second row noted") << QStringList { "", "后切" };
        QTest::newRow("both rows noted") << QStringList { "先切", "后切" };
    }
    void formulaRunAgainKeepsTheNotes()
    {
        QFETCH(QStringList, typed);
        const int design = sizesAndTwoRowDesign();
        QVERIFY(design > 0);
        form->selectDesign();
        emit form->findChild<DesignDlg*>()->designSelected(design);
        OutItemModel* list = form->outItemModel();
        QCOMPARE(list->rowCount(), 2);
        // Column 2 holds the name and column 7 the note. The names are kept to check that each
        // note returns to the same material, not merely to the same row number.
        const QStringList names { list->index(0, 2).data().toString(), list->index(1, 2).data().toString() };
        for (int row = 0; row < typed.size(); ++row)
            if (!typed.at(row).isEmpty())
                QVERIFY(list->setData(list->index(row, 7), typed.at(row)));

        // The typed notes belonged to rows the run removes: no message says they could not be stored.
        DialogScript noMessage;
        // The design is run a second time without opening the catalogue again, since the dialog
        // from the first run is still a child of the form.
        emit form->findChild<DesignDlg*>()->designSelected(design);
        QCOMPARE(noMessage.unexpected(), 0);
        QCOMPARE(list->rowCount(), 2);
        for (int row = 0; row < typed.size(); ++row) {
            QCOMPARE(list->index(row, 2).data().toString(), names.at(row));
            QCOMPARE(list->index(row, 7).data().toString(), typed.at(row));
        }
        // Reads the table itself, so a note that is only shown in the list but not stored would be
        // caught. Ordering by id gives the rows in the order they were inserted.
        QCOMPARE(rows(QStringLiteral("SELECT `name`, `note` FROM `out_item` ORDER BY `id`")),
            QStringList({ names.at(0) + "|" + typed.at(0), names.at(1) + "|" + typed.at(1) }));
    }

private:
    // Sizes typed for a new line, and the only design one whose formula makes two rows; its id, -1 when it
    // could not be stored.
    int sizesAndTwoRowDesign()
    {
        // The caller gets the form ready for a run but not yet run: the sizes are typed, because
        // the formula uses the number of leaves, and the design is stored but not chosen.
        query(QStringLiteral("DELETE FROM `design`"));
        typeLine("2000", "1400", "2", "190");
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO `design` (`name`, `script`, `group`) VALUES ('平开门', ?, '门')"));
        // Two output calls make the two rows: a fitting of 2 * 2 = 4 pieces and a profile of
        // length 1200, two of them. The text is bound because of its single quotes.
        q.addBindValue(QStringLiteral(
            "输出配件('合页', 门扇数 * 2, '黑', 'A', '合页'); 输出型材('边框', 1200, 2, '黑', 'A', '合页');"));
        if (!q.exec()) {
            qWarning("design not stored: %s", qPrintable(q.lastError().text()));
            return -1;
        }
        return q.lastInsertId().toInt();
    }
};

// With QtWidgets linked in, QTEST_MAIN creates a QApplication, which the form and its dialogs
// need.
QTEST_MAIN(TestOrderEntry)
#include "tst_orderentry.moc"
