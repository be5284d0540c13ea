/*
 * Drives the assignment of production steps to workers in two ways, by clicking through
 * MakeGiveDlg and by calling WorkAssignment::save directly, and then reads `step_item` and
 * `make_log` back to see what was stored. Before each test the tables are cleared and two workers
 * are inserted, so every expected row follows from what the test itself adds. A modal dialog
 * blocks the click that opens it, so its answers have to be queued before that click. The same
 * program also plays a competing workstation: when ASSIGNER is set in its environment, main runs
 * one batch save instead of the tests.
 */
#include "makegivedlg.h"
#include "processtest.h"
#include "stamake.h"
#include "stepdefineform.h"
#include "stepdefinemodel.h"
#include "testsupport.h"
#include "workassignment.h"
#include "workerdlg.h"
#include "workermodel.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QtTest>

using namespace ProcessTest;

namespace {
// A second workstation: assigns the steps given in its environment through the records and tells by
// its exit code whether its batch was stored (0) or refused (7).
int runAssigner()
{
    // QCoreApplication keeps a reference to the argument count, so the count must outlive the
    // application object; a local copy that ended sooner would dangle.
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    if (!TestSupport::openWorkstationDb())
        return 2;
    WorkAssignment::Group group;
    group.worker = qEnvironmentVariable("ASSIGN_WORKER");
    group.step = QStringLiteral("下料");
    const QStringList ids = qEnvironmentVariable("ASSIGN_IDS").split(QLatin1Char(','));
    for (const QString& id : ids) {
        WorkAssignment::Row row;
        row.stepItemId = id.toInt();
        // The batch claims that each step was still unassigned when it was listed. Once the other
        // workstation has assigned the same steps that claim no longer holds, and this batch is
        // expected to be refused.
        row.listedStatus = QStringLiteral("未分配");
        group.rows << row;
    }
    QString error;
    // Any failed save ends in 7 and its error text is dropped. A database that would not open has
    // already returned 2, so the parent can tell a refused batch from a process that never got as
    // far as saving.
    return WorkAssignment::save({ group }, QDate(2024, 3, 5), &error) ? 0 : 7;
}
}

// The work assignment dialog and the batch save behind it.
class TestAssignment : public QObject {
    Q_OBJECT

    QList<int> steps(int count, const QString& name = QStringLiteral("下料"))
    {
        // Ids come back in the order of insertion, so ids.at(i) is the step with order code DD-i
        // and price 1234567.891 + i. The second step thus costs 1234568.891; a price cut to six
        // significant digits would show as 1.23457e+06 and fail the comparisons.
        QList<int> ids;
        Step s;
        s.name = name;
        for (int i = 0; i < count; ++i) {
            s.orderCode = QStringLiteral("DD-%1").arg(i);
            s.price = 1234567.891 + i;
            ids << addStep(s);
        }
        return ids;
    }
    // Picks the worker of that name in the worker list the dialog opens.
    static void pickWorker(DialogScript& script, const QString& name)
    {
        // The handler is only queued here and runs once a WorkerDlg opens, after this function has
        // returned. That is why the name is captured by value.
        script.then<WorkerDlg>([name](WorkerDlg* dlg) {
            for (int r = 0; r < dlg->view->model()->rowCount(); ++r) {
                const QModelIndex cell = dlg->view->model()->index(r, 1);
                // Names are compared as text, so a NULL name in the table and an empty one both
                // match an empty argument. The first matching row is taken.
                if (cell.data().toString() == name) {
                    dlg->view->setCurrentIndex(cell);
                    // Emitting the signal stands in for the user's double click, which is how a
                    // worker is chosen; making the row current is not a choice by itself.
                    emit dlg->view->doubleClicked(cell);
                    return;
                }
            }
            // Without a match the list must still be closed, or the click that opened it would not
            // return and the test would hang instead of failing its comparisons.
            dlg->reject();
        });
    }
    static QStringList logRows()
    {
        QStringList out;
        // The order by step makes the result comparable with a fixed list. The price is turned
        // into the shortest text that reads back as the same double, so 1234567.891 appears with
        // all its digits and no trailing noise.
        QSqlQuery q
            = query("SELECT `step_item_id`, `worker`, `fullname`, `step`, `assign_date`, `price` FROM `make_log` "
                    "ORDER BY `step_item_id`");
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           q.value(4).toDate().toString(Qt::ISODate),
                           QString::number(q.value(5).toDouble(), 'g', QLocale::FloatingPointShortest));
        return out;
    }

