/*
 * Works the picker windows and list editors through their own buttons, boxes and views, then
 * checks what pick() returned and what the tables hold. A pick() call does not return while its
 * dialog is open, so a test first queues a handler with DialogAnswer and then makes the call; the
 * handler runs inside the dialog's event loop, and may queue another for a dialog it opens itself.
 * The tests share one database and one stored setting: they empty the tables they fill, init()
 * resets the setting, and cleanup() fails a test whose queued dialogs were not answered.
 */
#include "glasspicker.h"
#include "inventorysetting.h"
#include "localsetting.h"
#include "materialcolorpicker.h"
#include "materialspecdlg.h"
#include "materialspecpicker.h"
#include "multiselectcmddlg.h"
#include "parameterdlg.h"
#include "paramlistitemdlg.h"
#include "paramlistpanel.h"
#include "paramlistview.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// The pickers a running formula opens and the list dialogs behind them, driven like a user would.
class TestPickers : public QObject {
    Q_OBJECT

    static void exec(const QString& sql) { QVERIFY2(QSqlQuery().exec(sql), qPrintable(sql)); }

    // Gives the first column of the result as text, in the order the server sends the rows. A
    // query that fails gives an empty list, so compare it with a list that is not empty when a
    // failure must show.
    static QStringList column(const QString& sql)
    {
        QStringList out;
        QSqlQuery q(sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Empties the whole table, not just the rows of this key. Rows of another key must therefore
    // be inserted after this call, as listPanelAddEditDelete() does.
    static void fillList(const QString& key, const QStringList& values)
    {
        exec(QStringLiteral("DELETE FROM `param_list`"));
        for (const QString& v : values) {
            QSqlQuery q;
            q.prepare(QStringLiteral("INSERT INTO `param_list` (`key_name`, `value_name`) VALUES (?, ?)"));
            q.addBindValue(key);
            q.addBindValue(v);
            // In a helper, a failed check returns from the helper only: the test is marked as
            // failed, but its next lines still run.
            QVERIFY(q.exec());
        }
    }

    // Clicks the row of the view that shows text, as the mouse does.
    static void clickRow(QAbstractItemView* view, const QString& text, bool twice = false)
    {
        // The search goes through column 2 of a model with more than two columns, else through
        // column 1. match() compares the start of the text by default and gives one hit, so the
        // first row that begins with the text is taken: "推拉门" would also find "推拉门2".
        const QModelIndexList found = view->model()->match(
            view->model()->index(0, view->model()->columnCount() > 2 ? 2 : 1), Qt::DisplayRole, text);
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        // visualRect() is in the coordinates of the viewport, which is also the widget that takes
        // the mouse events of an item view; that is why the click goes there and not to the view.
        const QPoint at = view->visualRect(found.first()).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        // The double-click comes after a full single click on the same point, so whatever a click
        // sets is already set by then.
        if (twice)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    // Answers the next value input with text.
    static void answerValue(const QString& text)
    {
        // This only queues the answer, so it must come before the click that opens the input. The
        // handler runs after this function has returned, which is why text is captured by value.
        DialogAnswer::handleNext<ParamListItemDlg>([text](ParamListItemDlg* dlg) {
            dlg->findChild<QLineEdit*>("leValue")->setText(text);
            dlg->findChild<QPushButton*>("pbOk")->click();
        });
    }

    // The package list is untouched by the panel of another key.
    static QStringList packageValues()
    {
        return column(QStringLiteral("SELECT `value_name` FROM `param_list` WHERE `key_name` = 'package'"));
    }

    // Sorted by id, so an edited row is expected in its old place and not at the end.
    static QStringList productValues()
    {
        return column(
            QStringLiteral("SELECT `value_name` FROM `param_list` WHERE `key_name` = 'product' ORDER BY `id`"));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs after each test function and data row, and waits for dialogs still expected, so a
    // handler left over fails the test that queued it and does not answer a dialog of the next
    // one.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    // One test ticks the box behind this setting, and it is stored at once. Without the reset, a
    // double-click in a later test would pick the value where an edit is expected.
    void init() { LocalSetting::setValue(QStringLiteral("param_db_click"), QVariant()); }

    // Another key in the same list reads its rows once: the model reads the rows it holds again itself as
    // its filter is set.
    void paramListKeyReadsOnce()
    {
        ParamListView view;
        view.setKey(QStringLiteral("锁"));
        // The first key is set before this read, so only the change to the second key is counted.
        // statementsSent() leaves out its own reads, which makes the expected difference exactly
        // 1.
        const qlonglong before = TestSupport::statementsSent();
        view.setKey(QStringLiteral("颜色"));
        QCOMPARE(TestSupport::statementsSent() - before, 1);
    }

    void listPanelPicksClickedValue()
    {
        fillList(QStringLiteral("lock"), { "执手锁", "球形锁" });
        QString title;
        // The handler runs while pick() below is still waiting, so title is alive and can be
        // captured by reference. A check that fails in the handler leaves only the handler; the
        // script then closes the dialog so that pick() returns.
        DialogAnswer::handleNext<ParamListPanel>([&title](ParamListPanel* panel) {
            title = panel->windowTitle();
            auto* view = panel->findChild<ParamListView*>("view");
            QCOMPARE(view->model()->rowCount(), 2);
            clickRow(view, QStringLiteral("球形锁"));
            // Moving with the keyboard does not change the pick.
            view->setCurrentIndex(view->model()->index(0, 2));
            panel->findChild<QToolButton*>("tbOk")->click();
        });
        bool accepted = false;
        QCOMPARE(ParamListPanel::pick(nullptr, ParamListPanel::Lock, QString(), &accepted), QStringLiteral("球形锁"));
        QVERIFY(accepted);
        // pick() was given an empty title, and the panel then shows the one that belongs to its
        // kind of list.
        QCOMPARE(title, QStringLiteral("锁的种类"));

        // OK before any click picks nothing; Escape cancels.
        DialogAnswer::handleNext<ParamListPanel>(
            [](ParamListPanel* panel) { panel->findChild<QToolButton*>("tbOk")->click(); });
        // An OK without a pick and a cancel both return an empty string; only the accepted flag
        // tells them apart.
        QCOMPARE(ParamListPanel::pick(nullptr, ParamListPanel::Lock, QString(), &accepted), QString());
        QVERIFY(accepted);
        DialogAnswer::handleNext<ParamListPanel>([](ParamListPanel* panel) { panel->reject(); });
        QCOMPARE(ParamListPanel::pick(nullptr, ParamListPanel::Lock, QStringLiteral("选锁"), &accepted), QString());
        QVERIFY(!accepted);
    }

    void listPanelAddEditDelete()
    {
        fillList(QStringLiteral("note"), { "加急" });
        // Inserted after fillList(), which would have deleted it. The row is there to show that a
        // panel working on "note" leaves the other keys alone.
        exec(QStringLiteral("INSERT INTO `param_list` (`key_name`, `value_name`) VALUES ('package', '纸箱')"));
        DialogAnswer::handleNext<ParamListPanel>([](ParamListPanel* panel) {
            auto* view = panel->findChild<ParamListView*>("view");
            answerValue(QStringLiteral("O'Neil 包"));
            // The click returns only when the value input has closed, so the new row can be
            // counted on the next line: 1 + 1 = 2.
            panel->findChild<QToolButton*>("tbAdd")->click();
            QCOMPARE(view->model()->rowCount(), 2);

            clickRow(view, QStringLiteral("加急"));
            answerValue(QStringLiteral("特急"));
            panel->findChild<QToolButton*>("tbEdit")->click();

            clickRow(view, QStringLiteral("O'Neil 包"));
            // No answer is queued here because no question is expected: a dialog without a step
            // left would fail the test.
            panel->findChild<QToolButton*>("tbDel")->click();
            QCOMPARE(view->model()->rowCount(), 1);
            // The panel is cancelled, yet the changes are expected in the table below: adding,
            // editing and deleting each store at once and do not wait for OK.
            panel->reject();
        });
        ParamListPanel::pick(nullptr, ParamListPanel::Note);
        QCOMPARE(column(QStringLiteral("SELECT `value_name` FROM `param_list` WHERE `key_name` = 'note'")),
            QStringList { "特急" });
        QCOMPARE(packageValues(), QStringList { "纸箱" });
    }

    // Edits the server refuses are told, kept on screen and not stored; the panel stays open.
    void listPanelReportsARefusedSave()
    {
        fillList(QStringLiteral("note"), { "加急", "慢" });
        const QStringList ids = column(QStringLiteral("SELECT `id` FROM `param_list` ORDER BY `id`"));
        // Shown directly and not through pick(), because the test has to look at the panel after
        // the refused save while it is still open.
        ParamListPanel panel;
        panel.useNote();
        panel.show();
        auto* view = panel.findChild<ParamListView*>("view");
        // The first row takes the second one's id: the primary key refuses it.
        QVERIFY(view->model()->setData(view->model()->index(0, 2), QStringLiteral("特急")));
        QVERIFY(view->model()->setData(view->model()->index(0, 0), ids.at(1).toInt()));
        // Queued before the click, since the message opens inside it; lastText() below waits until
        // it was answered.
        DialogAnswer::press(QStringLiteral("确定"));
        panel.findChild<QToolButton*>("tbOk")->click();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("保存失败")));
        QVERIFY(panel.isVisible());
        QVERIFY(panel.result() != int(QDialog::Accepted));
        QCOMPARE(view->model()->index(0, 2).data().toString(), QStringLiteral("特急"));
        // Both old values are still there, so the new text was not stored on its own when the id
        // was refused.
        QCOMPARE(column(QStringLiteral("SELECT `value_name` FROM `param_list` ORDER BY `id`")),
            (QStringList { "加急", "慢" }));
    }

    void listPanelDoubleClickFollowsSetting()
    {
        fillList(QStringLiteral("product"), { "推拉门", "平开门" });
        // Unset: a double-click edits; ticking the box is remembered at once.
        DialogAnswer::handleNext<ParamListPanel>([](ParamListPanel* panel) {
            auto* box = panel->findChild<QCheckBox*>("cbSelect");
            QVERIFY(!box->isChecked());
            answerValue(QStringLiteral("折叠门"));
            // The box is not ticked, so the double-click opens the value input, which takes the
            // answer queued one line before.
            clickRow(panel->findChild<ParamListView*>("view"), QStringLiteral("平开门"), true);
            box->click();
            panel->reject();
        });
        ParamListPanel::pick(nullptr, ParamListPanel::Product);
        QVERIFY(LocalSetting::value(QStringLiteral("param_db_click")).toBool());
        // The edit changed the row in place: "折叠门" stands where "平开门" was, and cancelling the
        // panel did not undo it.
        QCOMPARE(productValues(), (QStringList { "推拉门", "折叠门" }));

        // Set: a double-click picks and closes, writing in-place edits first.
        DialogAnswer::handleNext<ParamListPanel>([](ParamListPanel* panel) {
            QVERIFY(panel->findChild<QCheckBox*>("cbSelect")->isChecked());
            auto* view = panel->findChild<ParamListView*>("view");
            // The edit is in the model only at this point. No OK is pressed after it, so the
            // double-click alone has to bring "推拉门2" into the table.
            view->model()->setData(view->model()->index(0, 2), QStringLiteral("推拉门2"));
            clickRow(view, QStringLiteral("折叠门"), true);
        });
        bool accepted = false;
        QCOMPARE(
            ParamListPanel::pick(nullptr, ParamListPanel::Product, QString(), &accepted), QStringLiteral("折叠门"));
        QVERIFY(accepted);
        QCOMPARE(productValues(), (QStringList { "推拉门2", "折叠门" }));
    }

    void colourPicker()
    {
        exec(QStringLiteral("DELETE FROM `color`"));
        exec(QStringLiteral("INSERT INTO `color` (`color`) VALUES ('白色'), ('香槟')"));
        QString label;
        DialogAnswer::handleNext<MaterialColorPicker>([&label](MaterialColorPicker* picker) {
            label = picker->findChild<QLabel*>("lInfo")->text();
            picker->findChild<QPushButton*>("pbOk")->click();
        });
        // The picker opens with the first colour chosen, so an untouched OK returns it. With an
        // empty prompt the label falls back to a text of its own.
        QCOMPARE(MaterialColorPicker::pick(nullptr, QString()), QStringLiteral("白色"));
        QCOMPARE(label, QStringLiteral("材料颜色"));

        DialogAnswer::handleNext<MaterialColorPicker>([&label](MaterialColorPicker* picker) {
            label = picker->findChild<QLabel*>("lInfo")->text();
            // The box can be typed in: a colour that is not in its list is returned as typed.
            picker->findChild<QComboBox*>("cbColor")->setEditText(QStringLiteral("古铜"));
            picker->findChild<QPushButton*>("pbOk")->click();
        });
        QCOMPARE(MaterialColorPicker::pick(nullptr, QStringLiteral("请选择[边框]的颜色")), QStringLiteral("古铜"));
        QCOMPARE(label, QStringLiteral("请选择[边框]的颜色"));

        // Starts as true so that the check below shows that pick() itself wrote false.
        bool accepted = true;
        DialogAnswer::handleNext<MaterialColorPicker>([](MaterialColorPicker* picker) { picker->reject(); });
        QCOMPARE(MaterialColorPicker::pick(nullptr, QString(), &accepted), QString());
        QVERIFY(!accepted);

        // "..." opens the colour list alone; a colour added there is offered at once.
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        QStringList afterSetting;
        DialogAnswer::handleNext<MaterialColorPicker>([&afterSetting](MaterialColorPicker* picker) {
            // Queued from inside the picker's handler, just before the click that opens the second
            // dialog: steps are taken in order, so the nested dialog gets this one.
            DialogAnswer::handleNext<InventorySetting>([](InventorySetting* setting) {
                QVERIFY(setting->findChild<QGroupBox*>("gbUnit")->isHidden());
                QVERIFY(setting->findChild<QGroupBox*>("gbStock")->isHidden());
                setting->addColor();
                QAbstractItemModel* colours = setting->findChild<QTableView*>("colorView")->model();
                // The row made by addColor() is the last one, hence rowCount() - 1.
                colours->setData(colours->index(colours->rowCount() - 1, 1), QStringLiteral("古铜"));
                setting->findChild<QPushButton*>("pbOk")->click();
            });
            // Returns when the colour list has closed, so the box read below already holds the new
            // entry.
            picker->findChild<QToolButton*>("tbSetting")->click();
            auto* box = picker->findChild<QComboBox*>("cbColor");
            for (int i = 0; i < box->count(); ++i)
                afterSetting << box->itemText(i);
            picker->reject();
        });
        MaterialColorPicker::pick(nullptr, QString());
        QCOMPARE(afterSetting, (QStringList { "白色", "香槟", "古铜" }));
    }

    void specPickerAndList()
    {
        exec(QStringLiteral("DELETE FROM `material_spec`"));
        exec(QStringLiteral("INSERT INTO `material_spec` (`spec`, `manufacturer`) VALUES ('60', 'A'), ('80', '')"));
        QStringList afterSetting;
        DialogAnswer::handleNext<MaterialSpecPicker>([&afterSetting](MaterialSpecPicker* picker) {
            // The list dialog: add one spec, delete "60", close with the window button.
            DialogAnswer::handleNext<MaterialSpecDlg>([](MaterialSpecDlg* dlg) {
                auto* view = dlg->findChild<QTableView*>("view");
                QVERIFY(view->isColumnHidden(0));
                dlg->findChild<QLineEdit*>("leSpec")->setText(QStringLiteral("90'系列"));
                dlg->findChild<QPushButton*>("pbAdd")->click();
                QCOMPARE(view->model()->rowCount(), 3);
                QVERIFY(dlg->findChild<QLineEdit*>("leSpec")->text().isEmpty());
                // Row 0 is still "60", because the added spec went to the end. Column 1 is used
                // because column 0, the id, is hidden.
                view->setCurrentIndex(view->model()->index(0, 1));
                dlg->findChild<QToolButton*>("tbDel")->click();
                QCOMPARE(view->model()->rowCount(), 2);
                // Closing without an OK keeps the changes: the picker's box is then expected to
                // hold "80" and "90'系列".
                dlg->reject();
            });
            picker->findChild<QToolButton*>("tbSetting")->click();
            auto* box = picker->findChild<QComboBox*>("cbSpec");
            for (int i = 0; i < box->count(); ++i)
                afterSetting << box->itemText(i);
            picker->findChild<QPushButton*>("pbOk")->click();
        });
        // "60" has been deleted, so "80" is now the first entry, and that is what an untouched OK
        // returns.
        QCOMPARE(MaterialSpecPicker::pick(nullptr, QString()), QStringLiteral("80"));
        QCOMPARE(afterSetting, (QStringList { "80", "90'系列" }));
    }

    void glassPicker()
    {
        exec(QStringLiteral("DELETE FROM `glass`"));
        exec(QStringLiteral("INSERT INTO `glass` (`name`) VALUES ('白玻'), ('茶玻')"));
        DialogAnswer::handleNext<GlassPicker>([](GlassPicker* picker) {
            auto* view = picker->findChild<QListView*>("view");
            // OK without a current entry asks for one and stays open.
            view->setCurrentIndex(QModelIndex());
            DialogAnswer::press(QStringLiteral("OK"));
            picker->findChild<QPushButton*>("pbOk")->click();
            QCOMPARE(DialogAnswer::lastText(), QStringLiteral("请选择"));
            QVERIFY(picker->isVisible());

            picker->findChild<QPushButton*>("pbAdd")->click(); // empty: nothing
            QCOMPARE(view->model()->rowCount(), 2);
            picker->findChild<QLineEdit*>("leGlass")->setText(QStringLiteral("钢化'玻"));
            picker->findChild<QPushButton*>("pbAdd")->click();
            QCOMPARE(view->model()->rowCount(), 3);
            QVERIFY(picker->findChild<QLineEdit*>("leGlass")->text().isEmpty());

            // Row 0 is "白玻"; deleting it leaves "茶玻" and the new glass, the two names expected in
            // the table afterwards.
            view->setCurrentIndex(view->model()->index(0, 1));
            picker->findChild<QToolButton*>("tbDel")->click();
            QCOMPARE(view->model()->rowCount(), 2);
            // The double-click accepts the picker by itself, so pick() returns this name without
            // OK being pressed.
            clickRow(view, QStringLiteral("钢化'玻"), true);
        });
        QCOMPARE(GlassPicker::pick(nullptr), QStringLiteral("钢化'玻"));
        QCOMPARE(
            column(QStringLiteral("SELECT `name` FROM `glass` ORDER BY `id`")), (QStringList { "茶玻", "钢化'玻" }));

        bool accepted = true;
        DialogAnswer::handleNext<GlassPicker>([](GlassPicker* picker) {
            // An entry is made current before cancelling, to show that a cancelled picker returns
            // nothing even then.
            picker->findChild<QListView*>("view")->setCurrentIndex(
                picker->findChild<QListView*>("view")->model()->index(0, 1));
            picker->findChild<QPushButton*>("pbCancel")->click();
        });
        QCOMPARE(GlassPicker::pick(nullptr, &accepted), QString());
        QVERIFY(!accepted);
    }

    void optionDialog_data()
    {
        // The first of texts is the prompt and the others are the options. choose is a row of the
        // box, or -1 to leave it alone. index counts from 1 over the options shown, without the
        // empty ones: in { "方向", "A", "", "C" } the box holds A and C, so row 1 is "C" and gives
        // 2, though "C" is at 3 in the list. 0 means nothing was chosen.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("choose");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prompt");
        const QStringList abc { "方向", "A", "", "C" };
        QTest::newRow("empty option left out") << abc << 1 << true << 2 << "C"
                                               << "方向";
        QTest::newRow("untouched first") << abc << -1 << true << 1 << "A"
                                         << "方向";
        QTest::newRow("closed") << abc << 1 << false << 0 << ""
                                << "方向";
        // With no option to show, even an accepted dialog gives 0 and an empty text, the same as a
        // closed one.
        QTest::newRow("prompt alone") << QStringList { "" } << -1 << true << 0 << ""
                                      << "";
        // Only a truly empty option is left out; a single space stays and can be chosen.
        QTest::newRow("blank option kept") << QStringList { "p", " " } << -1 << true << 1 << " "
                                           << "p";
    }
    void optionDialog()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, choose);
        QFETCH(bool, accept);
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(QString, prompt);
        // Runs the same case through pickIndex() and pickText(). Each opens a dialog of its own,
        // so the handler has to be queued again in each round.
        for (const bool byText : { false, true }) {
            QString shown;
            DialogAnswer::handleNext<MultiSelectCmdDlg>([=, &shown](MultiSelectCmdDlg* dlg) {
                shown = dlg->findChild<QLabel*>("lInfo")->text();
                if (choose >= 0)
                    dlg->findChild<QComboBox*>("cbItems")->setCurrentIndex(choose);
                if (accept)
                    QTest::keyClick(dlg, Qt::Key_Return); // the default button
                else
                    dlg->reject();
            });
            if (byText)
                QCOMPARE(MultiSelectCmdDlg::pickText(nullptr, texts), text);
            else
                QCOMPARE(MultiSelectCmdDlg::pickIndex(nullptr, texts), index);
            QCOMPARE(shown, prompt);
        }
    }

