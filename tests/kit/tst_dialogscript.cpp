#include "testsupport.h"

#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The dialog answering that every window test stands on: it must fail where a dialog goes
// unanswered or wrong, and must not take a dialog it already answered for a new one.
class TestDialogScript : public QObject {
    Q_OBJECT
private slots:
    void pressesTheNamedButton()
    {
        DialogScript dialogs;
        dialogs.press(QStringLiteral("否"));
        QMessageBox box(QMessageBox::Question, QStringLiteral("删除"), QStringLiteral("删除这一行?"));
        box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        box.exec();
        QVERIFY(dialogs.finish());
        QCOMPARE(box.clickedButton(), no);
        QCOMPARE(dialogs.lastTitle(), QStringLiteral("删除"));
        QVERIFY(dialogs.lastText().contains(QStringLiteral("删除这一行?")));
    }

    // The outer dialog opens a nested one and stays open after it closes: that is no new dialog.
    void nestedDialogDoesNotMakeTheOuterOneNew()
    {
        QDialog outer;
        QDialog inner(&outer);
        DialogScript dialogs;
        bool innerAnswered = false;
        dialogs.then([&](QWidget* w) {
            QCOMPARE(w, static_cast<QWidget*>(&outer));
            inner.exec();
            // back in the outer dialog after the nested one closed; more events pass before it closes
            QCoreApplication::processEvents();
            outer.accept();
        });
        dialogs.then([&](QWidget* w) {
            QCOMPARE(w, static_cast<QWidget*>(&inner));
            innerAnswered = true;
            inner.accept();
        });
        QCOMPARE(outer.exec(), int(QDialog::Accepted));
        QVERIFY(dialogs.finish());
        QVERIFY(innerAnswered);
        QCOMPARE(dialogs.unexpected(), 0);
        QCOMPARE(dialogs.seenClasses(), (QStringList { QStringLiteral("QDialog"), QStringLiteral("QDialog") }));
    }

    // The same dialog object shown twice is answered twice.
    void dialogShownAgainCountsAgain()
    {
        QDialog dialog;
        DialogScript dialogs;
        dialogs.then([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
        dialogs.then([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(dialogs.finish());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("expected dialog never came") << "none";
        QTest::newRow("button missing") << "missing button";
        QTest::newRow("dialog nobody expected") << "unexpected";
        QTest::newRow("dialog of another type") << "wrong type";
    }
    // Each failure is reported and leaves no dialog open (exec() returns).
    void failures()
    {
        QFETCH(QString, how);
        DialogScript dialogs(500);
        QDialog dialog;
        if (how == QLatin1String("missing button"))
            dialogs.press(QStringLiteral("确定"));
        else if (how == QLatin1String("wrong type"))
            dialogs.then<QMessageBox>([](QMessageBox* box) { box->accept(); });
        else if (how == QLatin1String("none"))
            dialogs.pressDefault();
        if (how != QLatin1String("none"))
            QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(!dialogs.finish());
        QCOMPARE(dialogs.unexpected(), how == QLatin1String("unexpected") ? 1 : 0);
        // Reported once: a second look finds nothing new.
        QVERIFY(dialogs.finish());
    }

    // A progress dialog closes by itself and takes no step; a popup menu takes one.
    void progressDialogsAreLeftAloneMenusAnswered()
    {
        DialogScript dialogs;
        QProgressDialog progress(QStringLiteral("导出"), QString(), 0, 10);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(0);
        progress.setValue(1);
        QVERIFY(progress.isVisible());
        dialogs.press(QStringLiteral("重命名"));
        QMenu menu;
        menu.addAction(QStringLiteral("删除"));
        QAction* rename = menu.addAction(QStringLiteral("重命名"));
        QSignalSpy triggered(rename, &QAction::triggered);
        menu.exec(QPoint(10, 10));
        progress.setValue(10);
        QVERIFY(dialogs.finish());
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(dialogs.seenClasses(), QStringList { QStringLiteral("QMenu") });
    }

    // What one test function (or data row) expected never answers the dialogs of the next.
    void shortFormExpectationEndsWithItsTest_data()
    {
        QTest::addColumn<bool>("first");
        QTest::newRow("expects a dialog it never opens") << true;
        QTest::newRow("next row answers its own") << false;
    }
    void shortFormExpectationEndsWithItsTest()
    {
        QFETCH(bool, first);
        if (first) {
            DialogAnswer::press(QStringLiteral("确定"));
            return;
        }
        DialogAnswer::press(QStringLiteral("取消"));
        QMessageBox box;
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.exec();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(box.clickedButton(), cancel);
    }
};

QTEST_MAIN(TestDialogScript)
#include "tst_dialogscript.moc"
