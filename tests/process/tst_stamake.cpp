/*
 * Drives the batch assignment window against a real database and checks what its list, totals,
 * helper dialogs and permissions do. A test stores its steps first and then opens the window, or
 * makes it read again, since the list shows what it has read. The rows come from another thread,
 * so a test waits for the list before it looks at rows, and polls for the totals, which come
 * separately. Where a message is expected, its answer is arranged before the call that raises it.
 * The later tests cover steps finished in one view showing in the others, and how columns are
 * fitted and painted.
 */
#include "makegivedlg.h"
#include "makelogdlg.h"
#include "makelogview.h"
#include "processtest.h"
#include "stamake.h"
#include "stamakesearchpanel.h"
#include "stepitempanel.h"
#include "stepitemview.h"
#include "testsupport.h"

#include <QtTest>

#include <functional>

using namespace ProcessTest;

// The batch work assignment window: its search, totals, hand-over and gate.
class TestStaMake : public QObject {
    Q_OBJECT

    static QStringList listed(StaMake& w)
    {
        // The rows come from the list's own thread.
        TestSupport::waitForList(w.view->model());
        // Column 11 holds the order code, which is how the tests tell the steps apart; the codes
        // come back in the order of the list.
        QStringList out;
        for (int r = 0; r < w.view->model()->rowCount(); ++r)
            out << w.view->model()->index(r, 11).data().toString();
        return out;
    }
    // Stores four steps of today and one, A-5, of 40 days ago, so that a range of days can be seen
    // to include or leave out the last. The customers carry a quote, a percent sign, a backslash
    // and an underscore, which mean something in SQL or in a LIKE pattern. Every step has the same
    // quantity and money, so a total depends only on how many are listed.
    void addSteps()
    {
        const QDateTime today = QDate::currentDate().startOfDay();
        struct {
            const char* code;
            const char* step;
            const char* worker;
            const char* customer;
            int daysAgo;
        } rows[] = {
            { "A-1", "下料", "张三", "O'Neil", 0 },
            { "A-2", "下料", "李四", "100%门窗", 0 },
            { "A-3", "组装", "张三", "a\\b", 0 },
            { "A-4", "组装", "王'五", "北京_店", 0 },
            { "A-5", "下料", "张三", "O'Neil", 40 },
        };
        for (const auto& r : rows) {
            Step s;
            s.orderCode = QString::fromUtf8(r.code);
            s.name = QString::fromUtf8(r.step);
            s.worker = QString::fromUtf8(r.worker);
            s.customer = QString::fromUtf8(r.customer);
            // One second past midnight, so the step lies inside its day and not on the border
            // between two days.
            s.start = today.addDays(-r.daysAgo).addSecs(1);
            s.quantity = 1.5;
            s.money = 1234567.891;
            addStep(s);
        }
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs before each test and each data row. The login is repeated because
    // theWindowGatesItself() leaves a user with few permissions behind.
    void init()
    {
        QVERIFY(clearTables());
        loginAsSuperUser();
    }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void filterCriteria_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("worker");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("expected");
        // A-5 is absent here and in the rows below, as its 40 days lie outside the ten-day range
        // that the test sets.
        QTest::newRow("nothing but the range") << ""
                                               << ""
                                               << "" << QStringList { "A-1", "A-2", "A-3", "A-4" };
        QTest::newRow("step") << "下料"
                              << ""
                              << "" << QStringList { "A-1", "A-2" };
        QTest::newRow("step and worker") << "下料"
                                         << "张三"
                                         << "" << QStringList { "A-1" };
        QTest::newRow("worker with a quote") << ""
                                             << "王'五"
                                             << "" << QStringList { "A-4" };
        QTest::newRow("keyword quote") << ""
                                       << ""
                                       << "'" << QStringList { "A-1" };
        // Only A-2 has a percent sign in its customer, 100%门窗. Taken as a wildcard, the sign would
        // match all four steps.
        QTest::newRow("keyword percent") << ""
                                         << ""
                                         << "%" << QStringList { "A-2" };
        QTest::newRow("keyword backslash") << ""
                                           << ""
                                           << "\\" << QStringList { "A-3" };
        // An underscore is a wildcard for one character in LIKE, so it too would match every step
        // unless it is searched for as itself, as in 北京_店.
        QTest::newRow("keyword underscore") << ""
                                            << ""
                                            << "_" << QStringList { "A-4" };
        QTest::newRow("keyword chinese with step") << "组装"
                                                   << ""
                                                   << "北京" << QStringList { "A-4" };
        // The keyword must be searched for as plain text, which no step contains, so the list is
        // empty. Read as part of the statement, its condition would be true for every row.
        QTest::newRow("injection") << ""
                                   << ""
                                   << "') OR ('1'='1" << QStringList {};
        QTest::newRow("step injection") << "' OR '1'='1"
                                        << ""
                                        << "" << QStringList {};
    }
    void filterCriteria()
    {
        QFETCH(QString, step);
        QFETCH(QString, worker);
        QFETCH(QString, keyword);
        QFETCH(QStringList, expected);
        addSteps();
        StaMake w;
        QVERIFY(TestSupport::waitForList(w.view->model()));
        StaMakeSearchPanel* p = w.searchPanel;
        // From midnight ten days ago to midnight tomorrow: today's steps at 00:00:01 fall inside,
        // A-5 falls outside.
        p->dteFrom->setDateTime(QDate::currentDate().addDays(-10).startOfDay());
        p->dteTo->setDateTime(QDate::currentDate().addDays(1).startOfDay());
        // An empty name in the data row means that this criterion is switched off, not that an
        // empty name is looked for.
        p->cboxStep->setChecked(!step.isEmpty());
        // Typed as free text, because some data rows use a name that is no stored step's.
        p->cbStepName->setEditText(step);
        p->cboxWorker->setChecked(!worker.isEmpty());
        p->cbWorker->setEditText(worker);
        p->leSearch->setText(keyword);
        p->tbSearch->click();
        QCOMPARE(listed(w), expected);
        // The totals are those of what is listed, summed by the server on the list's own thread.
        QTRY_COMPARE(w.lQuantitySum->text(), QString::number(1.5 * expected.size(), 'f', 2));
        // Two listed steps make 2 × 1234567.891 = 2469135.782, shown as 2469135.78; an empty list
        // must show 0.00 and not a blank.
        QTRY_COMPARE(w.lMoneySum->text(), QString::number(1234567.891 * expected.size(), 'f', 2));
        // Compared without waiting, so the panel must have its figure by the time the window shows
        // its own.
        QCOMPARE(p->lMoney->text(), w.lMoneySum->text() + QStringLiteral("元"));
    }

