/*
 * Checks the work log from its table up to its window: the listings by day, range and keyword, the
 * order kept by priorities, editing in place, deletion, export and print preview, and the upgrade
 * of an older table. Tests insert their rows by SQL and let the view load them; loading happens on
 * another thread, so a check of the list must first wait for it. Most lists are compared as texts
 * of worker and priority, such as 甲@3. With LOGGER set in its environment the program acts as a
 * second workstation that writes log rows instead of running the tests.
 */
#include "dbupgrade.h"
#include "deliverywatch.h"
#include "makelogdlg.h"
#include "makelogmodel.h"
#include "makelogview.h"
#include "processtest.h"
#include "tdpreviewdialog.h"
#include "testsupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace ProcessTest;

// The work log window and its list against the real table.
class TestMakeLog : public QObject {
    Q_OBJECT

    static int addLog(const QString& day, double priority, const QString& worker = QStringLiteral("张三"),
        int stepItemId = 0, const QString& customer = QStringLiteral("客户"))
    {
        // A step id of 0 is stored as NULL. The key on `step_item_id` admits one row per step but
        // any number of NULLs, so a test can add several rows without a step.
        return insert("INSERT INTO `make_log` (`step`, `worker`, `customer`, `assign_date`, `priority`, "
                      "`step_item_id`) VALUES ('下料', ?, ?, ?, ?, ?)",
            { worker, customer, day, priority, stepItemId > 0 ? QVariant(stepItemId) : QVariant() });
    }
    static QStringList listed(MakeLogView& view)
    {
        // The rows come from the list's own thread.
        TestSupport::waitForList(view.model());
        // Column 2 gives the worker and column 16 the priority. QString::number writes whole
        // priorities without decimals and 6.5 as it is, so the texts stay short.
        QStringList out;
        for (int r = 0; r < view.model()->rowCount(); ++r)
            out << QStringLiteral("%1@%2").arg(view.model()->index(r, 2).data().toString(),
                QString::number(view.model()->index(r, 16).data().toDouble()));
        return out;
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
        QVERIFY(clearTables());
        loginAsSuperUser();
    }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void dayAndRangeListings()
    {
        // 乙 goes in before 甲 with the higher priority, so the order 甲, 乙 in the day's list can
        // only come from sorting by priority.
        addLog("2024-03-05", 7, "乙");
        addLog("2024-03-05", 3, "甲");
        addLog("2024-03-04", 1, "前");
        addLog("2024-02-20", 1, "100%老王", 0, "O'Neil");
        addLog("2024-03-06", 2, "a\\b", 0, "x_y");
        MakeLogView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(listed(view), (QStringList { "甲@3", "乙@7" }));
        // A range is ordered by day first and by priority within the day: the row of 6 March comes
        // last although its priority 2 is lower than 3 and 7. The row of 20 February lies outside.
        view.filterByKeyword(QDate(2024, 3, 1), QDate(2024, 3, 7), QString());
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(listed(view), (QStringList { "前@1", "甲@3", "乙@7", "a\\b@2" }));
        // The percent sign must be searched for as a character. Used as a LIKE wildcard it would
        // match every row in the range, not just the one that contains it.
        view.filterByKeyword(QDate(2024, 2, 1), QDate(2024, 3, 7), QStringLiteral("%"));
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(listed(view), QStringList { "100%老王@1" });
        // The quote stands in the customer O'Neil and not in the worker's name, so this also shows
        // that the keyword is looked for in the customer column.
        view.filterByKeyword(QDate(2024, 2, 1), QDate(2024, 3, 7), QStringLiteral("'"));
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(listed(view), QStringList { "100%老王@1" });
        // A backslash is an escape character both in MySQL strings and in LIKE patterns, so it has
        // to be escaped for each to be found as itself.
        view.filterByKeyword(QDate(2024, 2, 1), QDate(2024, 3, 7), QStringLiteral("\\"));
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(listed(view), QStringList { "a\\b@2" });
        // As a wildcard the underscore stands for any one character and would match far more; as a
        // character it occurs only in the customer x_y.
        view.filterByKeyword(QDate(2024, 2, 1), QDate(2024, 3, 7), QStringLiteral("_"));
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(listed(view), QStringList { "a\\b@2" });
        // Out of the range the keyword finds nothing.
        view.filterByKeyword(QDate(2024, 3, 1), QDate(2024, 3, 7), QStringLiteral("老王"));
        QVERIFY(TestSupport::waitForList(view.model()));
        QVERIFY(listed(view).isEmpty());
        // A range that ends before it begins lists nothing; its ends are not swapped.
        view.filterByKeyword(QDate(2024, 3, 7), QDate(2024, 3, 1), QString());
        QVERIFY(TestSupport::waitForList(view.model()));
        QVERIFY(listed(view).isEmpty());
    }

