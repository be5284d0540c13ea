/*
 * Checks the statistics screens against a small database whose sums are known beforehand. Before
 * each test the tables are refilled with three orders, their lines and cutting-list rows, plus one
 * line whose order was never saved, and the order summaries are rebuilt from them. In the chain
 * tests a filter set on the order list decides which lines are listed, and those lines decide the
 * cutting-list rows, so one change at the top has to reach the totals at the bottom. Rows and
 * totals arrive after the call that asks for them, so the tests wait for a list before counting it
 * and poll a label until it shows the expected text.
 */
#include "deliverytest.h"
#include "localsetting.h"
#include "orderitemfilter.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "ordersummary.h"
#include "orderview.h"
#include "outitemmodel.h"
#include "stadelivery.h"
#include "stamake.h"
#include "staorder.h"
#include "staorderitem.h"
#include "staoutitem.h"
#include "stapay.h"
#include "statistictotals.h"
#include "statisticwindow.h"
#include "testsupport.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QSplitter>
#include <QtTest>

using namespace DeliveryTest;

namespace {
// Inserts straight into the table and returns the new line's id for addRow. No save runs, so the
// order summaries know nothing of the line until OrderSummary::refreshAll() is called. A negative
// orderId makes a line of an unsaved order.
int addLine(int orderId, const QString& spec, double quantity, double money, double cost)
{
    return insert("INSERT INTO `order_item` (`order_id`, `spec`, `quantity`, `money`, `cost`) VALUES (?, ?, ?, ?, ?)",
        { orderId, spec, quantity, money, cost });
}

// The line id is not checked against `order_item`, which lets cleanTemporaryRows add a row under
// -7, a line that does not exist. The statistics add `count` up into the pieces label and `total`
// into the quantity label.
void addRow(int lineId, int count, double total)
{
    exec("INSERT INTO `out_item` (`order_item_id`, `count`, `total`) VALUES (?, ?, ?)", { lineId, count, total });
}

// Reads the ids from column 0 and sorts them, so two lists compare equal whatever order they show
// their rows in. Only rows the model has loaded are seen: for a list longer than a page this is
// not the whole result.
QList<int> ids(const QAbstractItemModel* model)
{
    QList<int> out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data().toInt();
    std::sort(out.begin(), out.end());
    return out;
}

// Both ends are included. For March 2024 this takes in M1 on the 1st and M2 on the 31st and leaves
// out A1 on 1 April, so the sample orders sit right on the edges of the range.
QString condition(const QDate& from, const QDate& to)
{
    return QString("order_date >= '%1' AND order_date <= '%2'")
        .arg(from.toString("yyyy-MM-dd"), to.toString("yyyy-MM-dd"));
}
}

// The statistics window: the chain of orders, lines and cutting-list rows with every total against
// sums worked out by hand, the piece count in SQL, the panels it opens and its splitters.

namespace {
// A search of the order list reads its rows off the window's thread: the list fills when they come.
bool rowsRead(OrderView* view)
{
    // qWaitFor keeps the event loop running, which a plain sleep would not, so rows read on
    // another thread can be delivered to the list. It gives false if reading has not ended after
    // 60 seconds.
    return QTest::qWaitFor([view] { return !view->orderModel()->isReadingRows(); }, 60000);
}
// So do the lines of the orders listed, and a search of them.
bool linesRead(const OrderItemView* view)
{
    return QTest::qWaitFor([view] { return !view->isReadingRows(); }, 60000);
}
}

// Each test builds its own windows over the rows init() has just written, so no test depends on
// what another left in the tables. The expected figures in all of them follow from those rows;
// changing a number in init() means working the sums out again.
class TestStatistics : public QObject {
    Q_OBJECT

