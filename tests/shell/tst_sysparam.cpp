/*
 * Drives the system parameter dialog through its widgets and checks when each setting takes hold.
 * Precisions, minimum area, stock-out method, report choice, font size and look take effect at the
 * moment of the change, while the due days, the left-for-install length and the check boxes saved
 * with them wait for the save button. Results are read back from the parameter table, the local
 * settings, the static getters and the global variables that mirror some of them. The tests share
 * one database and one set of globals with no reset in between, so a test that depends on a
 * starting value sets it itself. The last two tests plant faulty rows and run the database repair
 * from the same dialog.
 */
#include "appstyle.h"
#include "globalparam.h"
#include "localsetting.h"
#include "systemparam.h"
#include "systemparamdlg.h"
#include "testsupport.h"

#include <QMainWindow>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Reads the table directly, past the getters, so a test sees what was really written. If a name
// occurs twice the row with the lowest id counts. A failed query and a missing row both give a
// null string, which fails a comparison with an expected number.
QString stored(const QString& key)
{
    QSqlQuery q;
    q.prepare("SELECT `pvalue` FROM `parameter` WHERE `pname` = ? ORDER BY `id` LIMIT 1");
    q.addBindValue(key);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

} // namespace

class TestSysParam : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and after each data row, so a prepared answer
    // that was not used up is reported against the row that left it.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        // Must follow the database setup: the globals compared in the tests below are to come from
        // the test database.
        reloadGlobalParameters();
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void precisionsApplyAtOnce_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        // The enum value travels as an int because the column is declared int and roundByPrecision
        // is handed that same int.
        QTest::newRow("money") << "cbMoneyPrecision"
                               << "money_precision" << int(MoneyPrecision);
        QTest::newRow("area") << "cbAreaPrecision"
                              << "area_precision" << int(AreaPrecision);
        QTest::newRow("length") << "cbLengthPrecision"
                                << "length_precision" << int(LengthPrecision);
    }
    void precisionsApplyAtOnce()
    {
        QFETCH(QString, combo);
        QFETCH(QString, key);
        QFETCH(int, kind);
        {
            // The inner block destroys this dialog before the table is read and the second dialog
            // is built. The index 3 seen in the second one can then only have been loaded, not
            // left over in a widget.
            SystemParamDlg dlg;
            auto* box = dlg.findChild<QComboBox*>(combo);
            QVERIFY(box);
            // setCurrentIndex sends its change signal only when the index really moves. Index 3
            // means three decimals: 1.23456 rounds to 1.235.
            box->setCurrentIndex(3);
            // Rounding follows before anything is saved.
            QCOMPARE(roundByPrecision(1.23456, kind), 1.235);
            // Leaving by reject shows that the stored value does not depend on saving or accepting
            // the dialog.
            dlg.reject();
        }
        QCOMPARE(stored(key), QString("3"));
        SystemParamDlg again;
        QCOMPARE(again.findChild<QComboBox*>(combo)->currentIndex(), 3);
    }

    void minimumAreaOnEveryTextChange()
    {
        SystemParamDlg dlg;
        // isHidden is asked because the dialog is never shown; isVisible would be false for every
        // child and prove nothing.
        QVERIFY(dlg.leMinArea->isHidden());
        // setText sends textChanged but no editingFinished, so the limit can follow here only if
        // the dialog listens to the text itself. The sequence is 1.5, then "abc" which keeps 1.5,
        // then empty which gives 0.0.
        dlg.leMinArea->setText("1.5");
        QCOMPARE(SystemParam::getMinAreaLimit(), 1.5);
        // A text that does not read (yet) changes nothing; an empty one is no limit.
        dlg.leMinArea->setText("abc");
        QCOMPARE(SystemParam::getMinAreaLimit(), 1.5);
        dlg.leMinArea->clear();
        QCOMPARE(SystemParam::getMinAreaLimit(), 0.0);
    }

    void stockOutMethodAndReportAtOnce()
    {
        SystemParamDlg dlg;
        // click() sends clicked as a user's press does, which setChecked would not. Both
        // directions are tried, and each time the getter and the global must agree, since other
        // code may read either of them.
        dlg.rbByMeter->click();
        QVERIFY(SystemParam::isAutoStockByMeter());
        QVERIFY(g_auto_stock_by_meter);
        dlg.rbByOne->click();
        QVERIFY(!SystemParam::isAutoStockByMeter());
        QVERIFY(!g_auto_stock_by_meter);
        // The starting state is read rather than assumed. If the box begins ticked, the first
        // click stores "false" and the second "true"; if not, the other way round. Two clicks also
        // leave the setting as it was found.
        const bool before = dlg.cbReport->isChecked();
        dlg.cbReport->click();
        QCOMPARE(LocalSetting::value("report_system").toString(), before ? QString("false") : QString("true"));
        dlg.cbReport->click();
        QCOMPARE(LocalSetting::value("report_system").toString(), before ? QString("true") : QString("false"));
    }

    void saveStoresTheRest_data()
    {
        QTest::addColumn<QString>("dueDays");
        // Two expectations are needed because the table and the getter differ for an empty text:
        // the row holds 0, while getDueDayCount answers 7.
        QTest::addColumn<int>("storedDueDays");
        QTest::addColumn<int>("readDueDays");
        QTest::newRow("number") << "10" << 10 << 10;
        // Empty is none, the default; text that is no number is refused by the field's name (the number forms'
        // test).
        QTest::newRow("empty") << "" << 0 << 7;
    }
    void saveStoresTheRest()
    {
        QFETCH(QString, dueDays);
        QFETCH(int, storedDueDays);
        QFETCH(int, readDueDays);
        SystemParamDlg dlg;
        // These widgets are only filled in here; the values are looked up again after the save
        // click.
        dlg.leDueDayCount->setText(dueDays);
        dlg.leLeftForInstall->setText("5");
        dlg.cbInventoryWarningShow->setChecked(true);
        dlg.cbAutoStockOut->setChecked(false);
        dlg.cbGuessQuantityOn->setChecked(true);
        dlg.rb4No5->setChecked(true);
        dlg.rbTradition->setChecked(true);
        // Set to the opposite of what rb4No5 asks for, so the false found after saving must have
        // been written by the save and cannot be a leftover.
        g_is4To5 = true;
        dlg.pbSave->click();

        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(stored("due_day_count"), QString::number(storedDueDays));
        // The getters and, further down, the globals are compared separately: saving has to
        // refresh the globals as well as write the settings, or the running program would go on
        // with the old values.
        QCOMPARE(SystemParam::getDueDayCount(), readDueDays);
        QCOMPARE(SystemParam::getLeftForInstallLen(), 5);
        // The box has the opposite sense to the setting: ticked means isInventoryWarning is false.
        // The dialog has to invert on saving and again on loading.
        QVERIFY(!LocalSetting::isInventoryWarning());
        QVERIFY(!SystemParam::isAutoInventoryStockOut());
        QVERIFY(LocalSetting::isGuessQuantityOn());
        QVERIFY(!SystemParam::is4To5());
        QVERIFY(!g_is4To5);
        QVERIFY(!g_auto_inventory_stock_out);
        QCOMPARE(g_due_day_count, readDueDays);
        QCOMPARE(g_left_for_install_len, 5);

        // A second dialog is built from the stored settings alone, which covers the way back: what
        // was saved must tick the same buttons and boxes.
        SystemParamDlg again;
        QVERIFY(again.rbTradition->isChecked());
        QVERIFY(again.rb4No5->isChecked());
        QVERIFY(again.cbInventoryWarningShow->isChecked());
    }

    void closingWithoutSaveDropsTheRest()
    {
        const int before = SystemParam::getDueDayCount();
        SystemParamDlg dlg;
        // 33 is a value that no row of the saving test stores, so finding it afterwards could only
        // mean that closing had saved it.
        dlg.leDueDayCount->setText("33");
        // Flipping the box, rather than setting a fixed state, guarantees that it differs from
        // what the dialog loaded.
        dlg.cbAutoStockOut->setChecked(!dlg.cbAutoStockOut->isChecked());
        const bool autoStockOut = SystemParam::isAutoInventoryStockOut();
        dlg.close();
        QCOMPARE(SystemParam::getDueDayCount(), before);
        QCOMPARE(SystemParam::isAutoInventoryStockOut(), autoStockOut);
    }

    void loadsInventoryWarningInverted()
    {
        // The setting has to be written before the dialog is built, as the box is checked straight
        // after construction.
        LocalSetting::setInventoryWarning(true);
        SystemParamDlg dlg;
        QVERIFY(!dlg.cbInventoryWarningShow->isChecked());
    }

    void fontSize_data()
    {
        // The column is a QVariant so that a row can hold an invalid one, meaning no size stored.
        // That shows as 9, whereas the -1 written by the default-size button shows as an empty
        // text.
        QTest::addColumn<QVariant>("storedSize");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none stored") << QVariant() << "9";
        QTest::newRow("twelve") << QVariant(12) << "12";
        QTest::newRow("after reset") << QVariant(-1) << "";
    }
    void fontSize()
    {
        QFETCH(QVariant, storedSize);
        QFETCH(QString, shown);
        LocalSetting::setValue("style_font_size", storedSize);
        SystemParamDlg dlg;
        QCOMPARE(dlg.cbFontSize->currentText(), shown);
    }

    void fontSizeAppliesToTheMainWindow()
    {
        QMainWindow window;
        // The parent decides what happens here: with a QMainWindow as parent the choice is stored
        // and put into that window's style sheet, with a plain QWidget it is neither.
        SystemParamDlg dlg(&window);
        // findText gives -1 for an entry that is not listed, which would select nothing, so the
        // comparison with 14 also shows that the size is offered.
        dlg.cbFontSize->setCurrentIndex(dlg.cbFontSize->findText("14"));
        QCOMPARE(LocalSetting::value("style_font_size").toInt(), 14);
        QVERIFY(window.styleSheet().contains("14pt"));

        // Only the main window's font is changed.
        QWidget other;
        SystemParamDlg orphan(&other);
        orphan.cbFontSize->setCurrentIndex(orphan.cbFontSize->findText("11"));
        // Still 14 and not 11, because the second dialog has no main window to apply the size to.
        QCOMPARE(LocalSetting::value("style_font_size").toInt(), 14);

        // The answer is lined up before the click, since the message box opens inside the click
        // and would otherwise keep it from returning.
        DialogAnswer::press("确定");
        dlg.tbDefaultSize->click();
        QCOMPARE(LocalSetting::value("style_font_size").toInt(), -1);
        QVERIFY(DialogAnswer::lastText().contains("请重启本软件"));
    }

    void guessQuantityTipOnlyWhenTicked()
    {
        SystemParamDlg dlg;
        // setChecked sends no clicked signal, so this sets the starting state without bringing up
        // the tip. The next click therefore ticks the box, and the one after that unticks it.
        dlg.cbGuessQuantityOn->setChecked(false);
        {
            // The block ends the first script before the second is made, so seenClasses below
            // lists only what the unticking click opened.
            DialogScript dialogs;
            dialogs.then([](QWidget* tip) { qobject_cast<QDialog*>(tip)->reject(); });
            dlg.cbGuessQuantityOn->click();
            QVERIFY(dialogs.finish());
        }
        // the tip comes from the click itself, so none has come when the click returns
        DialogScript dialogs;
        dlg.cbGuessQuantityOn->click();
        QVERIFY(dialogs.finish());
        QCOMPARE(dialogs.seenClasses(), QStringList());
    }

    void lookButtonsStoreTheLookAtOnce_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("look");
        // The button's name and the stored look need not match: rbLight stores "arthur".
        QTest::newRow("light") << "rbLight"
                               << "arthur";
        QTest::newRow("simple") << "rbSimple"
                                << "simple";
        QTest::newRow("tradition") << "rbTradition"
                                   << "tradition";
    }
    void lookButtonsStoreTheLookAtOnce()
    {
        QFETCH(QString, button);
        QFETCH(QString, look);
        // "none" is a marker that no button stores, so a look found afterwards must have been
        // written by the step just before. It is set again ahead of the list choice for the same
        // reason.
        LocalSetting::setValue("style_name", "none");
        SystemParamDlg dlg;
        dlg.findChild<QRadioButton*>(button)->click();
        QCOMPARE(styleName(), look);
        // Choosing a list entry while a look button is checked applies that look again.
        dlg.cbStyle->setEnabled(true);
        LocalSetting::setValue("style_name", "none");
        // textActivated is sent only when a user picks an entry, so the test emits it itself;
        // setCurrentIndex would not cause it.
        emit dlg.cbStyle->textActivated(dlg.cbStyle->itemText(0));
        QCOMPARE(styleName(), look);
    }

    void otherLookIsAppliedButNeverStored()
    {
        LocalSetting::setValue("style_name", "tradition");
        SystemParamDlg dlg;
        dlg.rbOther->click();
        QCOMPARE(styleName(), QString("tradition"));
        // MatchFixedString ignores case unless told otherwise, so the entry is found whichever way
        // the style plugin spells its name.
        const int windows = dlg.cbStyle->findText("Windows", Qt::MatchFixedString);
        QVERIFY(windows >= 0);
        dlg.cbStyle->setCurrentIndex(windows);
        emit dlg.cbStyle->textActivated(dlg.cbStyle->currentText());
        // The style belongs to the whole application and stays on after this dialog is gone, while
        // the stored look is still "tradition".
        QCOMPARE(QApplication::style()->name().toLower(), QString("windows"));
        QCOMPARE(styleName(), QString("tradition"));
    }

    void otherStyleOnlyEnablesTheList()
    {
        SystemParamDlg dlg;
        QVERIFY(!dlg.cbStyle->isEnabled());
        dlg.rbOther->click();
        QVERIFY(dlg.cbStyle->isEnabled());
    }

    void functionKeys()
    {
        SystemParamDlg dlg;
        dlg.show();
        // QDialog by default closes on Escape; this dialog has to stay open. It is shown first
        // because isVisible would otherwise be false in either case.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
        DialogAnswer::press("关闭");
        QTest::keyClick(&dlg, Qt::Key_F12);
        QVERIFY(DialogAnswer::lastTitle().startsWith("后台数据修复工具"));
    }

    void repairRunsUpgradePassesAndTableRepair()
    {
        QSqlQuery q;
        // Two faults are planted: an item whose order 98765 does not exist, and a step with the
        // measure '计件'. The repair must delete the first and rewrite the second as '按门扇数'.
        QVERIFY(q.exec("INSERT INTO `order_item` (`order_id`, `name`) VALUES (98765, '孤儿')"));
        QVERIFY(q.exec("INSERT INTO `step_define` (`step_name`, `measure`) VALUES ('下料', '计件')"));
        SystemParamDlg dlg;
        // The repair puts up two boxes, so two answers are queued before the click; lastText then
        // holds the closing one.
        DialogAnswer::press("确定");
        DialogAnswer::press("确定", 60000);
        dlg.tbRepairDatabase->click();
        QVERIFY(DialogAnswer::lastText().contains("修复成功!"));
        QVERIFY(q.exec("SELECT COUNT(*) FROM `order_item` WHERE `order_id` = 98765") && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(q.exec("SELECT `measure` FROM `step_define` WHERE `step_name` = '下料'") && q.next());
        QCOMPARE(q.value(0).toString(), QString("按门扇数"));
    }
    // A line an earlier version left with the stock of four pieces for a row that now has two (1420 × 2, one bar
    // that noted 0.32 m left): 自动修复 takes the row's stock again and names the order in its closing message.
    void repairNamesTheOrdersWhoseStockItTookAgain()
    {
        // Both globals are set here because earlier tests change them; the saving test, for one,
        // leaves automatic stock-out switched off.
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = false;
        QSqlQuery q;
        QVERIFY(
            q.exec("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `length`, `quantity`, "
                   "`trash`, `price_in`, `price_out`, `waring_quantity`, `money`, `use_rate`) VALUES ('框料', '60', "
                   "'白', '型材', '支', 6, 29, 0.3, 10, 12, 0, 0, 1)"));
        // Each new id is fetched before the query object runs its next statement, because
        // lastInsertId speaks only of the last one.
        const int item = q.lastInsertId().toInt();
        QVERIFY(q.exec("INSERT INTO `order` (`code`, `customer`) VALUES ('D-0917', '张三')"));
        const int order = q.lastInsertId().toInt();
        QVERIFY(q.prepare("INSERT INTO `order_item` (`order_id`, `order_code`, `name`, `code`) VALUES (?, 'D-0917', "
                          "'平开窗', 'C-1')"));
        q.addBindValue(order);
        QVERIFY(q.exec());
        const int line = q.lastInsertId().toInt();
        QVERIFY(q.prepare("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`, `note`, `color`, "
                          "`spec`, `item_name`, `stock_flag`) VALUES (?, '边框', '1420', 2, 2840, '整6*1', '白', '60', "
                          "'框料', -1)"));
        q.addBindValue(line);
        QVERIFY(q.exec());
        const int row = q.lastInsertId().toInt();
        QVERIFY(q.prepare("INSERT INTO `stock_out` (`code`, `out_type`, `order_id`, `order_item_id`) VALUES "
                          "('CK-1', '加工出库', ?, ?)"));
        q.addBindValue(order);
        q.addBindValue(line);
        QVERIFY(q.exec());
        const int document = q.lastInsertId().toInt();
        // The note and the cut columns disagree on purpose. A 6 m bar less four pieces of 1.42 m
        // leaves 0.32 m, as the note says, but the cut columns and the out_item row give two
        // pieces, 2840 mm in all.
        QVERIFY(
            q.prepare("INSERT INTO `stock_out_item` (`stock_out_id`, `inventory_id`, `name`, `spec`, `color`, "
                      "`length`, `quantity`, `unit`, `price`, `money`, `note`, `out_item_id`, `inventory_type`, "
                      "`cut_length`, `cut_count`, `cut_total`) VALUES (?, ?, '框料', '60', '白', 6, 1, '支', 10, 10, "
                      "'产生余料:0.32 ', ?, 0, 1420, 2, 2840)"));
        q.addBindValue(document);
        q.addBindValue(item);
        q.addBindValue(row);
        QVERIFY(q.exec());

        SystemParamDlg dlg;
        DialogAnswer::press("确定");
        DialogAnswer::press("确定", 60000);
        dlg.tbRepairDatabase->click();
        const QString said = DialogAnswer::lastText();
        QVERIFY2(said.contains("修复成功!") && said.contains("D-0917"), qPrintable(said));
        QVERIFY(q.exec("SELECT `length_left` FROM `inventory_left` WHERE `name` = '框料'") && q.next());
        // Two pieces of 1.42 m take 2.84 m from the 6 m bar, which leaves 3.16 m.
        QCOMPARE(q.value(0).toDouble(), 3.16);
        QVERIFY(q.exec("SELECT `quantity` FROM `inventory` WHERE `name` = '框料'") && q.next());
        // The stock stays at 29 because the line used one bar before and needs one bar after; only
        // the length left over changes.
        QCOMPARE(q.value(0).toDouble(), 29.0);
    }
};

// Supplies main() with the application object that widgets need. The .moc include below it is
// required because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestSysParam)
#include "tst_sysparam.moc"
