/*
 * Drives WorkerModel and the WorkerDlg dialog over the `worker` table of the test database, by
 * clicking its buttons, typing into its fields and editing its model. Rows are put in with plain
 * SQL, and results are read from the dialog's list or from the table itself, which shows whether
 * an edit was really stored. The table and the current user's privileges outlive a test, so init()
 * clears the one and grants the right to manage workers again. Message boxes are answered through
 * DialogAnswer, whose press() has to come before the action that opens the box.
 */
#include "rowtest.h"
#include "testsupport.h"
#include "usermodel.h"
#include "workerdlg.h"
#include "workermodel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

// The worker list and picker against the real table.
class TestWorkers : public QObject {
    Q_OBJECT

    static int addWorker(const QVariant& name)
    {
        // The name comes as a variant so that NULL can be stored too, which is not the same as an
        // empty name in a search.
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO `worker` (`name`, `phone`) VALUES (?, '123')"));
        q.addBindValue(name);
        return q.exec() ? q.lastInsertId().toInt() : -1;
    }
    static QStringList listed(WorkerDlg& dlg)
    {
        QStringList out;
        // Column 1 holds the name and column 2 the phone; the edits below rely on the same
        // positions.
        for (int r = 0; r < dlg.view->model()->rowCount(); ++r)
            out << dlg.view->model()->index(r, 1).data().toString();
        return out;
    }
    static void loginWith(const QStringList& privileges)
    {
        UserModel* user = UserModel::currentUser();
        user->loginWithoutAccount(QStringLiteral("tester"));
        // An empty list is replaced by one unrelated privilege, so the user still has a privilege,
        // just not the one for managing workers.
        user->privileges = privileges.isEmpty() ? QStringList { QStringLiteral("无关权限") } : privileges;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM `worker`")));
        loginWith({ QStringLiteral("管理->员工") });
    }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void recordRoundTrip()
    {
        WorkerModel w;
        // The name is exactly 32 characters long (three times 9, plus 5) and must come back uncut.
        w.name = QStringLiteral("一个三十二字的名字一个三十二字的名字一个三十二字的名字一二三四五");
        w.phone = QStringLiteral("138");
        QVERIFY(w.save());
        QVERIFY(w.id > 0);
        WorkerModel back(w.id);
        QCOMPARE(back.name, w.name);
        QCOMPARE(back.phone, w.phone);
        QCOMPARE(WorkerModel::getNames(), QStringList { w.name });
        QVERIFY(WorkerModel::remove(w.id));
        // A row already gone is a failed delete.
        QVERIFY(!WorkerModel::remove(w.id));
    }