    void totalsFollowTheDayNavigation()
    {
        addSteps();
        StaMake w;
        QVERIFY(TestSupport::waitForList(w.view->model()));
        QCOMPARE(listed(w), (QStringList { "A-1", "A-2", "A-3", "A-4" }));
        // Four steps of 1.5 each; A-5 is not of today and does not count.
        QTRY_COMPARE(w.lQuantitySum->text(), QStringLiteral("6.00"));
        w.tbPrev->click();
        // Yesterday has no steps, which also shows that the totals fall back to zero instead of
        // keeping the last day's.
        QVERIFY(listed(w).isEmpty());
        QTRY_COMPARE(w.lQuantitySum->text(), QStringLiteral("0.00"));
        QCOMPARE(w.lMoneySum->text(), QStringLiteral("0.00"));
        w.tbToday->click();
        QTRY_COMPARE(w.lQuantitySum->text(), QStringLiteral("6.00"));
    }

    // No reading of the list sends anything on the window's connection, whatever moved it (a day, 今天, a search,
    // 显示所有登记): its first page, its totals and the range of the stored steps come from the list's own thread,
    // so that a steps' table another session holds leaves the window answering.
    void eachReadingSendsItsStatementsOnce()
    {
        addSteps();
        StaMake w;
        QVERIFY(TestSupport::waitForList(w.view->model()));
        struct Case {
            const char* what;
            std::function<void()> before;
            std::function<void()> act;
            QStringList listed;
            // None of the cases overrides this, so each of them is held to zero statements on the
            // window's connection.
            int statements = 0;
        } cases[] = {
            { "a day back", [] {}, [&] { w.tbPrev->click(); }, {} },
            { "a day on", [] {}, [&] { w.tbNext->click(); }, { "A-1", "A-2", "A-3", "A-4" } },
            { "back to today", [&] { w.tbPrev->click(); }, [&] { w.tbToday->click(); },
                { "A-1", "A-2", "A-3", "A-4" } },
            { "search", [&] { w.searchPanel->leSearch->setText(QStringLiteral("O'Neil")); },
                [&] { w.searchPanel->tbSearch->click(); }, { "A-1" } },
            { "show all", [] {}, [&] { w.searchPanel->tbShowAll->click(); }, { "A-1", "A-2", "A-3", "A-4", "A-5" } },
        };
        // The cases share one window and build on each other: "a day on" returns to today only
        // because "a day back" has left it on yesterday. Changing their order changes what they
        // must list.
        for (const Case& c : cases) {
            // Done before the counter is read, so that preparing a case is not counted as part of
            // it.
            c.before();
            const qlonglong before = TestSupport::statementsSent();
            c.act();
            // Read as soon as the action returns, before the test itself waits or looks at the
            // list.
            const qlonglong sent = TestSupport::statementsSent() - before;
            QVERIFY2(sent == c.statements,
                qPrintable(QStringLiteral("%1: %2 statements").arg(QString::fromUtf8(c.what)).arg(sent)));
            QVERIFY(QTest::qWaitFor([&] { return !w.view->isReadingRows(); }, 60000));
            // The search for O'Neil lists A-1 alone, as A-5 with the same customer is outside the
            // range. The keyword is still in its field when 显示所有登记 is clicked, and all five steps
            // must come nevertheless.
            QCOMPARE(listed(w), c.listed);
        }
    }

