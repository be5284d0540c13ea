/*
 * Drives the wizard windows the way a user would: it sets fields and clicks buttons found by
 * object name, then compares widget state and the produced formula text with exact strings. The
 * slots run in declaration order over one program directory and one database prepared before the
 * first of them, so rows and stored settings left by one test are still there for the next. Tests
 * therefore empty a table or reset a setting first where an exact count or a default matters.
 * Where a click raises a message, the answer is prepared before the click and the message text is
 * read back after it.
 */
#include "formulahelp.h"
#include "itemselectpanel.h"
#include "localsetting.h"
#include "outhelpaddon.h"
#include "outhelpbasic.h"
#include "outhelpechelon.h"
#include "outhelpglass.h"
#include "outhelpifask.h"
#include "outhelpinput.h"
#include "outhelpmultiselect.h"
#include "outhelpprocess.h"
#include "outhelpproxmatter.h"
#include "outhelpquic.h"
#include "outhelprectangle.h"
#include "programdir.h"
#include "stepdefinedlg.h"
#include "stepdefineform.h"
#include "testsupport.h"
#include "usermodel.h"
#include "xinfodlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// The wizard windows: their forms, their checks and the text they hand to the formula editor.
class TestWizardDialogs : public QObject {
    Q_OBJECT

    template <typename T = QLineEdit> static T* w(QWidget* parent, const char* name)
    {
        // The search covers nested children and needs both the object name and the type to match,
        // so a line edit asked for as a QLabel counts as missing. A miss aborts the whole run,
        // which lets callers dereference the result unchecked.
        T* found = parent->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }

private slots:
    // A failed check here makes Qt Test skip the test functions, so none of them runs without the
    // directory or the database.
    void initTestCase()
    {
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void outputFrameDefaults()
    {
        // The dialog is not shown in this test, so its rows are checked with isHidden(), which
        // reports explicit hiding. isVisible() would be false for every child of an unshown
        // window.
        OutHelpBasic dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("公式编辑助手"));
        QCOMPARE(w(&dlg, "leCount")->text(), QStringLiteral("c"));
        QVERIFY(w(&dlg, "leSubtotal")->text().isEmpty());
        QVERIFY(w<QPushButton>(&dlg, "pbPic")->isHidden());
        // A push button in a QDialog is auto-default unless told otherwise, and Enter in a line
        // edit could then press it.
        QVERIFY(!w<QPushButton>(&dlg, "pbPic")->autoDefault());
        QCOMPARE(w(&dlg, "leItemName")->styleSheet(), QStringLiteral("background-color: rgb(225, 225, 225);"));
        QCOMPARE(w<QToolButton>(&dlg, "tbInventory")->text(), QStringLiteral("浏览仓库物料..."));
        // Closing a window with this attribute deletes it. A test that closes one has to create it
        // with new, and a test that keeps one on the stack has to leave it open.
        QVERIFY(dlg.testAttribute(Qt::WA_DeleteOnClose));
    }

    void rowsOfEachWizard()
    {
        OutHelpProxMatter prox;
        OutHelpGlass glass;
        OutHelpAddon addon;
        OutHelpRectangle rect;
        OutHelpEchelon echelon;
        // The visible leSize matters as much as the two hidden rows: a form that hid all three
        // would pass without it.
        QVERIFY(
            w(&prox, "leArea")->isHidden() && w(&prox, "leSubtotal")->isHidden() && !w(&prox, "leSize")->isHidden());
        QVERIFY(w(&glass, "leSize")->isHidden() && w<QToolButton>(&glass, "tbSizeTip")->isHidden());
        QCOMPARE(w(&glass, "leName")->text(), QStringLiteral("玻璃"));
        QVERIFY(w(&glass, "leName")->isReadOnly());
        QCOMPARE(w(&addon, "leCount")->text(), QStringLiteral("1"));
        QCOMPARE(w(&rect, "leName")->text(), QStringLiteral("长方形板"));
        // Here the preset name is only a suggestion and can be edited, while the glass window
        // locks its own.
        QVERIFY(!w(&rect, "leName")->isReadOnly());
        QVERIFY(w(&echelon, "leCount")->isHidden() && w<QLabel>(&echelon, "lCount")->isHidden());
        QVERIFY(!w<QPushButton>(&echelon, "pbPic")->isHidden());
    }