    void upAndDownExchangePriorities()
    {
        addLog("2024-03-05", 3, "甲");
        addLog("2024-03-05", 7, "乙");
        addLog("2024-03-04", 12, "前");
        MakeLogView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        view.setCurrentIndex(view.model()->index(0, 1));
        // 甲 with 3 and 乙 with 7 exchange their priorities, so the rows change places. The moved
        // row stays the current one, now at row 1, so that a further move would act on the same
        // row.
        view.down();
        QCOMPARE(listed(view), (QStringList { "乙@3", "甲@7" }));
        QCOMPARE(view.currentIndex().row(), 1);
        // The current row is already the last, so nothing changes. Moving the first row up is
        // ignored in the same way below.
        view.down();
        QCOMPARE(listed(view), (QStringList { "乙@3", "甲@7" }));
        view.setCurrentIndex(view.model()->index(0, 1));
        view.up();
        QCOMPARE(listed(view), (QStringList { "乙@3", "甲@7" }));
        // Across days each row stays in its day.
        view.filterByKeyword(QDate(2024, 3, 4), QDate(2024, 3, 5), QString());
        QVERIFY(TestSupport::waitForList(view.model()));
        // The list now reads 前@12, 乙@3, 甲@7, and row 1 is 乙. Moving it up exchanges 3 and 12 with
        // the row of the day before; since days sort first, 前 stays on top with 3, and 乙 with 12
        // falls behind 甲.
        view.setCurrentIndex(view.model()->index(1, 1));
        view.up();
        QCOMPARE(listed(view), (QStringList { "前@3", "甲@7", "乙@12" }));
    }

    // A move writes what the list's model holds, beside the exchange.
    void moveWritesHeldChanges()
    {
        const int a = addLog("2024-03-05", 3, "甲");
        addLog("2024-03-05", 7, "乙");
        MakeLogView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        view.setCurrentIndex(view.model()->index(0, 1));
        // The note is set in the model without a write being asked for, so it is still a held
        // change when the row is moved.
        QVERIFY(view.model()->setData(view.model()->index(0, 14), QStringLiteral("急"), Qt::EditRole));
        view.down();
        // Both effects are read in one text: the priorities 3 and 7 have changed hands, and the
        // note went with 甲 to priority 7. A missing note shows as a dash.
        QCOMPARE(scalar("SELECT GROUP_CONCAT(CONCAT(`worker`, '@', `priority`, '@', IFNULL(`note`, '-')) ORDER BY "
                        "`priority`) FROM `make_log`")
                     .toString(),
            QStringLiteral("乙@3@-,甲@7@急"));
        QCOMPARE(scalar("SELECT `note` FROM `make_log` WHERE `id` = ?", { a }).toString(), QStringLiteral("急"));
    }

