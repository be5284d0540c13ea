/*
 * Drives the order line editor, the cost and rework windows and the cutting list as a user would,
 * by clicking buttons and triggering menu entries, and then compares the widgets with the tables.
 * Answers to message boxes and pop-ups are queued through DialogAnswer before the action that
 * opens them, and cleanup() fails a test that leaves one unused. Editor tests start from
 * storedLine() and read single columns back with stored(). The cutting list tests hold their model
 * in manual submit, so an edit seen in the model and a value in the table can be told apart.
 */
#include "backreasondlg.h"
#include "costdetaildlg.h"
#include "globalparam.h"
#include "orderitemform.h"
#include "outitemmodel.h"
#include "outitemviewtemp.h"
#include "rowtest.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace RowTest;

// The order line editor, the cost and rework windows, and the cutting list of the entry form: what
// they show and store, and what their buttons and menu entries do.
class TestItemDialogs : public QObject {
    Q_OBJECT

    static QVariant stored(const QString& column, int id)
    {
        // A column name cannot be a bound parameter, so it goes into the statement text between
        // backquotes, while the id is bound.
        return scalar(QString("SELECT `%1` FROM `order_item` WHERE `id` = ?").arg(column), { id });
    }

    // A stored line with numbers that six significant digits would cut.
    static int storedLine()
    {
        // The doubled backslash reaches the server as \n inside the quoted text, which it turns
        // into a line break. The editor tests therefore expect two lines in the description.
        const int id = insert("INSERT INTO `order_item` (`order_id`, `name`, `code`, `spec`, `description`, "
                              "`quantity`, `unit`, `price`, `money`, `cost`, `back`, `back_reason`) VALUES (1, "
                              "'平开门', 'K-1', '2000x900(1)', '白色\\n双开', 12345.678, '平方', 0.1, 1234.5678901, "
                              "98765.4321, 1, '尺寸错')");
        insert("INSERT INTO `door` (`order_item_id`, `count`) VALUES (?, 1)", { id });
        return id;
    }