private slots:
    void initTestCase()
    {
        // When this check fails QtTest skips the test functions, so none of them runs against a
        // database that was not set up.
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        // Runs before every test function and every data row, so no row depends on what an earlier
        // one stored. The tests that compare worker names count on exactly these two being
        // present.
        QVERIFY(clearTables());
        loginAsSuperUser();
        QVERIFY(exec("INSERT INTO `worker` (`name`) VALUES ('张三'), ('李四')"));
    }
    // Runs after each test and each data row, and a failure here is counted against the test that
    // has just run.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void currentStepRefusesOthers()
    {
        MakeGiveDlg dlg;
        // An empty dialog takes the first step name it is given. The same name is accepted again,
        // while another is refused and leaves the label as it was.
        QVERIFY(dlg.setCurrentStep(QStringLiteral("下料")));
        QVERIFY(dlg.setCurrentStep(QStringLiteral("下料")));
        QVERIFY(!dlg.setCurrentStep(QStringLiteral("组装")));
        QCOMPARE(dlg.lCurrentStep->text(), QStringLiteral("下料"));
        const QList<int> ids = steps(2);
        // The second step is named twice and ahead of the first. It must be listed once, at its
        // first mention, which gives the order second, first; the row at index 1 is therefore the
        // first step, with the price 1234567.891.
        dlg.addStepItems({ ids.at(1), ids.at(0), ids.at(1) });
        QCOMPARE(dlg.listedIds(), (QList<int> { ids.at(1), ids.at(0) }));
        QCOMPARE(dlg.twFrom->topLevelItemCount(), 2);
        QVERIFY(dlg.twFrom->isColumnHidden(10));
        // Numbers show in full.
        QCOMPARE(dlg.twFrom->topLevelItem(1)->text(6), QStringLiteral("1234567.891"));
    }

    void groupsWithdrawMinimiseAndSave()
    {
        const QList<int> ids = steps(3);
        MakeGiveDlg dlg;
        dlg.show();
        QCOMPARE(dlg.deAssign->date(), QDate::currentDate());
        dlg.setCurrentStep(QStringLiteral("下料"));
        dlg.addStepItems(ids);
        // Two of the three listed steps are selected, so the first giving must move these two and
        // leave the third.
        dlg.twFrom->topLevelItem(0)->setSelected(true);
        dlg.twFrom->topLevelItem(1)->setSelected(true);
        {
            // The script is armed before the click because the click does not return until the
            // worker list has closed. The inner block ends this script before the next one is
            // created.
            DialogScript pick;
            pickWorker(pick, QStringLiteral("张三"));
            dlg.tbGive->click();
            QVERIFY(pick.finish());
        }
        // Steps given to one worker under one step name share a single group: the worker and the
        // step name stand on the top-level row, and the two steps are its children.
        QCOMPARE(dlg.twTo->topLevelItemCount(), 1);
        QCOMPARE(dlg.twTo->topLevelItem(0)->text(0), QStringLiteral("张三"));
        QCOMPARE(dlg.twTo->topLevelItem(0)->text(1), QStringLiteral("下料"));
        QCOMPARE(dlg.twTo->topLevelItem(0)->childCount(), 2);
        QCOMPARE(dlg.twFrom->topLevelItemCount(), 1);
        {
            // Nothing selected: all that is left goes.
            DialogScript pick;
            pickWorker(pick, QStringLiteral("李四"));
            dlg.tbGive->click();
            QVERIFY(pick.finish());
        }
        QCOMPARE(dlg.twFrom->topLevelItemCount(), 0);
        // With the last step handed out, the list has no current step either. The label must be
        // blank until a step is listed again.
        QCOMPARE(dlg.lCurrentStep->text(), QString());
        // Withdrawing the only row of the second group removes the group and lists the step again.
        dlg.twTo->topLevelItem(1)->child(0)->setSelected(true);
        dlg.tbBack->click();
        QCOMPARE(dlg.twTo->topLevelItemCount(), 1);
        QCOMPARE(dlg.listedIds(), QList<int> { ids.at(2) });
        QCOMPARE(dlg.lCurrentStep->text(), QStringLiteral("下料"));

        // Minimised, the dialog keeps the batch and its date.
        dlg.deAssign->setDate(QDate(2024, 3, 5));
        // The date has just been moved away from today, so a dialog that reset itself on being
        // minimised or restored would show a different date below.
        dlg.showMinimized();
        // The window system may deliver the change of state later, and a platform may report a
        // minimised window as hidden, so the check waits and accepts either.
        QTRY_VERIFY(dlg.isMinimized() || !dlg.isVisible());
        dlg.showNormal();
        QCOMPARE(dlg.twTo->topLevelItemCount(), 1);
        QCOMPARE(dlg.listedIds(), QList<int> { ids.at(2) });
        QCOMPARE(dlg.deAssign->date(), QDate(2024, 3, 5));

        // The spy has to be connected before the save. The signal is expected once for the whole
        // batch, although two steps are stored.
        QSignalSpy saved(&dlg, &MakeGiveDlg::logSaved);
        dlg.pbSave->click();
        QCOMPARE(saved.count(), 1);
        QVERIFY(!dlg.isVisible());
        // The rows carry the date chosen in the dialog, not today's. The worker's name fills both
        // `worker` and `fullname`, and the prices are those of the first two steps.
        QCOMPARE(logRows(),
            (QStringList { QStringLiteral("%1|张三|张三|下料|2024-03-05|1234567.891").arg(ids.at(0)),
                QStringLiteral("%1|张三|张三|下料|2024-03-05|1234568.891").arg(ids.at(1)) }));
        // Only the two steps still in a group are marked as assigned. The third was withdrawn
        // before the save, so the next check expects its status unchanged.
        QCOMPARE(scalar("SELECT COUNT(*) FROM `step_item` WHERE `status` = '已分配' AND `worker` = '张三'").toInt(), 2);
        QCOMPARE(scalar("SELECT `status` FROM `step_item` WHERE `id` = ?", { ids.at(2) }).toString(),
            QStringLiteral("未分配"));
        // Saved, the dialog is empty again and opens for today.
        QCOMPARE(dlg.twTo->topLevelItemCount(), 0);
        QVERIFY(dlg.listedIds().isEmpty());
        // The date was 2024-03-05 at the moment of saving, so finding today's date shows that it
        // was reset for the next batch.
        dlg.show();
        QCOMPARE(dlg.deAssign->date(), QDate::currentDate());
    }

    void cancelAndCloseEmptyTheBatch_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("escape") << "escape";
    }
    void cancelAndCloseEmptyTheBatch()
    {
        QFETCH(QString, how);
        // One step is given and the other stays listed, so both trees hold something that leaving
        // the dialog has to clear.
        const QList<int> ids = steps(2);
        MakeGiveDlg dlg;
        dlg.show();
        dlg.addStepItems(ids);
        DialogScript pick;
        pickWorker(pick, QStringLiteral("张三"));
        dlg.twFrom->topLevelItem(0)->setSelected(true);
        dlg.tbGive->click();
        QVERIFY(pick.finish());
        // The button and the Escape key are separate ways out of a dialog; both have to hide it,
        // empty both trees and leave the log without a row.
        if (how == QLatin1String("cancel"))
            dlg.pbClose->click();
        else
            QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.twTo->topLevelItemCount(), 0);
        QVERIFY(dlg.listedIds().isEmpty());
        QCOMPARE(TestSupport::rowCount("make_log"), 0);
    }

    // The list the assignment opens, by name.
    QStringList offeredWorkers(const QList<int>& ids)
    {
        // QtTest runs as tests only those slots that return void and take no arguments, so this
        // helper and defineStep are not run on their own although they stand among the slots.
        MakeGiveDlg dlg;
        dlg.show();
        dlg.addStepItems(ids);
        QStringList offered;
        DialogScript pick;
        pick.then<WorkerDlg>([&offered](WorkerDlg* list) {
            for (int r = 0; r < list->view->model()->rowCount(); ++r)
                offered << list->view->model()->index(r, 1).data().toString();
            list->reject();
        });
        // No step is selected, so the click offers all of the listed ones; the worker list is then
        // rejected and nothing is given.
        dlg.tbGive->click();
        // A list that did not open yields a text that no worker bears. The caller's comparison
        // then fails and shows the reason, which an empty list would not.
        if (!pick.finish())
            return { QStringLiteral("no worker list") };
        // Sorting makes the result independent of the order in which the list shows its workers.
        // By code point the names fall as 张三, 李四, 王五.
        offered.sort();
        return offered;
    }
    // Saves a step definition through its form: new, or the one of that id with its worker changed.
    static bool defineStep(const QString& name, const QString& worker, int id = -1)
    {
        // With the default id of -1 nothing is loaded and the form defines a new step. An existing
        // definition is loaded first, because loading afterwards could overwrite the two texts set
        // below.
        StepDefineForm form;
        if (id >= 0)
            form.load(id);
        form.findChild<QLineEdit*>(QStringLiteral("leStepName"))->setText(name);
        form.findChild<QLineEdit*>(QStringLiteral("leWorker"))->setText(worker);
        form.findChild<QPushButton*>(QStringLiteral("pbSave"))->click();
        // The form is neither shown nor executed, yet accepting a QDialog sets its result all the
        // same. A refused save leaves the result at its initial value, which is not Accepted.
        return form.result() == QDialog::Accepted;
    }

    // A worker named in a step definition joins the worker list the assignment opens, once, and can be
    // picked; a blank name is no worker.
    void stepWorkersAreOffered()
    {
        // Of the five definitions only the first adds a worker. 张三 is already in the table, 王五
        // with blanks around it counts as the same name, and the blank and the empty name add
        // nobody, so two workers become three.
        for (const auto& [step, worker] : { std::pair { "下料", "王五" }, { "组装", "张三" }, { "打胶", " 王五 " },
                 { "包装", "  " }, { "清洗", "" } })
            QVERIFY2(defineStep(QString::fromUtf8(step), QString::fromUtf8(worker)), step);
        const QList<int> ids = steps(1);
        // The list is opened twice because opening it must not add the names again.
        for (int opening = 0; opening < 2; ++opening)
            QCOMPARE(offeredWorkers(ids), (QStringList { "张三", "李四", "王五" }));
        MakeGiveDlg dlg;
        dlg.show();
        dlg.addStepItems(ids);
        DialogScript pick;
        pickWorker(pick, QStringLiteral("王五"));
        dlg.tbGive->click();
        QVERIFY(pick.finish());
        QCOMPARE(dlg.twTo->topLevelItem(0)->text(0), QStringLiteral("王五"));
    }

    // A worker deleted from the list stays deleted: opening the windows that list workers writes nothing,
    // nor does saving a definition that still names him; a definition that names a worker anew adds him.
    void deletedWorkerStaysDeleted()
    {
        QVERIFY(defineStep(QStringLiteral("下料"), QStringLiteral("王五")));
        // The id is kept so that the later saves change this definition instead of creating
        // another one of the same name.
        const int definition = scalar("SELECT `id` FROM `step_define` WHERE `step_name` = '下料'").toInt();
        {
            WorkerDlg workers(nullptr);
        }
        QVERIFY(WorkerModel::remove(scalar("SELECT `id` FROM `worker` WHERE `name` = '王五'").toInt()));
        const QStringList left { "张三", "李四" };
        {
            // Both windows are opened after the deletion while the definition still names 王五, so a
            // window that copied missing names back into the table would be caught by the next
            // check.
            WorkerDlg workers(nullptr);
            StaMake statistics;
            statistics.show();
        }
        QCOMPARE(WorkerModel::getNames(), left);
        QCOMPARE(offeredWorkers(steps(1)), left);
        // Name and worker are the ones the definition already holds, so nothing in it changes and
        // the deleted worker is not added back.
        QVERIFY(defineStep(QStringLiteral("下料"), QStringLiteral("王五"), definition));
        QCOMPARE(WorkerModel::getNames(), left);
        // The definition keeps the name it was given: new steps of its kind still propose him.
        QCOMPARE(StepDefineModel(definition).default_worker, QStringLiteral("王五"));
        // Here the worker differs from the stored one, 王五 becoming 赵六, and that change is what
        // adds a worker. Only 赵六 joins; 王五 stays deleted.
        QVERIFY(defineStep(QStringLiteral("下料"), QStringLiteral("赵六"), definition));
        QCOMPARE(WorkerModel::getNames(), (QStringList { "张三", "李四", "赵六" }));
    }

    void emptyWorkerIsRefused_data()
    {
        // The column holds a QVariant, not a QString, so that one data row can pass a null value
        // of string type to the insert beside those that pass text.
        QTest::addColumn<QVariant>("name");
        QTest::newRow("new row of the list") << QVariant(QMetaType(QMetaType::QString));
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("blanks") << QVariant(QStringLiteral("  "));
    }
    // A worker without a name is picked: the assignment says so and keeps the steps listed; the batch
    // road refuses such a group too, writing nothing.
    void emptyWorkerIsRefused()
    {
        QFETCH(QVariant, name);
        QVERIFY(exec("INSERT INTO `worker` (`name`) VALUES (?)", { name }));
        const QList<int> ids = steps(2);
        MakeGiveDlg dlg;
        dlg.show();
        dlg.addStepItems(ids);
        DialogScript pick;
        pickWorker(pick, name.toString());
        // Queued behind the pick: the same click first opens the worker list and then the message,
        // and it returns only when both have been answered.
        pick.press(QStringLiteral("确定"));
        dlg.tbGive->click();
        QVERIFY(pick.finish());
        QVERIFY2(pick.lastText().contains(QStringLiteral("请选择有姓名的员工")), qPrintable(pick.lastText()));
        QCOMPARE(dlg.twTo->topLevelItemCount(), 0);
        QCOMPARE(dlg.listedIds(), ids);

        // The same name now goes straight to the save without the dialog, so the refusal must come
        // from the save itself. The order code set on the row is what the message uses to name the
        // step.
        WorkAssignment::Group group { name.toString(), QStringLiteral("下料"), {} };
        WorkAssignment::Row row;
        row.stepItemId = ids.at(0);
        row.orderCode = QStringLiteral("DD-0");
        row.listedStatus = QStringLiteral("未分配");
        group.rows << row;
        QString error;
        QVERIFY(!WorkAssignment::save({ group }, QDate(2024, 3, 5), &error));
        QVERIFY2(error.contains(QStringLiteral("订单DD-0的加工环节没有指定员工")), qPrintable(error));
        // The single-step road gets the second step and must refuse the name as well; both steps
        // are then still unassigned and the log is empty.
        QVERIFY(!MakeGiveDlg::giveStepItem(ids.at(1), name.toString()));
        QCOMPARE(TestSupport::rowCount("make_log"), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `step_item` WHERE `status` = '未分配'").toInt(), 2);
    }

    void reassigningKeepsTheOneLogRow()
    {
        const QList<int> ids = steps(1);
        // This row stands for an earlier assignment of the step. Its finish date and its priority
        // of 7.5 appear nowhere in the batch, so they can survive only if the row is updated and
        // not replaced.
        const int log = insert("INSERT INTO `make_log` (`worker`, `assign_date`, `finish_date`, `priority`, "
                               "`step_item_id`) VALUES ('老王', '2024-01-02', '2024-01-03', 7.5, ?)",
            { ids.at(0) });
        WorkAssignment::Group group { QStringLiteral("李四"), QStringLiteral("下料"), {} };
        WorkAssignment::Row row;
        row.stepItemId = ids.at(0);
        // One third has no finite decimal form. QCOMPARE lets doubles differ by about one part in
        // 10^12, so a price rounded to 0.33 on its way to the table would fail.
        row.price = 1.0 / 3;
        group.rows << row;
        QString error;
        QVERIFY2(WorkAssignment::save({ group }, QDate(2024, 3, 5), &error), qPrintable(error));
        // Id, priority and finish date must be the old ones, while worker, assignment date and
        // price come from the batch. The last check, that no further row follows, rules out a
        // second log row for the step.
        QSqlQuery q = query("SELECT `id`, `worker`, `priority`, `finish_date`, `assign_date`, `price` FROM `make_log`");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), log);
        QCOMPARE(q.value(1).toString(), QStringLiteral("李四"));
        QCOMPARE(q.value(2).toDouble(), 7.5);
        QCOMPARE(q.value(3).toDate(), QDate(2024, 1, 3));
        QCOMPARE(q.value(4).toDate(), QDate(2024, 3, 5));
        QCOMPARE(q.value(5).toDouble(), 1.0 / 3);
        QVERIFY(!q.next());
    }

    // One step given on its own: its worker and status change, the other steps and the work log do not;
    // given again to the same worker it stays given; a step that is gone is refused.
    void giveStepItem_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::addColumn<bool>("twice");
        QTest::newRow("given") << false << false;
        QTest::newRow("given twice to the same worker") << false << true;
        QTest::newRow("gone") << true << false;
    }
    void giveStepItem()
    {
        QFETCH(bool, gone);
        QFETCH(bool, twice);
        // The second step is not touched by any call, so a change that reached more than the named
        // step would show in its row.
        const QList<int> ids = steps(2);
        if (gone)
            QVERIFY(exec(QStringLiteral("DELETE FROM `step_item` WHERE `id` = %1").arg(ids.at(0))));
        if (twice)
            QVERIFY(MakeGiveDlg::giveStepItem(ids.at(0), QStringLiteral("李四")));
        // The result must be false exactly when the step has been deleted. In the "twice" case the
        // step already belongs to this worker, and giving it again must still count as success.
        QCOMPARE(MakeGiveDlg::giveStepItem(ids.at(0), QStringLiteral("李四")), !gone);
        QSqlQuery q = query("SELECT `id`, `worker`, `status` FROM `step_item` ORDER BY `id`");
        QStringList rows;
        // A step without a worker reads as empty text, which is why the untouched step is expected
        // with nothing between its two bars.
        while (q.next())
            rows
                << QStringLiteral("%1|%2|%3").arg(q.value(0).toInt()).arg(q.value(1).toString(), q.value(2).toString());
        QStringList expected;
        if (!gone)
            expected << QStringLiteral("%1|李四|已分配").arg(ids.at(0));
        expected << QStringLiteral("%1||未分配").arg(ids.at(1));
        QCOMPARE(rows, expected);
        QCOMPARE(TestSupport::rowCount("make_log"), 0);
    }

    void newRowsTakeTheirIdAsPriority()
    {
        const QList<int> ids = steps(3);
        WorkAssignment::Group group { QStringLiteral("张三"), QStringLiteral("下料"), {} };
        for (const int id : ids) {
            WorkAssignment::Row row;
            row.stepItemId = id;
            group.rows << row;
        }
        QString error;
        QVERIFY(WorkAssignment::save({ group }, QDate(2024, 3, 5), &error));
        // The batch sets no priority, and the steps had no log row before. Each new row must
        // therefore take its own id, which is compared inside the database so that the ids need
        // not be known here.
        QCOMPARE(scalar("SELECT COUNT(*) FROM `make_log` WHERE `priority` = `id`").toInt(), 3);
    }

    void failedSaveWritesNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("step deleted") << "deleted"
                                      << "已被删除";
        QTest::newRow("assigned elsewhere") << "assigned"
                                            << "已由其他用户分配";
        QTest::newRow("refused by the server") << "refused"
                                               << "没有保存任何分配";
    }
    void failedSaveWritesNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const QList<int> ids = steps(3);
        MakeGiveDlg dlg;
        dlg.show();
        dlg.addStepItems(ids);
        // The first step goes to 张三 and the other two to 李四, which makes two groups. The step that
        // causes the fault is the last one of the second group.
        dlg.twFrom->topLevelItem(0)->setSelected(true);
        DialogScript pick;
        pickWorker(pick, QStringLiteral("张三"));
        dlg.tbGive->click();
        QVERIFY(pick.finish());
        DialogScript pick2;
        pickWorker(pick2, QStringLiteral("李四"));
        dlg.tbGive->click();
        QVERIFY(pick2.finish());
        // The fault is brought about after the batch has been put together, so the dialog still
        // holds the step as it was listed and the save has to find out for itself.
        if (fault == QLatin1String("deleted"))
            QVERIFY(exec("DELETE FROM `step_item` WHERE `id` = ?", { ids.at(2) }));
        else if (fault == QLatin1String("assigned"))
            QVERIFY(exec("UPDATE `step_item` SET `status` = '已分配' WHERE `id` = ?", { ids.at(2) }));
        else
            // A trigger refusing the last step's update: the rows written before it must go too.
            QVERIFY(exec(QStringLiteral("CREATE TRIGGER `refuse_assign` BEFORE UPDATE ON `step_item` FOR EACH ROW "
                                        "BEGIN IF NEW.`id` = %1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                        "'refused'; END IF; END")
                             .arg(ids.at(2))));
        // Taken after the fault, so the deleted or reassigned step is already part of it and any
        // later difference comes from the save. CONCAT_WS leaves out NULL, so a step without a
        // worker shows its status alone.
        const QString before
            = scalar("SELECT GROUP_CONCAT(CONCAT_WS('|', `worker`, `status`)) FROM `step_item`").toString();
        DialogAnswer::press(QStringLiteral("确定"));
        dlg.pbSave->click();
        QVERIFY2(DialogAnswer::lastText().contains(message), qPrintable(DialogAnswer::lastText()));
        // A trigger belongs to the table and stays when the rows are deleted, so it is dropped
        // here, or it could refuse updates in later tests.
        if (fault == QLatin1String("refused"))
            QVERIFY(exec("DROP TRIGGER `refuse_assign`"));
        QCOMPARE(TestSupport::rowCount("make_log"), 0);
        QCOMPARE(scalar("SELECT GROUP_CONCAT(CONCAT_WS('|', `worker`, `status`)) FROM `step_item`").toString(), before);
        // The batch stays for another try.
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.twTo->topLevelItemCount(), 2);
    }

    // Two workstations assigning the same steps at once: one batch is stored, the other is refused,
    // and every step has one log row.
    void twoWorkstationsAtOnce()
    {
        const QList<int> ids = steps(60);
        QStringList idTexts;
        for (const int id : ids)
            idTexts << QString::number(id);
        QList<QProcess*> assigners;
        // Both processes get the same ids but different workers. Each needs an environment of its
        // own, hence one call per worker.
        for (const char* worker : { "张三", "李四" })
            assigners += TestSupport::startWorkstations(1, "ASSIGNER",
                { { "ASSIGN_WORKER", QString::fromUtf8(worker) }, { "ASSIGN_IDS", idTexts.join(QLatin1Char(',')) } },
                this);
        QList<int> codes;
        for (QProcess* p : assigners) {
            QVERIFY(p->waitForFinished(120000));
            codes << p->exitCode();
        }
        // Either process may win, so the codes are sorted before they are compared. Two zeros
        // would mean that both batches were stored, and a 2 that a process could not open the
        // database.
        std::sort(codes.begin(), codes.end());
        QCOMPARE(codes, (QList<int> { 0, 7 }));
        QCOMPARE(TestSupport::rowCount("make_log"), 60);
        QCOMPARE(scalar("SELECT COUNT(DISTINCT `step_item_id`) FROM `make_log`").toInt(), 60);
        // A single worker over all sixty steps shows that the two batches did not mix. The join
        // that follows checks that each log row names the same worker as its step.
        QCOMPARE(scalar("SELECT COUNT(DISTINCT `worker`) FROM `step_item`").toInt(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `make_log` l JOIN `step_item` s ON s.`id` = l.`step_item_id` "
                        "WHERE s.`worker` = l.`worker`")
                     .toInt(),
            60);
    }
};

int main(int argc, char** argv)
{
    // Decided before any application object exists, because a process may have only one and
    // runAssigner creates its own.
    if (qEnvironmentVariableIsSet("ASSIGNER"))
        return runAssigner();
    QApplication app(argc, argv);
    TestAssignment test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_assignment.moc"
