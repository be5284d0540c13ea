#include "makelogview.h"
#include "processtest.h"
#include "retryingtransaction.h"
#include "stepitemform.h"
#include "stepitemmodel.h"
#include "testsupport.h"
#include "workassignment.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QProcess>
#include <QSqlDatabase>
#include <QtTest>

using namespace ProcessTest;

namespace {
// Workstations start one by one; each says it is ready and waits for the test's go, so that they work
// side by side from the first step.
bool readyAndWaitForGo()
{
    return TestSupport::openWorkstationDb() && RowTest::exec("INSERT INTO `ready` VALUES (1)")
        && RowTest::scalar("SELECT GET_LOCK('go', 300)").toInt() == 1 && RowTest::exec("DO RELEASE_LOCK('go')");
}

QList<int> idList(const QString& text)
{
    QList<int> ids;
    for (const QString& id : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << id.toInt();
    return ids;
}

// A workstation finishing the steps given in its environment, one after the other; its exit code is
// the number of finishes refused, plus 50 when any finish had to be run again after losing a lock (a
// retried deadlock is invisible in the refusals).
int runFinisher()
{
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    if (!readyAndWaitForGo())
        return 100;
    int refused = 0;
    for (const int id : idList(qEnvironmentVariable("STEP_IDS")))
        if (!StepItemModel::setFinished(id, true))
            ++refused;
    return qMin(refused, 49) + (RetryingTransaction::counts().retries > 0 ? 50 : 0);
}

// A workstation assigning batches of steps ("1,2;3,4": two batches) to its worker, one batch at a time;
// its exit code is the number of batches refused.
int runAssigner()
{
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    if (!readyAndWaitForGo())
        return 100;
    int refused = 0;
    for (const QString& batch : qEnvironmentVariable("BATCHES").split(QLatin1Char(';'))) {
        WorkAssignment::Group group;
        group.worker = qEnvironmentVariable("WORKER");
        group.step = QStringLiteral("下料");
        for (const int id : idList(batch)) {
            WorkAssignment::Row row;
            row.stepItemId = id;
            row.listedStatus = QStringLiteral("未分配");
            group.rows << row;
        }
        QString error;
        if (!WorkAssignment::save({ group }, QDate(2024, 3, 5), &error)) {
            qWarning("batch %s refused: %s", qPrintable(batch), qPrintable(error));
            ++refused;
        }
    }
    return qMin(refused, 99);
}

// Starts the workstations together: holds the go until every one of them is ready.
QList<QProcess*> startTogether(
    const QList<QList<std::pair<QString, QString>>>& each, const QString& role, QObject* parent)
{
    QList<QProcess*> started;
    if (!RowTest::exec("DELETE FROM `ready`") || RowTest::scalar("SELECT GET_LOCK('go', 0)").toInt() != 1)
        return started;
    for (const auto& values : each)
        started += TestSupport::startWorkstations(1, role, values, parent);
    const bool ready = QTest::qWaitFor([&] { return TestSupport::rowCount("ready") == each.size(); }, 120000);
    RowTest::exec("DO RELEASE_LOCK('go')");
    if (!ready)
        qWarning("the workstations did not all start");
    return started;
}

QList<int> exitCodes(const QList<QProcess*>& processes)
{
    QList<int> codes;
    for (QProcess* p : processes) {
        if (!p->waitForFinished(300000))
            codes << -1;
        else
            codes << (p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -2);
    }
    return codes;
}

QString joined(const QList<int>& ids)
{
    QStringList texts;
    for (const int id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

QString processStatus(int orderId)
{
    return scalar("SELECT `process_status` FROM `order` WHERE `id` = ?", { orderId }).toString();
}
}

// Several workstations on one order's steps at once, and a step form left open while others work.
class TestStepConcurrency : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(exec("CREATE TABLE `ready` (`n` int) ENGINE=InnoDB"));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        QVERIFY(clearTables());
        loginAsSuperUser();
    }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    // One workstation finishes every first step of the orders, the other every second step: both lock
    // the order before the step, so neither is refused nor ever retried, and each order ends fully done.
    void twoTerminalsFinishStepsOfOneOrder()
    {
        const int orders = 120;
        QList<int> first;
        QList<int> second;
        QList<int> orderIds;
        for (int i = 0; i < orders; ++i) {
            Step s;
            s.orderCode = QStringLiteral("DD-%1").arg(i);
            orderIds << addOrder(s.orderCode, QStringLiteral("张三"));
            s.line = addLine(orderIds.last(), QStringLiteral("门"));
            s.name = QStringLiteral("下料");
            first << addStep(s);
            s.name = QStringLiteral("组装");
            second << addStep(s);
        }
        const auto finishers = startTogether(
            { { { "STEP_IDS", joined(first) } }, { { "STEP_IDS", joined(second) } } }, "STEP_FINISHER", this);
        QCOMPARE(exitCodes(finishers), (QList<int> { 0, 0 }));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `step_item` WHERE `finish_flag` = 1 AND `end_time` IS NOT NULL").toInt(),
            2 * orders);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `order` WHERE `process_status` = 1").toInt(), orders);
    }

