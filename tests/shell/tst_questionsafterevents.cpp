#include "chineseui.h"
#include "deliverywatch.h"
#include "formulaeditor.h"
#include "loginoption.h"
#include "mainwindow.h"
#include "reportdesigner.h"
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
        // Answers what comes after the step; gives its text (or its title's start).
        std::function<QString()> answer;
        QString text;
        // Whether the window is still up once answered.
        bool staysOpen;
    };

    static void typeInto(QWidget* window, QWidget* field)
    {
        window->activateWindow();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("1"));
    }

    static QHash<QString, Case> cases()
    {
        const auto closeIt = [](QWidget* window) { window->close(); };
        const auto no = [] {
            DialogAnswer::press(QStringLiteral("否(N)"));
            return DialogAnswer::lastText();
        };
        return {
            { "main window, close, kept",
                { [] { return new MainWindow; }, closeIt, no, QStringLiteral("确定要退出吗?"), true } },
            { "template designer, close, not saved",
                { [] {
                     auto* window = new ReportDesigner;
                     window->show();
                     typeInto(window, window->findChild<VelEditor*>());
                     return window;
                 },
                    closeIt, no, QStringLiteral("模板已修改，是否保存?"), false } },
            { "formula editor, close, not saved",
                { [] {
                     auto* dock = new FormulaEditor;
                     dock->show();
                     // The basic formula's editor: the extended one is hidden.
                     for (VelEditor* editor : dock->findChildren<VelEditor*>())
                         if (editor->isVisible())
                             typeInto(dock, editor);
                     return dock;
                 },
                    closeIt, no, QStringLiteral("公式已经被修改，是否保存"), false } },
            { "note editor, close, cancelled",
                { [] {
                     auto* window = new TextEdit;
                     window->show();
                     typeInto(window, window->editArea());
                     return window;
                 },
                    closeIt,
                    [] {
                        QString text;
                        DialogAnswer::handleNext<QMessageBox>([&text](QMessageBox* box) {
                            text = box->text();
                            box->button(QMessageBox::Cancel)->click();
                        });
                        DialogAnswer::settled();
                        return text;
                    },
                    QStringLiteral("内容已经被修改，是否保存？\n"), true } },
            { "system parameters, F12",
                { [] { return new SystemParamDlg; }, [](QWidget* window) { QTest::keyClick(window, Qt::Key_F12); },
                    [] {
                        DialogAnswer::press(QStringLiteral("关闭"));
                        return DialogAnswer::lastTitle();
                    },
                    QStringLiteral("后台数据修复工具"), true } },
            { "connection options, F12",
                { [] { return new LoginOption; }, [](QWidget* window) { QTest::keyClick(window, Qt::Key_F12); },
                    [] {
                        QString title;
                        DialogAnswer::handleNext<QDialog>([&title](QDialog* dlg) {
                            title = QString::fromLatin1(dlg->metaObject()->className());
                            dlg->reject();
                        });
                        DialogAnswer::settled();
                        return title;
                    },
                    QStringLiteral("NewDatabaseDlg"), true } },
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
        installChineseUi();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void comesAfterTheEvent_data()
    {
        QTest::addColumn<QString>("name");
        QStringList names = cases().keys();
        names.sort();
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    void comesAfterTheEvent()
    {
        QFETCH(QString, name);
        const Case c = cases().value(name);
        const QPointer<QWidget> window(c.make());
        const auto gone = qScopeGuard([&] { delete window.data(); });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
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
        DeliveryWatch watch;
        const QStringList inside = watch.during([&] { c.step(window.data()); });
        QVERIFY2(inside.isEmpty(), qPrintable(inside.join(QLatin1Char('\n'))));
        QVERIFY(window);
        const QString answered = c.answer();
        QVERIFY2(answered.startsWith(c.text), qPrintable(answered));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(window);
        QTRY_COMPARE(window->isVisible(), c.staysOpen);
        if (c.staysOpen)
            QCOMPARE(typed(), before);
    }
};

QTEST_MAIN(TestQuestionsAfterEvents)
#include "tst_questionsafterevents.moc"
