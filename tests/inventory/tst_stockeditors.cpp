/*
 * Drives the stock-in and stock-out editors, the item picker and the records docks through their
 * widgets, then reads the database back and compares quantities, money and codes with figures
 * worked out by hand. Before each test the stock is emptied and two items are added, a with 100 in
 * stock and b with 50, and most expected numbers start from there. Modal dialogs block their
 * caller, so a test queues the answer first and then triggers the action that opens the dialog.
 * The same program has a second role: started with STOCK_EDITOR in its environment it runs no
 * tests, but writes, changes and deletes documents as one of two competing processes.
 */
#include "floatingdock.h"
#include "inventorymodel.h"
#include "inventorytest.h"
#include "inventoryview.h"
#include "itemselectform.h"
#include "itemselectpanel.h"
#include "lockholder.h"
#include "retryingtransaction.h"
#include "rowtest.h"
#include "sessionsettings.h"
#include "stockdocuments.h"
#include "stockinform.h"
#include "stockinitemmodel.h"
#include "stockinmodel.h"
#include "stockinpanel.h"
#include "stockinview.h"
#include "stockoutform.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"
#include "stockoutpanel.h"
#include "stockoutview.h"
#include "transactionguard.h"
#include "usermodel.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace InventoryTest;

namespace {
// Read once at program start, so documents dated by the tests and the code prefixes expected from
// them use one day.
const QDate kToday = QDate::currentDate();

// Builds an unstored line. It has no parent, so a caller that passes it straight to StockDocuments
// deletes it itself, while the tests leave lines added to an editor to that editor.
StockInItemModel* inLine(int item, double quantity, double price = 10, const QString& note = QString())
{
    auto* line = new StockInItemModel(static_cast<QObject*>(nullptr));
    line->inventory_id = item;
    line->name = QStringLiteral("框料");
    line->quantity = quantity;
    line->price = price;
    // The plain product, not rounded: rounding to the money precision is left to the code under
    // test.
    line->money = price * quantity;
    line->note = note;
    return line;
}

// The stock-out counterpart of inLine. Its default price is 12 instead of 10, so money computed
// from the wrong kind of line shows up in a comparison.
StockOutItemModel* outLine(int item, double quantity, double price = 12)
{
    auto* line = new StockOutItemModel(static_cast<QObject*>(nullptr));
    line->inventory_id = item;
    line->name = QStringLiteral("框料");
    line->quantity = quantity;
    line->price = price;
    line->money = price * quantity;
    line->out_item_id = -1;
    return line;
}

// One workstation of the two-connection test: writes and changes documents over the same two items.
int runEditor()
{
    // No widgets are used in this role, so a core application is enough. QCoreApplication keeps a
    // reference to argc, so the int behind it has to outlive the object.
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    // Each step that can fail returns its own exit code, from 2 here to 7 at the deletions, so the
    // parent's comparison with 0 shows how far this process came.
    if (!TestSupport::openWorkstationDb())
        return 2;
    // initTestCase does not run in this process, so the precisions are set here before the first
    // save.
    g_money_precision = 2;
    g_length_precision = 2;
    // The ids come from the parent process, which created the items. An unset variable reads as 0,
    // and with EDITOR_ROUNDS unset the loop would not run at all.
    const int a = qEnvironmentVariableIntValue("EDITOR_A");
    const int b = qEnvironmentVariableIntValue("EDITOR_B");
    for (int round = 0; round < qEnvironmentVariableIntValue("EDITOR_ROUNDS"); ++round) {
        // A stock-in of A +2 and B +1, then changed: A's line taken out, B +1 more.
        StockInModel in(-1);
        in.in_date = kToday;
        // A comes first here and B first in the stock-out below, so saves that run at the same
        // time name the shared items in different orders.
        QList<StockInItemModel*> lines { inLine(a, 2), inLine(b, 1) };
        QList<StockInItemModel*> removed;
        QString error;
        if (!StockDocuments::saveStockIn(in, lines, removed, true, &error))
            return 3;
        // Taking the line out gives A its 2 back, and the new line adds 1 to B. After the second
        // save this document has moved A by 0 and B by 2.
        removed << lines.takeFirst();
        lines << inLine(b, 1);
        // The flag is false because the first save stored the document. The same object is passed
        // again, so it must still carry the id that save gave it.
        if (!StockDocuments::saveStockIn(in, lines, removed, false, &error))
            return 4;
        qDeleteAll(lines);
        // A stock-out of A -1 and B -1.
        StockOutModel out(-1);
        out.out_date = kToday;
        // With the stock-in above, one round leaves A at 2 - 2 - 1 = -1 and B at 1 + 1 - 1 = +1.
        QList<StockOutItemModel*> outs { outLine(b, 1), outLine(a, 1) };
        QList<StockOutItemModel*> none;
        if (!StockDocuments::saveStockOut(out, outs, none, true, &error))
            return 5;
        qDeleteAll(outs);
        // A stock-in and a stock-out over both items, deleted again: their stock goes back.
        StockInModel spareIn(-1);
        spareIn.in_date = kToday;
        QList<StockInItemModel*> spareInLines { inLine(b, 4), inLine(a, 3) };
        QList<StockOutItemModel*> spareOutLines { outLine(a, 2), outLine(b, 1) };
        StockOutModel spareOut(-1);
        spareOut.out_date = kToday;
        // The stock-out is tried only if the stock-in was stored. The result is kept in a variable
        // so that both lists of lines are freed before the function returns on a failure.
        const bool stored = StockDocuments::saveStockIn(spareIn, spareInLines, removed, true, &error)
            && StockDocuments::saveStockOut(spareOut, spareOutLines, none, true, &error);
        qDeleteAll(spareInLines);
        qDeleteAll(spareOutLines);
        if (!stored)
            return 6;
        // Deleted in the reverse of the order they were written, the stock-out first. Together
        // they gave A 3 - 2 and B 4 - 1, so a deletion that returned too little or too much would
        // shift the totals the parent checks.
        if (StockDocuments::removeStockOut(spareOut.id) != StockDocuments::Removed
            || StockDocuments::removeStockIn(spareIn.id) != StockDocuments::Removed)
            return 7;
    }
    // Reached only when all rounds went through, which is what the parent takes exit code 0 to
    // mean.
    return 0;
}
}

// The stock document editors: the quantity entry, saves checked against hand-computed ledgers, a
// save that fails half-way, deletion of both kinds of document, and two workstations at once.
class TestStockEditors : public QObject {
    Q_OBJECT

    int a = -1;
    // Like a, an item id that init renews before each test, so neither may be kept from one test
    // to the next.
    int b = -1;

