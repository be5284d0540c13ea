/*
 * Drives the step form, step list, step dock and work log through their own widgets and commands,
 * then reads the tables back to check what was stored. A test builds its orders, lines and steps
 * with the ProcessTest helpers after init() has emptied the tables and logged in a super user. An
 * answer to a dialog is queued before the call that opens it, since that call does not return
 * until the dialog is closed. The tests share one database, its default connection and the global
 * money precision, so a test that changes the precision or loses the connection puts it back
 * itself. Lists that read on their own thread have to be waited for before their rows are looked
 * at.
 */
#include "globalparam.h"
#include "makelogmodel.h"
#include "makelogview.h"
#include "processtest.h"
#include "recordsql.h"
#include "sessionsettings.h"
#include "statementlog.h"
#include "stepdefinedlg.h"
#include "stepitemform.h"
#include "stepitemmodel.h"
#include "stepitempanel.h"
#include "stepitemview.h"
#include "systemparam.h"
#include "testsupport.h"
#include "workerdlg.h"
#include "workerview.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>

using namespace ProcessTest;

// The step form, the step list and the step dock against the real tables.
class TestStepItems : public QObject {
    Q_OBJECT

    static QString processStatus(int orderId)
    {
        // Kept as text on purpose: the tests compare the exact stored form, such as "0.66" for two
        // steps of three, which a comparison of numbers would blur.
        return scalar("SELECT `process_status` FROM `order` WHERE `id` = ?", { orderId }).toString();
    }
    // The list commands work on the current cell, so a test picks both the row and the column
    // before it calls one. In the step list the tests use column 0 for the id, 2 for the name, 3
    // for the worker, 4 for setting the start and 5 for finishing.
    static void selectCell(QTableView* view, int row, int column)
    {
        view->setCurrentIndex(view->model()->index(row, column));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        // The precision is set first and the reload follows, the same order moneyByPrecision()
        // uses when it changes the value and when it puts it back to 2.
        SystemParam::setMoneyPrecision(2);
        reloadGlobalParameters();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        // QtTest runs init() before each data row as well, so rows of one test never see each
        // other's records, and a login narrowed by loginWith() does not reach the next test.
        QVERIFY(clearTables());
        loginAsSuperUser();
    }
    // Also runs after each data row, so a dialog answer left over in one row is reported there and
    // not in a later test.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    // A list whose filter changes reads its rows once, also when it already holds rows: the model reads
    // them again by itself when its filter is set. The work log reads them on its own thread: nothing on the
    // window's connection.
    void filterChangeReadsOnce_data()
    {
        QTest::addColumn<QString>("table");
        // The number of statements expected on the window's own connection when the filter changes
        // for the second time.
        QTest::addColumn<int>("reads");
        QTest::newRow("step dock, another line") << "step_item" << 1;
        QTest::newRow("work log, another day") << "make_log" << 0;
        QTest::newRow("workers, a keyword") << "worker" << 1;
    }
    void filterChangeReadsOnce()
    {
        QFETCH(QString, table);
        QFETCH(int, reads);
        // The three views share only QWidget as owner type, so the filter call, which differs for
        // each, is kept apart in a function. The lambdas hold plain pointers that stay valid as
        // long as this owner lives.
        std::unique_ptr<QWidget> view;
        std::function<void(int)> filter;
        if (table == QLatin1String("step_item")) {
            auto* steps = new StepItemView;
            view.reset(steps);
            filter = [steps](int n) { steps->showStepItems(n); };
        } else if (table == QLatin1String("make_log")) {
            auto* logs = new MakeLogView;
            view.reset(logs);
            // The argument becomes the day of the month, so the calls with 1 and 2 ask for two
            // different days and the second is a real change of filter.
            filter = [logs](int n) { logs->filterByDate(QDate(2026, 3, n)); };
        } else {
            auto* workers = new WorkerView;
            view.reset(workers);
            filter = [workers](int n) { workers->search(QString::number(n)); };
        }
        // The first call fills the list before the recording starts. Only the second one, which
        // changes the filter of a list already in use, is counted.
        filter(1);
        StatementLog log;
        filter(2);
        log.stop();
        // The table name is matched with its backticks, so statements on other tables do not
        // count. A query that wrote the name without them would be missed.
        const QStringList sent = log.statements().filter(QStringLiteral("FROM `%1`").arg(table));
        QVERIFY2(sent.size() == reads, qPrintable(sent.join(QLatin1Char('\n'))));
    }