    int march1 = 0;
    // The order ids are given anew by each run of init(), so they are good only within the running
    // test.
    int march2 = 0;
    int april = 0;
    // The ids of the three March lines in ascending order, which is what makes the list directly
    // comparable with the sorted result of ids().
    QList<int> marchLines;

private slots:
    // Runs once before all tests. If the database cannot be set up, Qt Test reports the error text
    // and runs none of the tests.
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs after each test and each data row, so a dialog answer left unsettled is reported
    // against the test that caused it and not a later one.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void init()
    {
        clearTables();
        // Logs in again for every test because windowOpensTheAssignmentWindowOnce may have left a
        // clerk with fewer rights logged in.
        loginAs(UserModel::superUserName());
        // The sums and cuts give the March totals: 1000 + 500 = 1500 ordered and 100 cut. With the
        // 300 paid on M1 set below, 1500 - 300 - 100 = 1100 is left to pay.
        march1 = addOrder("M1", 1000, 100, "张三", QDate(2024, 3, 1));
        march2 = addOrder("M2", 500, 0, "李四", QDate(2024, 3, 31));
        april = addOrder("A1", 700, 0, "张三", QDate(2024, 4, 1));
        exec("UPDATE `order` SET `money_get` = 300 WHERE `id` = ?", { march1 });
        // Emptied after the orders are added and before the lines are, so that the table holds
        // exactly the five lines written below.
        exec("DELETE FROM `order_item`");
        // A braced list is evaluated from left to right, so the ids come out ascending. The March
        // lines add up to 600 + 400 + 500 = 1500 in money, 1.8 + 0.54 + 1.0 = 3.34 in area and 300
        // + 150 + 200 = 650 in cost.
        marchLines = { addLine(march1, "1500x1200(2)", 1.8, 600, 300), addLine(march1, "900x600(3*2)", 0.54, 400, 150),
            addLine(march2, "无括号", 1.0, 500, 200) };
        const int aprilLine = addLine(april, "2000x800(1)", 1.6, 700, 350);
        // Order -5 does not exist. The large figures of this line, and the row of 9 pieces added
        // under it, would show up plainly in any total that wrongly took them in.
        const int unsavedLine = addLine(-5, "1000x1000(9)", 1, 999, 999);
        // The March rows give 4 + 2 + 1 = 7 pieces and 6.2 + 1.44 + 2.5 = 10.14 in quantity.
        addRow(marchLines.at(0), 4, 6.2);
        addRow(marchLines.at(0), 2, 1.44);
        addRow(marchLines.at(2), 1, 2.5);
        addRow(aprilLine, 7, 100);
        addRow(unsavedLine, 9, 9);
        // Written here behind the saves' back, as rows loaded into a database are: the orders' summaries
        // are made from them as the upgrade makes them.
        QVERIFY(OrderSummary::refreshAll());
    }

