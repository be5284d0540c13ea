/*
 * Drives windows holding unsaved work, or opening another dialog on F12, through one close or key
 * press, and checks that the resulting dialog appears outside that event's delivery. A table pairs
 * each way of making a window with its step, its prepared answer, the text expected back and
 * whether the window survives. One data-driven test runs the rows: it makes and shows the window,
 * arms the answer, takes the step under a DeliveryWatch, then reads what was said and looks at the
 * window again. The answer must be armed before the step, and closures of one row share state
 * through shared pointers.
 */
#include "../sales/salestest.h"
#include "chineseui.h"
#include "deliverymodel.h"
#include "deliverywatch.h"
#include "formulaeditor.h"
#include "loginoption.h"
#include "mainwindow.h"
#include "refusalroads.h"
#include "reportdesigner.h"
#include "saleform.h"
#include "saleitemform.h"
#include "saleitemmodel.h"
#include "salemodel.h"
#include "stadelivery.h"
#include "systemparam.h"
#include "systemparamdlg.h"
#include "testsupport.h"
#include "textedit.h"
#include "usermodel.h"
#include "veleditor.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

// A window's question about its own closing, and a window a key opens, come once that close or key is done: a
// modal loop inside the event's delivery lets the window that got it go while the event still goes on to it.
// The answer then decides as it did: a window kept stays with what was typed, one let go closes.
class TestQuestionsAfterEvents : public QObject {
    Q_OBJECT

    struct Case {
        // The window, shown, with what the clerk typed.
        std::function<QWidget*()> make;
        // The close or key.
        std::function<void(QWidget*)> step;
        // Answers what comes, set before the step (what comes inside it is answered too, and noted); once answered,
        // gives its text (or its title's start).
        std::function<void()> answer;
        // Called once, after the dialog is settled. In the restore cases it also ends the strike,
        // so it is more than a getter.
        std::function<QString()> said;
        QString text;
        // Whether the window is still up once answered.
        bool staysOpen;
    };