    // The row must exist: topLevelItem returns null for one that does not, and the result is used
    // unchecked.
    static QString cell(QTreeWidget* table, int row, int column) { return table->topLevelItem(row)->text(column); }

private slots:
    // A failed QVERIFY2 returns from the function, so the user is loaded only once the database
    // has been set up, and QtTest then runs none of the tests.
    void initTestCase()
    {
        QString error;
        QVERIFY2(setUp(&error), qPrintable(error));
        UserModel::currentUser()->loadByName(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Both items come from the same Item object, so b differs from a only in the name and quantity
    // set in between. Other columns, such as the price of 12 that ledgers relies on, are equal.
    void init()
    {
        clearStock();
        Item i;
        a = addItem(i);
        i.name = QStringLiteral("扇料");
        i.quantity = 50;
        b = addItem(i);
    }
    // QtTest runs this after each test function and data row, so an unsettled dialog answer is
    // reported against the test that queued it instead of disturbing the next one.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    // The conversion between metres, kilograms and bars shows six significant digits, without the noise
    // of its division and never in exponent form; the quantity is what the field shows.
    void conversionTable_data()
    {
        // Length is the metres in one bar and weight the kilograms of one bar. Every conversion
        // can be worked out from these two.
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("weight");
        // Positions in the two combo boxes: 0 is metres, 1 is kilograms and 2 is bars.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("tip");
        // 12 metres at 6 metres a bar make 2 bars.
        QTest::newRow("metres to bars") << 6.0 << 4.5 << 0 << 2 << "12"
                                        << "2" << 2.0 << "提示";
        // 3 bars at 4.5 kilograms each weigh 13.5.
        QTest::newRow("bars to kilograms") << 6.0 << 4.5 << 2 << 1 << "3"
                                           << "13.5" << 13.5 << "提示";
        // Goes through bars: 9 / 4.5 = 2 bars, and 2 * 6 = 12 metres.
        QTest::newRow("kilograms to metres") << 6.0 << 4.5 << 1 << 0 << "9"
                                             << "12" << 12.0 << "提示";
        QTest::newRow("kilograms to bars") << 6.0 << 4.5 << 1 << 2 << "9"
                                           << "2" << 2.0 << "提示";
        // 4 / 6 has no end in decimals. The expected quantity is the rounded 0.666667 and not 2/3,
        // which proves that the value is read from the field and not from the unrounded division.
        QTest::newRow("two thirds") << 6.0 << 4.5 << 0 << 2 << "4"
                                    << "0.666667" << 0.666667 << "提示";
        // General formatting with six digits would turn this into 1e+06, so the row fails if the
        // digits are limited by that alone.
        QTest::newRow("a million") << 1.0 << 1.0 << 2 << 0 << "1000000"
                                   << "1000000" << 1e6 << "提示";
        // With equal measures the entered 5 is not copied over: the quantity becomes 0 and the
        // status line says that nothing is converted.
        QTest::newRow("same measure") << 6.0 << 4.5 << 0 << 0 << "5"
                                      << "0" << 0.0 << "不转换";
        // Kilograms to bars needs only the weight, 9 / 4.5, yet the zero length is refused as
        // well. The quantity field is emptied, so an earlier figure cannot be taken for a result.
        QTest::newRow("zero length") << 0.0 << 4.5 << 1 << 2 << "9"
                                     << "" << 0.0 << "长度或支重有误";
        // Here the zero would be the divisor. The outcome is the same message and an empty field,
        // not infinity.
        QTest::newRow("zero weight") << 6.0 << 0.0 << 1 << 2 << "9"
                                     << "" << 0.0 << "长度或支重有误";
        // The comma is read as a thousands separator: 2,000 bars of 6 metres are 12000 metres, and
        // the result is shown without grouping.
        QTest::newRow("grouped input") << 6.0 << 4.5 << 2 << 0 << "2,000"
                                       << "12000" << 12000.0 << "提示";
    }
    void conversionTable()
    {
        QFETCH(double, length);
        QFETCH(double, weight);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, input);
        // Declared before the form, so the item the form is given a pointer to outlives it.
        InventoryModel item(-1);
        item.name = QStringLiteral("框料");
        item.length = length;
        item.weight_rate = weight;
        // Ten significant digits, to show that the stock on hand is displayed in full and does not
        // fall under the six-digit limit of the conversion.
        item.quantity = 1234567.125;
        ItemSelectForm form;
        form.setItem(&item);
        QCOMPARE(form.leNowQuantity->text(), QString("1234567.125"));
        // No row expects 7, so a conversion that left the field alone would fail in each of them,
        // including those expecting 0 or nothing.
        form.leQuantity->setText(QStringLiteral("7"));
        form.cbFrom->setCurrentIndex(from);
        form.cbTo->setCurrentIndex(to);
        // The input goes in last, when both measures are chosen. setText emits textChanged but not
        // textEdited, so the conversion must not depend on the latter.
        form.leInput->setText(input);
        QTEST(form.leQuantity->text(), "shown");
        QTEST(form.quantity(), "quantity");
        QTEST(form.lStatus->text(), "tip");
    }

    void quantityEntryRefusesZero()
    {
        ItemSelectForm form;
        form.show();
        for (const QString& nothing : { QString(), QStringLiteral("0") }) {
            form.leQuantity->setText(nothing);
            // The colour of the previous pass is removed, so the second refusal has to set it
            // again to be seen.
            form.leQuantity->setStyleSheet(QString());
            form.pbOk->click();
            QVERIFY(form.isVisible());
            // The refused field is marked with a light red, and the form stays open for another
            // entry.
            QVERIFY(form.leQuantity->styleSheet().contains("255, 176, 178"));
        }
        // Only an empty or zero quantity is refused. A negative one closes the form as accepted
        // and keeps its sign.
        form.leQuantity->setText(QStringLiteral("-2"));
        form.pbOk->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.quantity(), -2.0);
    }

    // A stock-in from the item list opens the quantity entry only for an item the user picked: a row
    // that is merely current (as a list's first row is once it has the focus) opens the picker alone,
    // and a pick there opens the quantity entry.
    void stockInWaitsForAPick()
    {
        InventoryView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // NoUpdate moves the current index without selecting anything, which gives a row that is
        // current but not picked.
        view.selectionModel()->setCurrentIndex(view.model()->index(0, 0), QItemSelectionModel::NoUpdate);
        {
            // A script with no answers, used as a recorder: any dialog that opens during this
            // block shows in its counts. The block ends it before the first real answer is queued.
            DialogScript nothing;
            view.addStockIn();
            QVERIFY(view.stockInEditor()->isVisible());
            // The picker may not exist yet when addStockIn returns, so the pointer is tested
            // before its visibility and the whole condition is polled.
            QTRY_VERIFY(view.stockInEditor()->picker() && view.stockInEditor()->picker()->isVisible());
            QCOMPARE(nothing.unexpected(), 0);
            QVERIFY(nothing.seenClasses().isEmpty());
        }
        ItemSelectPanel* picker = view.stockInEditor()->picker();
        // Queued before the row is selected, because the quantity entry opens from within that
        // selection and has to be closed from outside the blocked call.
        DialogAnswer::handleNext<ItemSelectForm>([](ItemSelectForm* f) { f->pbCancel->click(); });
        picker->selectRowById(b);
        QVERIFY(DialogAnswer::settled());
        view.stockInEditor()->hide();
        // A row the user selected is picked: the quantity entry opens for it at once.
        view.selectRow(0);
        QString asked;
        DialogAnswer::handleNext<ItemSelectForm>([&asked](ItemSelectForm* f) {
            asked = f->findChild<QLineEdit*>(QStringLiteral("leName"))->text();
            f->pbCancel->click();
        });
        view.addStockIn();
        QVERIFY(DialogAnswer::settled());
        // The order of the list is not fixed by this test, so row 0 may be either of the two
        // items. What counts is that the entry opened for a real one.
        QVERIFY2(asked == "框料" || asked == "扇料", qPrintable(asked));
    }