    void blankRowPriorities()
    {
        addLog("2024-03-04", 12, "前");
        addLog("2024-03-05", 4, "甲");
        addLog("2024-03-05", 5, "乙");
        addLog("2024-03-05", 8, "丙");
        MakeLogView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        // Row 2 is 丙 with 8 and the row above it is 乙 with 5. The blank row goes between them with
        // their mean, (5 + 8) / 2 = 6.5.
        view.setCurrentIndex(view.model()->index(2, 1));
        view.insertBlank();
        QCOMPARE(listed(view), (QStringList { "甲@4", "乙@5", "@6.5", "丙@8" }));
        // No row of the day stands above the first one, so the blank row gets half of its
        // priority: 4 / 2 = 2.
        view.setCurrentIndex(view.model()->index(0, 1));
        view.insertBlank();
        QCOMPARE(listed(view).first(), QStringLiteral("@2"));
        // The first row of a day in a range: the blank row goes to the end of the day before.
        view.filterByKeyword(QDate(2024, 3, 4), QDate(2024, 3, 5), QString());
        QVERIFY(TestSupport::waitForList(view.model()));
        // Row 0 is 前 of 4 March with priority 12, and row 1 is the first row of the next day. The
        // new row is placed behind 前 with 12 + 0.001 and takes the date of 4 March.
        view.setCurrentIndex(view.model()->index(1, 1));
        view.insertBlank();
        QCOMPARE(scalar("SELECT `assign_date` FROM `make_log` WHERE `priority` = 12.001").toDate(), QDate(2024, 3, 4));
        view.clearSelection();
        // Clearing the selection leaves the current index in place, so that is reset as well; the
        // view then has no position and must ask for one without adding a row.
        view.setCurrentIndex(QModelIndex());
        DialogAnswer::press(QStringLiteral("确定"));
        const int rows = TestSupport::rowCount("make_log");
        view.insertBlank();
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("请选择需要插入的位置"));
        QCOMPARE(TestSupport::rowCount("make_log"), rows);
        // A blank row logs no step: NULL, so that the key of one row per step takes any number of them.
        QCOMPARE(scalar("SELECT COUNT(*) FROM `make_log` WHERE `step` IS NULL AND `step_item_id` IS NULL").toInt(), 3);
    }

    // Two workstations logging the same steps through the record at the same moment (look-up, then insert):
    // each step gets one row, the other workstation's insert is refused; the blank rows of both are kept.
    void oneRowPerStepFromTwoWorkstations()
    {
        const int steps = 150;
        // Each prints how many rows it stored.
        const QList<QProcess*> loggers = TestSupport::startWorkstations(
            2, "LOGGER", { { "LOGGER_STEPS", QString::number(steps) } }, this, QProcess::SeparateChannels);
        int stored = 0;
        // Each process must end with 0, as its other exit codes stand for a database that did not
        // open or a row that could not be stored. Standard error is kept apart, so the output that
        // is read as a number holds no warnings.
        for (QProcess* p : std::as_const(loggers)) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            stored += p->readAllStandardOutput().trimmed().toInt();
        }
        // Which process stores which step is left to chance, but the two counts must add up to
        // 150. A step stored by both would raise the sum, and one stored by neither would lower
        // it.
        QCOMPARE(stored, steps);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `make_log` WHERE `step_item_id` IS NOT NULL").toInt(), steps);
        QCOMPARE(scalar("SELECT COUNT(DISTINCT `step_item_id`) FROM `make_log`").toInt(), steps);
        // Each process stores one blank row for every step, which makes 300 for the two, and none
        // of them may be refused by the key.
        QCOMPARE(scalar("SELECT COUNT(*) FROM `make_log` WHERE `step_item_id` IS NULL").toInt(), 2 * steps);
    }

    // A log an older version kept: blank rows held step 0, and a step logged twice at the same moment had
    // two rows. The upgrade keeps the first row of a step (the one its look-up finds) and makes 0 no step.
    void olderLogIsMendedBeforeItsKey()
    {
        // The key is replaced by a plain one of the same name, because a unique key would refuse
        // the repeated steps inserted next.
        QVERIFY(exec("ALTER TABLE `make_log` DROP KEY `step_item_id`, ADD KEY `step_item_id` (`step_item_id`)"));
        // Step 7 is logged in rows 1, 2 and 6, step 8 once in row 5, and rows 3 and 4 hold 0.
        // After the upgrade rows 2 and 6 must be gone, and rows 3 and 4 must remain with NULL.
        QVERIFY(exec("INSERT INTO `make_log` (`id`, `worker`, `step_item_id`) VALUES (1, '甲', 7), (2, '乙', 7), "
                     "(3, '', 0), (4, '', 0), (5, '丙', 8), (6, '丁', 7)"));
        QVERIFY(upgradeDatabaseSchema());
        QCOMPARE(scalar("SELECT GROUP_CONCAT(CONCAT(`id`, ':', COALESCE(`step_item_id`, '-')) ORDER BY `id`) FROM "
                        "`make_log`")
                     .toString(),
            QStringLiteral("1:7,3:-,4:-,5:8"));
        // NON_UNIQUE is 0 for a unique index, and the schema table has one row for each column of
        // an index, so a count of 1 means a unique key on a single column.
        QCOMPARE(scalar("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                        "TABLE_NAME = 'make_log' AND INDEX_NAME = 'step_item_id' AND NON_UNIQUE = 0")
                     .toInt(),
            1);
        MakeLogModel log(-1);
        QVERIFY(log.loadByStepItemId(7));
        QCOMPARE(log.worker, QStringLiteral("甲"));
    }

    void cellEditedInPlaceIsWrittenAtOnce()
    {
        const int a = addLog("2024-03-05", 3, "甲");
        addLog("2024-03-05", 7, "乙");
        MakeLogView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        view.show();
        const QModelIndex note = view.model()->index(0, 14);
        view.setCurrentIndex(note);
        // The editor opened for a cell is a child of the viewport, which is where it is looked up.
        view.edit(note);
        auto* editor = view.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("加急"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the text after the key press has returned, so the check keeps the
        // event loop running until the value has reached the table.
        QTRY_COMPARE(scalar("SELECT `note` FROM `make_log` WHERE `id` = ?", { a }).toString(), QStringLiteral("加急"));
        // A reload keeps it, and another row's move writes only the move.
        view.filterByDate(QDate(2024, 3, 6));
        QVERIFY(TestSupport::waitForList(view.model()));
        // Going to another day and back makes the view read the rows anew, so the note shown comes
        // from the table and not from what the model held.
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(view.model()->index(0, 14).data().toString(), QStringLiteral("加急"));
        // A number keeps every digit typed.
        // The reload that follows a write has run, and the note's editor has gone, before the next one opens.
        QCoreApplication::sendPostedEvents();
        // An editor is destroyed with a delay. Were the old one still there, the search for a line
        // edit could return the note's editor instead of the price's.
        QTRY_VERIFY(view.viewport()->findChildren<QLineEdit*>().isEmpty());
        const QModelIndex price = view.model()->index(0, 9);
        view.setCurrentIndex(price);
        view.edit(price);
        auto* number = view.viewport()->findChild<QLineEdit*>();
        QVERIFY(number);
        number->setText(QStringLiteral("1234567.891"));
        QTest::keyClick(number, Qt::Key_Return);
        QTRY_COMPARE(scalar("SELECT `price` FROM `make_log` WHERE `id` = ?", { a }).toDouble(), 1234567.891);
        // A number that does not read is refused by its column's name once the editor's commit is done (the
        // editor closes meanwhile), and the stored one stays.
        QCoreApplication::sendPostedEvents();
        QTRY_VERIFY(view.viewport()->findChildren<QLineEdit*>().isEmpty());
        view.setCurrentIndex(price);
        view.edit(price);
        number = view.viewport()->findChild<QLineEdit*>();
        QVERIFY(number);
        // This text is not a number, although its beginning would read as 1. It must be refused as
        // a whole, with the message naming the column and quoting the text.
        number->setText(QStringLiteral("1/2"));
        DialogAnswer::press(QStringLiteral("确定"));
        DeliveryWatch watch;
        // The list collected while the key is pressed must be empty; if it is not, its lines
        // become the failure message.
        const QStringList inside = watch.during([&] { QTest::keyClick(number, Qt::Key_Return); });
        QVERIFY2(inside.isEmpty(), qPrintable(inside.join(QLatin1Char('\n'))));
        QVERIFY2(DialogAnswer::lastText().contains(QStringLiteral("“单价”不是数字:1/2")),
            qPrintable(DialogAnswer::lastText()));
        QCOMPARE(scalar("SELECT `price` FROM `make_log` WHERE `id` = ?", { a }).toDouble(), 1234567.891);
    }

    void deleteAsksWithTheRowNumbers()
    {
        addLog("2024-03-05", 1, "甲", 9);
        addLog("2024-03-05", 2, "乙");
        addLog("2024-03-05", 3, "丙");
        Step s;
        QVERIFY(addStep(s) > 0);
        MakeLogView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        view.selectRow(0);
        // The Select flag adds the third row to the first instead of replacing it, which leaves a
        // gap in the selection.
        view.selectionModel()->select(
            view.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        DialogAnswer::press(QStringLiteral("是(Y)"));
        // The question counts rows from one, so the model rows 0 and 2 appear as 1 and 3. Deleting
        // the first shifts the ones below it, so a number used again after that would miss 丙; only
        // 乙 may remain.
        view.del();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("您确定要删除第1、3行吗？")));
        QCOMPARE(listed(view), QStringList { "乙@2" });
        // Deleting log rows must leave the steps alone, so the one step is still in its table.
        QCOMPARE(TestSupport::rowCount("step_item"), 1);
    }

    void windowOpensOnEveryRowAndFindsAStep()
    {
        Step s;
        const int step = addStep(s);
        addLog("2024-03-04", 1, "前");
        addLog("2024-03-05", 1, "甲");
        addLog("2024-03-05", 2, "乙", step);
        MakeLogDlg dlg;
        dlg.show();
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        // The three rows lie on two days, so this count shows that the window opens without being
        // limited to one day.
        QCOMPARE(dlg.view->model()->rowCount(), 3);
        const QDate nav = dlg.deNav->date();
        // The step is logged in the row of 乙 on 5 March. The list changes to that day's two rows
        // with 乙 as the current one, while the date navigator keeps the date it had.
        dlg.showAssociatedByStepItemId(step);
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        QCOMPARE(dlg.view->model()->rowCount(), 2);
        QCOMPARE(dlg.view->currentIndex().row(), 1);
        QCOMPARE(dlg.deNav->date(), nav);
        DialogAnswer::press(QStringLiteral("确定"));
        // No log row has this step id. The user is told so, and the list stays on the day found
        // before.
        dlg.showAssociatedByStepItemId(step + 1000);
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("未找到相应分配记录"));
        QCOMPARE(dlg.view->model()->rowCount(), 2);
        // The navigator lists exactly its day.
        dlg.deNav->setDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        // One day back from 5 March leaves the single row of 4 March.
        dlg.tbPrev->click();
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        QCOMPARE(dlg.view->model()->rowCount(), 1);
        // Setting either end of the range or the keyword lists again without any button, so each
        // change is waited for before the next. In the end all three rows lie within March and the
        // keyword leaves one.
        dlg.deFrom->setDate(QDate(2024, 3, 1));
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        dlg.deTo->setDate(QDate(2024, 3, 31));
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        dlg.leKeyword->setText(QStringLiteral("乙"));
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        QCOMPARE(dlg.view->model()->rowCount(), 1);
    }

    void exportAndPrint()
    {
        addLog("2024-03-05", 1, "甲");
        addLog("2024-03-05", 2, "乙");
        MakeLogDlg dlg;
        dlg.show();
        QVERIFY(TestSupport::waitForList(dlg.view->model()));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("log.xls"));
        // One click opens first the file dialog and then the message about the result, so both
        // answers are queued in that order beforehand.
        DialogScript dialogs;
        dialogs.then<QFileDialog>([file](QFileDialog* d) {
            d->selectFile(file);
            // QFileDialog declares accept as protected, while QDialog has it public. The call
            // through the base class is still virtual and reaches the file dialog's own version.
            static_cast<QDialog*>(d)->accept();
        });
        dialogs.press(QStringLiteral("确定"));
        dlg.tbExcel->click();
        QVERIFY(dialogs.finish());
        QCOMPARE(dialogs.lastText(), QStringLiteral("导出数据成功"));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(written.readAll());
        // Despite its ending the file is text that can be searched. The heading must be the title
        // 作业员, and the name Fullname must not appear anywhere in the file.
        QVERIFY(xml.contains(QStringLiteral("作业员")));
        QVERIFY(xml.contains(QStringLiteral("乙")));
        QVERIFY(!xml.contains(QStringLiteral("Fullname")));

        DialogScript preview;
        // Both variables are captured by reference: the handler runs during the click on the print
        // button, while they are still in scope, and they are checked after the preview has
        // closed.
        bool header = false;
        // Each printed cell is expected to draw a rectangle, so two log rows of 14 cells give at
        // least 28; the heading may add more.
        int boxes = 0;
        preview.then<TDPreviewDialog>([&](TDPreviewDialog* d) {
            for (QGraphicsItem* item : d->pageScene()->items()) {
                if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item))
                    header = header || text->toPlainText() == QStringLiteral("工作分配历史记录");
                if (qgraphicsitem_cast<QGraphicsRectItem*>(item))
                    ++boxes;
            }
            // Rejecting closes the preview without printing.
            d->reject();
        });
        dlg.tbPrint->click();
        QVERIFY(preview.finish());
        QVERIFY(header);
        // Every printed cell has its border.
        QVERIFY(boxes >= 2 * 14);
    }
};