    // Two workstations assigning different batches of interleaved steps at once: every batch is stored,
    // each step with one log row naming its worker.
    void twoTerminalsAssignDifferentBatches()
    {
        const int batches = 80;
        const int perBatch = 4;
        QStringList mine;
        QStringList theirs;
        QVERIFY(exec("INSERT INTO `worker` (`name`) VALUES ('张三'), ('李四')"));
        for (int b = 0; b < batches; ++b) {
            QList<int> a;
            QList<int> c;
            for (int i = 0; i < perBatch; ++i) {
                Step s;
                s.orderCode = QStringLiteral("DD-%1-%2").arg(b).arg(i);
                a << addStep(s);
                c << addStep(s);
            }
            mine << joined(a);
            theirs << joined(c);
        }
        const auto assigners
            = startTogether({ { { "BATCHES", mine.join(';') }, { "WORKER", QStringLiteral("张三") } },
                                { { "BATCHES", theirs.join(';') }, { "WORKER", QStringLiteral("李四") } } },
                "STEP_ASSIGNER", this);
        QCOMPARE(exitCodes(assigners), (QList<int> { 0, 0 }));
        QCOMPARE(TestSupport::rowCount("make_log"), 2 * batches * perBatch);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `make_log` l JOIN `step_item` s ON s.`id` = l.`step_item_id` "
                        "WHERE s.`worker` = l.`worker` AND s.`status` = '已分配'")
                     .toInt(),
            2 * batches * perBatch);
    }

    // A step assigned elsewhere after this list was read is not taken over, whatever the list showed.
    void reassignedSinceListedIsRefused_data()
    {
        QTest::addColumn<QString>("listedStatus");
        QTest::addColumn<QString>("listedWorker");
        QTest::newRow("listed unassigned") << "未分配"
                                           << "";
        QTest::newRow("listed as assigned") << "已分配"
                                            << "张三";
    }
    void reassignedSinceListedIsRefused()
    {
        QFETCH(QString, listedStatus);
        QFETCH(QString, listedWorker);
        Step s;
        s.status = listedStatus;
        s.worker = listedWorker;
        const int id = addStep(s);
        const auto assign = [&](const QString& worker, QString* error) {
            WorkAssignment::Group group;
            group.worker = worker;
            group.step = s.name;
            WorkAssignment::Row row;
            row.stepItemId = id;
            row.orderCode = s.orderCode;
            row.listedStatus = listedStatus;
            row.listedWorker = listedWorker;
            group.rows << row;
            return WorkAssignment::save({ group }, QDate(2024, 3, 5), error);
        };
        QString error;
        QVERIFY(assign(QStringLiteral("李四"), &error));
        QVERIFY(!assign(QStringLiteral("王五"), &error));
        QCOMPARE(error, QStringLiteral("订单DD-1的加工环节已由其他用户分配，没有保存任何分配"));
        QCOMPARE(scalar("SELECT `worker` FROM `step_item` WHERE `id` = ?", { id }).toString(), QStringLiteral("李四"));
        QCOMPARE(scalar("SELECT GROUP_CONCAT(`worker`) FROM `make_log`").toString(), QStringLiteral("李四"));
    }

    // The form was opened; then another user finished or assigned the step. Saving the form's own change
    // keeps theirs.
    void formKeepsWhatChangedMeanwhile_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("finished") << "finished";
        QTest::newRow("assigned") << "assigned";
    }
    void formKeepsWhatChangedMeanwhile()
    {
        QFETCH(QString, meanwhile);
        const int order = addOrder("DD-1", "张三");
        Step s;
        s.line = addLine(order, "门");
        const int id = addStep(s);
        QVERIFY(exec("INSERT INTO `worker` (`name`) VALUES ('李四')"));
        StepItemForm form;
        form.load(id);
        if (meanwhile == QLatin1String("finished")) {
            QVERIFY(StepItemModel::setFinished(id, true));
        } else {
            WorkAssignment::Group group;
            group.worker = QStringLiteral("李四");
            group.step = s.name;
            WorkAssignment::Row row;
            row.stepItemId = id;
            row.listedStatus = QStringLiteral("未分配");
            group.rows << row;
            QString error;
            QVERIFY2(WorkAssignment::save({ group }, QDate(2024, 3, 5), &error), qPrintable(error));
        }
        form.leQuantity->setText(QStringLiteral("5"));
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(scalar("SELECT `quantity` FROM `step_item` WHERE `id` = ?", { id }).toDouble(), 5.0);
        if (meanwhile == QLatin1String("finished")) {
            QCOMPARE(finishState(id).left(7), QStringLiteral("ended/1"));
            QCOMPARE(processStatus(order), QStringLiteral("1"));
        } else {
            QCOMPARE(
                scalar("SELECT `worker` FROM `step_item` WHERE `id` = ?", { id }).toString(), QStringLiteral("李四"));
            QCOMPARE(
                scalar("SELECT `status` FROM `step_item` WHERE `id` = ?", { id }).toString(), QStringLiteral("已分配"));
        }
    }

    // The form changes a field another user changed while it was open: refused, naming the field and
    // what is stored, and nothing of the form is written.
    void formRefusesFieldChangedMeanwhile()
    {
        Step s;
        s.line = addLine(addOrder("DD-1", "张三"), "门");
        s.worker = QStringLiteral("张三");
        const int id = addStep(s);
        StepItemForm form;
        form.load(id);
        QVERIFY(StepItemModel::setWorker(id, QStringLiteral("李四")));
        form.leWorker->setText(QStringLiteral("王五"));
        form.leQuantity->setText(QStringLiteral("5"));
        DialogAnswer::press(QStringLiteral("确定"));
        form.pbSave->click();
        const QString told = DialogAnswer::lastText();
        QVERIFY2(told.contains(QStringLiteral("“作业员”已保存的值:李四")), qPrintable(told));
        QVERIFY(form.result() != QDialog::Accepted);
        QCOMPARE(scalar("SELECT `worker` FROM `step_item` WHERE `id` = ?", { id }).toString(), QStringLiteral("李四"));
        QCOMPARE(scalar("SELECT `quantity` FROM `step_item` WHERE `id` = ?", { id }).toDouble(), 1.0);
    }

    // An end time typed into the form finishes the step as 加工完成 does: end time, flag, the log's finish
    // date and the order's progress; clearing it un-finishes.
    void formEndTimeFinishesTheStep()
    {
        const int order = addOrder("DD-1", "张三");
        Step s;
        s.line = addLine(order, "门");
        const int id = addStep(s);
        s.name = QStringLiteral("组装");
        addStep(s);
        QVERIFY(exec("INSERT INTO `make_log` (`step`, `assign_date`, `priority`, `step_item_id`) "
                     "VALUES ('下料', '2024-03-05', 1, ?)",
            { id }));
        const QDateTime end(QDate(2024, 3, 6), QTime(15, 30));
        {
            StepItemForm form;
            form.load(id);
            form.dteEnd->setDateTime(end);
            form.pbSave->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QCOMPARE(scalar("SELECT `end_time` FROM `step_item` WHERE `id` = ?", { id }).toDateTime(), end);
        QCOMPARE(finishState(id), QStringLiteral("ended/1/2024-03-06"));
        QCOMPARE(processStatus(order), QStringLiteral("0.5"));
        {
            StepItemForm form;
            form.load(id);
            form.dteEnd->setDateTime(form.dteEnd->minimumDateTime());
            form.pbSave->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QCOMPARE(finishState(id), QStringLiteral("open/-1/-"));
        QCOMPARE(processStatus(order), QStringLiteral("0"));
    }

    // A blank end time is picked from the calendar at today's month, and stepped from today.
    void blankEndTimeStartsAtToday()
    {
        StepItemForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.dteEnd->dateTime(), form.dteEnd->minimumDateTime());
        form.dteEnd->setFocus();
        form.dteEnd->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(form.dteEnd, Qt::Key_Up);
        QCOMPARE(form.dteEnd->date(), QDate::currentDate());
        form.dteEnd->setDateTime(form.dteEnd->minimumDateTime());
        QCalendarWidget* calendar = form.dteEnd->calendarWidget();
        // The arrow at the right end opens the calendar.
        QTest::mouseClick(form.dteEnd, Qt::LeftButton, {}, QPoint(form.dteEnd->width() - 4, form.dteEnd->height() / 2));
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(calendar->yearShown(), QDate::currentDate().year());
        QCOMPARE(calendar->monthShown(), QDate::currentDate().month());
        QTest::keyClick(calendar, Qt::Key_Escape);
    }

    // Deleting steps brings the order's progress up to date.
    void deletingAStepUpdatesTheProgress()
    {
        const int order = addOrder("DD-1", "张三");
        Step s;
        s.line = addLine(order, "门");
        const int open = addStep(s);
        s.flag = 1;
        s.end = QDateTime(QDate(2024, 3, 6), QTime(8, 0));
        addStep(s);
        QVERIFY(StepItemModel::setFinished(open, false));
        QCOMPARE(processStatus(order), QStringLiteral("0.5"));
        QVERIFY(StepItemModel::remove(QList<int> { open }));
        QCOMPARE(processStatus(order), QStringLiteral("1"));
    }

    // A log row whose step was deleted still finishes, alone, and says so.
    void logRowOfDeletedStepFinishesAlone()
    {
        Step s;
        s.line = addLine(addOrder("DD-1", "张三"), "门");
        const int id = addStep(s);
        QVERIFY(exec("INSERT INTO `make_log` (`step`, `assign_date`, `priority`, `step_item_id`) "
                     "VALUES ('下料', '2024-03-05', 1, ?)",
            { id }));
        MakeLogView log;
        log.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(log.model()));
        QVERIFY(exec("DELETE FROM `step_item` WHERE `id` = ?", { id }));
        log.setCurrentIndex(log.model()->index(0, 13));
        DialogAnswer::press(QStringLiteral("确定"));
        log.setFinished();
        QCOMPARE(
            DialogAnswer::lastText(), QStringLiteral("该加工环节已被其他用户删除，只设置了这条分配记录的完成日期"));
        QCOMPARE(scalar("SELECT `finish_date` FROM `make_log`").toDate(), QDate::currentDate());
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("STEP_FINISHER"))
        return runFinisher();
    if (qEnvironmentVariableIsSet("STEP_ASSIGNER"))
        return runAssigner();
    QApplication app(argc, argv);
    TestStepConcurrency test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stepconcurrency.moc"