    // A stock-in or stock-out started from the item list of a warehouse: the editor names that warehouse and
    // opens the quantity entry for the item picked in the list.
    void fromTheItemListWithItsWarehouse_data()
    {
        // True starts a stock-in and false a stock-out. The expectations are the same for both.
        QTest::addColumn<bool>("in");
        QTest::newRow("stock-in") << true;
        QTest::newRow("stock-out") << false;
    }
    void fromTheItemListWithItsWarehouse()
    {
        QFETCH(bool, in);
        // A third item, the only one in its warehouse. Filtering by that warehouse must leave a
        // single row, so row 0 is known to be this item.
        Item other;
        other.name = QStringLiteral("玻璃");
        other.warehouse = QStringLiteral("辅料");
        addItem(other);
        InventoryView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.filterByWarehouse(QStringLiteral("辅料"));
        QCOMPARE(view.model()->rowCount(), 1);
        view.selectRow(0);
        QString asked;
        DialogAnswer::handleNext<ItemSelectForm>([&asked](ItemSelectForm* f) {
            asked = f->findChild<QLineEdit*>(QStringLiteral("leName"))->text();
            f->pbCancel->click();
        });
        if (in)
            view.addStockIn();
        else
            view.addStockOut();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(asked, QString("玻璃"));
        // The two editor classes are different pointer types, so one side is cast to QDialog to
        // give the conditional a common type.
        QDialog* editor = in ? static_cast<QDialog*>(view.stockInEditor()) : view.stockOutEditor();
        QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("leCurrentWh"))->text(), QString("辅料"));
    }

    // A floating picker opens beside the window that asked for it, whole inside the screen.
    void placedBeside_data()
    {
        // The sides are worked out for a picker of 400 by 300 on a screen 800 wide.
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QString>("side");
        // The owner covers 0 to 299, which leaves 500 pixels on its right, enough for the picker's
        // 400.
        QTest::newRow("room on the right") << QRect(0, 40, 300, 200) << "right";
        // The owner ends at the screen's right edge, and the 500 pixels before it hold the picker.
        QTest::newRow("room on the left only") << QRect(500, 40, 300, 200) << "left";
        // The owner takes the full width, so the picker can stay inside the screen only by
        // covering part of it.
        QTest::newRow("no room either side") << QRect(0, 0, 800, 600) << "over";
        // Level with the owner's top at 500, the picker would need a screen 800 high. On a lower
        // one it has to move up, and still goes to the right.
        QTest::newRow("owner below the screen's end") << QRect(0, 500, 300, 200) << "right";
    }
    void placedBeside()
    {
        QFETCH(QRect, owner);
        QFETCH(QString, side);
        QWidget form;
        form.setGeometry(owner);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect area = form.screen()->availableGeometry();
        QVERIFY2(area.width() >= 800, "the offscreen screen is smaller than the fixture's");
        QWidget picker(&form, Qt::Tool);
        picker.resize(400, 300);
        // Shown before it is placed, because a window's frame geometry includes its frame only
        // once the window is on the screen.
        picker.show();
        placeBeside(&picker, &form);
        const QRect placed = picker.frameGeometry();
        const QRect beside = form.frameGeometry();
        QVERIFY2(area.contains(placed),
            qPrintable(QStringLiteral("%1,%2 %3x%4")
                           .arg(placed.x())
                           .arg(placed.y())
                           .arg(placed.width())
                           .arg(placed.height())));
        // QRect::right() is the last pixel inside, left + width - 1. For the owner at 0 with width
        // 300 it is 299, so a picker that touches without overlapping starts at 300.
        if (side == "right")
            QCOMPARE(placed.left(), beside.right() + 1);
        else if (side == "left")
            QCOMPARE(placed.right(), beside.left() - 1);
        else
            QVERIFY(placed.intersects(beside));
    }

    // The stock-in form's picker opens beside the form, inside the screen, wherever the form is.
    void pickerOpensBesideTheForm()
    {
        StockInForm editor;
        editor.newStockIn();
        editor.setGeometry(10, 30, 360, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // No item has the id 0, so this opens the picker without a quantity entry, and no dialog
        // answer is queued.
        editor.selectItem(0);
        ItemSelectPanel* picker = editor.picker();
        QTRY_VERIFY(picker && picker->isVisible());
        const QRect area = editor.screen()->availableGeometry();
        QVERIFY(area.contains(picker->frameGeometry()));
        QCOMPARE(picker->frameGeometry().top(), editor.frameGeometry().top());
        // An overlap is accepted only when the two widths together exceed the screen and cannot be
        // laid side by side.
        QVERIFY(!picker->frameGeometry().intersects(editor.frameGeometry())
            || picker->width() + editor.width() > area.width());
        // Shown again after the form moved, it follows the form.
        picker->hide();
        editor.move(20, 60);
        editor.selectItem(0);
        // The pointer taken earlier is used again: hiding the picker does not destroy it, and the
        // editor shows the same one.
        QTRY_VERIFY(picker->isVisible());
        QCOMPARE(picker->frameGeometry().top(), editor.frameGeometry().top());
        QVERIFY(area.contains(picker->frameGeometry()));
    }

    // The picker opens the quantity entry for the item and hands over an unstored line at the item's
    // price; the editor shows the lines' money at the money precision and stores the sum.
    void pickedLinesAndMoney()
    {
        // A price with more decimals than the money precision: 3 * 3.3333 = 9.9999, which rounds
        // to 10.00, so the line's exact money and the displayed money can be told apart.
        run("UPDATE `inventory` SET `price_in` = 3.3333 WHERE `id` = ?", { a });
        StockInForm editor;
        editor.newStockIn();
        editor.show();
        DialogAnswer::handleNext<ItemSelectForm>([](ItemSelectForm* f) {
            f->leQuantity->setText(QStringLiteral("3"));
            f->pbOk->click();
        });
        editor.selectItem(a);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(editor.lines().size(), 1);
        const StockInItemModel* line = editor.lines().first();
        // An id of -1 marks a line that has not been stored.
        QCOMPARE(line->id, -1);
        QCOMPARE(line->quantity, 3.0);
        QCOMPARE(line->price, 3.3333);
        // The line keeps 9.9999. Rounding happens in the table cell and in the document's money
        // field checked next.
        QCOMPARE(line->money, 3.3333 * 3);
        QCOMPARE(cell(editor.view, 0, 7), QString("10.00"));
        QCOMPARE(editor.leMoney->text(), QString("10.00"));
        // The picker stays open after a pick, so further items can be added. Only the save below
        // closes it together with the editor.
        QVERIFY(editor.picker()->isVisible());
        editor.pbSave->click();
        QCOMPARE(quantity(a), 103.0);
        // The document stores the rounded sum of 10, not the line's 9.9999.
        QCOMPARE(value("SELECT `money` FROM `stock_in`").toDouble(), 10.0);
        QCOMPARE(value("SELECT `code` FROM `stock_in`").toString(), kToday.toString("yyyyMMdd") + "-1");
        QVERIFY(!editor.isVisible());
        QVERIFY(!editor.picker()->isVisible());
    }

    // The editor proposes the sum of its lines, here 2 * 12 = 24.00. An amount typed over it is
    // what the document stores, while the stock still moves by the line's quantity.
    void typedMoneyIsStored()
    {
        StockOutForm editor;
        editor.newStockOut();
        QCOMPARE(editor.cbType->currentText(), QString("销售出库"));
        editor.addStockOutItem(outLine(a, 2));
        QCOMPARE(editor.leMoney->text(), QString("24.00"));
        // keyClicks goes through the line edit as a user's typing does, with validation and
        // textEdited, which setText would bypass. A letter is tried first, and the field is then
        // emptied before the real amount.
        QTest::keyClicks(editor.leMoney, QStringLiteral("x"));
        editor.leMoney->clear();
        QTest::keyClicks(editor.leMoney, QStringLiteral("20.5"));
        editor.pbSave->click();
        QCOMPARE(value("SELECT `money` FROM `stock_out`").toDouble(), 20.5);
        // The type preselected for a new stock-out is stored although nobody touched the combo
        // box.
        QCOMPARE(value("SELECT `out_type` FROM `stock_out`").toString(), QString("销售出库"));
        QCOMPARE(quantity(a), 98.0);
    }

    // 重置 empties the code field; a document saved so still takes the next code of its day.
    void savedAfterResetTakesACode_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("stock-in") << "in";
        QTest::newRow("stock-out") << "out";
    }
    void savedAfterResetTakesACode()
    {
        QFETCH(QString, kind);
        const bool in = kind == "in";
        const QString day = kToday.toString("yyyyMMdd");
        // Two rounds with new editors each time, so the second code can only follow from what the
        // first round stored.
        for (int round = 1; round <= 2; ++round) {
            StockInForm inEditor;
            StockOutForm outEditor;
            in ? inEditor.newStockIn() : outEditor.newStockOut();
            (in ? inEditor.pbReset : outEditor.pbReset)->click();
            QVERIFY((in ? inEditor.leCode : outEditor.leCode)->text().isEmpty());
            if (in)
                inEditor.addStockInItem(inLine(a, 1));
            else
                outEditor.addStockOutItem(outLine(a, 1));
            (in ? inEditor.pbSave : outEditor.pbSave)->click();
        }
        const QString table = in ? "stock_in" : "stock_out";
        // COALESCE makes a null code count as empty too, so neither form of a missing code slips
        // through.
        QCOMPARE(value(QString("SELECT COUNT(*) FROM `%1` WHERE COALESCE(`code`, '') = ''").arg(table)).toInt(), 0);
        // Stock-out codes of a day start at 2.
        const int first = in ? 1 : 2;
        // The codes are joined in the order of saving. Two stock-ins give the day with -1 and then
        // -2, two stock-outs the day with -2 and then -3.
        QCOMPARE(value(QString("SELECT GROUP_CONCAT(`code` ORDER BY `id`) FROM `%1`").arg(table)).toString(),
            QString("%1-%2,%1-%3").arg(day).arg(first).arg(first + 1));
    }

    // Each row: what the editor does to a document, and the item quantities afterwards, by hand.
    void ledgers_data()
    {
        QTest::addColumn<QString>("kind");
        // 0 saves once, 1 reopens the document and removes its first line, 2 reopens it and adds 1
        // of a, and 3 removes the first line before anything was saved.
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("quantityA");
        QTest::addColumn<double>("quantityB");
        // 100 + 5 and 50 + 2.5. The removal rows return to 100 because the 5 is taken back, or was
        // never stored, and the added line makes 100 + 5 + 1 = 106.
        QTest::newRow("in: two lines") << "in" << 0 << 105.0 << 52.5;
        QTest::newRow("in: stored line removed") << "in" << 1 << 100.0 << 52.5;
        QTest::newRow("in: line added to stored") << "in" << 2 << 106.0 << 52.5;
        QTest::newRow("in: unsaved line removed") << "in" << 3 << 100.0 << 52.5;
        // The same steps with the sign turned: 100 - 5 = 95, back to 100 on removal, and 100 - 5 -
        // 1 = 94 with the added line.
        QTest::newRow("out: two lines") << "out" << 0 << 95.0 << 47.5;
        QTest::newRow("out: stored line removed") << "out" << 1 << 100.0 << 47.5;
        QTest::newRow("out: line added to stored") << "out" << 2 << 94.0 << 47.5;
        QTest::newRow("out: unsaved line removed") << "out" << 3 << 100.0 << 47.5;
    }
    void ledgers()
    {
        QFETCH(QString, kind);
        QFETCH(int, step);
        const bool in = kind == "in";
        StockInForm inEditor;
        StockOutForm outEditor;
        const auto add = [&](int item, double q) {
            if (in)
                inEditor.addStockInItem(inLine(item, q));
            else
                outEditor.addStockOutItem(outLine(item, q));
        };
        // The delete button works on the current row, so the row is made current first.
        const auto removeRow = [&](int row) {
            QTreeWidget* view = in ? inEditor.view : outEditor.view;
            view->setCurrentItem(view->topLevelItem(row));
            (in ? inEditor.tbDel : outEditor.tbDel)->click();
        };
        const auto save = [&]() { (in ? inEditor.pbSave : outEditor.pbSave)->click(); };
        in ? inEditor.newStockIn() : outEditor.newStockOut();
        // a goes in first, so its line is row 0, the one the removal steps take out.
        add(a, 5);
        if (step == 3)
            removeRow(0);
        add(b, 2.5);
        save();
        if (step == 1 || step == 2) {
            // The tables were emptied before this row and one document was saved, so the query
            // needs no condition to find it.
            const int id = value(in ? "SELECT `id` FROM `stock_in`" : "SELECT `id` FROM `stock_out`").toInt();
            in ? inEditor.editStockIn(id) : outEditor.editStockOut(id);
            if (step == 1)
                removeRow(0);
            else
                add(a, 1);
            save();
            // A second save of the same document moves nothing again.
            in ? inEditor.editStockIn(id) : outEditor.editStockOut(id);
            save();
        }
        QTEST(quantity(a), "quantityA");
        QTEST(quantity(b), "quantityB");
        // The item's money follows its quantity at 12 a unit in both directions, even for stock-in
        // lines priced at 10. After the first row it is 105 * 12 = 1260.
        QCOMPARE(money(a), quantity(a) * 12);
    }

    // A save that fails at its last step stores nothing: the new line's stock, the document's
    // changes and the removals all stay undone, and the editor keeps its lines for another try.
    void saveFailingHalfWayChangesNothing_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("new document") << false;
        QTest::newRow("stored document") << true;
    }
    void saveFailingHalfWayChangesNothing()
    {
        QFETCH(bool, stored);
        StockInForm editor;
        editor.newStockIn();
        if (stored) {
            // The stored case begins with a at 101 and b at 51. Its second line, that of b, is
            // then taken out of the editor, so the failing save has a removal to undo as well.
            editor.addStockInItem(inLine(a, 1));
            editor.addStockInItem(inLine(b, 1));
            editor.pbSave->click();
            const int id = value("SELECT `id` FROM `stock_in`").toInt();
            editor.editStockIn(id);
            editor.view->setCurrentItem(editor.view->topLevelItem(1));
            editor.tbDel->click();
        }
        // Taken after the preparation and before the failing save. The table of codes is included,
        // so whatever the save did there must be undone too.
        const QStringList before = RowTest::snapshot({ "inventory", "stock_in", "stock_in_item", "stock_code" });
        editor.leNote->setText(QStringLiteral("改过"));
        editor.addStockInItem(inLine(a, 4));
        // Too long for the line's note column: the last line fails after the others were written.
        editor.addStockInItem(inLine(b, 2, 10, QString(40, QLatin1Char('x'))));
        DialogAnswer::press("确定");
        editor.pbSave->click();
        QVERIFY(DialogAnswer::lastText().contains("保存出错"));
        QCOMPARE(RowTest::snapshot({ "inventory", "stock_in", "stock_in_item", "stock_code" }), before);
        // The stored case holds the line it kept and the two new ones, the other case just the two
        // new ones.
        QCOMPARE(editor.lines().size(), stored ? 3 : 2);
        // Had the failed save left an id on the line, the next try would take it for a stored line
        // although no such row exists.
        QCOMPARE(editor.lines().last()->id, -1);
        QCOMPARE(editor.leNote->text(), QString("改过"));
        // Mended, the same editor saves it all once.
        editor.lines().last()->note.clear();
        editor.pbSave->click();
        // Stored case: 100 + 1 + 4 = 105. New document: 100 + 4 = 104.
        QCOMPARE(quantity(a), stored ? 105.0 : 104.0);
        // Both cases end at 52, by different ways: 50 + 1 - 1 + 2 with the stored line removed,
        // and 50 + 2 without it.
        QCOMPARE(quantity(b), stored ? 52.0 : 52.0);
        QCOMPARE(count("stock_in"), 1);
        QCOMPARE(value("SELECT `note` FROM `stock_in`").toString(), QString("改过"));
    }

    // Another workstation holds the line taken out of a stored document until the save met it twice: the
    // first try, which had already written the header and the changed line and moved their stock, is rolled
    // back, and the next try stores the same edits again, the line's stock moved once, by what it changed.
    void retriedSaveStoresItsEditsOnce()
    {
        StockInForm editor;
        editor.newStockIn();
        editor.addStockInItem(inLine(a, 1));
        editor.addStockInItem(inLine(b, 1));
        editor.pbSave->click();
        const int id = value("SELECT `id` FROM `stock_in`").toInt();
        // Read before the editor drops the line, since the lock below is taken on exactly this
        // row.
        const int lineOfB = value("SELECT `id` FROM `stock_in_item` WHERE `inventory_id` = ?", { b }).toInt();
        editor.editStockIn(id);
        editor.leNote->setText(QStringLiteral("改过"));
        StockInItemModel* lineOfA = editor.lines().first();
        QCOMPARE(lineOfA->inventory_id, a);
        // The lines are pointers to the editor's own objects, so this changes what the next save
        // writes. The money is set along with the quantity, 4 * 10.
        lineOfA->quantity = 4;
        lineOfA->money = 40;
        editor.view->setCurrentItem(editor.view->topLevelItem(1));
        editor.tbDel->click();

        // The lock wait every workstation's connection has, so that a try gives up well within the patience.
        QVERIFY(SessionSettings::apply());
        LockHolder workstation;
        // FOR UPDATE locks the row in another connection, so the save has to wait when it deletes
        // that line. CONNECTION_ID() is the server's number for the connection the query runs on.
        QVERIFY(workstation.hold(QString("SELECT `id` FROM `stock_in_item` WHERE `id` = %1 FOR UPDATE").arg(lineOfB),
            value("SELECT CONNECTION_ID()").toLongLong(), true));
        // The counter is a running total, so only its growth during this save says anything.
        const qint64 retriesBefore = RetryingTransaction::counts().retries;
        editor.pbSave->click();
        // Ends the lock holder before the tables are read.
        workstation.finish();

        // Without this check the figures below would also pass if the save had run without meeting
        // the lock.
        QVERIFY2(RetryingTransaction::counts().retries > retriesBefore, "the save never met the held line");
        QCOMPARE(RowTest::rows("SELECT `inventory_id`, `quantity` FROM `stock_in_item`"),
            QStringList { QString("%1|4").arg(a) });
        QCOMPARE(value("SELECT `note` FROM `stock_in`").toString(), QString("改过"));
        // 100 + 1 from the first save and + 3 for raising the line from 1 to 4. If the move of the
        // abandoned try had remained, it would be 107.
        QCOMPARE(quantity(a), 104.0);
        // 50 + 1 - 1: the removed line's stock went back once.
        QCOMPARE(quantity(b), 50.0);
    }

    void removingDocuments_data()
    {
        // Says what else refers to the stock-out. Empty means that it was entered by hand and may
        // be deleted.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("madeBy");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<double>("quantityA");
        // A deletion brings a back to 100. A refused one leaves the 3 taken out, hence 97 in the
        // last three rows.
        QTest::newRow("stock-in") << "in"
                                  << "" << true << 100.0;
        QTest::newRow("stock-out") << "out"
                                   << "" << true << 100.0;
        QTest::newRow("stock-out of an order line") << "out"
                                                    << "order" << false << 97.0;
        QTest::newRow("stock-out of a cutting-list row") << "out"
                                                         << "cut" << false << 97.0;
        QTest::newRow("stock-out of a sale line") << "out"
                                                  << "sale" << false << 97.0;
    }
    void removingDocuments()
    {
        QFETCH(QString, kind);
        QFETCH(QString, madeBy);
        int id;
        if (kind == "in") {
            StockInModel doc(-1);
            doc.in_date = kToday;
            QList<StockInItemModel*> lines { inLine(a, 3) };
            QList<StockInItemModel*> none;
            QVERIFY(StockDocuments::saveStockIn(doc, lines, none, true, nullptr));
            qDeleteAll(lines);
            id = doc.id;
        } else {
            StockOutModel doc(-1);
            doc.out_date = kToday;
            QList<StockOutItemModel*> lines { outLine(a, 3) };
            QList<StockOutItemModel*> none;
            QVERIFY(StockDocuments::saveStockOut(doc, lines, none, true, nullptr));
            // The save wrote the new row's id into the line object, so it must be read before the
            // line is freed.
            const int line = lines.first()->id;
            qDeleteAll(lines);
            id = doc.id;
            // The three origins are recorded in different places: an order line in the document
            // itself, a cutting-list row and a sale line in their own tables, pointing at the
            // stock-out line.
            if (madeBy == "order")
                run("UPDATE `stock_out` SET `order_item_id` = 7 WHERE `id` = ?", { id });
            else if (madeBy == "cut")
                run("INSERT INTO `out_item` (`order_item_id`, `stock_flag`) VALUES (7, ?)", { line });
            else if (madeBy == "sale")
                run("INSERT INTO `sale_item` (`sale_id`, `stock_out_flag`) VALUES (1, ?)", { line });
        }
        QCOMPARE(quantity(a), kind == "in" ? 103.0 : 97.0);
        // Through the records dock: a question first, then the refusal or the deletion.
        QWidget owner;
        if (kind == "in") {
            StockInPanel panel(&owner);
            // The list is filled after the panel is built, so its rows are awaited before one is
            // selected.
            QVERIFY(TestSupport::waitForList(panel.documents()->QTableView::model()));
            panel.documents()->selectRow(0);
            // The first answer is a no, and the document must still be there. The second try is
            // confirmed.
            DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* d) { d->reject(); });
            panel.documents()->del();
            QVERIFY(DialogAnswer::settled());
            QCOMPARE(count("stock_in"), 1);
            DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* d) { d->accept(); });
            panel.documents()->del();
        } else {
            StockOutPanel panel(&owner);
            QVERIFY(TestSupport::waitForList(panel.documents()->QTableView::model()));
            panel.documents()->selectRow(0);
            DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* d) { d->accept(); });
            // Queued after the confirmation because the refusal comes after it: the question is
            // asked even for a document that cannot be deleted.
            if (!madeBy.isEmpty())
                DialogAnswer::press("确定");
            panel.documents()->del();
            if (!madeBy.isEmpty())
                QVERIFY(DialogAnswer::lastText().contains("订单录入或型材销售"));
        }
        QVERIFY(DialogAnswer::settled());
        QFETCH(bool, removed);
        // A refusal keeps both the document and its line. Checking the line table shows that a
        // deletion leaves no orphaned lines either.
        QCOMPARE(count(kind == "in" ? "stock_in" : "stock_out"), removed ? 0 : 1);
        QCOMPARE(count(kind == "in" ? "stock_in_item" : "stock_out_item"), removed ? 0 : 1);
        QTEST(quantity(a), "quantityA");
        // An id that does not exist is reported as failed, not as removed.
        QCOMPARE(StockDocuments::removeStockIn(id + 1000), StockDocuments::RemoveFailed);
    }

    // A stock-out that order entry or a sale made opens read-only with the reason, and neither the
    // editor nor a save of the document behind it takes a line away from what made it. One that only a
    // cutting-list row points at opens as any other, and its save is refused.
    void documentsMadeElsewhereOpenReadOnly_data()
    {
        QTest::addColumn<QString>("madeBy");
        // Whether the editor itself is locked. The save is refused in all three rows, which is why
        // the cutting-list row is false here and still changes nothing.
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("order line") << "order" << true;
        QTest::newRow("sale line") << "sale" << true;
        QTest::newRow("cutting-list row") << "cut" << false;
    }
    void documentsMadeElsewhereOpenReadOnly()
    {
        QFETCH(QString, madeBy);
        QFETCH(bool, readOnly);
        int id;
        {
            StockOutModel doc(-1);
            doc.out_date = kToday;
            QList<StockOutItemModel*> lines { outLine(a, 3) };
            QList<StockOutItemModel*> none;
            QVERIFY(StockDocuments::saveStockOut(doc, lines, none, true, nullptr));
            const int line = lines.first()->id;
            qDeleteAll(lines);
            id = doc.id;
            if (madeBy == "order")
                run("UPDATE `stock_out` SET `order_item_id` = 7 WHERE `id` = ?", { id });
            else if (madeBy == "cut")
                run("INSERT INTO `out_item` (`order_item_id`, `stock_flag`) VALUES (7, ?)", { line });
            else
                run("INSERT INTO `sale_item` (`sale_id`, `stock_out_flag`) VALUES (1, ?)", { line });
        }
        const QString reason = QStringLiteral("该出库单由订单录入或型材销售生成，请在订单或销售中修改");
        const QStringList tables { "inventory", "stock_out", "stock_out_item" };
        // Taken once the document is marked with its origin. Both the attempt in the editor and
        // the direct save are compared with it.
        const QStringList before = RowTest::snapshot(tables);
        QWidget owner;
        StockOutPanel panel(&owner);
        QVERIFY(TestSupport::waitForList(panel.documents()->QTableView::model()));
        panel.documents()->selectRow(0);
        // Holds the answers in the order the dialogs appear, including those that open while the
        // editor is still running its own step.
        DialogScript dialogs;
        QString said;
        if (readOnly)
            dialogs.press("确定");
        // Runs inside the open editor. edit() below returns only after the final reject() closes
        // it.
        dialogs.then<StockOutForm>([&](StockOutForm* editor) {
            QCOMPARE(editor->lines().size(), 1);
            for (QWidget* w : { static_cast<QWidget*>(editor->tbDel), static_cast<QWidget*>(editor->tbAdd),
                     static_cast<QWidget*>(editor->pbSave), static_cast<QWidget*>(editor->pbReset) })
                QVERIFY2(w->isEnabled() != readOnly, qPrintable(w->objectName()));
            QCOMPARE(editor->leNote->isReadOnly(), readOnly);
            // Reached all the same, the line's removal and the save are refused.
            editor->view->setCurrentItem(editor->view->topLevelItem(0));
            editor->delStockOutItem();
            editor->save();
            // Read before reject(), whose question about dropping the change would otherwise be
            // the last text.
            said = dialogs.lastText();
            editor->reject();
        });
        // Meets the refusal raised inside the editor's step. The locked editor has by then used up
        // the earlier answer for the reason shown on opening.
        dialogs.press("确定");
        // A line taken out in an editor that may change the document is asked about before it is dropped.
        if (!readOnly)
            dialogs.press("是(Y)");
        panel.documents()->edit();
        QVERIFY(dialogs.finish());
        QVERIFY2(said.endsWith(reason), qPrintable(said));
        QCOMPARE(RowTest::snapshot(tables), before);
        // The save behind the editor refuses as well.
        StockOutModel doc(id);
        // Nothing is kept and the document's only line is listed for removal, loaded by its id, so
        // a save that went through would return 3 to a.
        QList<StockOutItemModel*> lines;
        QList<StockOutItemModel*> removed { new StockOutItemModel(doc.itemIds().first()) };
        QString error;
        QVERIFY(!StockDocuments::saveStockOut(doc, lines, removed, false, &error));
        qDeleteAll(removed);
        // Here the reason is the whole text, whereas the editor's message is only required to end
        // with it.
        QCOMPARE(error, reason);
        QCOMPARE(RowTest::snapshot(tables), before);
        QCOMPARE(quantity(a), 97.0);
    }

    // A line whose item was deleted while the editor was open is refused with that reason and stores
    // nothing; a line put back unchanged does not stop the document's other changes.
    void lineOfAnItemDeletedMeanwhile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("refused");
        // Gives three rows for each kind, six in all, with the kind formatted into the row's name.
        for (const char* kind : { "in", "out" }) {
            QTest::addRow("%s: new line", kind) << kind << "new" << true;
            QTest::addRow("%s: stored line changed", kind) << kind << "changed" << true;
            QTest::addRow("%s: stored line untouched", kind) << kind << "untouched" << false;
        }
    }
    void lineOfAnItemDeletedMeanwhile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, change);
        QFETCH(bool, refused);
        const bool in = kind == "in";
        StockInForm inEditor;
        StockOutForm outEditor;
        // A reference to the shared base class, so both kinds can be saved by the same call.
        StockDocumentForm& editor = in ? static_cast<StockDocumentForm&>(inEditor) : outEditor;
        in ? inEditor.newStockIn() : outEditor.newStockOut();
        const auto add = [&](int item, double q) {
            if (in)
                inEditor.addStockInItem(inLine(item, q));
            else
                outEditor.addStockOutItem(outLine(item, q));
        };
        add(a, 5);
        add(b, 2);
        // For a new line the item disappears before the first save. The other two cases store the
        // document first and reopen it, so the editor works with lines loaded from the database.
        if (change != "new") {
            editor.save();
            const int id = value(in ? "SELECT `id` FROM `stock_in`" : "SELECT `id` FROM `stock_out`").toInt();
            in ? inEditor.editStockIn(id) : outEditor.editStockOut(id);
            // The first line is that of a, stored with 5. Raising it to 6 means its item's stock
            // has to move, and the item is about to be deleted.
            if (change == "changed")
                (in ? static_cast<StockLineModel*>(inEditor.lines().first()) : outEditor.lines().first())->quantity = 6;
            (in ? inEditor.leNote : outEditor.leNote)->setText(QStringLiteral("改过"));
        }
        // Read here because it depends on the case: 50 when nothing is stored yet, 52 after a
        // stored stock-in and 48 after a stock-out.
        const double bBefore = quantity(b);
        run("DELETE FROM `inventory` WHERE `id` = ?", { a });
        const QStringList tables = in ? QStringList { "inventory", "stock_in", "stock_in_item" }
                                      : QStringList { "inventory", "stock_out", "stock_out_item" };
        const QStringList before = RowTest::snapshot(tables);
        if (refused)
            DialogAnswer::press("确定");
        editor.save();
        if (refused) {
            QVERIFY(DialogAnswer::lastText().contains("该物品已被其他用户删除"));
            QCOMPARE(RowTest::snapshot(tables), before);
        } else {
            QCOMPARE(value(in ? "SELECT `note` FROM `stock_in`" : "SELECT `note` FROM `stock_out`").toString(),
                QString("改过"));
            // The line of b was saved again unchanged, so its stock must not move a second time.
            QCOMPARE(quantity(b), bBefore);
        }
    }

    // A document taking a leftover piece that is no longer in stock, or more of it than it holds, is
    // refused naming the piece, and nothing is stored or moved; what a stored line gives back of the
    // piece counts towards its new take.
    void linesOfPiecesNoLongerInStock_data()
    {
        // Who touched the piece beforehand and how much they took. The test reads the number from
        // the third word, and "gone" has none.
        QTest::addColumn<QString>("before");
        QTest::addColumn<double>("take");
        // Empty when the document is stored.
        QTest::addColumn<QString>("refusal");
        const QString gone = QStringLiteral("已不在库存中");
        const QString shortOf = QStringLiteral("剩余长度不够出库");
        // The piece is 2.5 long, so nothing is left of it.
        QTest::newRow("taken up by another document") << "other takes 2.5" << 1.0 << gone;
        // 0.2 is left, more than the 0.1 asked for, but too short to stay in stock. The refusal is
        // therefore that the piece is gone, not that it is too short.
        QTest::newRow("cut below its scrap length by another document") << "other takes 2.3" << 0.1 << gone;
        QTest::newRow("gone back with the bar it came from") << "gone" << 1.0 << gone;
        // 2.5 - 2.0 leaves 0.5, less than the 1.0 asked for. The next row takes exactly that 0.5
        // and is stored.
        QTest::newRow("cut shorter than the take by another document") << "other takes 2.0" << 1.0 << shortOf;
        QTest::newRow("all that is left after another document's cut") << "other takes 2.0" << 0.5 << QString();
        // The stored line gives its 1.0 back to the 1.5 that remain, so 2.5 is the limit: 2.6 is
        // refused and the 2.5 of the next row is accepted.
        QTest::newRow("own stored line raised beyond the piece") << "own takes 1.0" << 2.6 << shortOf;
        QTest::newRow("own stored line raised to the whole piece") << "own takes 1.0" << 2.5 << QString();
        // The piece had been used up by this very line. Lowering it to 2.0 has to succeed and
        // leave 0.5.
        QTest::newRow("own stored line that took the whole piece, lowered") << "own takes 2.5" << 2.0 << QString();
    }
    void linesOfPiecesNoLongerInStock()
    {
        QFETCH(QString, before);
        QFETCH(double, take);
        QFETCH(QString, refusal);
        Item profile;
        const int piece = addPiece(a, profile, 2.5);
        // For this type of line inventory_id holds the id of the leftover piece, not that of an
        // item.
        const auto pieceLine = [&](double quantity) {
            StockOutItemModel* line = outLine(piece, quantity);
            line->inventory_type = StockOutItemModel::Leftover;
            line->unit = QStringLiteral("米");
            line->length = 6;
            return line;
        };
        // A document is passed as new while its id is negative, so the same call serves the first
        // save and the later change.
        const auto save = [&](StockOutModel& document, QList<StockOutItemModel*>& lines, QString* error) {
            QList<StockOutItemModel*> none;
            return StockDocuments::saveStockOut(document, lines, none, document.id < 0, error);
        };
        QString error;
        StockOutModel other(-1);
        other.out_date = kToday;
        StockOutModel own(-1);
        own.out_date = kToday;
        QList<StockOutItemModel*> otherLines;
        QList<StockOutItemModel*> ownLines;
        const double earlier = before.section(QLatin1Char(' '), 2).toDouble();
        if (before.startsWith(QLatin1String("other")))
            otherLines << pieceLine(earlier);
        else if (before.startsWith(QLatin1String("own")))
            ownLines << pieceLine(earlier);
        else
            run("DELETE FROM `inventory_left` WHERE `id` = ?", { piece });
        // Only the document that has lines is saved. An error here means the starting point was
        // not reached, so it ends the test.
        QVERIFY2((otherLines.isEmpty() || save(other, otherLines, &error))
                && (ownLines.isEmpty() || save(own, ownLines, &error)),
            qPrintable(error));
        // The document as the editor saves it, with a line of another item beside the piece's.
        if (ownLines.isEmpty())
            ownLines << pieceLine(take);
        else
            ownLines.first()->quantity = take;
        // Gives a refused save something else to undo: b must not lose its 1 either.
        ownLines << outLine(b, 1);
        own.note = QStringLiteral("改过");
        const QStringList tables { "inventory", "inventory_left", "inventory_left_removed", "stock_out",
            "stock_out_item" };
        // Taken after the earlier take was stored, so a refusal is measured against that state and
        // not against the untouched piece.
        const QStringList stored = RowTest::snapshot(tables);
        const bool saved = save(own, ownLines, &error);
        qDeleteAll(otherLines);
        qDeleteAll(ownLines);
        if (!refusal.isEmpty()) {
            QVERIFY(!saved);
            QVERIFY2(error.contains(QStringLiteral("余料(编号%1)").arg(piece)) && error.contains(refusal),
                qPrintable(error));
            QCOMPARE(RowTest::snapshot(tables), stored);
            return;
        }
        QVERIFY2(saved, qPrintable(error));
        // The piece holds what it started with less what the stored lines took of it, in stock or kept aside.
        const double held = value("SELECT `length_left` FROM `inventory_left` WHERE `id` = ? UNION ALL SELECT "
                                  "`length_left` FROM `inventory_left_removed` WHERE `piece_id` = ?",
            { piece, piece })
                                .toDouble();
        const double taken = value("SELECT SUM(`quantity`) FROM `stock_out_item` WHERE `inventory_type` = 1 AND "
                                   "`inventory_id` = ?",
            { piece })
                                 .toDouble();
        // Compared in whole thousandths, because sums of such decimals are not exact as doubles.
        // With 2.0 taken by the other document and 0.5 here, 2.5 is taken and 0 held.
        QCOMPARE(qRound(held * 1000), qRound((2.5 - taken) * 1000));
        // The other document's take is added to this one. An earlier take of the own document is
        // replaced: raised from 1.0 to 2.5, the total is 2.5 and not 3.5.
        QCOMPARE(
            qRound(taken * 1000), qRound(((before.startsWith(QLatin1String("other")) ? earlier : 0) + take) * 1000));
    }

    // The stock-out records dock searches documents of any day by keyword and shows them all.
    void stockOutRecordsSearchAndShowAll()
    {
        // One document each of today, yesterday and ten days ago, with the searched words spread
        // over the code, the note and the order code.
        run("INSERT INTO `stock_out` (`code`, `out_date`, `note`, `order_code`) VALUES "
            "('SO-A', CURDATE(), '窗', ''), ('SO-B', CURDATE() - INTERVAL 1 DAY, '', 'ORD7'), "
            "('SO-C', CURDATE() - INTERVAL 10 DAY, '100%', '')");
        QWidget owner;
        StockOutPanel panel(&owner);
        QVERIFY(TestSupport::waitForList(panel.documents()->QTableView::model()));
        // The search widgets sit in the dock's bar (the document editor has a "label" of its own).
        auto* bar = panel.findChild<QGroupBox*>("groupBox_2");
        QVERIFY(bar);
        auto* label = bar->findChild<QLabel*>("label");
        auto* keywords = bar->findChild<QLineEdit*>("leKeywords");
        auto* showAll = bar->findChild<QToolButton*>("tbShowAll");
        QVERIFY(label && keywords && showAll);
        QCOMPARE(label->text(), QString("搜索"));
        QCOMPARE(showAll->text(), QString("显示全部"));
        QAbstractItemModel* list = static_cast<QTableView*>(panel.documents())->model();
        // Before a search the dock lists today's document alone.
        QCOMPARE(list->rowCount(), 1);
        // The percent sign is matched as a character: as a wildcard it would find all 3. The text
        // with the quote is looked for as it stands and finds nothing, and blanks alone bring back
        // today's single document.
        const QList<QPair<QString, int>> searches { { "ORD7", 1 }, { "SO-", 3 }, { "100%", 1 }, { "%", 1 },
            { "' OR 1=1 -- ", 0 }, { "  ", 1 } };
        for (const auto& search : searches) {
            keywords->setText(search.first);
            QTest::keyClick(keywords, Qt::Key_Return);
            QVERIFY(TestSupport::waitForList(list));
            QVERIFY2(list->rowCount() == search.second, qPrintable(search.first));
        }
        keywords->setText("ORD7");
        QTest::keyClick(keywords, Qt::Key_Return);
        // Clicked without waiting for the search just started, so the full list must win over a
        // result that may still be loading.
        QTest::mouseClick(showAll, Qt::LeftButton);
        QVERIFY(TestSupport::waitForList(list));
        QCOMPARE(list->rowCount(), 3);
        // The keyword is cleared as well, so the field does not claim a filter that no longer
        // applies.
        QVERIFY(keywords->text().isEmpty());
    }

    // The records list changes no document in place.
    void recordsAreReadOnly()
    {
        QWidget owner;
        StockOutPanel panel(&owner);
        QVERIFY(TestSupport::waitForList(panel.documents()->QTableView::model()));
        // With no edit triggers, neither a double click nor a key opens a cell editor in the list.
        QCOMPARE(panel.documents()->editTriggers(), QAbstractItemView::NoEditTriggers);
        StockInPanel inPanel(&owner);
        QVERIFY(TestSupport::waitForList(inPanel.documents()->QTableView::model()));
        QCOMPARE(inPanel.documents()->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // Two workstations write, change and delete documents over the same items at once: no quantity is
    // lost and nothing is refused.
    void twoWorkstationsEditing()
    {
        const int rounds = 15;
        // Each process gets STOCK_EDITOR in its environment, which makes main run runEditor, and
        // the ids of this test's two items.
        const QList<QProcess*> editors = TestSupport::startWorkstations(2, "STOCK_EDITOR",
            { { "EDITOR_A", QString::number(a) }, { "EDITOR_B", QString::number(b) },
                { "EDITOR_ROUNDS", QString::number(rounds) } },
            this);
        for (QProcess* p : editors) {
            // Three minutes for each process, so a deadlock between them fails the test instead of
            // hanging it.
            QVERIFY(p->waitForFinished(180000));
            QCOMPARE(p->exitCode(), 0);
        }
        // Each round of each process moves a by -1 and b by +1. Two processes with 15 rounds make
        // 30, so a ends at 70 and b at 80.
        QCOMPARE(quantity(a), 100.0 - 2 * rounds);
        QCOMPARE(quantity(b), 50.0 + 2 * rounds);
        // A round leaves one stock-in behind, because its spare one is deleted again.
        QCOMPARE(count("stock_in"), 2 * rounds);
        // As many different codes as documents left, so no two of them share a code although both
        // processes were numbering at once.
        QCOMPARE(value("SELECT COUNT(DISTINCT `code`) FROM `stock_in`").toInt(), 2 * rounds);
        QCOMPARE(value("SELECT COUNT(DISTINCT `code`) FROM `stock_out`").toInt(), 2 * rounds);
        // The line of a was taken out of each stock-in, so no row matches. SUM over no rows is
        // null, which reads as 0.
        QCOMPARE(value("SELECT SUM(`quantity`) FROM `stock_in_item` WHERE `inventory_id` = ?", { a }).toDouble(), 0.0);
    }
};

// The variable is checked before the QApplication is made, because runEditor creates its own
// application object and a process may have only one.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("STOCK_EDITOR"))
        return runEditor();
    QApplication app(argc, argv);
    TestStockEditors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stockeditors.moc"
