/*
 * Drives the kit's information, question, error and input dialogs as a user would, and checks the
 * text they show and the result they return. A modal call blocks until its dialog closes, so each
 * test first queues an answer with DialogAnswer, then opens the dialog, then reads the result and
 * the recorded title or text. Child widgets are looked up by object name, which ties the tests to
 * the names in the forms. The queue is shared by the whole program, so cleanup() checks it after
 * every test row.
 */
#include "messagefit.h"
#include "testsupport.h"
#include "xerrordlg.h"
#include "xinfodlg.h"
#include "xinputdlg.h"
#include "xquestiondlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row as well as after each plain test, so an answer that
    // went wrong is reported against the row that queued it and not against a later one.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void informationShowsTitleAndText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("usual title") << QStringLiteral("提示");
        QTest::newRow("empty title stays empty") << QString();
    }
    void informationShowsTitleAndText()
    {
        QFETCH(QString, title);
        // Queued before the call, because the dialog has been opened, answered and closed by the
        // time information() returns.
        DialogAnswer::press(QStringLiteral("确定"));
        XInfoDlg::information(nullptr, title, QStringLiteral("保存成功"));
        QCOMPARE(DialogAnswer::lastTitle(), title);
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("保存成功")));

        DialogAnswer::press(QStringLiteral("确定"));
        // The argument order differs between the two: message() takes text, parent, title, while
        // information() takes parent, title, text.
        XInfoDlg::message(QStringLiteral("备份失败"), nullptr, title);
        QCOMPARE(DialogAnswer::lastTitle(), title);
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("备份失败")));
    }

    void picturesAreCompiledIn()
    {
        // A picture missing from the resources loads as a null pixmap or icon without any error,
        // so only a check like this one notices it.
        XInfoDlg info;
        QVERIFY(!info.findChild<QLabel*>(QStringLiteral("label"))->pixmap().isNull());
        XQuestionDlg question;
        QVERIFY(!question.findChild<QLabel*>(QStringLiteral("label"))->pixmap().isNull());
        XInputDlg input;
        QVERIFY(!input.findChild<QToolButton*>(QStringLiteral("pbOk"))->icon().isNull());
    }

    void notShowAgainOnlyWhenOfferedAndTicked()
    {
        XInfoDlg plain;
        // isHidden() and not !isVisible(): the dialog was never shown, so isVisible() would be
        // false for every child, whereas isHidden() is true only for a widget hidden on purpose.
        QVERIFY(plain.findChild<QCheckBox*>(QStringLiteral("cbNotShow"))->isHidden());
        QVERIFY(!plain.notShowAgain());

        XInfoDlg offered;
        offered.enableNotShowAgain();
        // The handler runs while exec() is blocking and the dialog is on screen, so isVisible() is
        // meaningful here.
        DialogAnswer::handleNext([](QWidget* modal) {
            auto* box = modal->findChild<QCheckBox*>(QStringLiteral("cbNotShow"));
            QVERIFY(box->isVisible());
            QCOMPARE(box->text(), QStringLiteral("不在显示"));
            box->click();
            modal->findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        });
        QCOMPARE(offered.exec(), int(QDialog::Accepted));
        QVERIFY(offered.notShowAgain());
    }

    void questionAnswers_data()
    {
        // Either the caption of a button to press, or one of the words close and escape, which
        // questionAnswers() turns into a window action.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes button") << QStringLiteral("是(Y)") << true;
        QTest::newRow("no button") << QStringLiteral("否(N)") << false;
        QTest::newRow("window closed") << QStringLiteral("close") << false;
        QTest::newRow("escape") << QStringLiteral("escape") << false;
    }
    void questionAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, yes);
        // Queues one answer for one dialog. It is called anew before ask() and before declined(),
        // since each opens a dialog of its own.
        auto answer = [how]() {
            if (how == QLatin1String("close"))
                DialogAnswer::handleNext([](QWidget* modal) { modal->close(); });
            else if (how == QLatin1String("escape"))
                DialogAnswer::handleNext([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
            else
                DialogAnswer::press(how);
        };
        XQuestionDlg asked(QStringLiteral("确定要删除吗？"));
        answer();
        QCOMPARE(asked.ask(), yes);
        XQuestionDlg declined(QStringLiteral("确定要删除吗？"));
        answer();
        // The two calls are opposites: for the escape row yes is false, so ask() gives false and
        // declined() gives true. Closing the window counts as a no.
        QCOMPARE(declined.declined(), !yes);
    }

    void questionTexts()
    {
        XQuestionDlg plain;
        auto* box = plain.findChild<QTextEdit*>(QStringLiteral("teInfo"));
        QCOMPARE(box->toPlainText(), QStringLiteral("您确定吗？"));
        QVERIFY(box->isReadOnly());
        QCOMPARE(plain.windowTitle(), QStringLiteral("询问"));
        plain.setText(QStringLiteral("<b>删除</b> 订单"));
        // The tags come back as typed, so setText() takes plain text. Read as HTML, the same
        // string would give only the two words without the tags.
        QCOMPARE(box->toPlainText(), QStringLiteral("<b>删除</b> 订单"));

        XQuestionDlg withText(QStringLiteral("是否退出?"));
        box = withText.findChild<QTextEdit*>(QStringLiteral("teInfo"));
        QCOMPARE(box->toPlainText(), QStringLiteral("是否退出?"));
        // The constructor with a text leaves the box editable, while the one without a text makes
        // it read-only.
        QVERIFY(!box->isReadOnly());
    }

    void errorDialogShowsDetailAndAsks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << QStringLiteral("是") << true;
        QTest::newRow("no") << QStringLiteral("否") << false;
    }
    void errorDialogShowsDetailAndAsks()
    {
        QFETCH(QString, button);
        QFETCH(bool, yes);
        XErrorDlg dlg;
        // The detail goes to the box teInfo and the question to the label lQuestion, so the two
        // setters do not overwrite each other.
        dlg.setDetail(QStringLiteral("line 3: <field> unknown"));
        dlg.setText(QStringLiteral("报表模板错误，是否编辑模板，修改错误"));
        QCOMPARE(dlg.findChild<QPlainTextEdit*>(QStringLiteral("teInfo"))->toPlainText(),
            QStringLiteral("line 3: <field> unknown"));
        DialogAnswer::press(button);
        QCOMPARE(dlg.ask(), yes);
        QCOMPARE(DialogAnswer::lastTitle(), QStringLiteral("出错啦"));
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("报表模板错误")));
    }

    // A long message shows whole: the dialog grows, wraps at a readable width and cuts nothing off.
    void longTextsShowWhole_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("information") << QStringLiteral("information");
        QTest::newRow("question") << QStringLiteral("question");
        QTest::newRow("error text") << QStringLiteral("error text");
        QTest::newRow("error detail") << QStringLiteral("error detail");
    }
    void longTextsShowWhole()
    {
        QFETCH(QString, kind);
        // Mixes explicit line breaks, long Chinese runs without spaces and one long English line,
        // so that wrapping is tried both between characters and between words.
        QString text = QStringLiteral("还原失败：备份文件不完整，数据库中原有的数据没有改动。\n");
        for (int i = 0; i < 8; ++i)
            text += QStringLiteral("请检查备份文件是否在复制过程中被截断，或者换一个较早的备份文件再试一次。");
        text += QStringLiteral("\nERROR 1064 (42000) at line 5123: You have an error in your SQL syntax; check the "
                               "manual that corresponds to your MariaDB server version for the right syntax");
        // Owns the dialog whichever branch makes it. The typed pointer is needed only until the
        // text is set, and shown points to a child that is deleted with the dialog.
        std::unique_ptr<QDialog> dialog;
        QWidget* shown = nullptr;
        if (kind == QLatin1String("information")) {
            auto* info = new XInfoDlg;
            info->setText(text);
            shown = info->findChild<QLabel*>(QStringLiteral("lInfo"));
            dialog.reset(info);
        } else if (kind == QLatin1String("question")) {
            auto* question = new XQuestionDlg(text);
            shown = question->findChild<QTextEdit*>(QStringLiteral("teInfo"));
            dialog.reset(question);
        } else {
            auto* error = new XErrorDlg;
            if (kind == QLatin1String("error text")) {
                error->setText(text);
                shown = error->findChild<QLabel*>(QStringLiteral("lQuestion"));
            } else {
                error->setDetail(text);
                shown = error->findChild<QPlainTextEdit*>(QStringLiteral("teInfo"));
            }
            dialog.reset(error);
        }
        dialog->show();
        // Sizes are compared only once the window is exposed, when the layout has given the
        // children their final geometry.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QVERIFY2(dialog->width() <= MessageFit::maxTextWidth() + 160, qPrintable(QString::number(dialog->width())));
        if (auto* label = qobject_cast<QLabel*>(shown)) {
            // A label has no scroll bar to betray hidden text, so its height is compared with the
            // height the wrapped text needs at the label's actual width.
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                qPrintable(QStringLiteral("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
        } else {
            auto* box = qobject_cast<QAbstractScrollArea*>(shown);
            // A scroll bar maximum of 0 means that there is nothing to scroll to, so the whole
            // text is in view.
            QCOMPARE(box->verticalScrollBar()->maximum(), 0);
            QCOMPARE(box->horizontalScrollBar()->maximum(), 0);
        }
        // A short text keeps the dialog as small as its form makes it.
        XInfoDlg small;
        small.setText(QStringLiteral("保存成功"));
        // The dialog is not shown here, so this is the width it has right after setText().
        QVERIFY(small.width() <= 300);
    }

    void inputTakesIntegersOnly()
    {
        XInputDlg dlg(QStringLiteral("端口"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("端口"));
        auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("leValue"));
        // The constructor sets no validator. It is there after setText(), which is checked below.
        QVERIFY(!edit->validator());
        dlg.setText(QStringLiteral("12"));
        QCOMPARE(edit->text(), QStringLiteral("12"));
        // setText() also selects the text, so the next keys replace it: typing x3 over the
        // selected 12 leaves x3 and not 12x3.
        QCOMPARE(edit->selectedText(), QStringLiteral("12"));
        QVERIFY(edit->validator());
        // A letter is kept as typed, and the text is no whole number: never read as the digits left.
        QTest::keyClicks(edit, QStringLiteral("x3"));
        QCOMPARE(dlg.text(), QStringLiteral("x3"));
        QVERIFY(!edit->hasAcceptableInput());
        // setValue() replaces what is there, invalid or not, and keeps the minus sign.
        dlg.setValue(-3306);
        QCOMPARE(dlg.text(), QStringLiteral("-3306"));
    }

    void enterAcceptsOnlyAnInteger()
    {
        XInputDlg dlg;
        dlg.setLabelText(QStringLiteral("请输入端口"));
        dlg.setText(QString());
        bool stillOpenAfterEnter = false;
        DialogAnswer::handleNext([&stillOpenAfterEnter](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("leValue"));
            QTest::keyClick(edit, Qt::Key_Return);
            // Noted in a variable of the test and checked after exec(): the first Return, on an
            // empty field, must leave the dialog open, and the second, after 3307, closes it.
            stillOpenAfterEnter = modal->isVisible();
            QTest::keyClicks(edit, QStringLiteral("3307"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QVERIFY(stillOpenAfterEnter);
        QCOMPARE(dlg.text(), QStringLiteral("3307"));
    }

    void okButtonAcceptsWhateverIsThere()
    {
        XInputDlg dlg;
        // A lone minus sign is only the start of an integer. The button accepts it all the same,
        // unlike Return, so Accepted alone does not promise that text() is a number.
        dlg.setText(QStringLiteral("-"));
        DialogAnswer::press(QStringLiteral("确定"));
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QCOMPARE(dlg.text(), QStringLiteral("-"));

        XInputDlg escaped;
        DialogAnswer::handleNext([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        QCOMPARE(escaped.exec(), int(QDialog::Rejected));
    }
};

// Supplies a main() with a QApplication, which widgets need. The moc file is included because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