    void subtotalFollowsSizeAndCount()
    {
        // The subtotal is joined as text and not calculated: size, an asterisk, then the count, so
        // h-20 with the default count c gives h-20*c.
        OutHelpBasic dlg;
        w(&dlg, "leSize")->setText(QStringLiteral("h-20"));
        QCOMPARE(w(&dlg, "leSubtotal")->text(), QStringLiteral("h-20*c"));
        w(&dlg, "leArea")->setText(QStringLiteral("1.2"));
        QCOMPARE(w(&dlg, "leSubtotal")->text(), QStringLiteral("h-20*c")); // the area alone changes nothing
        // Editing the count rebuilds the subtotal, and a filled area now takes the place of the
        // size: 1.2 is used and h-20 is ignored.
        w(&dlg, "leCount")->setText(QStringLiteral("c%1"));
        QCOMPARE(w(&dlg, "leSubtotal")->text(), QStringLiteral("1.2*c%1"));
        // The area goes first because clearing it does not refresh the subtotal, while clearing
        // the size does. In the other order the last refresh would still see 1.2. With both empty
        // the count stands alone, without a leading asterisk.
        w(&dlg, "leArea")->clear();
        w(&dlg, "leSize")->clear();
        QCOMPARE(w(&dlg, "leSubtotal")->text(), QStringLiteral("c%1"));
    }

    void okHandsTextOnceAndCloses()
    {
        // The dialog deletes itself on closing, so it lives on the heap, and the QPointer turns
        // null at that moment for the last check to see.
        QPointer<OutHelpProxMatter> dlg = new OutHelpProxMatter;
        QSignalSpy done(dlg.data(), &OutHelpParent::cmdDone);
        dlg->show();
        // No name: marked red, nothing handed over, twice.
        for (int i = 0; i < 2; ++i) {
            w<QPushButton>(dlg, "pbOk")->click();
            QCOMPARE(done.count(), 0);
            QCOMPARE(w(dlg, "leName")->styleSheet(), QStringLiteral("background-color: rgb(255, 176, 178);"));
        }
        w(dlg, "leName")->setText(QStringLiteral("横头"));
        w(dlg, "leSize")->setText(QStringLiteral("(w -39)/(c-1)"));
        // Ticking the box disables the fixed colour field, and the text gains a line that asks for
        // the colour when the formula runs.
        w<QCheckBox>(dlg, "cbColor")->click();
        QVERIFY(!w(dlg, "leColor")->isEnabled());
        w<QPushButton>(dlg, "pbOk")->click();
        QCOMPARE(done.count(), 1);
        // The name 横头 is used in two ways: spelled as the variable hengtou, and as it stands in
        // the colour prompt and the output call. The size expression is copied unchanged,
        // including the space in (w -39).
        QCOMPARE(done.first().first().toString(),
            QStringLiteral("\nhengtou = (w -39)/(c-1); // \nyanse = 选择颜色('请选择[横头]的颜色');\n输出型材('横头', "
                           "hengtou, c);\n"));
        // Deletion may wait for the event loop, so the check is retried while events are
        // processed. A plain QVERIFY could look too early.
        QTRY_VERIFY(dlg.isNull());
    }

