/*
 * Drives the formula editor's buttons and wizards through their widgets and checks the text that
 * ends up in the editor. choose() arranges the answers first and then clicks the assistant button;
 * w() finds the fields and buttons inside a wizard by object name. Output wizards stay open beside
 * the editor and are looked up as its children, while the command wizards are modal and are
 * answered by a callback during the click. Separate tests cover the quick generator and the help
 * window.
 */
#include "codeeditor.h"
#include "formulaeditor.h"
#include "formulahelp.h"
#include "orderformscript.h"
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
#include "testsupport.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <functional>

// The formula editor's assistant menu and quick generator, driven as a user does: each entry opens its
// wizard, and what the wizard writes lands at the cursor of the formula, names typed into it kept as typed.
class TestWizardMenu : public QObject {
    Q_OBJECT

    template <typename T = QLineEdit> static T* w(QWidget* parent, const char* name)
    {
        // Searches the whole subtree by object name and type, so a widget of another type with the
        // same name is not found. The warning names the missing widget before a caller uses the
        // null result.
        T* found = parent->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qWarning("no widget %s", name);
        return found;
    }

    // Chooses the entry of the assistant button's menu, as a click on the button and on the entry; then
    // answers the wizard it opens modally, when one is given.
    static void choose(CodeEditor& box, const QString& entry, std::function<void(QWidget*)> wizard = {})
    {
        // Everything is arranged before the click, because a modal wizard would keep click() from
        // returning until it is closed.
        DialogAnswer::press(entry);
        if (wizard)
            DialogAnswer::handleNext(wizard);
        box.assistantButton()->click();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs after each test, so an answer still outstanding is reported against the test that
    // arranged it.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void menuHoldsEveryWizard()
    {
        CodeEditor box;
        QStringList entries;
        for (QAction* action : box.assistantButton()->menu()->actions())
            entries << action->text();
        // The order is compared too, and these texts are the ones choose() uses to pick an entry.
        QCOMPARE(entries,
            QStringList({ "输出型材", "输出配件", "输出玻璃", "输出梯形", "输出长方形", "万能输出", "弹出多项选择框",
                "询问判断", "临时输入", "设置加工环节" }));
    }

    // The output wizards open without blocking, one new wizard per choice.
    void outputEntriesOpenTheirWizard_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("wizardClass");
        // Taking the names from the meta objects makes a renamed wizard class a compile error here
        // instead of a mismatch at run time.
        QTest::newRow("profile") << "输出型材" << OutHelpProxMatter::staticMetaObject.className();
        QTest::newRow("fitting") << "输出配件" << OutHelpAddon::staticMetaObject.className();
        QTest::newRow("glass") << "输出玻璃" << OutHelpGlass::staticMetaObject.className();
        QTest::newRow("trapezoid") << "输出梯形" << OutHelpEchelon::staticMetaObject.className();
        QTest::newRow("rectangle") << "输出长方形" << OutHelpRectangle::staticMetaObject.className();
        QTest::newRow("any output") << "万能输出" << OutHelpBasic::staticMetaObject.className();
    }
    void outputEntriesOpenTheirWizard()
    {
        QFETCH(QString, entry);
        QFETCH(QString, wizardClass);
        CodeEditor box;
        box.show();
        choose(box, entry);
        QVERIFY(DialogAnswer::settled());
        // The search uses the common base class, so a wizard of the wrong kind is found as well
        // and then fails the class comparison.
        const QList<OutHelpParent*> wizards = box.findChildren<OutHelpParent*>();
        QCOMPARE(wizards.size(), 1);
        QCOMPARE(QString::fromLatin1(wizards.first()->metaObject()->className()), wizardClass);
        QVERIFY(wizards.first()->isVisible());
        QVERIFY(!wizards.first()->isModal());
        // The first wizard is still open at this point; the second choice must add one, not reuse
        // it.
        choose(box, entry);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(box.findChildren<OutHelpParent*>().size(), 2);
    }