    void searchTakesTextLiterally_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("expected");
        // The quote, backslash, percent and underscore all have a meaning in SQL strings or LIKE
        // patterns. Unescaped, % would list every named row and _ every name with at least one
        // character, instead of the single name that contains it.
        QTest::newRow("quote") << "'" << QStringList { "O'Neil" };
        QTest::newRow("backslash") << "\\" << QStringList { "a\\b" };
        QTest::newRow("percent") << "%" << QStringList { "100%" };
        QTest::newRow("underscore") << "_" << QStringList { "x_y" };
        QTest::newRow("chinese") << "王" << QStringList { "王五", "老王" };
        QTest::newRow("injection") << "' OR '1'='1" << QStringList {};
        // An empty keyword still filters: the row with the empty name is listed, but the one whose
        // name is NULL matches no pattern, which leaves 7 of the 8 rows.
        QTest::newRow("empty lists named rows")
            << "" << QStringList { "O'Neil", "a\\b", "100%", "x_y", "王五", "老王", "" };
    }
    void searchTakesTextLiterally()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, expected);
        for (const char* name : { "O'Neil", "a\\b", "100%", "x_y", "王五", "老王", "" })
            addWorker(QString::fromUtf8(name));
        addWorker(QVariant(QMetaType(QMetaType::QString)));
        WorkerDlg dlg;
        // Before any search every row is listed, the one without a name too.
        QCOMPARE(dlg.view->model()->rowCount(), 8);
        // QLineEdit reports a change only when the text differs. The field starts out empty, so
        // setting the empty keyword at once would start no search; going through another text
        // first makes sure that one runs.
        dlg.leKeywords->setText(QStringLiteral("zzz"));
        dlg.leKeywords->setText(keyword);
        QCOMPARE(listed(dlg), expected);
    }

    void managerAddsEditsAndDeletes()
    {
        const int a = addWorker(QStringLiteral("甲"));
        addWorker(QStringLiteral("乙"));
        addWorker(QStringLiteral("丙"));
        WorkerDlg dlg;
        dlg.show();
        QVERIFY(dlg.tbAdd->isEnabled() && dlg.tbDel->isEnabled());
        dlg.tbAdd->click();
        // Adding writes a row to the table at once, before anything is typed, so the table and the
        // list both go from 3 to 4.
        QCOMPARE(TestSupport::rowCount(QStringLiteral("worker")), 4);
        QCOMPARE(dlg.view->model()->rowCount(), 4);

        // Nothing selected: told, nothing deleted.
        dlg.view->clearSelection();
        // The answer is arranged first because the click doesn't return until the message box is
        // closed.
        DialogAnswer::press(QStringLiteral("确定"));
        dlg.tbDel->click();
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("请现在要删除的行"));

        dlg.view->selectRow(1);
        // Adds row 2 to the selection, where a second selectRow() could replace it. Rows 1 and 2
        // are 乙 and 丙, so 甲 and the new empty row remain.
        dlg.view->selectionModel()->select(
            dlg.view->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        DialogAnswer::press(QStringLiteral("是(Y)"));
        dlg.tbDel->click();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("您确定要删除这2行吗")));
        QCOMPARE(TestSupport::rowCount(QStringLiteral("worker")), 2);

        // An edit in place is written by 确定.
        QVERIFY(dlg.view->model()->setData(dlg.view->model()->index(0, 2), QStringLiteral("139")));
        dlg.pbOk->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(WorkerModel(a).phone, QStringLiteral("139"));
    }

    // A name typed into a new row survives the next 添加 and a 删除 of another row: both reload the list.
    void typedNamesSurviveReloads()
    {
        WorkerDlg dlg;
        dlg.show();
        // The pointer is fetched once and used across all reloads, so the dialog has to refresh
        // this same model and not put a new one in its place.
        QAbstractItemModel* model = dlg.view->model();
        dlg.tbAdd->click();
        QVERIFY(model->setData(model->index(0, 1), QStringLiteral("老李")));
        dlg.tbAdd->click();
        QCOMPARE(model->rowCount(), 2);
        QVERIFY(model->setData(model->index(1, 1), QStringLiteral("老周")));
        dlg.tbAdd->click();
        // This edit is still unsaved when the delete reloads the list, so the delete has to write
        // it first.
        QVERIFY(model->setData(model->index(0, 2), QStringLiteral("139")));
        dlg.view->selectRow(2);
        DialogAnswer::press(QStringLiteral("是(Y)"));
        dlg.tbDel->click();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("您确定要删除这1行吗")));
        // 确定 was never pressed, so what the table holds was written by the add and delete commands
        // themselves.
        QCOMPARE(RowTest::rows(QStringLiteral("SELECT `name`, `phone` FROM `worker` ORDER BY `id`")),
            QStringList({ "老李|139", "老周|" }));
    }

    void pickerWithoutThePrivilege()
    {
        loginWith({});
        addWorker(QStringLiteral("甲"));
        addWorker(QStringLiteral("乙"));
        WorkerDlg dlg;
        dlg.setPickMode();
        dlg.show();
        QVERIFY(!dlg.cbEdit->isChecked());
        QVERIFY(!dlg.tbAdd->isEnabled() && !dlg.tbDel->isEnabled());
        QCOMPARE(dlg.view->editTriggers(), QAbstractItemView::NoEditTriggers);
        // The commands refuse by themselves, however they are reached.
        DialogAnswer::press(QStringLiteral("确定"));
        // The button is disabled and click() would do nothing, so the slot is called by name to
        // reach its own privilege check.
        QMetaObject::invokeMethod(&dlg, "on_tbAdd_clicked");
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("权限")));
        // With a row selected, the refusal can't be the message about a missing selection.
        dlg.view->selectRow(0);
        DialogAnswer::press(QStringLiteral("确定"));
        QMetaObject::invokeMethod(&dlg, "on_tbDel_clicked");
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("权限")));
        QCOMPARE(TestSupport::rowCount(QStringLiteral("worker")), 2);

        // Picking: a double click chooses the row.
        const QModelIndex second = dlg.view->model()->index(1, 1);
        // Emitting the signal by hand doesn't move the current row as a real double click does, so
        // it is set first; getSelectedName() depends on it.
        dlg.view->setCurrentIndex(second);
        emit dlg.view->doubleClicked(second);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.getSelectedName(), QStringLiteral("乙"));
    }

    void okWithoutCurrentRowGivesNoName()
    {
        addWorker(QStringLiteral("甲"));
        WorkerDlg dlg;
        dlg.setPickMode();
        // The search leaves a single matching row but doesn't make it current. The dialog is still
        // accepted, and the name is empty, so a caller has to expect that.
        dlg.leKeywords->setText(QStringLiteral("甲"));
        dlg.pbOk->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.getSelectedName(), QString());
    }

    void manageModeDoubleClickOnlyEdits()
    {
        addWorker(QStringLiteral("甲"));
        WorkerDlg dlg;
        dlg.show();
        const QModelIndex row = dlg.view->model()->index(0, 1);
        emit dlg.view->doubleClicked(row);
        // Outside pick mode a double click must not choose the row and close the dialog.
        QVERIFY(dlg.isVisible());
    }
};

QTEST_MAIN(TestWorkers)
#include "tst_workers.moc"
