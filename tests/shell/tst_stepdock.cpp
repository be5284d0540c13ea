#include "mainwindow.h"
#include "orderitempanel.h"
#include "orderitemview.h"
#include "orderview.h"
#include "rowtest.h"
#include "stamake.h"
#include "statisticwindow.h"
#include "stepitemform.h"
#include "stepitempanel.h"
#include "stepitemview.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QSqlTableModel>
#include <QtTest>

using namespace RowTest;

// Steps changed in a batch work assignment window, as a user changes them, show in the main window at
// once: the step dock of the selected line with their end times, the order list with the order's
// progress.
class TestStepDock : public QObject {
    Q_OBJECT

    int order = -1;
    int line = -1;
    QList<int> steps;

    static void click(QAbstractItemView* view, int row, int column)
    {
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, column)).center());
    }
    // The progress the order list shows for the order.
    static QString shownProgress(MainWindow& window)
    {
        auto* model = qobject_cast<QSqlTableModel*>(window.orderView->model());
        return model ? model->index(0, model->fieldIndex(QStringLiteral("process_status"))).data().toString()
                     : QString();
    }
    // The end time the step dock shows for each step, in list order ("" for none).
    static QStringList dockEnds(MainWindow& window)
    {
        QStringList ends;
        QAbstractItemModel* dock = window.stepItemPanel->view->model();
        for (int r = 0; r < dock->rowCount(); ++r)
            ends << dock->index(r, 5).data().toDateTime().toString(QStringLiteral("hh:mm"));
        return ends;
    }
    // A main window showing the order, its line selected and the step dock in front.
    static void showTheLine(MainWindow& window)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.stepItemPanel->show();
        window.stepItemPanel->raise();
        QTRY_VERIFY(window.stepItemPanel->isVisible());
        QVERIFY(TestSupport::waitForList(window.orderView->model()));
        QCOMPARE(window.orderView->model()->rowCount(), 1);
        click(window.orderView, 0, 1);
        OrderItemView* lines = window.orderItemPanel->view;
        QTRY_COMPARE(lines->model()->rowCount(), 1);
        click(lines, 0, 1);
        // The steps come from the dock's own thread; its buttons are on once they came.
        QVERIFY(TestSupport::waitForList(window.stepItemPanel->view->model()));
        QTRY_COMPARE(window.stepItemPanel->view->model()->rowCount(), 2);
        QVERIFY(window.stepItemPanel->tbAdd->isEnabled());
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loadByName(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void init()
    {
        for (const char* t : { "step_item", "make_log", "order_item", "order" })
            QVERIFY(exec(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(t))));
        order = insert("INSERT INTO `order` (`code`, `customer`, `order_date`, `process_status`) "
                       "VALUES ('DD-1', '张三', CURDATE(), 0)");
        line = insert("INSERT INTO `order_item` (`order_id`, `name`) VALUES (?, '平开窗')", { order });
        steps.clear();
        for (const char* name : { "下料", "组装" })
            steps << insert("INSERT INTO `step_item` (`order_item_id`, `name`, `start_time`, `order_code`, `customer`, "
                            "`item_name`, `status`, `finish_flag`) VALUES (?, ?, NOW(), 'DD-1', '张三', '平开窗', "
                            "'未分配', -1)",
                { line, QString::fromUtf8(name) });
    }

    // The batch window of the step dock: finished from its list's command, and from its step form.
    void finishedInTheDocksBatchWindow()
    {
        MainWindow window;
        showTheLine(window);
        QCOMPARE(dockEnds(window), (QStringList { "", "" }));
        QCOMPARE(shownProgress(window), QString("0"));

        window.actionMakeLog->trigger();
        StaMake* batch = window.stepItemPanel->staMake;
        QVERIFY(batch && batch->isVisible());
        QVERIFY(TestSupport::waitForList(batch->view->model()));
        // It opens on today's steps.
        QCOMPARE(batch->view->model()->rowCount(), 2);
        batch->view->setCurrentIndex(batch->view->model()->index(0, 5));
        batch->view->setFinished();
        QVERIFY(!dockEnds(window).at(0).isEmpty());
        QCOMPARE(shownProgress(window), QString("0.5"));

        batch->view->setCurrentIndex(batch->view->model()->index(1, 5));
        DialogAnswer::handleNext<StepItemForm>([](StepItemForm* form) {
            form->dteEnd->setDateTime(QDateTime(QDate::currentDate(), QTime(10, 30)));
            form->pbSave->click();
        });
        batch->tbEdit->click();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(dockEnds(window).at(1), QString("10:30"));
        QCOMPARE(shownProgress(window), QString("1"));
    }

    void addedOrRemovedInTheDock_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("progress");
        // One of the two steps is finished: a third makes it a third, the other one gone makes it whole.
        QTest::newRow("added") << true << "0.33";
        QTest::newRow("removed") << false << "1";
    }

    // A step added or removed through the dock's own buttons recounts its order's progress, stored and
    // shown in the order list.
    void addedOrRemovedInTheDock()
    {
        QFETCH(bool, adding);
        QFETCH(QString, progress);
        QVERIFY(exec("UPDATE `step_item` SET `finish_flag` = 1, `end_time` = NOW() WHERE `id` = ?", { steps.at(0) }));
        QVERIFY(exec("UPDATE `order` SET `process_status` = 0.5 WHERE `id` = ?", { order }));
        MainWindow window;
        showTheLine(window);
        QCOMPARE(shownProgress(window), QString("0.5"));
        StepItemPanel* dock = window.stepItemPanel;
        if (adding) {
            DialogAnswer::handleNext<StepItemForm>([](StepItemForm* form) {
                form->cbStepName->setEditText(QStringLiteral("打胶"));
                form->pbSave->click();
            });
            dock->tbAdd->click();
        } else {
            dock->view->selectRow(1);
            DialogAnswer::press(QStringLiteral("是(Y)"));
            dock->tbDel->click();
        }
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(scalar("SELECT COUNT(*) FROM `step_item`").toInt(), adding ? 3 : 1);
        QCOMPARE(scalar("SELECT `process_status` FROM `order` WHERE `id` = ?", { order }).toString(), progress);
        QCOMPARE(shownProgress(window), progress);
    }

    // Closed and opened again after steps were added meanwhile, the batch window lists today's steps
    // as they are then.
    void batchWindowOpensOnTodaysList()
    {
        MainWindow window;
        showTheLine(window);
        window.actionMakeLog->trigger();
        StaMake* batch = window.stepItemPanel->staMake;
        QVERIFY(batch);
        QVERIFY(TestSupport::waitForList(batch->view->model()));
        QCOMPARE(batch->view->model()->rowCount(), 2);
        batch->hide();
        insert("INSERT INTO `step_item` (`order_item_id`, `name`, `start_time`, `status`, `finish_flag`) "
               "VALUES (?, '打胶', NOW(), '未分配', -1)",
            { line });
        window.actionMakeLog->trigger();
        QVERIFY(batch->isVisible());
        QVERIFY(TestSupport::waitForList(batch->view->model()));
        QCOMPARE(batch->view->model()->rowCount(), 3);
    }

    // The batch window of the statistics window tells the main window too.
    void finishedInTheStatisticsBatchWindow()
    {
        MainWindow window;
        showTheLine(window);
        window.actionStatistic->trigger();
        QVERIFY(window.statisticWindow);
        auto* batch = window.statisticWindow->findChild<QAction*>(QStringLiteral("aMake"));
        QVERIFY(batch);
        batch->trigger();
        StaMake* made = window.statisticWindow->findChild<StaMake*>();
        QVERIFY(made && made->isVisible());
        QVERIFY(TestSupport::waitForList(made->view->model()));
        made->view->setCurrentIndex(made->view->model()->index(0, 5));
        made->view->setFinished();
        QVERIFY(!dockEnds(window).at(0).isEmpty());
        QCOMPARE(shownProgress(window), QString("0.5"));
    }
};

QTEST_MAIN(TestStepDock)
#include "tst_stepdock.moc"