    // A fitting typed into its wizard goes in at the cursor under the header, and the formula that runs
    // outputs it by the name typed.
    void fittingWizardWritesAtTheCursor()
    {
        CodeEditor box;
        box.show();
        choose(box, QStringLiteral("输出配件"));
        QVERIFY(DialogAnswer::settled());
        // The wizard is destroyed after OK, and a QPointer turns null when that happens.
        QPointer<OutHelpAddon> wizard = box.findChild<OutHelpAddon*>();
        QVERIFY(wizard);
        // 门套数 inside this name is a formula keyword by itself, which makes the name a test of
        // whether typed text stays untouched.
        w(wizard, "leName")->setText(QStringLiteral("门套数板"));
        w(wizard, "leCount")->setText(QStringLiteral("2"));
        w<QPushButton>(wizard, "pbOk")->click();
        // Keeps processing events until the wizard is gone, since its deletion may come only after
        // click() has returned.
        QTRY_VERIFY(wizard.isNull());
        const QString text = box.text();
        // The editor started empty, so the three header lines must have been put in along with the
        // output.
        QVERIFY2(text.startsWith(QStringLiteral("h = 门洞高；\nw = 门洞宽；\nc = 门扇数；\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("输出配件('门套数板'")), qPrintable(text));
        QVERIFY(box.isModified());
        // Translation overwrites its argument, so it works on a copy. The keyword before the
        // parenthesis changes while the quoted name does not.
        QString script = text;
        OrderFormScript::translate(script);
        QVERIFY2(script.contains(QStringLiteral("PeiJian('门套数板'")), qPrintable(script));
    }

    // The modal wizards insert their text when accepted and nothing when cancelled.
    void commandEntriesInsertWhenAccepted()
    {
        CodeEditor box;
        box.show();
        // Starting from known text lets the cancelled wizard be checked by plain equality.
        box.setText(QStringLiteral("h = 门洞高；\n"));
        choose(box, QStringLiteral("询问判断"), [](QWidget* dlg) {
            QVERIFY(qobject_cast<OutHelpIfAsk*>(dlg));
            static_cast<QDialog*>(dlg)->reject();
        });
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(box.text(), QStringLiteral("h = 门洞高；\n"));

        choose(box, QStringLiteral("询问判断"), [](QWidget* dlg) {
            w(dlg, "leInfo")->setText(QStringLiteral("带百叶吗"));
            w<QPushButton>(dlg, "pbOk")->click();
        });
        QVERIFY(DialogAnswer::settled());
        QVERIFY2(box.text().contains(QStringLiteral("如果( 询问 ('带百叶吗') )")), qPrintable(box.text()));

        // The other modal wizards go through the same cancel check: the right class opens, and the
        // formula is the same before and after.
        const QList<QPair<QString, QString>> modal { { "临时输入", OutHelpInput::staticMetaObject.className() },
            { "弹出多项选择框", OutHelpMultiSelect::staticMetaObject.className() },
            { "设置加工环节", OutHelpProcess::staticMetaObject.className() } };
        for (const auto& entry : modal) {
            const QString before = box.text();
            // Filled in by the callback while the wizard is open; it stays empty if none appears,
            // and the comparison below then fails.
            QString opened;
            choose(box, entry.first, [&opened](QWidget* dlg) {
                opened = QString::fromLatin1(dlg->metaObject()->className());
                static_cast<QDialog*>(dlg)->reject();
            });
            QVERIFY2(DialogAnswer::settled(), qPrintable(entry.first));
            QCOMPARE(opened, entry.second);
            QCOMPARE(box.text(), before);
        }
        // Only the value is typed; the prompt 吊脚 in the expected text is the wizard's own default.
        // The match starts at the equals sign, so the variable name in front is left open. The
        // cancelled 临时输入 above inserted nothing, so the text found comes from this call.
        choose(box, QStringLiteral("临时输入"), [](QWidget* dlg) {
            w(dlg, "leValue")->setText(QStringLiteral("10"));
            w<QPushButton>(dlg, "pbOk")->click();
        });
        QVERIFY(DialogAnswer::settled());
        QVERIFY2(box.text().contains(QStringLiteral("= 输入数字('吊脚',10 );")), qPrintable(box.text()));
    }

    // The quick generator replaces the whole formula when accepted.
    void quickGeneratorReplacesTheFormula()
    {
        CodeEditor box;
        box.show();
        box.setText(QStringLiteral("旧公式"));
        // Both answers, OK in the generator and yes to the question about going on, are in place
        // before the button is clicked.
        DialogAnswer::handleNext<OutHelpQuic>([](OutHelpQuic* dlg) { w<QPushButton>(dlg, "pbOk")->click(); });
        DialogAnswer::press(QStringLiteral("是(Y)"));
        box.quickButton()->click();
        QVERIFY(DialogAnswer::settled());
        QVERIFY2(box.text().startsWith(QStringLiteral("h = 门洞高；\n")), qPrintable(box.text()));
        // A plain insertion would pass the check above but leave the old text behind.
        QVERIFY(!box.text().contains(QStringLiteral("旧公式")));
        QVERIFY(box.isModified());
    }

    // "公式说明" opens the formula help window, once per editor, without blocking.
    void helpButtonOpensTheFormulaHelp()
    {
        FormulaEditor editor;
        editor.show();
        auto* help = w<QToolButton>(&editor, "tbHelp");
        QVERIFY(help);
        help->click();
        QList<FormulaHelp*> windows = editor.findChildren<FormulaHelp*>();
        QCOMPARE(windows.size(), 1);
        QVERIFY(windows.first()->isVisible());
        QVERIFY(!windows.first()->isModal());
        // Closing must only hide the window: the next click has to show the same one again, so the
        // count stays at 1 and the pointer taken earlier is still used for the last check.
        windows.first()->close();
        help->click();
        QCOMPARE(editor.findChildren<FormulaHelp*>().size(), 1);
        QVERIFY(windows.first()->isVisible());
    }
};

QTEST_MAIN(TestWizardMenu)
#include "tst_wizardmenu.moc"