    void dayCountSetsTheRange()
    {
        addSteps();
        StaMake w;
        QVERIFY(TestSupport::waitForList(w.view->model()));
        StaMakeSearchPanel* p = w.searchPanel;
        QCOMPARE(p->cbDayCount->itemText(0), QStringLiteral("1"));
        QCOMPARE(p->cbDayCount->count(), 18);
        QCOMPARE(p->cbDayCount->currentText(), QStringLiteral("1"));
        p->cbDayCount->setCurrentText(QStringLiteral("60"));
        // The end of the range stays the reference and its start moves back, here by 60 days.
        QCOMPARE(p->dteFrom->date(), p->dteTo->date().addDays(-60));
        QCOMPARE(w.cbDayScop->currentText(), QStringLiteral("60"));
        // A-5, 40 days old, now falls inside the 60 days, which makes five.
        QCOMPARE(listed(w).size(), 5);
        QVERIFY(w.cbDayScop->isHidden());
        // Show all takes the range of the stored steps.
        p->cbDayCount->setCurrentText(QStringLiteral("1"));
        p->tbShowAll->click();
        QTRY_COMPARE(listed(w).size(), 5);
        // The stored steps reach from 40 days ago to today. 40 is not one of the entries offered,
        // so the box must take a number outside its own list.
        QCOMPARE(p->cbDayCount->currentText(), QStringLiteral("40"));
    }