    void parameterEditorSubmitsOnSave()
    {
        exec(QStringLiteral("DELETE FROM `parameter`"));
        exec(QStringLiteral("INSERT INTO `parameter` (`pname`, `pvalue`) VALUES ('due_day_count', '7')"));
        // Changes the value in the view's model only (column 2, after the id and the name).
        // Whether it reaches the table depends on the button pressed afterwards.
        const auto editValue = [](ParameterDlg* dlg, const QString& value) {
            auto* view = dlg->findChild<QTableView*>("view");
            QCOMPARE(view->model()->rowCount(), 1);
            QCOMPARE(view->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Pvalue"));
            QVERIFY(view->model()->setData(view->model()->index(0, 2), value));
        };
        const QString value = QStringLiteral("SELECT `pvalue` FROM `parameter`");

        ParameterDlg closed;
        editValue(&closed, QStringLiteral("9"));
        closed.findChild<QPushButton*>("pbClose")->click();
        QCOMPARE(closed.result(), int(QDialog::Rejected));
        // The table still has "7", so Close dropped the edit. The second dialog is made only after
        // this, and starts from the stored value again.
        QCOMPARE(column(value), QStringList { "7" });

        ParameterDlg saved;
        editValue(&saved, QStringLiteral("x'y"));
        saved.findChild<QPushButton*>("pbSave")->click();
        QCOMPARE(saved.result(), int(QDialog::Accepted));
        QCOMPARE(column(value), QStringList { "x'y" });
    }

    // A save the server refuses is told; the dialog stays open with the edits and nothing is stored.
    void parameterEditorReportsARefusedSave()
    {
        exec(QStringLiteral("DELETE FROM `parameter`"));
        exec(QStringLiteral(
            "INSERT INTO `parameter` (`pname`, `pvalue`) VALUES ('due_day_count', '7'), ('mark_on', '1')"));
        // Two rows are needed here, so that the first can be given an id that is already in use.
        const QStringList ids = column(QStringLiteral("SELECT `id` FROM `parameter` ORDER BY `id`"));
        ParameterDlg dlg;
        dlg.show();
        auto* view = dlg.findChild<QTableView*>("view");
        QVERIFY(view->model()->setData(view->model()->index(0, 2), QStringLiteral("9")));
        // The first row takes the second one's id: the primary key refuses it.
        QVERIFY(view->model()->setData(view->model()->index(0, 0), ids.at(1).toInt()));
        DialogAnswer::press(QStringLiteral("确定"));
        dlg.findChild<QPushButton*>("pbSave")->click();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("保存失败")));
        QVERIFY(dlg.isVisible());
        // A dialog that is still open has not been accepted; its result must not say so after the
        // refused save.
        QVERIFY(dlg.result() != int(QDialog::Accepted));
        QCOMPARE(view->model()->index(0, 2).data().toString(), QStringLiteral("9"));
        // The model keeps "9" while the table keeps "7" and "1": the user can correct the edit and
        // save again.
        QCOMPARE(column(QStringLiteral("SELECT `pvalue` FROM `parameter` ORDER BY `id`")), (QStringList { "7", "1" }));
    }
};

// Makes a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