    void manualStepTakesTheLine()
    {
        const int order = addOrder(QStringLiteral("DD-9"), QStringLiteral("李四"));
        const int line = addLine(
            order, QStringLiteral("推拉窗"), QStringLiteral("K-7"), QStringLiteral("1500x1200"), QStringLiteral("白"));
        // The definition carries a default worker, yet the step saved below is still expected with
        // the status 未分配.
        QVERIFY(exec("INSERT INTO `step_define` (`step_name`, `default_worker`) VALUES ('下料', '老王')"));
        StepItemForm form;
        form.setOrderItem(line);
        QCOMPARE(form.leOrderCode->text(), QStringLiteral("DD-9"));
        QCOMPARE(form.leCustomer->text(), QStringLiteral("李四"));
        QCOMPARE(form.leItemName->text(), QStringLiteral("推拉窗"));
        QCOMPARE(form.leItemCode->text(), QStringLiteral("K-7"));
        QCOMPARE(form.leSize->text(), QStringLiteral("1500x1200"));
        QCOMPARE(form.leColor->text(), QStringLiteral("白"));
        // No step is taken that nobody chose.
        QCOMPARE(form.cbStepName->currentText(), QString());
        // The name has to be among the defined steps: findText() gives -1 for a missing one, which
        // would leave the box empty.
        form.cbStepName->setCurrentIndex(form.cbStepName->findText(QStringLiteral("下料")));
        form.leQuantity->setText(QStringLiteral("3"));
        // 3 times 12.5 gives the 37.5 expected in the money column; the test never fills in the
        // amount itself.
        form.lePrice->setText(QStringLiteral("12.5"));
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The values below are read by position, so a column added or moved here shifts the
        // numbers in the checks that follow.
        QSqlQuery q
            = query("SELECT `order_item_id`, `end_time` IS NULL, `status`, `finish_flag`, `money`, "
                    "`order_code`, `customer`, `item_name`, `item_code`, `size`, `color`, `name` FROM `step_item`");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), line);
        // Entered by hand, the step is not finished.
        QCOMPARE(q.value(1).toInt(), 1);
        QCOMPARE(q.value(2).toString(), QStringLiteral("未分配"));
        // -1 is the flag of an unfinished step, 1 that of a finished one.
        QCOMPARE(q.value(3).toInt(), -1);
        QCOMPARE(q.value(4).toDouble(), 37.5);
        QCOMPARE(q.value(5).toString(), QStringLiteral("DD-9"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("李四"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("推拉窗"));
        QCOMPARE(q.value(8).toString(), QStringLiteral("K-7"));
        QCOMPARE(q.value(9).toString(), QStringLiteral("1500x1200"));
        QCOMPARE(q.value(10).toString(), QStringLiteral("白"));
        QCOMPARE(q.value(11).toString(), QStringLiteral("下料"));
    }

    // The order's progress follows the steps it has, not only the ones finished: a step added to a line
    // whose steps were all done brings it down, one removed brings it back.
    void progressFollowsAddedAndRemovedSteps_data()
    {
        QTest::addColumn<QString>("road");
        // Two finished steps of three make 0.666..., stored as "0.66": the share is cut after two
        // decimals, not rounded to 0.67. With the open step deleted it is two of two, "1".
        QTest::addColumn<QString>("progress");
        QTest::newRow("the step form adds one") << "form"
                                                << "0.66";
        QTest::newRow("the list adds one at once") << "quick"
                                                   << "0.66";
        QTest::newRow("the line's steps are made again") << "create"
                                                         << "0.66";
        QTest::newRow("an unfinished step is deleted") << "delete"
                                                       << "1";
    }
    void progressFollowsAddedAndRemovedSteps()
    {
        QFETCH(QString, road);
        const int order = addOrder(QStringLiteral("DD-5"), QStringLiteral("张三"));
        const int line = addLine(order, QStringLiteral("平开窗"));
        // The same record is stored twice under different names, both ended a day after their
        // start and flagged 1, so the line begins with all its steps done.
        Step done;
        done.line = line;
        done.end = done.start.addDays(1);
        done.flag = 1;
        addStep(done);
        done.name = QStringLiteral("组装");
        addStep(done);
        // The only definition in the table, so the road that adds steps from the definitions has
        // exactly one to add.
        QVERIFY(exec("INSERT INTO `step_define` (`step_name`, `measure`) VALUES ('打胶', '按门扇数')"));
        // Brings the order to a known "1" before the road is taken. Without this starting point a
        // progress that was never updated could not be told from one that was.
        QVERIFY(StepItemModel::updateOrderProcessStatus(line));
        QCOMPARE(processStatus(order), QStringLiteral("1"));
        if (road == "form") {
            StepItemForm form;
            form.setOrderItem(line);
            // Typed into the box instead of picked from its list; the step must count towards the
            // progress either way.
            form.cbStepName->setEditText(QStringLiteral("打胶"));
            form.pbSave->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        } else if (road == "quick") {
            StepItemView view;
            view.addQuickly(line);
        } else if (road == "create") {
            // The line already has two finished steps. The count of three further down shows that
            // making the steps again keeps those and adds the one named here.
            StepSource source;
            source.orderItemId = line;
            QVERIFY(StepItemModel::createSteps(source, { QStringLiteral("打胶") }));
        } else {
            // The open step first has to pull the progress down to "0.66". After that remove()
            // alone must bring it back, as nothing here recalculates the progress behind it.
            Step open;
            open.line = line;
            open.name = QStringLiteral("打胶");
            const int id = addStep(open);
            QVERIFY(StepItemModel::updateOrderProcessStatus(line));
            QCOMPARE(processStatus(order), QStringLiteral("0.66"));
            QVERIFY(StepItemModel::remove(id));
        }
        // Guards against a right progress reached with the wrong steps: two are left after the
        // deletion, three after each of the other roads.
        QCOMPARE(scalar("SELECT COUNT(*) FROM `step_item` WHERE `order_item_id` = ?", { line }).toInt(),
            road == "delete" ? 2 : 3);
        QFETCH(QString, progress);
        QCOMPARE(processStatus(order), progress);
    }

    // A step corrected in its form keeps the measure and the name it has, when the form's lists lack them (a
    // measure written before the list had it, a step named by hand) and when the step list is opened and closed.
    void correctedStepKeepsItsChoices()
    {
        const int order = addOrder(QStringLiteral("DD-7"), QStringLiteral("张三"));
        Step open;
        open.line = addLine(order, QStringLiteral("平开窗"));
        open.name = QStringLiteral("手工打磨");
        const int id = addStep(open);
        // Written straight into the table, because the point is a measure that the form's own list
        // does not offer.
        QVERIFY(query("UPDATE `step_item` SET `measure` = '按重量' WHERE `id` = ?", { id }).isActive());
        StepItemForm form;
        form.load(id);
        // Turning the step list down still takes the form through whatever it does once that
        // dialog closes, which is where the hand-written name could get lost. The settled() check
        // after the click confirms that the dialog really came up.
        DialogAnswer::handleNext<StepDefineDlg>([](StepDefineDlg* dlg) { dlg->reject(); });
        form.tbBrowseStepName->click();
        QVERIFY(DialogAnswer::settled());
        form.leQuantity->clear();
        // Key clicks make the field emit textEdited as a user's typing does, which setText() would
        // not. The field is cleared first, otherwise the 3 would be added to the old quantity.
        QTest::keyClicks(form.leQuantity, "3");
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(scalar("SELECT `quantity` FROM `step_item` WHERE `id` = ?", { id }).toDouble(), 3.0);
        QCOMPARE(
            scalar("SELECT `measure` FROM `step_item` WHERE `id` = ?", { id }).toString(), QStringLiteral("按重量"));
        QCOMPARE(
            scalar("SELECT `name` FROM `step_item` WHERE `id` = ?", { id }).toString(), QStringLiteral("手工打磨"));
    }

    // A time typed into the blank 完成时间 as the field shows times is read and finishes the step; one
    // the field cannot read is refused naming the field, also after the field has put its last time back
    // on being left, and nothing of the step is stored.
    void typedEndTime_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // end time; empty: refused
        QTest::newRow("as the field shows times") << "2026/12/16 03:50"
                                                  << "2026-12-16 03:50";
        // The leading blank also serves as a switch: typedEndTime() puts such a text straight into
        // the inner line edit, while the others are typed key by key.
        QTest::newRow("unreadable") << " 20261216 03:50"
                                    << "";
        // The field itself read this as 2026/1/4 05:09, eleven months before the step's start.
        QTest::newRow("a time that cannot exist") << "2026/13/45 99:99"
                                                  << "";
    }
    void typedEndTime()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const int order = addOrder(QStringLiteral("DD-6"), QStringLiteral("张三"));
        Step open;
        open.line = addLine(order, QStringLiteral("平开窗"));
        open.worker = QStringLiteral("老王");
        const int id = addStep(open);
        StepItemForm form;
        // Fixes the format so that the typed texts do not depend on the machine's regional
        // settings. It is set before load(), so the form works with it from the start.
        form.dteEnd->setDisplayFormat(QStringLiteral("yyyy/M/d HH:mm"));
        form.load(id);
        form.show();
        // Focus is only given to a shown and active window, and the test depends on real focus
        // changes. Each step is therefore waited for, as the window system delivers them later.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QApplication::setActiveWindow(&form);
        form.dteEnd->setFocus();
        QTRY_VERIFY(form.dteEnd->hasFocus());
        if (typed.startsWith(QLatin1Char(' '))) {
            // What typing behind a blank used to leave in the field (" 20261216 03:50"): a text
            // the field cannot read.
            auto* line = form.dteEnd->findChild<QLineEdit*>();
            // The date field keeps its text in a child line edit. Setting the text there goes past
            // the checks on single keys, so even a text the field would not accept while typing
            // gets in.
            QVERIFY(line);
            line->setText(typed);
        } else {
            QTest::keyClicks(form.dteEnd, typed);
        }
        // Leaving the field for the button, as a click on 保存 does.
        form.pbSave->setFocus();
        QTRY_VERIFY(form.pbSave->hasFocus());
        // A second change made along with the time. In the refused rows the worker must still be
        // 老王 afterwards, which proves that the save was stopped as a whole and not only for the
        // time.
        form.leWorker->setText(QStringLiteral("老李"));
        if (stored.isEmpty())
            DialogAnswer::press(QStringLiteral("确定"));
        form.pbSave->click();
        if (!stored.isEmpty()) {
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QCOMPARE(scalar("SELECT DATE_FORMAT(`end_time`, '%Y-%m-%d %H:%i') FROM `step_item` WHERE `id` = ?", { id })
                         .toString(),
                stored);
            // Only two parts are expected, as this step has no make_log row. With such a row, as
            // in finishingTheSameFromListAndLog(), a third part follows: the finish date, or "-"
            // when there is none.
            QCOMPARE(finishState(id), QStringLiteral("ended/1"));
            return;
        }
        // The message quotes the text without its outer blanks, so " 20261216 03:50" is expected
        // as "20261216 03:50".
        QVERIFY2(DialogAnswer::lastText().contains(QStringLiteral("“完成时间”无法识别:%1").arg(typed.trimmed())),
            qPrintable(DialogAnswer::lastText()));
        QVERIFY(form.isVisible());
        QCOMPARE(finishState(id), QStringLiteral("open/-1"));
        QCOMPARE(scalar("SELECT `worker` FROM `step_item` WHERE `id` = ?", { id }).toString(), QStringLiteral("老王"));
    }

    void moneyByPrecision_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("money");
        // The amount is 3 times 12.5, which is 37.5. With one decimal it fits precision 2
        // unchanged, while precision 0 rounds the half up to 38.
        QTest::newRow("2") << 2 << "37.5";
        QTest::newRow("0") << 0 << "38";
    }
    void moneyByPrecision()
    {
        QFETCH(int, precision);
        QFETCH(QString, money);
        SystemParam::setMoneyPrecision(precision);
        reloadGlobalParameters();
        StepItemForm form;
        form.leQuantity->setText(QStringLiteral("3"));
        form.lePrice->setText(QStringLiteral("12.5"));
        QCOMPARE(form.leMoney->text(), money);
        // init() does not reset the precision, so it has to go back to 2 here for the tests that
        // follow.
        SystemParam::setMoneyPrecision(2);
        reloadGlobalParameters();
    }

    void fullPrecisionSurvivesTheForm()
    {
        Step s;
        s.line = addLine(addOrder("DD-1", "张三"), "门");
        s.price = 1234567.891;
        s.quantity = 0.3333333333;
        // More decimals than the precision of 2 allows. An amount worked out anew would come to
        // 411522.63, so getting this value back shows that load and save leave a stored amount
        // alone.
        s.money = 411522.630258;
        const int id = addStep(s);
        StepItemForm form;
        form.load(id);
        // Checks for plain digits: Qt's default conversion of a double keeps six significant
        // digits and would show 1.23457e+06.
        QCOMPARE(form.lePrice->text(), QStringLiteral("1234567.891"));
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QSqlQuery q = query("SELECT `price`, `quantity`, `money` FROM `step_item` WHERE `id` = ?", { id });
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 1234567.891);
        QCOMPARE(q.value(1).toDouble(), 0.3333333333);
        QCOMPARE(q.value(2).toDouble(), 411522.630258);
        // Text that is no number stops the save with the field marked and named.
        form.leQuantity->setText(QStringLiteral("3件"));
        DialogScript dialogs;
        dialogs.press(QStringLiteral("确定"));
        form.pbSave->click();
        QVERIFY(dialogs.finish());
        QVERIFY2(dialogs.lastText().contains(QStringLiteral("“数量”不是数字:3件")), qPrintable(dialogs.lastText()));
        QVERIFY(!form.leQuantity->styleSheet().isEmpty());
    }

    // Finishing and un-finishing a step must leave the same records whether it is done in the step
    // list or in the work log. Three steps are made so that the progress moves in thirds, and only
    // the first two get a log row.
    void finishingTheSameFromListAndLog()
    {
        const int order = addOrder("DD-1", "张三");
        Step s;
        s.line = addLine(order, "门");
        const int a = addStep(s);
        s.name = QStringLiteral("组装");
        const int b = addStep(s);
        s.name = QStringLiteral("包装");
        addStep(s);
        for (const int id : { a, b })
            QVERIFY(exec("INSERT INTO `make_log` (`step`, `assign_date`, `priority`, `step_item_id`) "
                         "VALUES ('x', '2024-03-05', 1, ?)",
                { id }));
        StepItemView list;
        list.showStepItems(s.line);
        MakeLogView log;
        log.filterByDate(QDate(2024, 3, 5));
        // The log is filled from another thread, and row 1 cannot be selected before it is there.
        QVERIFY(TestSupport::waitForList(log.model()));
        QSignalSpy listFinished(&list, &StepItemView::finished);
        QSignalSpy logFinished(&log, &MakeLogView::needRefreshStepItemFinishedState);

        // The cell is selected again before each command in this test, so none depends on the
        // selection left by the one before, which may have reloaded the rows.
        selectCell(&list, 0, 5);
        list.setFinished();
        QCOMPARE(listFinished.count(), 1);
        QCOMPARE(listFinished.last().at(0).toBool(), true);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(finishState(a), QStringLiteral("ended/1/") + today);
        // One step of three is finished, 0.333... cut to "0.33"; the finish from the log below
        // makes it two of three, "0.66".
        QCOMPARE(processStatus(order), QStringLiteral("0.33"));

        selectCell(&log, 1, 13);
        log.setFinished();
        QCOMPARE(logFinished.count(), 1);
        QCOMPARE(finishState(b), QStringLiteral("ended/1/") + today);
        QCOMPARE(processStatus(order), QStringLiteral("0.66"));

        // Un-finishing asks first when there is an end time; both places write the same.
        selectCell(&list, 0, 5);
        DialogAnswer::press(QStringLiteral("是(Y)"));
        list.setUnFinished();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("清除现有时间")));
        selectCell(&log, 1, 13);
        DialogAnswer::press(QStringLiteral("是(Y)"));
        log.setUnfinish();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("清除现有时间")));
        QCOMPARE(finishState(a), QStringLiteral("open/-1/-"));
        QCOMPARE(finishState(b), QStringLiteral("open/-1/-"));
        QCOMPARE(processStatus(order), QStringLiteral("0"));
        // One signal for the finish and one for the un-finish in the log. The commands given in
        // the list do not add to this count.
        QCOMPARE(logFinished.count(), 2);
        QCOMPARE(listFinished.last().at(0).toBool(), false);

        // Declined: nothing changes and nothing is told.
        selectCell(&list, 0, 5);
        // The end time was cleared just above, so this finish asks nothing. It gives the step an
        // end time again, which is what makes the next finish ask before overwriting.
        list.setFinished();
        selectCell(&list, 0, 5);
        DialogAnswer::press(QStringLiteral("否(N)"));
        list.setFinished();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("覆盖以前数据")));
        // The list has told of the first finish, the un-finish and the second finish. The declined
        // one must not become a fourth.
        QCOMPARE(listFinished.count(), 3);
    }

    // A cell typed into the list is held until submitChanges writes it (Enter in its editor sends nothing), the
    // list scrolled where it was; a change the table refuses is told and dropped, and the list shows what is stored.
    // Another line's steps listed afterwards show their own values in the rows the typed one had.
    void submitChanges_data()
    {
        QTest::addColumn<QString>("worker");
        QTest::addColumn<bool>("written");
        QTest::newRow("written") << QStringLiteral("王五") << true;
        // Forty characters do not fit the worker column, so the server itself refuses the update
        // with "Data too long".
        QTest::newRow("too long for the column") << QString(40, QChar(0x738b)) << false;
    }
    void submitChanges()
    {
        QFETCH(QString, worker);
        QFETCH(bool, written);
        const int order = addOrder("DD-1", "张三");
        Step s;
        s.line = addLine(order, "门");
        s.worker = QStringLiteral("张三");
        Step other;
        other.line = addLine(order, "窗");
        other.worker = QStringLiteral("李四");
        // Both lines get forty steps, stored alternately. The second list thus also has a row at
        // the position of the edited cell, where a leftover of the typed value would show.
        QList<int> ids;
        for (int i = 0; i < 40; ++i) {
            ids << addStep(s);
            addStep(other);
        }
        StepItemView list;
        // Small enough for forty rows to need a scroll bar; without one the check on the scroll
        // position would prove nothing.
        list.resize(400, 200);
        list.show();
        list.showStepItems(s.line);
        QTRY_VERIFY(list.verticalScrollBar()->maximum() > 0);
        const int bottom = list.verticalScrollBar()->maximum();
        list.verticalScrollBar()->setValue(bottom);
        const int row = list.model()->rowCount() - 1;
        const int id = list.model()->index(row, 0).data().toInt();
        const QModelIndex cell = list.model()->index(row, 3);
        // Called through the base class because StepItemView has an edit() command of its own,
        // which hides the one that opens an editor on a cell.
        list.QAbstractItemView::edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(list.indexWidget(cell));
        QVERIFY(editor);
        editor->selectAll();
        // Chinese text reaches a widget as a commit from the input method, not as key presses. The
        // commit replaces the selection, so selectAll() keeps the new name from being added to the
        // old one.
        QInputMethodEvent typed;
        typed.setCommitString(worker);
        QCoreApplication::sendEvent(editor, &typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor goes away only once events are processed. From here the list shows the typed
        // name while the table must still hold 张三.
        QTRY_VERIFY(!list.indexWidget(cell));
        QCOMPARE(cell.data().toString(), worker);
        QCOMPARE(scalar("SELECT `worker` FROM `step_item` WHERE `id` = ?", { id }).toString(), QStringLiteral("张三"));
        if (!written)
            DialogAnswer::press(QStringLiteral("确定"));
        QCOMPARE(list.submitChanges(), written);
        if (!written)
            QVERIFY2(DialogAnswer::lastText().contains(QStringLiteral("Data too long")),
                qPrintable(DialogAnswer::lastText()));
        const QString stored = written ? worker : QStringLiteral("张三");
        QCOMPARE(scalar("SELECT `worker` FROM `step_item` WHERE `id` = ?", { id }).toString(), stored);
        QCOMPARE(list.model()->index(row, 3).data().toString(), stored);
        QCOMPARE(list.verticalScrollBar()->value(), bottom);
        list.showStepItems(other.line);
        // The edited row is the last of forty, index 39, so all forty rows of the other line must
        // have arrived before that cell can be compared.
        QTRY_VERIFY(list.model()->rowCount() > row);
        QCOMPARE(list.model()->index(row, 3).data().toString(), QStringLiteral("李四"));
    }

    // A finish that meets a server gone away says so, not that the step may have been deleted.
    void finishMeetingALostServer()
    {
        const int order = addOrder("DD-2", "张三");
        Step s;
        s.line = addLine(order, "门");
        const int step = addStep(s);
        StepItemView list;
        list.showStepItems(s.line);
        selectCell(&list, 0, 5);
        // The id of the default connection, so that it is this one the server drops.
        const qlonglong self = scalar("SELECT CONNECTION_ID()").toLongLong();
        {
            // A second connection does the killing. The block ends its life before
            // removeDatabase(), because Qt requires that no QSqlDatabase object for a connection
            // is left when its name is removed.
            QSqlDatabase killer = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), QStringLiteral("killer"));
            QVERIFY(killer.open());
            QVERIFY(QSqlQuery(killer).exec(QStringLiteral("KILL CONNECTION %1").arg(self)));
            killer.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("killer"));
        DialogAnswer::press(QStringLiteral("确定"));
        list.setFinished();
        QCOMPARE(DialogAnswer::lastText(), RecordSql::unreachableText());
        QSqlDatabase db = QSqlDatabase::database();
        db.close();
        // The default connection is dead for this test's last query and for the tests to come. A
        // new session starts with the server's defaults, so the settings have to be applied again.
        QVERIFY(db.open() && SessionSettings::apply());
        QCOMPARE(scalar("SELECT `finish_flag` FROM `step_item` WHERE `id` = ?", { step }).toInt(), -1);
    }

    void blankLogRowOnlyTakesItsDate()
    {
        // With no step behind the log row, finishing it can only fill in its own finish date. No
        // signal may follow, as there is no step whose state changed.
        QVERIFY(
            exec("INSERT INTO `make_log` (`assign_date`, `priority`, `step_item_id`) VALUES ('2024-03-05', 1, NULL)"));
        MakeLogView log;
        QSignalSpy finished(&log, &MakeLogView::needRefreshStepItemFinishedState);
        log.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(log.model()));
        selectCell(&log, 0, 13);
        log.setFinished();
        QCOMPARE(scalar("SELECT `finish_date` FROM `make_log`").toDate(), QDate::currentDate());
        QCOMPARE(finished.count(), 0);
    }

    void stepAtMidnightBelongsToItsOwnDay()
    {
        Step s;
        // One second before and exactly at both ends of 5 March. The day takes in its first
        // midnight and leaves out the next, so two of the four belong to it and the last one
        // belongs to the 6th.
        for (const QDateTime& t :
            { QDateTime(QDate(2024, 3, 4), QTime(23, 59, 59)), QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)), QDateTime(QDate(2024, 3, 6), QTime(0, 0)) }) {
            s.start = t;
            // The name carries the start time, so column 2 of the list tells which steps the
            // filter let through.
            s.name = t.toString(Qt::ISODate);
            addStep(s);
        }
        StepItemView view;
        view.filterByStartDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(view.model()->rowCount(), 2);
        QCOMPARE(view.model()->index(0, 2).data().toString(), QStringLiteral("2024-03-05T00:00:00"));
        QCOMPARE(view.model()->index(1, 2).data().toString(), QStringLiteral("2024-03-05T23:59:59"));
        view.filterByStartDate(QDate(2024, 3, 6));
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(view.model()->rowCount(), 1);
    }

    void deleteSelectedSteps()
    {
        Step s;
        s.line = 7;
        const int a = addStep(s);
        addStep(s);
        const int c = addStep(s);
        StepItemView view;
        view.showStepItems(7);
        // Makes sure that no row is selected, whatever the list did on loading, so that the
        // command has to answer with its hint.
        view.clearSelection();
        DialogAnswer::press(QStringLiteral("确定"));
        view.del();
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("请现在要删除的行"));
        view.selectRow(0);
        // Adds the third row to the first without replacing it. The gap between them shows that
        // the selected rows are deleted and not the whole range: the middle step must remain.
        view.selectionModel()->select(
            view.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        DialogAnswer::press(QStringLiteral("是(Y)"));
        view.del();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("您确定要删除这2行吗？")));
        QCOMPARE(TestSupport::rowCount("step_item"), 1);
        QVERIFY(scalar("SELECT COUNT(*) FROM `step_item` WHERE `id` IN (?, ?)", { a, c }).toInt() == 0);
        QCOMPARE(view.model()->rowCount(), 1);
    }

    // The dock's worker command with a worker without a name picked: told, the step keeps its worker.
    void emptyWorkerIsRefused()
    {
        QVERIFY(exec("INSERT INTO `worker` (`name`) VALUES (NULL)"));
        Step s;
        s.line = 3;
        s.worker = QStringLiteral("老王");
        const int id = addStep(s);
        StepItemView view;
        view.showStepItems(3);
        view.selectRow(0);
        selectCell(&view, 0, 3);
        // Three dialogs follow one another from a single call: the question answered with yes, the
        // worker list, and the message. Their answers are queued in that order before
        // browseWorker() starts.
        DialogScript dialogs;
        dialogs.press(QStringLiteral("是(Y)"));
        dialogs.then<WorkerDlg>([](WorkerDlg* list) {
            const QModelIndex cell = list->view->model()->index(0, 1);
            list->view->setCurrentIndex(cell);
            // Emitting the signal picks the worker without needing the list's position on the
            // screen for a real double click.
            emit list->view->doubleClicked(cell);
        });
        dialogs.press(QStringLiteral("确定"));
        view.browseWorker();
        QVERIFY(dialogs.finish());
        QVERIFY2(dialogs.lastText().contains(QStringLiteral("请选择有姓名的员工")), qPrintable(dialogs.lastText()));
        QCOMPARE(scalar("SELECT `worker` FROM `step_item` WHERE `id` = ?", { id }).toString(), QStringLiteral("老王"));
    }

    void commandsNeedTheirPrivilege_data()
    {
        // The name of the slot, called through invokeMethod(). Renaming a slot does not break the
        // build; the row fails at run time instead.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("privilege");
        QTest::newRow("set start") << "setStarted" << 4 << "加工环节->右键操作";
        QTest::newRow("finish") << "setFinished" << 5 << "加工环节->右键操作";
        QTest::newRow("un-finish") << "setUnFinished" << 5 << "加工环节->右键操作";
        QTest::newRow("worker") << "browseWorker" << 3 << "加工环节->右键操作";
        QTest::newRow("delete") << "del" << 2 << "加工环节->删除";
        QTest::newRow("edit") << "edit" << 2 << "加工环节->编辑";
    }
    void commandsNeedTheirPrivilege()
    {
        QFETCH(QString, command);
        QFETCH(int, column);
        QFETCH(QString, privilege);
        Step s;
        s.line = 3;
        // The step has a worker, an end time and the finished flag, so each command meets existing
        // data and has something to ask about or show before it writes.
        s.end = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
        s.worker = QStringLiteral("老王");
        s.flag = 1;
        addStep(s);
        // Joins the fields into one text, so a single comparison catches a change in any of them.
        // If the step were deleted the query would give no row and the text would be empty, which
        // differs as well.
        auto state = [] {
            return scalar("SELECT CONCAT_WS('|', `worker`, `start_time`, `end_time`, `finish_flag`) FROM `step_item`")
                .toString();
        };
        const QString before = state();

        // Without it: told, nothing written, however the command is reached.
        loginWith({ QStringLiteral("加工环节->添加") });
        {
            StepItemView view;
            view.showStepItems(3);
            view.selectRow(0);
            selectCell(&view, 0, column);
            DialogAnswer::press(QStringLiteral("确定"));
            // The call goes straight to the slot, past any menu action that may be disabled, so it
            // is the command itself that has to refuse.
            QVERIFY(QMetaObject::invokeMethod(&view, command.toLatin1().constData()));
            QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("权限")));
            QCOMPARE(state(), before);
        }
        // With it the command runs to its question or form; turned down, nothing changes.
        loginWith({ privilege });
        StepItemView view;
        view.showStepItems(3);
        view.selectRow(0);
        selectCell(&view, 0, column);
        DialogScript dialogs;
        // Takes whichever window comes up, as the commands open different ones. The cast relies on
        // each of them being a QDialog.
        dialogs.then([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QVERIFY(QMetaObject::invokeMethod(&view, command.toLatin1().constData()));
        QVERIFY(dialogs.finish());
        QVERIFY(!dialogs.lastText().contains(QStringLiteral("权限")));
        QCOMPARE(state(), before);
    }

    void stepTableEscapesEveryText()
    {
        // Two definitions, one of them full of markup. Their number is what the header and
        // signature counts below are expected to match.
        QVERIFY(exec("INSERT INTO `step_define` (`step_name`) VALUES ('<b>切&割</b>'), ('组装')"));
        const int o1 = addOrder(QStringLiteral("A&1"), QStringLiteral("<script>x</script>"));
        const int door = addLine(o1, QStringLiteral("门\"1\""), QStringLiteral("K<1>"));
        const int window = addLine(o1, QStringLiteral("窗"), QStringLiteral("K2"));
        const int empty = addOrder(QStringLiteral("B"), QStringLiteral("空"));
        const QString html = StepItemModel::getStepTableHtml({ empty, o1 });
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QVERIFY(!html.contains(QStringLiteral("<b>")));
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;切&amp;割&lt;/b&gt;")));
        QVERIFY(html.contains(QStringLiteral("<td>A&amp;1</td>\n<td>&lt;script&gt;x&lt;/script&gt;</td>\n")));
        QVERIFY(html.contains(QStringLiteral("<td>门&quot;1&quot;</td>\n<td>K&lt;1&gt;</td>\n")));
        // The second line of the order starts with two empty cells; an order without lines adds no row.
        QVERIFY(html.contains(
            QStringLiteral("<tr data-line=\"%1\">\n<td></td>\n<td></td>\n<td>窗</td>\n<td>K2</td>\n").arg(window)));
        QVERIFY(html.contains(QStringLiteral("<tr data-line=\"%1\">\n<td>A&amp;1</td>").arg(door)));
        // The order without lines is passed in first and must leave no trace: the two rows are
        // those of the door and the window.
        QCOMPARE(html.count(QStringLiteral("<tr data-line=")), 2);
        QCOMPARE(html.count(QStringLiteral("<th colspan=\"3\" scope=\"col\">")), 2);
        QCOMPARE(html.count(QStringLiteral("<td>签名</td>")), 2);
        QVERIFY(html.startsWith(QStringLiteral("<table border=\"1\"> \n<tr><th rowspan=\"2\" scope=\"col\">订单号")));
        QVERIFY(html.endsWith(QStringLiteral("</table> \n")));
        const QString none = StepItemModel::getStepTableHtml({});
        // Rows for order lines carry a data-line attribute, so the bare tag counts only the two
        // header rows, which stay even when no order is given.
        QCOMPARE(none.count(QStringLiteral("<tr>")), 2);
    }

    void dockFollowsTheLineWhileVisible()
    {
        Step s;
        s.line = 5;
        addStep(s);
        s.line = 6;
        addStep(s);
        addStep(s);
        StepItemPanel panel;
        QCOMPARE(panel.windowTitle(), QStringLiteral("加工环节 "));
        DialogAnswer::press(QStringLiteral("确定"));
        // No line has been given to the dock yet, so adding a step can only end in the message.
        panel.tbAdd->click();
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("orderItemId is invalid"));
        QCOMPARE(DialogAnswer::lastTitle(), QStringLiteral("Note"));
        // Hidden, the dock keeps the line it is given and lists its steps once shown.
        panel.populate(5);
        QCOMPARE(panel.orderItemId, 5);
        // Still empty although the line is known: the rows are read when the dock is shown, not
        // when it is hidden.
        QCOMPARE(panel.view->model()->rowCount(), 0);
        panel.show();
        // The steps come from the list's own thread.
        QVERIFY(TestSupport::waitForList(panel.view->model()));
        QCOMPARE(panel.view->model()->rowCount(), 1);
        panel.populate(6);
        QCOMPARE(panel.orderItemId, 6);
        QVERIFY(TestSupport::waitForList(panel.view->model()));
        QCOMPARE(panel.view->model()->rowCount(), 2);
        QVERIFY(!panel.view->showGiveActions);
    }

    void dockPrivileges()
    {
        // The buttons are checked right after construction, so the login has to come before the
        // panel is made.
        loginWith({ QStringLiteral("加工环节->添加"), QStringLiteral("加工环节->设置") });
        StepItemPanel panel;
        QVERIFY(panel.tbAdd->isEnabled());
        QVERIFY(panel.tbStepDefine->isEnabled());
        QVERIFY(!panel.tbEdit->isEnabled());
        QVERIFY(!panel.tbDel->isEnabled());
        QVERIFY(!panel.tbJobAssign->isEnabled());
        // Neither of the two privileges covers the list's own commands, so not one of its actions
        // may be open, although the dock's add and settings buttons are.
        for (QAction* action : panel.view->findChildren<QAction*>())
            QVERIFY(!action->isEnabled());
    }
};

// Runs the tests under a QApplication, which the widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestStepItems)
#include "tst_stepitems.moc"