    // Opens the view's context menu and returns its entries without separators, a disabled one
    // with "-" behind its text. If no menu came up, the list holds "no menu", so a comparison
    // fails with a readable text.
    static QStringList menuTexts(QWidget* view)
    {
        QStringList texts;
        // The handler has to be waiting before the event is sent, because the menu opens while the
        // event is being handled. Closing the menu there ends it without triggering an entry.
        DialogAnswer::handleNext<QMenu>([&texts](QMenu* menu) {
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    texts << action->text() + (action->isEnabled() ? "" : "-");
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        QApplication::sendEvent(view, &event);
        return DialogAnswer::settled() ? texts : QStringList { "no menu" };
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        reloadGlobalParameters();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // An answer still queued after a test means that an expected window did not open. Without this
    // check it could answer a window of the next test.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void init()
    {
        // The names are quoted because `order` is a reserved word in SQL. Emptying the tables lets
        // the tests count on rows they inserted themselves.
        for (const char* t :
            { "order", "order_item", "door", "door_ext", "out_item", "inventory", "inventory_left", "param_list" })
            QVERIFY(exec(QString("DELETE FROM `%1`").arg(t)));
        // The order the stored lines belong to.
        QVERIFY(exec("INSERT INTO `order` (`id`, `code`, `customer`, `money_cut`) VALUES (1, 'D-1', '张三', 0)"));
        // Logs in with the super user, so privileges do not decide what the editor and the cutting
        // list allow here.
        UserModel::currentUser()->loadByName(UserModel::superUserName());
    }

    // Loading and saving unchanged stores the same values, numbers at their full value; an edit of any
    // field is stored.
    void editorRoundTrip()
    {
        const int id = storedLine();
        OrderItemForm form;
        QCOMPARE(form.windowTitle(), QString("产品信息"));
        QVERIFY(form.cbUnit->isEditable());
        form.loadItem(id);
        QCOMPARE(form.leName->text(), QString("平开门"));
        QCOMPARE(form.leSpec->text(), QString("2000x900(1)"));
        // Six significant digits would show 12345.678 as 12345.7 and the money as 1234.57, and a
        // save without edits would then store the shortened numbers.
        QCOMPARE(form.leQuantity->text(), QString("12345.678"));
        QCOMPARE(form.lePrice->text(), QString("0.1"));
        QCOMPARE(form.leMoney->text(), QString("1234.5678901"));
        QCOMPARE(form.leCost->text(), QString("98765.4321"));
        QCOMPARE(form.cbUnit->currentText(), QString("平方"));
        // The line break must come back as a real one in the text box, and again in the table
        // after the save.
        QCOMPARE(form.teDesc->toPlainText(), QString("白色\n双开"));
        QVERIFY(form.cbBack->isChecked());
        QCOMPARE(form.leBackReason->text(), QString("尺寸错"));

        form.show();
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The line was saved untouched, so these checks show that filling the widgets and reading
        // them back loses nothing.
        QCOMPARE(stored("quantity", id).toDouble(), 12345.678);
        QCOMPARE(stored("money", id).toDouble(), 1234.5678901);
        QCOMPARE(stored("price", id).toDouble(), 0.1);
        QCOMPARE(stored("description", id).toString(), QString("白色\n双开"));
        QCOMPARE(stored("unit", id).toString(), QString("平方"));
        QCOMPARE(stored("back_reason", id).toString(), QString("尺寸错"));

        // A fresh dialog loads the values just saved, so the edits start from the table and not
        // from the first dialog's widgets.
        OrderItemForm again;
        again.loadItem(id);
        again.leName->setText("推拉门");
        again.leSpec->setText("changed");
        again.leCost->setText("1");
        again.cbBack->setChecked(false);
        // A comma is accepted just where it groups thousands: "1,5" is refused, while "1,200.5"
        // further down reads as 1200.5. Dropping commas blindly would store 15.
        again.lePrice->setText("1,5");
        again.show();
        // A price that does not read as shown stops the save, marked and named; nothing is stored.
        DialogAnswer::press("确定");
        again.pbSave->click();
        // The message carries both the field's caption and the text as typed, so the user can find
        // the entry to correct.
        QVERIFY2(DialogAnswer::lastText().contains("“单价(元)”不是数字:1,5"), qPrintable(DialogAnswer::lastText()));
        QVERIFY(again.isVisible());
        QVERIFY(!again.lePrice->styleSheet().isEmpty());
        // The name was changed as well and would be valid, yet it is not stored: one bad number
        // holds back the whole line.
        QCOMPARE(stored("name", id).toString(), QString("平开门"));
        QCOMPARE(stored("price", id).toDouble(), 0.1);
        // Every field typed is stored, numbers as they are shown.
        again.lePrice->setText("1,200.5");
        // The same dialog saves after the correction, so the refusal has neither closed it nor
        // lost the other edits.
        again.pbSave->click();
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(stored("name", id).toString(), QString("推拉门"));
        QCOMPARE(stored("spec", id).toString(), QString("changed"));
        QCOMPARE(stored("cost", id).toDouble(), 1.0);
        QCOMPARE(stored("back", id).toInt(), 0);
        QCOMPARE(stored("price", id).toDouble(), 1200.5);
    }

    // Covers the two ways a typed change does not reach the table: the user cancels, or the server
    // refuses the update.
    void editorCancelAndFailure()
    {
        const int id = storedLine();
        OrderItemForm form;
        form.loadItem(id);
        form.leName->setText("推拉门");
        form.show();
        form.pbCancel->click();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(stored("name", id).toString(), QString("平开门"));

        // A save the server refuses is told, keeps the dialog open with what was typed, stores nothing.
        QVERIFY(exec("CREATE TRIGGER `refuse_item_update` BEFORE UPDATE ON `order_item` FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
        // Cancelling hid the dialog but left the typed name in it, so showing it again gives the
        // save a real change to send.
        form.show();
        DialogAnswer::press("确定");
        form.pbSave->click();
        // The text is kept and the trigger dropped before the comparisons. A failing comparison
        // leaves the function at once, and a trigger left behind would refuse line updates in
        // later tests.
        const QString told = DialogAnswer::lastText();
        QVERIFY(exec("DROP TRIGGER `refuse_item_update`"));
        QCOMPARE(told, QString("保存失败\n数据库出错,没有保存任何内容。"));
        QVERIFY(form.isVisible());
        QCOMPARE(form.leName->text(), QString("推拉门"));
        QCOMPARE(stored("name", id).toString(), QString("平开门"));
    }

    // Fixes how these two windows behave: neither button of the cost window closes it, Escape does
    // and counts as rejected. Of the rework window, title and size are checked.
    void costAndReworkWindows()
    {
        CostDetailDlg cost;
        QCOMPARE(cost.windowTitle(), QString("成本明细"));
        QCOMPARE(cost.gbPdt->title(), QString("产品成本"));
        cost.show();
        cost.pbSave->click();
        cost.pbClose->click();
        QVERIFY(cost.isVisible());
        QTest::keyClick(&cost, Qt::Key_Escape);
        QVERIFY(!cost.isVisible());
        QCOMPARE(cost.result(), int(QDialog::Rejected));

        BackReasonDlg back;
        QCOMPARE(back.windowTitle(), QString("Dialog"));
        QCOMPARE(back.size(), QSize(400, 300));
    }

    // The stock entry names what the row's material is, read trimmed; a row without material offers to
    // edit the formula.
    void cuttingListMenu()
    {
        // Stock holds the material in spec 60 and not in 70. Of the three rows below, " 60 "
        // matches once trimmed, "70" finds nothing, and the third has a material name of two
        // blanks.
        insert("INSERT INTO `inventory` (`name`, `spec`, `color`, `unit`, `quantity`) VALUES ('框料', '60', '白', "
               "'支', 10)");
        const int item = insert("INSERT INTO `order_item` (`order_id`, `name`) VALUES (1, '门')");
        for (const char* spec : { " 60 ", "70" })
            insert("INSERT INTO `out_item` (`order_item_id`, `name`, `color`, `spec`, `item_name`) VALUES (?, '边框', "
                   "'白', ?, '框料')",
                { item, QString(spec) });
        insert("INSERT INTO `out_item` (`order_item_id`, `name`, `item_name`) VALUES (?, '玻璃', '  ')", { item });
        OutItemModel model(nullptr);
        // Keeps edits in the model until they are submitted, as the notes test needs too.
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        model.setFilter(QString("order_item_id = %1").arg(item));
        model.select();
        OutItemViewTemp view;
        view.setModel(&model);
        QSignalSpy formula(&view, &OutItemViewTemp::needEditFormula);

        // The menu speaks about the current row, so it is set first; column 2 merely picks a
        // visible cell of that row.
        view.setCurrentIndex(model.index(0, 2));
        QCOMPARE(menuTexts(view.viewport()),
            (QStringList { "添加备注(&A)", "清除备注(&D)", "查看仓库(&V)", "查看余料(&L)-" }));
        view.setCurrentIndex(model.index(1, 2));
        // A material that is not in stock and a row without material show the same caption, to add
        // material. They differ in what the entry does, which the steps below check for the row
        // without material.
        QCOMPARE(menuTexts(view.viewport()).at(2), QString("添加物料(&V)"));
        view.setCurrentIndex(model.index(2, 2));
        QCOMPARE(menuTexts(view.viewport()).at(2), QString("添加物料(&V)"));

        // The row without material is still current from the last menu check, so the action asks
        // its question. No sends nothing; Yes sends needEditFormula once.
        DialogAnswer::press("否(N)");
        view.viewInventoryAction->trigger();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(formula.size(), 0);
        DialogAnswer::press("是(Y)");
        view.viewInventoryAction->trigger();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(formula.size(), 1);
    }

    // Notes wait in the model until the list is submitted, cleared ones too.
    void notes()
    {
        // Puts one note into the list of choices, for the panel handler below to find by its text.
        insert("INSERT INTO `param_list` (`key_name`, `value_name`) VALUES ('note', '钢化')");
        const int item = insert("INSERT INTO `order_item` (`order_id`, `name`) VALUES (1, '门')");
        // This row's note is a cutting plan, the second row's is an ordinary word. A chosen note
        // has to be added behind the plan without disturbing it.
        const int first = insert(
            "INSERT INTO `out_item` (`order_item_id`, `name`, `note`) VALUES (?, '玻璃', '余2.5*1整6*1')", { item });
        const int second
            = insert("INSERT INTO `out_item` (`order_item_id`, `name`, `note`) VALUES (?, '边框', '旧')", { item });
        OutItemModel model(nullptr);
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        model.setFilter(QString("order_item_id = %1").arg(item));
        model.select();
        OutItemViewTemp view;
        view.setModel(&model);
        // Reads the table itself, while column 7 of the model shows pending edits; the two are
        // compared throughout the test.
        const auto note
            = [](int id) { return scalar("SELECT `note` FROM `out_item` WHERE `id` = ?", { id }).toString(); };

        // OK in the note list before a note was chosen leaves the row's note as it was.
        view.setCurrentIndex(model.index(1, 2));
        // Presses OK without choosing anything, which must not be taken as an empty note: the row
        // keeps its old one.
        DialogAnswer::handleNext<QDialog>([](QDialog* panel) { panel->findChild<QToolButton*>("tbOk")->click(); });
        view.addNoteAction->trigger();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(model.index(1, 7).data().toString(), QString("旧"));

        view.setCurrentIndex(model.index(0, 2));
        // Looks through the cells for the wanted text, so the test does not depend on where the
        // panel's list shows the note.
        DialogAnswer::handleNext<QDialog>([](QDialog* panel) {
            auto* list = panel->findChild<QTableView*>("view");
            QVERIFY(list);
            QModelIndex index;
            for (int r = 0; r < list->model()->rowCount(); ++r)
                for (int c = 0; c < list->model()->columnCount(); ++c)
                    if (list->model()->index(r, c).data().toString() == "钢化")
                        index = list->model()->index(r, c);
            QVERIFY(index.isValid());
            list->setCurrentIndex(index);
            // Setting the current index does not send clicked, so the signal is sent by hand as a
            // mouse click would.
            emit list->clicked(index);
            panel->findChild<QToolButton*>("tbOk")->click();
        });
        view.addNoteAction->trigger();
        QVERIFY(DialogAnswer::settled());
        // The chosen note goes behind the row's cutting plan, which stays.
        QCOMPARE(model.index(0, 7).data().toString(), QString("余2.5*1整6*1 钢化"));
        // The model already shows plan and note together, but the table still has the plan alone.
        QCOMPARE(note(first), QString("余2.5*1整6*1"));

        view.setCurrentIndex(model.index(1, 2));
        view.delNoteAction->trigger();
        // Adds a second pending edit to the same row. Clearing the notes must neither store it
        // early nor lose it: the table still reads the old name after delAllNote() and the new one
        // after the submit.
        model.setData(model.index(1, 2), "中梃");
        QCOMPARE(note(second), QString("旧"));

        // Clearing all notes leaves them pending with the list's other edits; the list's submit stores them.
        view.delAllNote();
        QCOMPARE(model.index(0, 7).data().toString(), QString());
        QCOMPARE(model.index(1, 7).data().toString(), QString());
        QCOMPARE(note(first), QString("余2.5*1整6*1"));
        QCOMPARE(scalar("SELECT `name` FROM `out_item` WHERE `id` = ?", { second }).toString(), QString("边框"));
        // A single submit stores the cleared notes of both rows and the changed name.
        QVERIFY(model.submitAll());
        QCOMPARE(note(first), QString());
        QCOMPARE(note(second), QString());
        QCOMPARE(scalar("SELECT `name` FROM `out_item` WHERE `id` = ?", { second }).toString(), QString("中梃"));
    }
};

// QTEST_MAIN sets up the application object that widgets need before the first one is created.
QTEST_MAIN(TestItemDialogs)
#include "tst_itemdialogs.moc"