    void chainAndTotals()
    {
        StatisticWindow window;
        // Only the order list is filtered here; the lines and the cutting list must follow without
        // being asked.
        window.findChild<StaOrder*>()->view->doFilter(condition(QDate(2024, 3, 1), QDate(2024, 3, 31)));
        QVERIFY(rowsRead(window.findChild<StaOrder*>()->view));
        QVERIFY(linesRead(window.findChild<StaOrderItem*>()->view));
        QVERIFY(TestSupport::waitForList(window.findChild<StaOrder*>()->view->model()));
        QCOMPARE(window.findChild<StaOrder*>()->view->model()->rowCount(), 2);
        // The labels are polled, since a total may come later than the rows it belongs to. A plain
        // comparison here could read the text of the moment before.
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOrder*>()->lMoneySum->text(), QString("1500.00元"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOrder*>()->lMoneyGet->text(), QString("300.00元"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOrder*>()->lMoneyCut->text(), QString("100.00元"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOrder*>()->lMoneyLeft->text(), QString("1100.00元"), 60000);
        QCOMPARE(ids(window.findChild<StaOrderItem*>()->view->model()), marchLines);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOrderItem*>()->lMoney->text(), QString("1500.00元"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOrderItem*>()->lArea->text(), QString("3.34平方"), 60000);
        // 2 + 3 suits of 2 + nothing
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOrderItem*>()->lPdtCount->text(), QString("8件"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOrderItem*>()->lCost->text(), QString("650.00元"), 60000);
        QVERIFY(TestSupport::waitForList(window.findChild<StaOutItem*>()->view->model()));
        QCOMPARE(window.findChild<StaOutItem*>()->view->model()->rowCount(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOutItem*>()->lCount->text(), QString("7件"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOutItem*>()->lQuantity->text(), QString("10.14"), 60000);

        // The chain gives the lines and rows the id lists give.
        OrderItemView byIds;
        // Builds the same selection a second way, from explicit ids in views outside the window,
        // so the chain's own conditions are checked against an independent result.
        byIds.filterByOrders(window.findChild<StaOrder*>()->getOrderIds());
        QVERIFY(linesRead(&byIds));
        QCOMPARE(ids(byIds.model()), ids(window.findChild<StaOrderItem*>()->view->model()));
        OutItemView rowsByIds;
        rowsByIds.showOrderItems(byIds.getAllIds());
        QCOMPARE(ids(rowsByIds.model()), ids(window.findChild<StaOutItem*>()->view->model()));

        // The cutting list's own search stays within the lines handed to it.
        window.findChild<StaOutItem*>()->view->filterByKeywords("%");
        // addRow gives its rows no text, so the keyword finds none of them, and the piece total
        // has to drop from 7 to 0 along with the rows.
        QVERIFY(TestSupport::waitForList(window.findChild<StaOutItem*>()->view->model()));
        QCOMPARE(window.findChild<StaOutItem*>()->view->model()->rowCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOutItem*>()->lCount->text(), QString("0件"), 60000);

        // A hidden panel still passes the chain on.
        window.aOrderItem->trigger();
        QVERIFY(window.findChild<StaOrderItem*>()->isHidden());
        // An empty condition lists every order. The April line joins the three of March, making 4,
        // while the line under order -5 stays out.
        window.findChild<StaOrder*>()->view->doFilter(QString());
        QVERIFY(rowsRead(window.findChild<StaOrder*>()->view));
        QVERIFY(linesRead(window.findChild<StaOrderItem*>()->view));
        QVERIFY(TestSupport::waitForList(window.findChild<StaOrderItem*>()->view->model()));
        QCOMPARE(window.findChild<StaOrderItem*>()->view->model()->rowCount(), 4);
        // April adds 7 pieces and 100 in quantity: 7 + 7 = 14 and 10.14 + 100 = 110.14. Had the
        // unsaved order's row been counted, the labels would read 23 and 119.14.
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOutItem*>()->lCount->text(), QString("14件"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOutItem*>()->lQuantity->text(), QString("110.14"), 60000);
        // Unfiltered, the lists read their pages walking their tables in key order: still the rows of
        // saved orders only (not the line of an unsaved order, nor its row), as the id lists give.
        QVERIFY(window.findChild<StaOrderItem*>()->view->itemModel()->pagesInKeyOrder());
        // The id views still hold the March selection, so they are filled again from the orders
        // now listed before being compared.
        byIds.filterByOrders(window.findChild<StaOrder*>()->getOrderIds());
        QVERIFY(linesRead(&byIds));
        QCOMPARE(ids(window.findChild<StaOrderItem*>()->view->model()), ids(byIds.model()));
        rowsByIds.showOrderItems(byIds.getAllIds());
        QCOMPARE(ids(window.findChild<StaOutItem*>()->view->model()), ids(rowsByIds.model()));
        QVERIFY(TestSupport::waitForList(window.findChild<StaOutItem*>()->view->model()));
        QCOMPARE(window.findChild<StaOutItem*>()->view->model()->rowCount(), 4);

        // An order filter that matches nothing shows zeros everywhere.
        window.findChild<StaOrder*>()->filterByCustomers({});
        QVERIFY(linesRead(window.findChild<StaOrderItem*>()->view));
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOrder*>()->lMoneySum->text(), QString("0.00元"), 60000);
        QVERIFY(TestSupport::waitForList(window.findChild<StaOrderItem*>()->view->model()));
        QCOMPARE(window.findChild<StaOrderItem*>()->view->model()->rowCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOrderItem*>()->lMoney->text(), QString("0.00元"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOrderItem*>()->lArea->text(), QString("0.00平方"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOrderItem*>()->lPdtCount->text(), QString("0件"), 60000);
        QVERIFY(TestSupport::waitForList(window.findChild<StaOutItem*>()->view->model()));
        QCOMPARE(window.findChild<StaOutItem*>()->view->model()->rowCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOutItem*>()->lCount->text(), QString("0件"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOutItem*>()->lQuantity->text(), QString("0.00"), 60000);
    }

    // A list of more lines than a page shows a page of them; its totals are over every line all the same.
    void totalsOverEveryLineOfALongList()
    {
        // `seq_1_to_600` is a virtual table of MariaDB's sequence engine that yields 600 rows, so
        // one statement adds 600 equal lines to M1.
        exec("INSERT INTO `order_item` (`order_id`, `spec`, `quantity`, `money`, `cost`) "
             "SELECT ?, '1000x900(2)', 0.5, 3, 1 FROM `seq_1_to_600`",
            { march1 });
        // The new lines went in by plain SQL after init() had made the summaries, so these have to
        // be made again or the totals would miss them.
        QVERIFY(OrderSummary::refreshAll());
        StatisticWindow window;
        auto* lines = window.findChild<StaOrderItem*>();
        window.findChild<StaOrder*>()->view->doFilter(condition(QDate(2024, 3, 1), QDate(2024, 3, 31)));
        QVERIFY(rowsRead(window.findChild<StaOrder*>()->view));
        QVERIFY(linesRead(lines->view));
        // 600 new lines and the 3 of March make 603. The model must hold fewer, or the list would
        // not be paged and the test would prove nothing, while getAllIds() must still give all of
        // them.
        QVERIFY(lines->view->model()->rowCount() < 603);
        QCOMPARE(lines->view->getAllIds().size(), 603);
        // The new lines add 600 * 3 = 1800 in money, 600 * 0.5 = 300 in area, 600 * 2 = 1200
        // pieces and 600 * 1 = 600 in cost to the March totals of 1500, 3.34, 8 and 650.
        QTRY_COMPARE_WITH_TIMEOUT(lines->lMoney->text(), QString("3300.00元"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(lines->lArea->text(), QString("303.34平方"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(lines->lPdtCount->text(), QString("1208件"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(lines->lCost->text(), QString("1250.00元"), 60000);
    }

    // The line list's own search keeps to the orders the order list shows, whatever their number: before and
    // after a search of its own, and its totals follow the lines it finds.
    void lineSearchKeepsToTheListedOrders()
    {
        // addLine sets no price, so every line is given 100 here to fall within the 0 to 1000
        // searched for below. The keyword alone then decides which lines are found.
        exec("UPDATE `order_item` SET `price` = 100");
        StatisticWindow window;
        auto* orders = window.findChild<StaOrder*>();
        auto* lines = window.findChild<StaOrderItem*>();
        orders->view->doFilter(condition(QDate(2024, 3, 1), QDate(2024, 3, 31)));
        QVERIFY(rowsRead(orders->view));
        QVERIFY(linesRead(lines->view));
        QCOMPARE(ids(lines->view->model()), marchLines);
        lines->tbFilter->click();
        // The search panel is looked up once, after the button has opened it, and used to the end
        // of the test, so it has to outlive each search.
        auto* search = lines->view->findChild<OrderItemFilter*>();
        QVERIFY(search);
        search->lePriceFrom->setText("0");
        search->lePriceTo->setText("1000");
        search->leKeywords->setText("x");
        search->pbFilter->click();
        QVERIFY(linesRead(lines->view));
        // Only the first two March sizes contain an "x", so the money is 600 + 400 = 1000. The
        // April line has one too and must stay out, because its order is not listed.
        QCOMPARE(ids(lines->view->model()), QList<int>({ marchLines.at(0), marchLines.at(1) }));
        QTRY_COMPARE_WITH_TIMEOUT(lines->lMoney->text(), QString("1000.00元"), 60000);
        // Opened again after its own search, it still searches those orders.
        lines->tbFilter->click();
        // The price range stays filled in. With the keyword gone the third March line comes back,
        // which shows that the second search does not merely narrow the result of the first.
        search->leKeywords->clear();
        search->pbFilter->click();
        QVERIFY(linesRead(lines->view));
        QCOMPARE(ids(lines->view->model()), marchLines);
        // The order list moved on: the search follows it.
        orders->view->doFilter(condition(QDate(2024, 4, 1), QDate(2024, 4, 30)));
        QVERIFY(rowsRead(orders->view));
        lines->tbFilter->click();
        // The search is run again with its fields unchanged. It must give the one April line, not
        // the March orders it was first opened on.
        search->pbFilter->click();
        QVERIFY(linesRead(lines->view));
        QVERIFY(TestSupport::waitForList(lines->view->model()));
        QCOMPARE(lines->view->model()->rowCount(), 1);
    }

    // "parens" is what the C++ reader makes of the size text and "pieces" what the SQL expression
    // makes of it; the two differ only in the suits row. Text that is not wholly a number between
    // the brackets counts as 0, though blanks around the number are allowed.
    void pieceCount_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<int>("parens");
        QTest::addColumn<int>("pieces");
        QTest::newRow("leaves") << "2000x1400(2)" << 2 << 2;
        QTest::newRow("bare") << "(3)" << 3 << 3;
        QTest::newRow("no brackets") << "2000x1400" << 0 << 0;
        QTest::newRow("unclosed") << "2000x1400(2" << 0 << 0;
        QTest::newRow("not a number") << "2000x1400(x)" << 0 << 0;
        QTest::newRow("empty brackets") << "2000x1400()" << 0 << 0;
        QTest::newRow("close before open") << ")5(7)" << 7 << 7;
        QTest::newRow("second bracket ignored") << "1x1(4)(5)" << 4 << 4;
        QTest::newRow("digits then text") << "1x1(4件)" << 0 << 0;
        QTest::newRow("negative") << "1x1(-2)" << -2 << -2;
        QTest::newRow("blanks") << "1x1( 6 )" << 6 << 6;
        QTest::newRow("chinese") << "门(12)扇" << 12 << 12;
        // A line of three suits of two leaves is six pieces, where the text reader sees no number.
        QTest::newRow("suits") << "2000x1400(2*3)" << 0 << 6;
    }
    // The SQL piece count reads a size text as getCountInParens does; a suit line counts its pieces.
    void pieceCount()
    {
        QFETCH(QString, spec);
        QFETCH(int, parens);
        QFETCH(int, pieces);
        QCOMPARE(OrderItemModel::getCountInParens(spec), parens);
        // The SQL expression has to run on a stored column, so the text is saved as a line first
        // and read back by its id. Money and quantity play no part in the count and are left at 0.
        const int id = addLine(march1, spec, 0, 0, 0);
        QCOMPARE(
            scalar(QString("SELECT %1 FROM `order_item` WHERE `id` = ?").arg(OrderSummary::pieceCountSql("`spec`")),
                { id })
                .toInt(),
            pieces);
    }

    void windowOpensItsListsOnce()
    {
        StatisticWindow window;
        window.show();
        QVERIFY(!window.aPay->isChecked());
        // Triggering a checkable action flips its mark, so two triggers would leave it off. The
        // window has to set the mark by whether the list is shown: after the second trigger there
        // is still one list, visible and marked.
        window.aPay->trigger();
        window.aPay->trigger();
        QCOMPARE(window.findChildren<StaPay*>().size(), 1);
        QVERIFY(window.findChild<StaPay*>()->isVisible());
        QVERIFY(window.aPay->isChecked());
        window.findChild<StaPay*>()->close();
        // Polled, so the mark may also be cleared by an event handled after close() has returned.
        QTRY_VERIFY(!window.aPay->isChecked());
        window.aDelivery->trigger();
        window.aDelivery->trigger();
        QCOMPARE(window.findChildren<StaDelivery*>().size(), 1);
        QVERIFY(window.aDelivery->isChecked());
        window.close();
        QVERIFY(!window.isVisible());
        // Closing a window that is already closed must leave it hidden.
        window.aClose->trigger();
        QVERIFY(!window.isVisible());
    }

    // The search panels of the statistics: each label stands on its field's line, right beside it (the
    // month count's unit after it).
    void searchLabelsBesideTheirFields_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("after"); // the label follows its field
        const QList<QString> panels { "付款明细", "货运记录" };
        for (const QString& panel : panels) {
            // The month count has a label on each side, "搜索期间" before it and "个月" after it, so the
            // same field appears in two rows with a different "after".
            QTest::addRow("%s 搜索期间", qPrintable(panel)) << panel << "搜索期间"
                                                            << "cbMouthCount" << false;
            QTest::addRow("%s 个月", qPrintable(panel)) << panel << "个月"
                                                        << "cbMouthCount" << true;
            QTest::addRow("%s 从", qPrintable(panel)) << panel << "从"
                                                      << "deFrom" << false;
            QTest::addRow("%s 至", qPrintable(panel)) << panel << "至"
                                                      << "deTo" << false;
            QTest::addRow("%s 关键字", qPrintable(panel)) << panel << "关键字"
                                                          << "leKeywords" << false;
        }
    }
    void searchLabelsBesideTheirFields()
    {
        QFETCH(QString, panel);
        QFETCH(QString, label);
        QFETCH(QString, field);
        QFETCH(bool, after);
        QMainWindow window;
        window.resize(1200, 700);
        // The main window owns the dock and deletes it when the test ends, also when a check fails
        // halfway.
        QDockWidget* dock = panel == "付款明细" ? static_cast<QDockWidget*>(new StaPay(&window))
                                                : static_cast<QDockWidget*>(new StaDelivery(&window));
        // Floating makes the dock a window of its own, so the size set next is the one it gets and
        // not one given by the main window's layout. Positions are measured only once it is
        // exposed, when the layout has been applied.
        dock->setFloating(true);
        dock->resize(1100, 520);
        dock->show();
        QVERIFY(QTest::qWaitForWindowExposed(dock));
        QLabel* caption = nullptr;
        // Texts are trimmed before comparing, so blanks used as padding do not matter. If several
        // labels have the same text, the last one found is measured.
        for (QLabel* l : dock->findChildren<QLabel*>())
            if (l->text().trimmed() == label)
                caption = l;
        QVERIFY(caption);
        auto* input = dock->findChild<QWidget*>(field);
        QVERIFY(input);
        // The label and its field may have different parents, so both rectangles are converted to
        // the dock's coordinates before they are compared.
        const QRect l(caption->mapTo(dock, QPoint(0, 0)), caption->size());
        const QRect f(input->mapTo(dock, QPoint(0, 0)), input->size());
        // on the field's line
        QVERIFY2(l.center().y() >= f.top() && l.center().y() <= f.bottom(),
            qPrintable(QString("label at y %1, field from %2 to %3").arg(l.center().y()).arg(f.top()).arg(f.bottom())));
        // beside it, nothing wider than a spacing between them
        const int gap = after ? l.left() - f.right() : f.left() - l.right();
        // QRect::right() is left + width - 1, so a label at 0 with width 100 has its right edge at
        // 99, and a field starting at 100 gives a gap of 1. Overlapping gives 0 or less, and the
        // limit of 24 means at most 23 empty pixels between them.
        QVERIFY2(gap > 0 && gap <= 24, qPrintable(QString("gap %1").arg(gap)));
    }

    // The batch work assignment window is made once and shown without blocking; its action's mark
    // follows it, also when it refuses a user who may not assign work.
    void windowOpensTheAssignmentWindowOnce_data()
    {
        QTest::addColumn<bool>("mayAssign");
        QTest::newRow("may assign") << true;
        QTest::newRow("may not assign") << false;
    }
    void windowOpensTheAssignmentWindowOnce()
    {
        QFETCH(bool, mayAssign);
        if (!mayAssign) {
            // This account may open the statistics but has no right to assign work. It is logged
            // in before the window is built, so the window lives entirely under that user.
            addAccount("stat_clerk", { "管理->统计" });
            loginAs("stat_clerk");
        }
        StatisticWindow window;
        window.show();
        QVERIFY(window.aMake->isEnabled());
        QVERIFY(!window.findChild<StaMake*>());
        if (!mayAssign)
            DialogAnswer::press("确定");
        // The answer to the refusal is arranged before this call because the message appears while
        // the action is being triggered. When the user may assign work, trigger() has to return
        // with the new window still open, which shows that it does not block.
        window.aMake->trigger();
        QVERIFY(window.findChild<StaMake*>());
        // A refused user still gets the window object, but it stays hidden and the action
        // unmarked.
        QCOMPARE(window.findChild<StaMake*>()->isVisible(), mayAssign);
        QCOMPARE(window.findChild<StaMake*>()->isModal(), false);
        QCOMPARE(window.aMake->isChecked(), mayAssign);
        if (!mayAssign) {
            QVERIFY(DialogAnswer::lastText().contains("权限"));
            // What follows needs a window that was really shown, so the refused case ends here.
            return;
        }
        QCOMPARE(window.findChild<StaMake*>()->parentWidget(), &window);
        window.aMake->trigger();
        QCOMPARE(window.findChildren<StaMake*>().size(), 1);
        QVERIFY(window.aMake->isChecked());
        window.findChild<StaMake*>()->close();
        QTRY_VERIFY(!window.aMake->isChecked());
        // After being closed, the window has to open again through the same action, with the mark
        // back on.
        window.aMake->trigger();
        QVERIFY(window.findChild<StaMake*>()->isVisible());
        QVERIFY(window.aMake->isChecked());
    }

    void splittersKeepTheirSizes()
    {
        QList<int> kept;
        {
            StatisticWindow window;
            window.resize(2400, 1000);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto* lower = window.findChild<QSplitter*>("staLowerSplitter");
            QVERIFY(lower);
            lower->setSizes({ 600, 1700 });
            // The splitter may adjust the sizes asked for to the room it has, so the sizes it
            // really took are kept for the comparison and not 600 and 1700.
            kept = lower->sizes();
            QVERIFY(kept.at(0) < kept.at(1));
        }
        // Read after the block has ended and the first window is destroyed, so sizes stored as
        // late as its destruction count too. All three splitters must have stored a state, though
        // only the lower one was moved.
        QVERIFY(!LocalSetting::value("staLowerSplitter/geometry/state").toByteArray().isEmpty());
        QVERIFY(!LocalSetting::value("staMainSplitter/geometry/state").toByteArray().isEmpty());
        QVERIFY(!LocalSetting::value("staUpperSplitter/geometry/state").toByteArray().isEmpty());
        StatisticWindow again;
        // The same window size as before is needed, since sizes() is in pixels and a splitter in a
        // narrower or wider window would share its room out differently.
        again.resize(2400, 1000);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.findChild<QSplitter*>("staLowerSplitter")->sizes(), kept);
    }

    void cleanTemporaryRows()
    {
        // Adds a row under a line id that does not exist, beside the line of order -5 that init()
        // leaves, so both tables hold something to clean.
        addRow(-7, 1, 1);
        StaOrder panel;
        QVERIFY(panel.pbClean->isHidden());
        DialogAnswer::press("否(N)");
        // The button is hidden, so the method is called directly. It asks first, and with "否(N)"
        // the temporary line must still be there.
        panel.cleanTempData();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(scalar("SELECT COUNT(*) FROM `order_item` WHERE `order_id` < 0").toInt(), 1);
        DialogAnswer::press("是(Y)");
        panel.cleanTempData();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(scalar("SELECT COUNT(*) FROM `order_item` WHERE `order_id` < 0").toInt(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item` WHERE `order_item_id` < 0").toInt(), 0);
        // The cleaning must take only temporary lines: of the five written by init(), the three of
        // March and the one of April remain.
        QCOMPARE(scalar("SELECT COUNT(*) FROM `order_item`").toInt(), 4);
    }
};

// The application object has to exist before any widget is made. The result of qExec becomes the
// exit code, so a failed test makes the program end with a value other than 0.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestStatistics test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statistics.moc"