    void okRefusesUnusableVariable()
    {
        OutHelpBasic dlg;
        QSignalSpy done(&dlg, &OutHelpParent::cmdDone);
        dlg.show();
        w(&dlg, "leName")->setText(QStringLiteral("PVC"));
        // The answer has to be ready before the click, because the message is raised and answered
        // inside click() and its text is read straight afterwards.
        DialogAnswer::press(QStringLiteral("确定"));
        w<QPushButton>(&dlg, "pbOk")->click();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("PVC")));
        QCOMPARE(done.count(), 0);
        QVERIFY(dlg.isVisible());
    }

    void stockItemFillsFields()
    {
        QSqlQuery q;
        QVERIFY(
            q.exec(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`) VALUES ('横头料', '60', '白')")));
        // The id has to be read from the query that made the insert. It is what the signal below
        // carries to identify the stock item.
        const int id = q.lastInsertId().toInt();
        OutHelpProxMatter dlg;
        dlg.show();
        // The ticked colour box is the reason the item's colour 白 is not copied into leColor later
        // on.
        w<QCheckBox>(&dlg, "cbColor")->click();
        w(&dlg, "leName")->setText(QStringLiteral("横头"));
        QString question;
        // The handler writes to question by reference while the signal below is being handled, so
        // question has to outlive that call. The button is matched by its full text, including the
        // & of its shortcut.
        DialogAnswer::handleNext<QDialog>([&question](QDialog* ask) {
            question = ask->findChild<QTextEdit*>()->toPlainText();
            for (QAbstractButton* b : ask->findChildren<QAbstractButton*>())
                if (b->text() == QStringLiteral("是(&Y)"))
                    b->click();
        });
        // Emitting the signal directly takes the place of a pick in the list. The slots run before
        // emit returns, so the question has been asked and answered by the next line.
        emit dlg.itemNameComming(id);
        QCOMPARE(question, QStringLiteral("检测到仓库物料名称和输出名称不一致\n 是否将输出名称更改为物料名称"));
        QCOMPARE(w(&dlg, "leName")->text(), QStringLiteral("横头料"));
        QCOMPARE(w(&dlg, "leItemName")->text(), QStringLiteral("横头料"));
        QCOMPARE(w(&dlg, "leSpec")->text(), QStringLiteral("60"));
        QVERIFY(w(&dlg, "leColor")->text().isEmpty()); // asked for when the formula runs
        // Same name again: no question.
        emit dlg.itemNameComming(id);
        // No answer is prepared for the second signal, since the output name and the item name now
        // agree.
        QCOMPARE(w(&dlg, "leName")->text(), QStringLiteral("横头料"));
    }

    void stockItemPickedFromTheList()
    {
        QSqlQuery q;
        QVERIFY(q.exec(
            QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`) VALUES ('扣条料', '45', '香槟')")));
        const int id = q.lastInsertId().toInt();
        OutHelpAddon dlg;
        dlg.show();
        // The output name is made equal to the stock name beforehand, so that picking the item
        // does not raise the rename question.
        w(&dlg, "leName")->setText(QStringLiteral("扣条料"));
        w<QToolButton>(&dlg, "tbInventory")->click();
        auto* panel = dlg.findChild<ItemSelectPanel*>();
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());
        panel->showAll();
        panel->selectRowById(id);
        // Picking a row closes the panel by itself, with no further click.
        QVERIFY(!panel->isVisible());
        QCOMPARE(w(&dlg, "leItemName")->text(), QStringLiteral("扣条料"));
        QCOMPARE(w(&dlg, "leSpec")->text(), QStringLiteral("45"));
        // The colour box is left unticked here, so the item's colour is copied, unlike in
        // stockItemFillsFields.
        QCOMPARE(w(&dlg, "leColor")->text(), QStringLiteral("香槟"));
        // The same picker comes back on the next click.
        w<QToolButton>(&dlg, "tbInventory")->click();
        // Counting the children catches a second panel, which findChild alone would not reveal.
        QCOMPARE(dlg.findChildren<ItemSelectPanel*>().size(), 1);
        QTRY_VERIFY(panel->isVisible());
    }

    void processWizardOpensStepDefinitions()
    {
        // Changing the definitions needs the privilege of setting up steps; the super-user has it.
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
        // Emptying the table first makes the counts exact: one step before the form is saved, two
        // after it.
        QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM `step_define`")));
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO `step_define` (`step_name`) VALUES ('下料')")));
        OutHelpProcess dlg;
        dlg.show();
        // The two windows are nested: the step list opens from the wizard's button, and the form
        // opens from the list's add button. Both handlers are therefore queued, in opening order,
        // before the first click.
        DialogScript dialogs;
        dialogs.then<StepDefineDlg>([](StepDefineDlg* list) {
            QCOMPARE(list->windowTitle(), QStringLiteral("加工环节定义"));
            QCOMPARE(list->findChild<QTableView*>(QStringLiteral("view"))->model()->rowCount(), 1);
            // The form is filled and saved by the second handler during this click, and the list
            // is dismissed only afterwards.
            list->findChild<QToolButton*>(QStringLiteral("tbAdd"))->click();
            list->reject();
        });
        dialogs.then<StepDefineForm>([](StepDefineForm* form) {
            form->findChild<QLineEdit*>(QStringLiteral("leStepName"))->setText(QStringLiteral("组装"));
            form->findChild<QPushButton*>(QStringLiteral("pbSave"))->click();
        });
        w<QPushButton>(&dlg, "pbStepSetting")->click();
        QVERIFY(dialogs.finish());
        QCOMPARE(TestSupport::rowCount(QStringLiteral("step_define")), 2);
        // The wizard's list stays as it was read when it opened.
        QCOMPARE(w<QTreeWidget>(&dlg, "twAllSteps")->topLevelItemCount(), 1);
    }

    void ifAskStylesAndText()
    {
        OutHelpIfAsk dlg;
        const QString hint = QStringLiteral("font: italic 9pt \"宋体\";\ncolor: rgb(84, 84, 84);");
        QCOMPARE(w(&dlg, "leYes")->styleSheet(), hint);
        // Key events follow the path of real typing. Only the field typed into loses its hint
        // style, and the other two keep theirs, as the next checks show.
        QTest::keyClicks(w(&dlg, "leYes"), QStringLiteral("x"));
        QVERIFY(w(&dlg, "leYes")->styleSheet().isEmpty());
        QCOMPARE(w(&dlg, "leNo")->styleSheet(), hint);
        QCOMPARE(w(&dlg, "leInfo")->styleSheet(), hint);
        w(&dlg, "leInfo")->setText(QStringLiteral("带'百叶'吗"));
        // Quotes in the prompt are escaped with a backslash, since a bare one would end the
        // formula's string after 带. The typed x shows up at the end of the first branch. Only the
        // start of the text is compared, which leaves the rest free to change.
        QVERIFY(dlg.command().startsWith(
            QStringLiteral("\n如果( 询问 ('带\\'百叶\\'吗') ) \n{\n\t//选择\"是\"的计算x;\n")));
    }

    void inputWizard()
    {
        OutHelpInput dlg;
        // The variable name is derived from the prompt: 吊脚 gives diaojiao.
        QCOMPARE(w(&dlg, "lePinyin")->text(), QStringLiteral("diaojiao"));
        QVERIFY(w<QRadioButton>(&dlg, "cbNum")->isChecked());
        QVERIFY(w(&dlg, "lineEdit")->isReadOnly());
        w(&dlg, "leValue")->setText(QStringLiteral("10"));
        // The number form puts the default in bare, as 10. The text form below calls another
        // function and quotes it, as '10'.
        QCOMPARE(dlg.command(), QStringLiteral("\n//输入值保存在符号:diaojiao\ndiaojiao = 输入数字('吊脚',10 );\n"));
        w<QRadioButton>(&dlg, "cbText")->click();
        QCOMPARE(dlg.command(), QStringLiteral("\n//输入值保存在符号:diaojiao\ndiaojiao = 输入文字('吊脚','10' );\n"));

        // A prompt without readings leaves no name: refused with a message, the dialog stays open.
        dlg.show();
        w(&dlg, "leInfo")->setText(QStringLiteral("ABC"));
        QVERIFY(w(&dlg, "lePinyin")->text().isEmpty());
        DialogAnswer::press(QStringLiteral("确定"));
        w<QPushButton>(&dlg, "pbOk")->click();
        QVERIFY(!DialogAnswer::lastText().isEmpty());
        QVERIFY(dlg.isVisible());
        // A name typed by hand is enough for OK to succeed, even though the prompt ABC yields
        // none.
        w(&dlg, "lePinyin")->setText(QStringLiteral("abc"));
        w<QPushButton>(&dlg, "pbOk")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void multiSelectWizard()
    {
        OutHelpMultiSelect dlg;
        dlg.show();
        auto* items = w<QComboBox>(&dlg, "cbItems");
        w(&dlg, "leInfo")->setText(QStringLiteral("方向"));
        QCOMPARE(w<QLabel>(&dlg, "lInfo")->text(), QStringLiteral("方向"));
        // Each click adds an entry to both the combo box and the tree, so the two counts have to
        // agree.
        for (int i = 0; i < 9; ++i)
            w<QToolButton>(&dlg, "tbAdd")->click();
        QCOMPARE(items->count(), 9);
        QCOMPARE(items->itemText(0), QStringLiteral("未命名"));
        // A tenth option is refused with a message.
        DialogAnswer::press(QStringLiteral("确定"));
        w<QToolButton>(&dlg, "tbAdd")->click();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("9")));
        // The refused click must not leave a half-added row in the tree either.
        QCOMPARE(w<QTreeWidget>(&dlg, "lwValues")->topLevelItemCount(), 9);

        auto* list = w<QTreeWidget>(&dlg, "lwValues");
        // Items are removed from the end, because taking one out shifts the indices after it.
        // Going from 8 down to 2 leaves rows 0 and 1. takeTopLevelItem() hands over ownership,
        // hence the delete.
        for (int i = 8; i >= 2; --i)
            delete list->takeTopLevelItem(i);
        list->topLevelItem(0)->setText(0, QStringLiteral("A"));
        list->topLevelItem(1)->setText(0, QStringLiteral("B'"));
        w<QPushButton>(&dlg, "pbOk")->click(); // refreshes the preview, then accepts
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The option B' comes out as 'B\'' so that its quote does not close the string. The
        // comparison stops after the first branch condition.
        QVERIFY(
            dlg.command().startsWith(QStringLiteral("\nxuanze = 多种选择('方向','A','B\\'');\n如果(xuanze == 'A')\n")));
    }

    void processWizard()
    {
        OutHelpProcess dlg;
        auto* all = w<QTreeWidget>(&dlg, "twAllSteps");
        QCOMPARE(all->headerItem()->text(4), QStringLiteral("默认操作员"));
        // With no steps chosen, the call is still written, with an empty argument list.
        QCOMPARE(dlg.command(), QStringLiteral("\n设置加工环节();"));
        // Steps moved over in the order chosen, back to the end of the other list.
        for (const char* name : { "C", "A", "B" })
            all->addTopLevelItem(new QTreeWidgetItem(QStringList { QString::fromLatin1(name) }));
        for (const char* name : { "C", "A", "B" }) {
            // Steps are looked up by name and not by position, so rows that the wizard has already
            // loaded from the database do not disturb the test.
            all->setCurrentItem(all->findItems(QString::fromLatin1(name), Qt::MatchExactly).first());
            w<QToolButton>(&dlg, "tbPush")->click();
        }
        // C, A, B is deliberately not alphabetical: a list that sorted its entries would fail
        // here.
        QCOMPARE(dlg.neededSteps(), (QStringList { "C", "A", "B" }));
        auto* need = w<QTreeWidget>(&dlg, "twNeedSteps");
        // Row 0 is C, the first step pushed, so popping it leaves A and B for the text below.
        need->setCurrentItem(need->topLevelItem(0));
        w<QToolButton>(&dlg, "tbPop")->click();
        need->setCurrentItem(nullptr);
        w<QToolButton>(&dlg, "tbPop")->click(); // no current item: nothing
        QCOMPARE(dlg.command(), QStringLiteral("\n设置加工环节('A','B');"));

        // The 25th step is refused with a message.
        for (int i = 0; i < 30; ++i)
            all->addTopLevelItem(new QTreeWidgetItem(QStringList { QString::number(i) }));
        dlg.show();
        // The list starts with A and B, so 22 pushes bring it to 24. Each push moves the top item
        // away, which is why the current item is set again every time.
        while (need->topLevelItemCount() < 24) {
            all->setCurrentItem(all->topLevelItem(0));
            w<QToolButton>(&dlg, "tbPush")->click();
        }
        all->setCurrentItem(all->topLevelItem(0));
        DialogAnswer::press(QStringLiteral("确定"));
        w<QToolButton>(&dlg, "tbPush")->click();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("24")));
        QCOMPARE(need->topLevelItemCount(), 24);
    }

    void quickGeneratorDefaultsAndRows()
    {
        // An empty value under this key makes the window start unticked and with its defaults,
        // whatever an earlier run or test has stored.
        LocalSetting::setValue(QStringLiteral("cbRemember/state/checked"), QVariant());
        OutHelpQuic dlg;
        QVERIFY(!w<QCheckBox>(&dlg, "cbRemember")->isChecked());
        QVERIFY(w<QCheckBox>(&dlg, "cbSimple")->isChecked());
        QVERIFY(!w<QToolButton>(&dlg, "tbGuangqi")->isEnabled());
        QCOMPARE(w<QLabel>(&dlg, "lPdtName")->text(), QStringLiteral("产品名称"));
        auto* finished = w<QComboBox>(&dlg, "cbFinished");
        QCOMPARE(finished->count(), 7);
        QCOMPARE(finished->itemText(5), QStringLiteral("输入高"));

        // Renaming this quantity carries over to the fields that refer to it and to the selected
        // entry of the combo box.
        w(&dlg, "leGuangqi")->setText(QStringLiteral("光企2"));
        QCOMPARE(w(&dlg, "leBoligaoIn")->text(), QStringLiteral("光企2"));
        QCOMPARE(w(&dlg, "lePdtHeightIn")->text(), QStringLiteral("光企2"));
        QCOMPARE(finished->currentText(), QStringLiteral("光企2"));
        // The name is put back because the row expressions below are built from it and expected as
        // guangqi.
        w(&dlg, "leGuangqi")->setText(QStringLiteral("光企"));

        auto* table = w<QTreeWidget>(&dlg, "table");
        w<QPushButton>(&dlg, "pbAdd")->click(); // no name: no row
        QCOMPARE(table->topLevelItemCount(), 0);
        w(&dlg, "leName")->setText(QStringLiteral("压线"));
        // Index 1 is the minus sign, so the selected 光企 and the number 10 are joined as 光企 - 10.
        w<QComboBox>(&dlg, "cbAddSub")->setCurrentIndex(1);
        w(&dlg, "leNum")->setText(QStringLiteral("10"));
        w<QPushButton>(&dlg, "pbAdd")->click();
        QCOMPARE(table->topLevelItem(0)->text(1), QStringLiteral("光企 - 10"));
        QCOMPARE(table->topLevelItem(0)->text(3), QStringLiteral("仓库物料"));
        // Adding a row clears the name and sets the sign back to +, ready for the next row. The
        // fitting box further down keeps its tick.
        QVERIFY(w(&dlg, "leName")->text().isEmpty());
        QCOMPARE(w<QComboBox>(&dlg, "cbAddSub")->currentText(), QStringLiteral("+"));
        // A fitting has no size expression: the combo box is disabled and the row shows -- in its
        // place.
        w<QCheckBox>(&dlg, "cbAddOn")->click();
        QVERIFY(!finished->isEnabled());
        w(&dlg, "leName")->setText(QStringLiteral("把手"));
        w<QPushButton>(&dlg, "pbAdd")->click();
        QCOMPARE(table->topLevelItem(1)->text(1), QStringLiteral("--"));
        QVERIFY(w<QCheckBox>(&dlg, "cbAddOn")->isChecked());

        const WizardText::Quick page = dlg.page();
        QCOMPARE(page.rows.size(), 2);
        QCOMPARE(page.rows.at(0).expression, QStringLiteral("光企 - 10"));

        // The extra rows' text: a material row computed from its expression, a fitting row output as is;
        // the whole formula holds it after the lock.
        QCOMPARE(OutHelpQuic::translateExpression(QStringLiteral("光企 - 10")), QStringLiteral("guangqi-10"));
        QCOMPARE(OutHelpQuic::translateExpression(QStringLiteral("--")), QStringLiteral("--"));
        // The rows' text is taken before OK is pressed, so that the whole formula can be checked
        // to contain it word for word.
        const QString rows = dlg.rowsFormula();
        QVERIFY2(rows.startsWith(QStringLiteral("//计算压线\n")), qPrintable(rows));
        QVERIFY2(rows.contains(QStringLiteral(" = guangqi-10 ;\n")), qPrintable(rows));
        QVERIFY2(rows.contains(QStringLiteral("输出配件('把手', ")), qPrintable(rows));
        dlg.show();
        DialogAnswer::press(QStringLiteral("否(N)"));
        w<QPushButton>(&dlg, "pbOk")->click();
        QVERIFY(dlg.formula().contains(QStringLiteral("//配件\n")));
        QVERIFY2(dlg.formula().contains(rows), qPrintable(dlg.formula()));
    }

    void quickGeneratorConfirmsAndRemembers()
    {
        LocalSetting::setValue(QStringLiteral("cbRemember/state/checked"), QVariant());
        {
            // The inner scope destroys this window before the next one is built, so the second can
            // only get its values from what was stored.
            OutHelpQuic dlg;
            dlg.show();
            // Declined: the page stays, the text is made all the same.
            DialogAnswer::press(QStringLiteral("否(N)"));
            w<QPushButton>(&dlg, "pbOk")->click();
            QVERIFY(dlg.isVisible());
            QVERIFY(dlg.formula().startsWith(QStringLiteral("h = 门洞高；\n")));
            QVERIFY(dlg.formula().endsWith(QStringLiteral("设置成品门尺寸(chengpinmengao,chengpinmenkuan,c);\n")));
            const QString first = dlg.formula();
            w<QCheckBox>(&dlg, "cbRemember")->setChecked(true);
            w(&dlg, "leSuo")->setText(QStringLiteral("门锁"));
            DialogAnswer::press(QStringLiteral("是(Y)"));
            w<QPushButton>(&dlg, "pbOk")->click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            // The quotes are part of the search, so only the quoted lock name is replaced, and any
            // other 锁 in the text has to be the same as before.
            QCOMPARE(dlg.formula(), QString(first).replace(QStringLiteral("'锁'"), QStringLiteral("'门锁'")));
        }
        OutHelpQuic again;
        QVERIFY(w<QCheckBox>(&again, "cbRemember")->isChecked());
        QCOMPARE(w(&again, "leSuo")->text(), QStringLiteral("门锁"));
        QCOMPARE(w<QToolButton>(&again, "tbGuidao")->text(), QStringLiteral("仓库物料"));
    }

    // At 确定 the generator says when a linked stock item has a colour or spec whose box is not ticked:
    // the text's empty colour or spec will not match it.
    void quickGeneratorWarnsOfUnmatchedLinks_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("spec");
        QTest::addColumn<bool>("pickColor");
        QTest::addColumn<bool>("pickSpec");
        QTest::addColumn<bool>("warned");
        // A warning is due when the item has a colour without the colour box ticked, or a spec
        // without the spec box ticked. Item 白/60 with no ticks meets both conditions.
        QTest::newRow("colour and spec, nothing ticked") << "白"
                                                         << "60" << false << false << true;
        QTest::newRow("colour, colour ticked") << "白"
                                               << "" << true << false << false;
        // The tick is on the wrong box: the item has no colour, and its spec 60 is still
        // unmatched, so the warning stays.
        QTest::newRow("spec, colour ticked") << ""
                                             << "60" << true << false << true;
        QTest::newRow("both ticked") << "白"
                                     << "60" << true << true << false;
        QTest::newRow("plain item") << ""
                                    << "" << false << false << false;
    }
    void quickGeneratorWarnsOfUnmatchedLinks()
    {
        QFETCH(QString, color);
        QFETCH(QString, spec);
        QFETCH(bool, pickColor);
        QFETCH(bool, pickSpec);
        QFETCH(bool, warned);
        // The table is emptied so that the row added below is the only item with this name in each
        // data row.
        QSqlQuery().exec(QStringLiteral("DELETE FROM `inventory`"));
        QSqlQuery add;
        add.prepare(QStringLiteral("INSERT INTO `inventory` (`name`, `color`, `spec`) VALUES ('边框型材', ?, ?)"));
        // The placeholders are filled by position, so the binding order has to follow the column
        // list: colour, then spec.
        add.addBindValue(color);
        add.addBindValue(spec);
        QVERIFY(add.exec());
        LocalSetting::setValue(QStringLiteral("cbRemember/state/checked"), QVariant());
        OutHelpQuic dlg;
        dlg.show();
        // The box is ticked by default, so this click switches it off. The two boxes below are set
        // with setChecked(), which gives the wanted state whatever it was before.
        w<QCheckBox>(&dlg, "cbSimple")->click();
        w<QCheckBox>(&dlg, "cbColor")->setChecked(pickColor);
        w<QCheckBox>(&dlg, "cbProxSpec")->setChecked(pickSpec);
        // As a pick in the item picker leaves it.
        w<QToolButton>(&dlg, "tbBiankuang")->setText(QStringLiteral("边框型材"));
        DialogAnswer::press(QStringLiteral("否(N)"));
        w<QPushButton>(&dlg, "pbOk")->click();
        const QString asked = DialogAnswer::lastText();
        QVERIFY2(asked.contains(QStringLiteral("生成的公式将会替换现有内容，是否继续")), qPrintable(asked));
        // The question to replace the text is asked in every case. The bracketed item name is part
        // of it exactly when a warning is due.
        QCOMPARE(asked.contains(QStringLiteral("【边框型材】")), warned);
        // The text is the generator's own either way.
        QVERIFY(dlg.formula().contains(QStringLiteral("'边框型材');")));
        QSqlQuery().exec(QStringLiteral("DELETE FROM `inventory`"));
    }

    void quickGeneratorRefusesClash()
    {
        LocalSetting::setValue(QStringLiteral("cbRemember/state/checked"), QVariant());
        OutHelpQuic dlg;
        dlg.show();
        // 光企 is already the name of another quantity on the page, so two fields would become the
        // same variable guangqi, and the message names it.
        w(&dlg, "leBiankuan")->setText(QStringLiteral("光企"));
        DialogAnswer::press(QStringLiteral("确定"));
        w<QPushButton>(&dlg, "pbOk")->click();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("guangqi")));
        QVERIFY(dlg.isVisible());
        // A clash stops the work before any text is made, whereas declining the replace question
        // still leaves a formula.
        QVERIFY(dlg.formula().isEmpty());
    }

    void templatesNotProvided()
    {
        OutHelpQuic dlg;
        dlg.show();
        DialogAnswer::press(QStringLiteral("确定"));
        w<QPushButton>(&dlg, "pbSaveTpl")->click();
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("该版本不支持此功能"));
        QCOMPARE(DialogAnswer::lastTitle(), QStringLiteral("提示"));
    }

    void helpPage()
    {
        // The shipped page: keywords and functions of the language.
        {
            FormulaHelp help;
            const QString text = w<QTextEdit>(&help, "teView")->toPlainText();
            QVERIFY(w<QTextEdit>(&help, "teView")->isReadOnly());
            // The word is also the failure message, so a failed check shows which entry the page
            // lacks.
            for (const char* word : { "输出型材", "multiSelect2", "setWorkSteps", "设置成品门尺寸", "getGlass" })
                QVERIFY2(text.contains(QString::fromUtf8(word)), word);
        }
        // A page that cannot be opened (here a folder in its place): the message, then the built-in summary.
        const QString page = programDir() + QStringLiteral("/doc/formula.html");
        // The page has to be moved aside before the folder can take its path. The folder exists
        // but cannot be opened as a file.
        QVERIFY(QFile::rename(page, page + QStringLiteral(".kept")));
        QVERIFY(QDir().mkdir(page));
        // The message appears while the window is being constructed, so the answer is prepared
        // before the inner scope.
        DialogAnswer::press(QStringLiteral("确定"));
        {
            FormulaHelp help;
            QCOMPARE(DialogAnswer::lastText(), QStringLiteral("加载帮助文件出错"));
            QVERIFY(w<QTextEdit>(&help, "teView")
                        ->toPlainText()
                        .contains(QStringLiteral("1、输入部分，取得输入数字的语句")));
        }
        // The folder has to go first, because the rename back fails while the path is taken.
        QVERIFY(QDir().rmdir(page));
        QVERIFY(QFile::rename(page + QStringLiteral(".kept"), page));
    }
};

// The macro supplies main() with the application object that widgets need. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWizardDialogs)
#include "tst_wizarddialogs.moc"