    // Sends the text as key events, so the field changes through its own input handling rather
    // than a setter. Both pointers must be valid, since neither is checked.
    static void typeInto(QWidget* window, QWidget* field)
    {
        window->activateWindow();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("1"));
    }

    // The delivery list of one delivery whose freight the clerk typed over and did not save.
    static QWidget* deliveryEdited()
    {
        // Emptied first, so that the row inserted next is the table's only one. The row count
        // check and the edit of row 0 below both count on that.
        InventoryTest::run(QStringLiteral("DELETE FROM `delivery`"));
        InventoryTest::run(QStringLiteral("INSERT INTO `delivery` (`order_id`, `order_code`, `customer`, `cost`, "
                                          "`delivery_date`) VALUES (1, 'QN-1', '张三', 10, CURDATE())"));
        auto* panel = new StaDelivery;
        panel->show();
        // On a failed setup the panel comes back unedited, never null, so the caller can still
        // show and delete it.
        if (!QTest::qWaitForWindowExposed(panel) || panel->view->model()->rowCount() != 1)
            return panel;
        panel->activateWindow();
        // 11 differs from the stored cost of 10, which leaves the list with a change to ask about.
        RefusalRoads::typeIntoCell(
            panel->view, panel->view->model()->index(0, DeliveryModel::ColCost), QStringLiteral("11"));
        return panel;
    }

    // A stored sale whose line the clerk changed through the line editor; then strike (another workstation).
    static QWidget* saleLineChanged(const std::function<void(int sale)>& strike)
    {
        using namespace SalesTest;
        setParameters();
        clearSales();
        const int temp = SystemParam::nextTempId();
        // The same temporary id goes to addLine and to saveWithItems, which is how the line ends
        // up in the stored sale.
        addLine(temp, addItem(Item()), 5);
        SaleModel sale(-1);
        sale.customer = QStringLiteral("张三");
        sale.order_date = QDate::currentDate();
        if (!sale.saveWithItems(temp))
            return new QWidget;
        auto* form = new SaleForm;
        form->loadSale(sale.id);
        form->show();
        form->view->setCurrentIndex(form->items()->index(0, 2));
        // Registered before the click below, because the line editor opens inside that click and
        // has to be answered from there. The 3 differs from the 5 the line was added with, so
        // saving it is a real change.
        DialogAnswer::handleNext<SaleItemForm>([](SaleItemForm* line) {
            line->leCount->setText(QStringLiteral("3"));
            line->pbSave->click();
        });
        form->tbEdit->click();
        // Strikes only once the line editor has been answered, so the form already holds the
        // change when the sale is removed or the restore begins.
        if (DialogAnswer::settled())
            strike(sale.id);
        return form;
    }

    // Building the table opens no window and arms no answer: everything sits in closures until the
    // test calls them. They outlive this function, so they capture by value, and each call gives a
    // table with shared state of its own.
    static QHash<QString, Case> cases()
    {
        const auto closeIt = [](QWidget* window) { window->close(); };
        const auto escape = [](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); };
        // Works in two stages: the outer call fixes the button's caption, the closure it returns
        // arms the press when the test asks for the answer.
        const auto pressing = [](const QString& button) { return [button] { DialogAnswer::press(button); }; };
        const auto text = [] { return DialogAnswer::lastText(); };
        const auto no = pressing(QStringLiteral("否(N)"));
        const QString deliveryQuestion = QStringLiteral("货运记录有修改还没有保存");
        // A restore run on another workstation until answered.
        auto striker = std::make_shared<std::unique_ptr<RefusalRoads::Striker>>();
        // The slot is filled while the window is made and emptied in restoreEnds, so the strike
        // spans the whole step. The sale's id is not used.
        const auto restoring = [striker](int) {
            *striker = std::make_unique<RefusalRoads::Striker>();
            (*striker)->strike(RefusalRoads::Restore, QString(), -1);
        };
        const auto restoreEnds = [striker] {
            striker->reset();
            return DialogAnswer::lastText();
        };
        // Both strings start empty and are filled by the handlers, so a dialog that never came
        // fails the text check.
        auto boxText = std::make_shared<QString>();
        auto dialogClass = std::make_shared<QString>();
        return {
            { "main window, close, kept",
                { [] { return new MainWindow; }, closeIt, no, text, QStringLiteral("确定要退出吗?"), true } },
            { "template designer, close, not saved",
                { [] {
                     auto* window = new ReportDesigner;
                     window->show();
                     typeInto(window, window->findChild<VelEditor*>());
                     return window;
                 },
                    closeIt, no, text, QStringLiteral("模板已修改，是否保存?"), false } },
            { "formula editor, close, not saved",
                { [] {
                     auto* dock = new FormulaEditor;
                     // Shown before the search, as isVisible() is false for the children of a
                     // window not yet shown.
                     dock->show();
                     // The basic formula's editor: the extended one is hidden.
                     for (VelEditor* editor : dock->findChildren<VelEditor*>())
                         if (editor->isVisible())
                             typeInto(dock, editor);
                     return dock;
                 },
                    closeIt, no, text, QStringLiteral("公式已经被修改，是否保存"), false } },
            { "note editor, close, cancelled",
                { [] {
                     auto* window = new TextEdit;
                     window->show();
                     typeInto(window, window->editArea());
                     return window;
                 },
                    closeIt,
                    [boxText] {
                        // The text is copied before the click, since the box may be gone once it
                        // is answered.
                        DialogAnswer::handleNext<QMessageBox>([boxText](QMessageBox* box) {
                            *boxText = box->text();
                            box->button(QMessageBox::Cancel)->click();
                        });
                    },
                    [boxText] { return *boxText; }, QStringLiteral("内容已经被修改，是否保存？\n"), true } },
            { "system parameters, F12",
                { [] { return new SystemParamDlg; }, [](QWidget* window) { QTest::keyClick(window, Qt::Key_F12); },
                    pressing(QStringLiteral("关闭")), [] { return DialogAnswer::lastTitle(); },
                    QStringLiteral("后台数据修复工具"), true } },
            { "connection options, F12",
                { [] { return new LoginOption; }, [](QWidget* window) { QTest::keyClick(window, Qt::Key_F12); },
                    [dialogClass] {
                        // Takes whatever QDialog comes and notes its class name, so the row's
                        // expected text is a class name here, not a message.
                        DialogAnswer::handleNext<QDialog>([dialogClass](QDialog* dlg) {
                            *dialogClass = QString::fromLatin1(dlg->metaObject()->className());
                            dlg->reject();
                        });
                    },
                    [dialogClass] { return *dialogClass; }, QStringLiteral("NewDatabaseDlg"), true } },
            { "delivery list, Enter in the keywords, edits dropped",
                { deliveryEdited,
                    [](QWidget* window) {
                        // The cast holds because deliveryEdited returns a StaDelivery on both of
                        // its paths.
                        auto* panel = static_cast<StaDelivery*>(window);
                        panel->leKeywords->setFocus();
                        QTest::keyClick(panel->leKeywords, Qt::Key_Return);
                    },
                    no, text, deliveryQuestion, true } },
            { "delivery list, a day stepped, edits dropped",
                { deliveryEdited,
                    [](QWidget* window) {
                        auto* panel = static_cast<StaDelivery*>(window);
                        panel->deDate->setFocus();
                        QTest::keyClick(panel->deDate, Qt::Key_Up);
                    },
                    no, text, deliveryQuestion, true } },
            { "delivery list, close, edits dropped", { deliveryEdited, closeIt, no, text, deliveryQuestion, false } },
            { "sale, Escape over changed lines, sale gone",
                { [] { return saleLineChanged([](int sale) { SaleModel::remove(sale); }); }, escape,
                    pressing(QStringLiteral("确定")), text,
                    QStringLiteral("这张销售单已被其他用户删除,所做的改动没有保存。"), false } },
            { "sale, Escape over changed lines, restore running",
                { [restoring] { return saleLineChanged(restoring); }, escape, pressing(QStringLiteral("确定")),
                    restoreEnds, restoreRunningText(), true } },
            { "sale, new, Escape, restore running",
                { [restoring] {
                     auto* form = new SaleForm;
                     // Started after the constructor, so the strike meets the Escape and not the
                     // making of the form. The -1 is ignored.
                     restoring(-1);
                     return form;
                 },
                    escape, pressing(QStringLiteral("确定")), restoreEnds,
                    QStringLiteral("未能删除这张新销售单的明细,请重试。"), true } },
        };
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        QVERIFY(TestSupport::testDbConfig().save());
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        // The cases name buttons by their Chinese captions, so the language is set before the
        // first window is made.
        installChineseUi();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs after a failed row too, so an answer left waiting is reported there instead of meeting
    // the next row's window.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void comesAfterTheEvent_data()
    {
        QTest::addColumn<QString>("name");
        // A hash gives its keys in no fixed order; sorting keeps the rows in the same order from
        // run to run.
        QStringList names = cases().keys();
        names.sort();
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    void comesAfterTheEvent()
    {
        QFETCH(QString, name);
        const Case c = cases().value(name);
        // Becomes null if the window is destroyed during the step, which the checks below rely on.
        // The guard's delete is then harmless.
        const QPointer<QWidget> window(c.make());
        const auto gone = qScopeGuard([&] { delete window.data(); });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        // A failed check inside a helper returns only from that helper, so the failure has to be
        // looked for here.
        if (QTest::currentTestFailed())
            return;
        const auto typed = [&] {
            QStringList texts;
            for (const QPlainTextEdit* edit : window->findChildren<QPlainTextEdit*>())
                texts << edit->toPlainText();
            for (const QTextEdit* edit : window->findChildren<QTextEdit*>())
                texts << edit->toPlainText();
            return texts;
        };
        const QStringList before = typed();
        // Armed before the step: a dialog opening inside the event would otherwise block it with
        // nobody to answer.
        c.answer();
        DeliveryWatch watch;
        const QStringList inside = watch.during([&] { c.step(window.data()); });
        QVERIFY2(inside.isEmpty(), qPrintable(inside.join(QLatin1Char('\n'))));
        QVERIFY(window);
        // No events are processed between during() and this check, so the dialog must have come
        // and been answered before during() returned.
        QVERIFY(DialogAnswer::settled());
        const QString answered = c.said();
        QVERIFY2(answered.contains(c.text), qPrintable(answered));
        // Gives a late close its chance to happen. For a window that must stay, the retrying
        // comparison below passes at its first look, so it would not wait for one.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Even a window let go must only be hidden, not destroyed, since its visibility is read
        // next.
        QVERIFY(window);
        QTRY_COMPARE(window->isVisible(), c.staysOpen);
        if (c.staysOpen)
            QCOMPARE(typed(), before);
    }
};

QTEST_MAIN(TestQuestionsAfterEvents)
#include "tst_questionsafterevents.moc"
