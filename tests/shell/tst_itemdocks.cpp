/*
 * Drives a real main window with mouse clicks and key presses over orders inserted into the test
 * database, and checks what its docks show and store. Each test inserts its rows before it builds
 * the window, then clicks an order and waits for a dock's list before reading it, because some
 * lists are filled from other threads. List positions are looked up from the data, so the tests do
 * not depend on how the orders are sorted. The tests share one database; the later ones delete the
 * orders of the earlier ones first.
 */
#include "deliverypanel.h"
#include "designbox.h"
#include "mainwindow.h"
#include "orderitempanel.h"
#include "orderitempicpanel.h"
#include "outitempanel.h"
#include "rowtest.h"
#include "stepitemform.h"
#include "stepitempanel.h"
#include "stepitemview.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QtTest>

using namespace RowTest;

// The main window's order line docks: the line dock and the picture dock follow the order selected
// in the order list, the cutting-list dock follows the line clicked, and a tile selects its line.
class TestItemDocks : public QObject {
    Q_OBJECT

    static void clickOrder(MainWindow& window, int row)
    {
        // The click goes to the viewport, since that is the widget of an item view that receives
        // mouse events and visualRect gives viewport coordinates. Column 1 is the order code. The
        // row must be loaded and in view, or the rectangle gives no usable point.
        QTest::mouseClick(window.orderView->viewport(), Qt::LeftButton, {},
            window.orderView->visualRect(window.orderView->model()->index(row, 1)).center());
    }

private slots:
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loadByName(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void docksFollowTheSelection()
    {
        // The ids are kept because the checks compare ids. Line a1 gets the cutting row 玻璃, a2
        // gets 边框 and a door with a design, and b1 gets neither, so the cutting-list dock has a
        // different content for each line.
        const int design = insert("INSERT INTO `design` (`name`, `group`, `priority`) VALUES ('平开门', '门', 1)");
        const int a = insert("INSERT INTO `order` (`code`, `customer`, `order_date`) VALUES ('A', '张三', CURDATE())");
        const int b = insert("INSERT INTO `order` (`code`, `customer`, `order_date`) VALUES ('B', '李四', CURDATE())");
        const int a1 = insert("INSERT INTO `order_item` (`order_id`, `name`) VALUES (?, 'a1')", { a });
        const int a2 = insert("INSERT INTO `order_item` (`order_id`, `name`) VALUES (?, 'a2')", { a });
        const int b1 = insert("INSERT INTO `order_item` (`order_id`, `name`) VALUES (?, 'b1')", { b });
        insert("INSERT INTO `door` (`order_item_id`, `design_id`) VALUES (?, ?)", { a2, design });
        insert("INSERT INTO `out_item` (`order_item_id`, `name`) VALUES (?, '玻璃'), (?, '边框')", { a1, a2 });

        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Raising brings a dock to the front in case it shares a tab area with others. The tiles
        // need this because they are clicked later.
        window.orderItemPicPanel->raise();
        window.outItemPanel->show();
        window.outItemPanel->raise();
        QTRY_VERIFY(window.orderItemPicPanel->isVisible() && window.outItemPanel->isVisible());
        QVERIFY(TestSupport::waitForList(window.orderView->model()));
        QCOMPARE(window.orderView->model()->rowCount(), 2);

        // With exactly two orders, checked just above, the other one is at 1 - rowOfA. If A is at
        // row 1, B is at row 0.
        const int rowOfA = window.orderView->model()->index(0, 1).data().toString() == "A" ? 0 : 1;
        clickOrder(window, rowOfA);
        OrderItemView* lines = window.orderItemPanel->view;
        QVERIFY(TestSupport::waitForList(lines->model()));
        QCOMPARE(lines->model()->rowCount(), 2);
        // The pictures come from the dock's own thread.
        QVERIFY(TestSupport::waitForList(window.orderItemPicPanel->listModel()));
        // The order of the ids matters too: the second tile has to stand for a2 in the click
        // below.
        QCOMPARE(window.orderItemPicPanel->itemIds(), (QList<int> { a1, a2 }));
        // The first line is announced: the cutting-list dock shows its rows, from its own thread.
        QVERIFY(TestSupport::waitForList(window.outItemPanel->view->model()));
        QCOMPARE(window.outItemPanel->view->model()->rowCount(), 1);
        QCOMPARE(window.outItemPanel->view->model()->index(0, 2).data().toString(), QString("玻璃"));

        // The second tile selects the second line, which the cutting-list dock then shows on a click.
        QTest::mouseClick(window.orderItemPicPanel->tiles().at(1), Qt::LeftButton);
        // Column 0 holds the line's id. It is read through the current row because the current
        // index may be in another column. There is no wait here, so the tile has to select its
        // line while the click is handled.
        QCOMPARE(lines->model()->index(lines->currentIndex().row(), 0).data().toInt(), a2);
        // The line is already current by now. The click is there because the cutting-list dock is
        // expected to follow a click on the line list.
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->visualRect(lines->currentIndex()).center());
        QVERIFY(TestSupport::waitForList(window.outItemPanel->view->model()));
        QCOMPARE(window.outItemPanel->view->model()->index(0, 2).data().toString(), QString("边框"));

        clickOrder(window, 1 - rowOfA);
        QVERIFY(TestSupport::waitForList(lines->model()));
        QCOMPARE(lines->model()->rowCount(), 1);
        QCOMPARE(lines->model()->index(0, 0).data().toInt(), b1);
        QVERIFY(TestSupport::waitForList(window.orderItemPicPanel->listModel()));
        QCOMPARE(window.orderItemPicPanel->itemIds(), QList<int> { b1 });
        QVERIFY(TestSupport::waitForList(window.outItemPanel->view->model()));
        // Line b1 has no cutting rows, so zero shows that the rows of a2 were cleared when the
        // order changed.
        QCOMPARE(window.outItemPanel->view->model()->rowCount(), 0);

        // A hidden line dock is left as it was.
        window.orderItemPanel->hide();
        clickOrder(window, rowOfA);
        // Order A is selected in the order list now, yet the first row is still b1, the line of
        // order B.
        QCOMPARE(lines->model()->index(0, 0).data().toInt(), b1);
    }