    void handOverOneStepAtATime()
    {
        addSteps();
        StaMake w;
        QVERIFY(TestSupport::waitForList(w.view->model()));
        // The selection mixes two steps of 下料 with two of 组装, which cannot be handed over
        // together.
        w.view->selectAll();
        // Arranged before the click, since the message comes up while the click is still being
        // handled.
        DialogAnswer::press(QStringLiteral("确定"));
        w.tbMakeGive->click();
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("相同加工环节才能一次性分配"));
        // The message does not end the hand-over: the dialog opens all the same, narrowed to one
        // kind of step. That is 下料, with the two ids of A-1 and A-2.
        QVERIFY(w.giveDlg && w.giveDlg->isVisible());
        QCOMPARE(w.giveDlg->currentStep(), QStringLiteral("下料"));
        QCOMPARE(w.giveDlg->listedIds().size(), 2);
        w.view->clearSelection();
        DialogAnswer::press(QStringLiteral("确定"));
        w.tbMakeGive->click();
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("至少要选择一行"));
        // Hidden, the window takes its helpers along.
        w.showGiveLog();
        QVERIFY(w.logDlg->isVisible());
        // The window has not been on screen so far, and Qt sends no hide event to a window that is
        // already hidden, so it is shown before it is hidden.
        w.show();
        w.hide();
        QVERIFY(!w.giveDlg->isVisible());
        QVERIFY(!w.logDlg->isVisible());
    }

    // Steps finished in the batch window, from its list or from its work log, show at once: done in the
    // window's own list, with their end time in the step dock of their order line, and the main window
    // is told so that the order's progress is read again.
    void finishedStepsShowEverywhere()
    {
        const int order = addOrder("DD-1", "张三");
        Step s;
        s.line = addLine(order, "门");
        s.start = QDate::currentDate().startOfDay().addSecs(1);
        s.worker = QStringLiteral("老李");
        s.status = QStringLiteral("已分配");
        const int cut = addStep(s);
        // The same struct is stored again under another name, so both steps share the order line,
        // worker, start and status.
        s.name = QStringLiteral("组装");
        const int assemble = addStep(s);
        const QDate assigned = QDate::currentDate().addDays(-1);
        // Only the second step gets a log row, dated yesterday, so that the work log lists exactly
        // one row for that day.
        QVERIFY(exec("INSERT INTO `make_log` (`step`, `worker`, `assign_date`, `priority`, `step_item_id`) "
                     "VALUES ('组装', '老李', ?, 1, ?)",
            { assigned, assemble }));

        StepItemPanel panel;
        panel.show();
        panel.populate(s.line);
        // Attached before anything is finished, so that the counts below cover both steps.
        QSignalSpy changed(&panel, &StepItemPanel::stepsChanged);
        // This pointer and the batch list's below are kept to the end of the test, so the changes
        // must show in these same models.
        QAbstractItemModel* dock = panel.view->model();
        // Column 5 of the dock is the end time; an invalid date means that the step is not
        // finished.
        auto dockEnd = [dock](int row) { return dock->index(row, 5).data().toDateTime(); };
        QVERIFY(!dockEnd(0).isValid());
        panel.showMakeLogDlg();
        StaMake* batch = panel.staMake;
        QVERIFY(batch && batch->isVisible());
        QAbstractItemModel* list = batch->view->model();
        QVERIFY(TestSupport::waitForList(list));
        QCOMPARE(list->rowCount(), 2);
        // Column 18 of the batch list is the status.
        QCOMPARE(list->index(0, 18).data().toString(), QStringLiteral("已分配"));

        // setFinished() works on the current row, so the row is made current first.
        batch->view->setCurrentIndex(list->index(0, 5));
        batch->view->setFinished();
        QCOMPARE(scalar("SELECT `end_time` IS NOT NULL FROM `step_item` WHERE `id` = ?", { cut }).toInt(), 1);
        QCOMPARE(list->index(0, 18).data().toString(), QStringLiteral("已完成"));
        // The other step must be left alone, in the list as in the dock.
        QCOMPARE(list->index(1, 18).data().toString(), QStringLiteral("已分配"));
        QVERIFY(dockEnd(0).isValid());
        QVERIFY(!dockEnd(1).isValid());
        QCOMPARE(changed.count(), 1);

        batch->showGiveLog();
        MakeLogView* log = batch->logDlg->view;
        // The log is filtered by the day of assignment, which is yesterday here, not by the day
        // the step was registered.
        log->filterByDate(assigned);
        QVERIFY(TestSupport::waitForList(log->model()));
        QCOMPARE(log->model()->rowCount(), 1);
        log->setCurrentIndex(log->model()->index(0, 13));
        log->setFinished();
        QCOMPARE(scalar("SELECT `end_time` IS NOT NULL FROM `step_item` WHERE `id` = ?", { assemble }).toInt(), 1);
        // Finished from the log this time, yet the batch list behind it must show the new status
        // without being asked to read again.
        QCOMPARE(list->index(1, 18).data().toString(), QStringLiteral("已完成"));
        QVERIFY(dockEnd(1).isValid());
        // One signal for each finished step, whichever view it was finished in.
        QCOMPARE(changed.count(), 2);
    }

    // A day step fits the columns to the day's rows on screen: a day of longer texts widens them so that
    // every cell shows whole.
    void dayStepShowsEveryCellWhole_data()
    {
        QTest::addColumn<int>("days");
        QTest::newRow("a day of shorter texts, then longer") << 25;
        // Far more rows than a window 500 pixels high can show, so the fit is also tried with most
        // of the day below the screen.
        QTest::newRow("a day of more rows than the screen, then longer") << 200;
    }
    void dayStepShowsEveryCellWhole()
    {
        QFETCH(int, days);
        const QDateTime today = QDate::currentDate().startOfDay();
        Step s;
        for (int i = 0; i < days; ++i) {
            // A minute apart, so even 200 rows end at 03:19 and stay within yesterday.
            s.start = today.addDays(-1).addSecs(60 * i);
            s.customer = QStringLiteral("张三");
            s.itemName = QStringLiteral("门");
            addStep(s);
        }
        s.start = today.addSecs(1);
        s.customer = QStringLiteral("广东省佛山市南海区大沥镇某某门窗装饰工程有限公司");
        s.itemName = QStringLiteral("断桥铝合金平开内倒窗（三玻两腔）");
        s.worker = QStringLiteral("欧阳明月");
        s.quantity = 1234567.891;
        addStep(s);
        StaMake w;
        QVERIFY(TestSupport::waitForList(w.view->model()));
        w.resize(900, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Goes to the day of short texts first, so that the columns have been fitted to those when
        // the long ones arrive.
        w.tbPrev->click();
        QString why;
        QVERIFY2(TestSupport::wholeOnScreen(*w.view, &why), qPrintable(why));
        w.tbNext->click();
        // A single entry also shows that yesterday's rows are gone. The code is the one a step has
        // when the test gives it none.
        QCOMPARE(listed(w), QStringList { "DD-1" });
        QVERIFY2(TestSupport::wholeOnScreen(*w.view, &why), qPrintable(why));
    }

    // A day step fits the columns to the rows on screen: a long text a few rows below them widens its
    // column when it is scrolled to, not before.
    void dayStepFitsTheRowsOnScreen()
    {
        const QDateTime today = QDate::currentDate().startOfDay();
        StaMake w;
        QVERIFY(TestSupport::waitForList(w.view->model()));
        w.resize(900, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        StepItemView* view = w.view;
        // The rows on screen, the last maybe in part.
        const int onScreen = view->viewport()->height() / view->verticalHeader()->defaultSectionSize() + 1;
        QVERIFY(onScreen > 1);
        Step s;
        // With 14 rows on screen, 24 are stored and the long text is in row 16, counted from 0,
        // while the last visible row is 13.
        for (int i = 0; i < onScreen + 10; ++i) {
            s.start = today.addSecs(60 * i + 1);
            s.customer = i == onScreen + 2 ? QStringLiteral("广东省佛山市南海区大沥镇某某门窗装饰工程有限公司")
                                           : QStringLiteral("张三");
            addStep(s);
        }
        // The window was opened on an empty table, so it has to read the day again to get the
        // steps stored since.
        w.tbToday->click();
        QVERIFY(TestSupport::waitForList(view->model()));
        // Checks the estimate against the rows really shown: the row at the lowest pixel must be
        // the last one counted.
        QCOMPARE(view->rowAt(view->viewport()->height() - 1) + 1, onScreen);
        const QModelIndex below = view->model()->index(onScreen + 2, 12);
        QCOMPARE(below.data().toString(), QStringLiteral("广东省佛山市南海区大沥镇某某门窗装饰工程有限公司"));
        // The column is still narrower than the long text needs, so it was not fitted to rows out
        // of sight.
        QVERIFY(view->columnWidth(12) < view->sizeHintForIndex(below).width());
        QString why;
        QVERIFY2(TestSupport::wholeOnScreen(*view, &why), qPrintable(why));
        // Scrolling brings the long text into view, and the column must now be wide enough for it.
        view->scrollToBottom();
        QVERIFY2(TestSupport::wholeOnScreen(*view, &why), qPrintable(why));
    }

    void dayStepPaintsTheListOnce_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("to a day of shorter texts") << "back";
        QTest::newRow("to a day of longer texts") << "on";
        QTest::newRow("to a day without steps") << "two back";
    }
    // A day step reads, fits and shows the day in one paint of the list: the columns fitted to it are
    // not painted once more after it.
    void dayStepPaintsTheListOnce()
    {
        QFETCH(QString, step);
        const QDateTime today = QDate::currentDate().startOfDay();
        Step s;
        for (int i = 0; i < 5; ++i) {
            s.start = today.addDays(-1).addSecs(60 * i);
            s.customer = QStringLiteral("张三");
            addStep(s);
        }
        s.start = today.addSecs(1);
        s.customer = QStringLiteral("广东省佛山市南海区大沥镇某某门窗装饰工程有限公司");
        s.itemName = QStringLiteral("断桥铝合金平开内倒窗（三玻两腔）");
        addStep(s);
        StaMake w;
        QVERIFY(TestSupport::waitForList(w.view->model()));
        w.resize(900, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The step "on" has to end on today, where the window opens, so it starts from yesterday.
        // This move is made before the counting.
        if (step == QLatin1String("on"))
            w.tbPrev->click();
        // Paints still pending from showing the window would otherwise be counted with those of
        // the day step.
        QVERIFY(TestSupport::dueWorkDone());
        // Watches the viewport, because an item view draws its cells there and not on itself.
        TestSupport::EventCounter paints(w.view->viewport(), QEvent::Paint);
        if (step == QLatin1String("on"))
            w.tbNext->click();
        else
            w.deNav->setDate(QDate::currentDate().addDays(step == QLatin1String("back") ? -1 : -2));
        QVERIFY(QTest::qWaitFor([&] { return paints.count > 0; }));
        // Waiting for the first paint is not enough: a second one may still be queued, and it must
        // be counted before the comparison.
        QVERIFY(TestSupport::dueWorkDone());
        QCOMPARE(paints.count, 1);
        // Yesterday has five steps, today one, and the day before yesterday none.
        QCOMPARE(listed(w).size(), step == QLatin1String("back") ? 5 : step == QLatin1String("on") ? 1 : 0);
    }

    // The list shows a row's value as it is now, after it changed in the list, in the database or in the
    // model, whatever the list showed of that row before.
    void changedRowShownAsItIsNow_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("how");
        QTest::newRow("stored elsewhere, list read again")
            << 12 << QStringLiteral("李四门窗") << QStringLiteral("stored");
        QTest::newRow("finished in the list") << 18 << QStringLiteral("已完成") << QStringLiteral("finished");
        QTest::newRow("changed in the model") << 12 << QStringLiteral("王五") << QStringLiteral("model");
        // 赵六 is already on screen as the customer of the second row, so the first row has to take
        // a text that the list has shown elsewhere.
        QTest::newRow("the text of another row") << 12 << QStringLiteral("赵六") << QStringLiteral("stored");
    }
    void changedRowShownAsItIsNow()
    {
        QFETCH(int, column);
        QFETCH(QString, shown);
        QFETCH(QString, how);
        const int order = addOrder("DD-1", "张三");
        Step s;
        s.line = addLine(order, "门");
        s.start = QDate::currentDate().startOfDay().addSecs(1);
        const int first = addStep(s);
        s.customer = QStringLiteral("赵六");
        addStep(s);
        StaMake w;
        QVERIFY(TestSupport::waitForList(w.view->model()));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        StepItemView* view = w.view;
        const QModelIndex cell = view->model()->index(0, column);
        const QString before = TestSupport::shownText(view, cell);
        // If the cell already showed the expected text, the last comparison would prove nothing.
        QVERIFY(before != shown);
        if (how == QLatin1String("stored")) {
            // Written past the model, so the list cannot know of it until it is refreshed.
            QVERIFY(exec("UPDATE `step_item` SET `customer` = ? WHERE `id` = ?", { shown, first }));
            view->refresh();
            QVERIFY(TestSupport::waitForList(view->model()));
        } else if (how == QLatin1String("finished")) {
            view->setCurrentIndex(view->model()->index(0, 5));
            view->setFinished();
        } else {
            QVERIFY(view->model()->setData(cell, shown));
        }
        // The index is made anew, since one taken before the list was read again need not be valid
        // any more.
        QCOMPARE(TestSupport::shownText(view, view->model()->index(0, column)), shown);
    }

    // Either of the two permissions is enough to open the window; without both it refuses with a
    // message.
    void theWindowGatesItself_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << QStringList {} << false;
        QTest::newRow("batch assignment") << QStringList { "加工环节->批量工作分配" } << true;
        QTest::newRow("work assignment") << QStringList { "管理->工作分配" } << true;
    }
    void theWindowGatesItself()
    {
        QFETCH(QStringList, granted);
        QFETCH(bool, shown);
        // Replaces the super user that init() has logged in, and comes before the window is built.
        loginWith(granted);
        StaMake w;
        QVERIFY(TestSupport::waitForList(w.view->model()));
        // Deleting and editing stay disabled in all three cases, as neither of these permissions
        // covers them.
        QVERIFY(!w.tbDel->isEnabled());
        QVERIFY(!w.tbEdit->isEnabled());
        // An answer is arranged only where a refusal is expected, as a permitted window shows no
        // message to press it on.
        if (!shown)
            DialogAnswer::press(QStringLiteral("确定"));
        w.showMaximized();
        if (!shown)
            QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("权限")));
        QCOMPARE(w.isVisible(), shown);
    }
};

QTEST_MAIN(TestStaMake)
#include "tst_stamake.moc"
