/*
 * Drives the step definition list and its entry form as a user would, then reads the `step_define`
 * table back to see what was stored. Each test starts from empty definition and worker tables and
 * a logged-in user holding one privilege; tests insert the rows they need and open the form
 * directly or through the list dialog. Answers to message boxes and nested dialogs are queued
 * before the click that raises them, since that click may not return until the dialog closes.
 * Expected table contents are written as one text per row, fields separated by a bar.
 */
#include "stepdefinedlg.h"
#include "stepdefineform.h"
#include "stepdefineview.h"
#include "testsupport.h"
#include "usermodel.h"
#include "workerdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// The step definition list and its form against the real table.
class TestStepDefineDlg : public QObject {
    Q_OBJECT

    static QStringList rows()
    {
        // Rows come out in order of id, so an edited definition is expected at its old place. The
        // price passes through QString::number with its default of six significant digits: 12.50
        // reads as "12.5", but 1234567.8 would read as "1.23457e+06". Tests of long prices
        // therefore compare the column or the field itself.
        QStringList out;
        QSqlQuery q(QStringLiteral("SELECT `step_name`, `measure`, `unit`, `price`, `default_worker` FROM "
                                   "`step_define` ORDER BY `id`"));
        while (q.next())
            out << QStringList { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                QString::number(q.value(3).toDouble()), q.value(4).toString() }
                       .join(QLatin1Char('|'));
        return out;
    }
    // Inserts directly, bypassing the form and its checks. Measure, unit and worker are fixed, so
    // a call with 下料 and 3 reads back as "下料|按面积|平方|3|老王". Returns the new id, or -1 when the
    // insert fails.
    static int addDefinition(const QString& name, double price)
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO `step_define` (`step_name`, `measure`, `unit`, `price`, "
                                 "`default_worker`) VALUES (?, '按面积', '平方', ?, '老王')"));
        q.addBindValue(name);
        q.addBindValue(price);
        return q.exec() ? q.lastInsertId().toInt() : -1;
    }
    // Finds a child by object name and type, a line edit unless told otherwise. The result is null
    // if either does not match, and the callers dereference it unchecked, so renaming a widget in
    // the form must be followed here.
    template <typename T = QLineEdit> static T* w(QWidget* parent, const char* name)
    {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    // Takes a parameter, so QtTest does not run it as a test although it stands among the slots.
    // The privileges are set after the login so that they are the ones in force. An empty list is
    // replaced by a single unrelated privilege, so the user's list is not empty even in the "none"
    // case.
    static void loginWith(const QStringList& privileges)
    {
        UserModel* user = UserModel::currentUser();
        user->loginWithoutAccount(QStringLiteral("tester"));
        user->privileges = privileges.isEmpty() ? QStringList { QStringLiteral("无关权限") } : privileges;
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        // A definition saved with a worker adds him to the worker list.
        QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM `step_define`")));
        QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM `worker`")));
        // The default for tests that do not care about privileges; othersOnlyLook logs in again
        // with its own.
        loginWith({ QStringLiteral("加工环节->设置") });
    }

    // An empty message means that no dialog may appear. `after` is the whole table afterwards and
    // also tells the outcome: two rows mean saved and closed, one row means refused and still
    // open. "%1" stands for the measure the form preselects, which applies where the measure
    // column is empty.
    void newDefinition_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("measure");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("saved") << "打孔"
                               << ""
                               << "12.5"
                               << "" << QStringList { "下料|按面积|平方|3|老王", "打孔|%1||12.5|李" };
        QTest::newRow("price of letters stays open")
            << "打孔"
            << ""
            << "abc"
            << "“加工单价”不是数字:abc" << QStringList { "下料|按面积|平方|3|老王" };
        QTest::newRow("price with group separator")
            << "打孔"
            << ""
            << "2,000.5"
            << "" << QStringList { "下料|按面积|平方|3|老王", "打孔|%1||2000.5|李" };
        // As a Chinese input method commits it.
        QTest::newRow("price in full-width digits") << "打孔"
                                                    << ""
                                                    << "８"
                                                    << "" << QStringList { "下料|按面积|平方|3|老王", "打孔|%1||8|李" };
        QTest::newRow("price in full-width digits and point")
            << "打孔"
            << ""
            << "１２．５"
            << "" << QStringList { "下料|按面积|平方|3|老王", "打孔|%1||12.5|李" };
        QTest::newRow("price with a comma for a point")
            << "打孔"
            << ""
            << "１２，５"
            << "“加工单价”不是数字:１２，５" << QStringList { "下料|按面积|平方|3|老王" };
        // An empty price is accepted and stored as 0.
        QTest::newRow("measure typed by hand") << "打孔"
                                               << "按米重"
                                               << ""
                                               << "" << QStringList { "下料|按面积|平方|3|老王", "打孔|按米重||0|李" };
        // Refused without a message: the form stays open and the name field gets the focus.
        QTest::newRow("empty name stays open") << ""
                                               << ""
                                               << "1"
                                               << "" << QStringList { "下料|按面积|平方|3|老王" };
        QTest::newRow("name taken") << "下料"
                                    << ""
                                    << "1"
                                    << "该加工环节已经存在，不可重复定义" << QStringList { "下料|按面积|平方|3|老王" };
    }
    void newDefinition()
    {
        QFETCH(QString, name);
        QFETCH(QString, measure);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        // The definition already present; it makes the "name taken" row a duplicate and is the
        // first entry of each expected list.
        addDefinition(QStringLiteral("下料"), 3);
        StepDefineForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("添加生产环节"));
        auto* measures = w<QComboBox>(&form, "cbMeasure");
        QCOMPARE(measures->count(), 8);
        // No units are defined in this database: the unit stays empty.
        QCOMPARE(w<QComboBox>(&form, "cbUnit")->count(), 0);
        // Read before anything is typed, as this is what a row without its own measure should
        // store.
        const QString firstMeasure = measures->currentText();
        w(&form, "leStepName")->setText(name);
        if (!measure.isEmpty())
            measures->setEditText(measure);
        w(&form, "leWorker")->setText(QStringLiteral("李"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QLineEdit* priceField = w(&form, "lePrice");
        // Full-width characters lie far above ASCII (８ is U+FF18), so one such character sends the
        // whole price through the input method path below.
        bool fullWidth = false;
        for (const QChar c : price)
            fullWidth = fullWidth || c.unicode() >= 0x80;
        if (fullWidth) {
            // What an input method commits, into the field that has the focus.
            priceField->setFocus();
            QTRY_VERIFY(priceField->hasFocus());
            // A commit replaces the selection, so the field ends up holding just the price.
            priceField->selectAll();
            QInputMethodEvent commit;
            commit.setCommitString(price);
            QApplication::sendEvent(priceField, &commit);
            QCOMPARE(priceField->text(), price);
        } else {
            priceField->setText(price);
        }
        DialogScript dialogs;
        if (!message.isEmpty())
            dialogs.press(QStringLiteral("确定"));
        w<QPushButton>(&form, "pbSave")->click();
        QVERIFY(dialogs.finish());
        if (!message.isEmpty())
            QVERIFY2(dialogs.lastText().contains(message), qPrintable(dialogs.lastText()));
        QCOMPARE(form.result() == QDialog::Accepted, after.size() == 2);
        QCOMPARE(form.isVisible(), after.size() == 1);
        if (name.isEmpty())
            QTRY_VERIFY(w(&form, "leStepName")->hasFocus());
        // The form gives the refused price the focus when its message closes.
        if (message.contains(QStringLiteral("加工单价")))
            QTRY_COMPARE(form.focusWidget(), w(&form, "lePrice"));
        // Replacing works in place, hence the copy of the fetched list. Rows without "%1" pass
        // through unchanged.
        QCOMPARE(rows(), QStringList(after).replaceInStrings(QStringLiteral("%1"), firstMeasure));
    }

    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void editShowsTheDefinition()
    {
        // This price needs more than six digits, so a field filled with default number formatting
        // would show it shortened. The second definition supplies the name for the refused rename.
        const int id = addDefinition(QStringLiteral("喷涂"), 1234567.8);
        addDefinition(QStringLiteral("包装"), 12.5);
        StepDefineForm form;
        form.load(id);
        QCOMPARE(form.windowTitle(), QStringLiteral("编辑加工环节"));
        // The whole price, so saving unchanged stores what was loaded.
        QCOMPARE(w(&form, "lePrice")->text(), QStringLiteral("1234567.8"));
        QCOMPARE(w<QComboBox>(&form, "cbMeasure")->currentText(), QStringLiteral("按面积"));
        QCOMPARE(w(&form, "leWorker")->text(), QStringLiteral("老王"));
        form.show();
        // A rename to another definition's name is refused like a new definition of it.
        w(&form, "leStepName")->setText(QStringLiteral("包装"));
        DialogAnswer::press(QStringLiteral("确定"));
        w<QPushButton>(&form, "pbSave")->click();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("该加工环节已经存在，不可重复定义")));
        QVERIFY(form.isVisible());
        // Keeping its own name is no duplicate.
        w(&form, "leStepName")->setText(QStringLiteral("喷涂"));
        w(&form, "lePrice")->setText(QStringLiteral("12.50"));
        w<QPushButton>(&form, "pbSave")->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(rows(), (QStringList { "喷涂|按面积|平方|12.5|老王", "包装|按面积|平方|12.5|老王" }));
    }

    void fullPriceKeptUnchanged()
    {
        // Saved without touching any field, so the price must survive the trip through its text.
        // QCOMPARE allows doubles a relative difference of about 1e-12, here roughly 0.000001;
        // losing just the final digit, 0.000004, would already fail.
        const int id = addDefinition(QStringLiteral("喷涂"), 1234567.891234);
        StepDefineForm form;
        form.load(id);
        w<QPushButton>(&form, "pbSave")->click();
        QSqlQuery q(QStringLiteral("SELECT `price` FROM `step_define`"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 1234567.891234);
    }

    void workerPickedFromTheList()
    {
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO `worker` (`name`) VALUES ('张三'), ('李四')")));
        StepDefineForm form;
        form.show();
        DialogScript pick;
        // With editing switched off in the worker list, a double click picks the row and closes
        // the list. The signal is emitted by hand, so the row need not be visible at a known
        // position.
        pick.then<WorkerDlg>([](WorkerDlg* dlg) {
            QVERIFY(!dlg->cbEdit->isChecked());
            const QModelIndex second = dlg->view->model()->index(1, 1);
            dlg->view->setCurrentIndex(second);
            emit dlg->view->doubleClicked(second);
        });
        w<QToolButton>(&form, "tbBrowseWorker")->click();
        QVERIFY(pick.finish());
        QCOMPARE(w(&form, "leWorker")->text(), QStringLiteral("李四"));
    }

    void othersOnlyLook_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("mayChange");
        // Either privilege is enough by itself to change definitions.
        QTest::newRow("none") << QStringList {} << false;
        QTest::newRow("step setting") << QStringList { "加工环节->设置" } << true;
        QTest::newRow("system definition") << QStringList { "系统->加工环节定义" } << true;
    }
    void othersOnlyLook()
    {
        QFETCH(QStringList, granted);
        QFETCH(bool, mayChange);
        // Replaces the login made by init, before the dialog is built and its buttons are
        // examined.
        loginWith(granted);
        addDefinition(QStringLiteral("下料"), 1);
        StepDefineDlg dlg;
        dlg.show();
        QCOMPARE(w<QToolButton>(&dlg, "tbAdd")->isEnabled(), mayChange);
        QCOMPARE(w<QToolButton>(&dlg, "tbEdit")->isEnabled(), mayChange);
        QCOMPARE(w<QToolButton>(&dlg, "tbDel")->isEnabled(), mayChange);
        QTableView* view = w<StepDefineView>(&dlg, "view");
        const QModelIndex row = view->model()->index(0, 1);
        view->setCurrentIndex(row);
        // A double click reaches the edit command, which checks the privilege itself.
        DialogScript dialogs;
        if (mayChange)
            dialogs.then<StepDefineForm>([](StepDefineForm* form) { form->reject(); });
        else
            dialogs.press(QStringLiteral("确定"));
        emit view->doubleClicked(row);
        QVERIFY(dialogs.finish());
        if (!mayChange)
            QVERIFY(dialogs.lastText().contains(QStringLiteral("权限")));
        DialogScript del;
        // A permitted user declines the question, the others acknowledge the refusal; either way
        // the single row must remain.
        del.press(mayChange ? QStringLiteral("否(N)") : QStringLiteral("确定"));
        static_cast<StepDefineView*>(view)->del();
        QVERIFY(del.finish());
        QCOMPARE(rows().size(), 1);
    }

    void listEditsAndDeletes()
    {
        addDefinition(QStringLiteral("下料"), 1);
        addDefinition(QStringLiteral("组装"), 2);
        StepDefineDlg dlg;
        dlg.show();
        auto* view = w<QTableView>(&dlg, "view");
        QVERIFY(view->isColumnHidden(0));
        QCOMPARE(view->model()->rowCount(), 2);
        QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("加工环节"));

        // Without a clicked row, edit and delete do nothing (a dialog would fail the script).
        DialogScript none;
        w<QToolButton>(&dlg, "tbEdit")->click();
        w<QToolButton>(&dlg, "tbDel")->click();
        QVERIFY(none.finish());

        // A double click edits that row.
        const QRect second = view->visualRect(view->model()->index(1, 1));
        DialogScript edit;
        edit.then<StepDefineForm>([](StepDefineForm* form) {
            QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("leStepName"))->text(), QStringLiteral("组装"));
            form->findChild<QLineEdit*>(QStringLiteral("leStepName"))->setText(QStringLiteral("总装"));
            form->findChild<QPushButton*>(QStringLiteral("pbSave"))->click();
        });
        // The mouse goes to the viewport because visualRect gives viewport coordinates. The plain
        // click first makes this the clicked row.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second.center());
        QVERIFY(edit.finish());
        QCOMPARE(view->model()->index(1, 1).data().toString(), QStringLiteral("总装"));

        // Deleting asks first; declined keeps the row.
        for (const char* answer : { "否(&N)", "是(&Y)" }) {
            const QRect first = view->visualRect(view->model()->index(0, 1));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
            DialogScript ask;
            // Buttons are matched without the mnemonic mark: "否(&N)" becomes "否(N)".
            ask.press(QString::fromUtf8(answer).remove(QLatin1Char('&')));
            w<QToolButton>(&dlg, "tbDel")->click();
            QVERIFY(ask.finish());
            QVERIFY(ask.lastText().contains(QStringLiteral("确定要删除下料吗")));
        }
        // The remaining row shows that the rename kept the price of 2 and the other fields.
        QCOMPARE(rows(), QStringList { "总装|按面积|平方|2|老王" });
        QCOMPARE(view->model()->rowCount(), 1);
    }
};

QTEST_MAIN(TestStepDefineDlg)
#include "tst_stepdefinedlg.moc"