    // The step dock's + opens the step form for the line the line list marks current, however it became
    // current: a picture tile, the arrow keys, or a click while the step dock was closed.
    void stepDockAddsToTheCurrentLine_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("picture tile") << "tile";
        QTest::newRow("arrow key") << "key";
        QTest::newRow("clicked while the dock was closed") << "hidden";
    }
    void stepDockAddsToTheCurrentLine()
    {
        QFETCH(QString, how);
        // The step and delivery tests start without the orders of earlier tests. Here the click on
        // row 0 needs the new order to be the only one.
        exec("DELETE FROM `order`");
        const int order
            = insert("INSERT INTO `order` (`code`, `customer`, `order_date`) VALUES ('S-1', '张三', CURDATE())");
        insert("INSERT INTO `order_item` (`order_id`, `name`) VALUES (?, '平开窗')", { order });
        const int door = insert("INSERT INTO `order_item` (`order_id`, `name`) VALUES (?, '平开门')", { order });
        // Only the door line gets a step, and the window line has none. One row in the step dock
        // therefore tells which of the two lines it is showing.
        insert("INSERT INTO `step_item` (`order_item_id`, `name`) VALUES (?, '打胶')", { door });

        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.orderItemPicPanel->raise();
        window.stepItemPanel->raise();
        QTRY_VERIFY(window.orderItemPicPanel->isVisible() && window.stepItemPanel->isVisible());
        QVERIFY(TestSupport::waitForList(window.orderView->model()));
        clickOrder(window, 0);
        OrderItemView* lines = window.orderItemPanel->view;
        QVERIFY(TestSupport::waitForList(lines->model()));
        QCOMPARE(lines->model()->rowCount(), 2);
        // Column 0 is the line id. The three ways below all have to end on this row, wherever the
        // list puts it.
        const int rowOfDoor = lines->model()->index(0, 0).data().toInt() == door ? 0 : 1;
        // Tiles and list rows are expected in the same order, so the row number also picks the
        // tile.
        if (how == "tile") {
            QVERIFY(TestSupport::waitForList(window.orderItemPicPanel->listModel()));
            QTest::mouseClick(window.orderItemPicPanel->tiles().at(rowOfDoor), Qt::LeftButton);
        } else if (how == "key") {
            // The neighbouring line is made current first and the arrow key then moves onto the
            // door: down if the neighbour is row 0, up if it is row 1. The list needs the focus,
            // or the key would go to another widget.
            const int other = 1 - rowOfDoor;
            QTest::mouseClick(
                lines->viewport(), Qt::LeftButton, {}, lines->visualRect(lines->model()->index(other, 2)).center());
            lines->setFocus();
            QTest::keyClick(lines, other == 0 ? Qt::Key_Down : Qt::Key_Up);
        } else {
            // The view action switches the dock between shown and hidden, so the first trigger
            // closes it and the second opens it again. The line is clicked in between, while the
            // dock is closed, and the dock has to catch up when it is shown.
            window.stepItemPanel->toggleViewAction()->trigger();
            QTRY_VERIFY(!window.stepItemPanel->isVisible());
            QTest::mouseClick(
                lines->viewport(), Qt::LeftButton, {}, lines->visualRect(lines->model()->index(rowOfDoor, 2)).center());
            window.stepItemPanel->toggleViewAction()->trigger();
            window.stepItemPanel->raise();
            QTRY_VERIFY(window.stepItemPanel->isVisible());
        }
        QCOMPARE(lines->model()->index(lines->currentIndex().row(), 0).data().toInt(), door);
        // The dock lists that line's steps, and its + opens the form for that line.
        QVERIFY(TestSupport::waitForList(window.stepItemPanel->view->model()));
        QTRY_COMPARE(window.stepItemPanel->view->model()->rowCount(), 1);
        QString formLine;
        DialogScript dialogs;
        // The answer is prepared before the click, because the form may run its own event loop and
        // hold up the line after the click. The script notes the line name the form shows and
        // rejects the form, so no step is stored. If no form came, formLine would stay empty and
        // the last comparison would fail.
        dialogs.then<StepItemForm>([&](StepItemForm* form) {
            formLine = form->leItemName->text();
            form->reject();
        });
        QTest::mouseClick(window.stepItemPanel->tbAdd, Qt::LeftButton);
        QVERIFY(dialogs.finish());
        QCOMPARE(formLine, QString("平开门"));
    }

    // The delivery dock closed and opened again from the view menu takes the order selected meanwhile,
    // shows its code, and a waybill typed then is stored under that order.
    void deliveryDockShownAgainTakesTheCurrentOrder()
    {
        exec("DELETE FROM `order`");
        const int g1
            = insert("INSERT INTO `order` (`code`, `customer`, `order_date`) VALUES ('G-1', '张三', CURDATE())");
        const int g4
            = insert("INSERT INTO `order` (`code`, `customer`, `order_date`) VALUES ('G-4', '李四', CURDATE())");
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.deliveryPanel->raise();
        QTRY_VERIFY(window.deliveryPanel->isVisible());
        QVERIFY(TestSupport::waitForList(window.orderView->model()));
        QCOMPARE(window.orderView->model()->rowCount(), 2);
        const int rowOfG1 = window.orderView->model()->index(0, 1).data().toString() == "G-1" ? 0 : 1;
        clickOrder(window, rowOfG1);
        // The order id has to be there as soon as the click returns, while the code text may
        // follow a little later and is waited for.
        QCOMPARE(window.deliveryPanel->orderId(), g1);
        QTRY_COMPARE(window.deliveryPanel->lOrderCode->text(), QString("G-1"));

        window.deliveryPanel->toggleViewAction()->trigger();
        QTRY_VERIFY(!window.deliveryPanel->isVisible());
        // The selection changes while the dock is closed, so the dock cannot simply keep what it
        // had on closing: G-1 would be the stale answer.
        clickOrder(window, 1 - rowOfG1);
        window.deliveryPanel->toggleViewAction()->trigger();
        window.deliveryPanel->raise();
        QTRY_COMPARE(window.deliveryPanel->orderId(), g4);
        QTRY_COMPARE(window.deliveryPanel->lOrderCode->text(), QString("G-4"));
        window.deliveryPanel->leBillCode->setText("YD-7");
        window.deliveryPanel->save();
        QCOMPARE(window.deliveryPanel->lStatus->text(), QString("保存成功"));
        // The result rows come as columns joined by a bar, so with g4 = 5 the expected row is
        // 5|G-4|YD-7. Comparing the whole table also rules out a second delivery row, such as one
        // under G-1. The column name biil_code is spelled as in the query's table.
        QCOMPARE(rows("SELECT `order_id`, `order_code`, `biil_code` FROM `delivery`"),
            QStringList { QString("%1|G-4|YD-7").arg(g4) });
    }
};

QTEST_MAIN(TestItemDocks)
#include "tst_itemdocks.moc"