// A second workstation: for each of $LOGGER_STEPS steps looks for the step's log row and, finding none, stores
// one through the record; stores a blank row each time too. Prints how many step rows it stored.
int runLogger()
{
    QCoreApplication app(TestSupport::workstationArgc(), nullptr);
    if (!TestSupport::openWorkstationDb())
        return 2;
    // Counts only the step rows this process stored itself, because the parent adds up the counts
    // of both processes.
    int stored = 0;
    // The steps are mere numbers from 1 upwards, with no rows added to `step_item`. If the
    // variable is not set it reads as 0, and the loop does not run.
    for (int step = 1; step <= qEnvironmentVariableIntValue("LOGGER_STEPS"); ++step) {
        MakeLogModel log(-1);
        // Between this look-up and the insert the other process may store the same step. The
        // look-up alone therefore cannot prevent a second row, and the key on the table has to
        // refuse it.
        if (!log.loadByStepItemId(step)) {
            log.step = QStringLiteral("下料");
            // A refused insert is acceptable if the other process has stored the step meanwhile,
            // which a fresh look-up confirms. If the step still has no row, the insert failed for
            // another reason and the process ends with 3.
            if (log.save())
                ++stored;
            else if (!MakeLogModel(-1).loadByStepItemId(step))
                return 3; // refused, yet the step has no row
        }
        MakeLogModel blank(-1);
        // The row gets a day but neither a step name nor a step id, so the key does not apply to
        // it and a failure to store it is an error.
        blank.assign_date = QDate(2024, 3, 5);
        if (!blank.save())
            return 4;
    }
    printf("%d\n", stored);
    return 0;
}

int main(int argc, char** argv)
{
    // The switch is an environment variable and not an argument, so the command line is left
    // entirely to QtTest.
    if (qEnvironmentVariableIsSet("LOGGER"))
        return runLogger();
    QApplication app(argc, argv);
    TestMakeLog test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_makelog.moc"
