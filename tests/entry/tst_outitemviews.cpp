/*
 * Drives the cutting-list widgets against a test database and compares what their models show with
 * what the tables hold. The helpers insert order lines and cutting-list rows directly with SQL, so
 * the rows exist before a view is asked for them. A test then points a view or the dock at line
 * ids, acts on it through its methods, mouse or keys, and reads back the model, the tables or
 * both. The database is set up once for all tests, while the tables are emptied and two orders put
 * back before each one.
 */
#include "autostockout.h"
#include "globalparam.h"
#include "outitemfilter.h"
#include "outitemmodel.h"
#include "outitempanel.h"
#include "outitemview.h"
#include "rowtest.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using namespace RowTest;

// The cutting-list view outside the order entry form, its keyword search and the cutting-list dock:
// which rows each search shows within which lines, deleting rows with their stock, the menu and the
// dock that follows the line selection only while it is visible.
class TestOutItemViews : public QObject {
    Q_OBJECT

    static int line(int orderId = 1)
    {
        // Returns the new line's id, which the tests pass to row() and to the views. The order id
        // must be one that init() stores: 1 by default, or 7 for the tests that work with stock.
        return insert("INSERT INTO `order_item` (`order_id`, `name`, `back`) VALUES (?, '门', 0)", { orderId });
    }

    // The bound values follow the column order of the statement, not the parameter order: total
    // comes third there, though it is the last parameter. Each row gets size 1200, count 2 and
    // colour 白, so a stock item meant to match must have that colour too.
    static int row(int itemId, const QString& name, const QString& note = QString(), const QString& spec = QString(),
        const QString& itemName = QString(), double total = 0)
    {
        return insert("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`, `note`, `color`, "
                      "`spec`, `item_name`, `stock_flag`) VALUES (?, ?, '1200', 2, ?, ?, '白', ?, ?, -1)",
            { itemId, name, total, note, spec, itemName });
    }

    // Reads column 2, the row's name, and sorts the result, so a comparison does not depend on the
    // order in which the model lists its rows. Expected lists must be written in the same order,
    // by character code: digits, Latin letters, then Chinese, as in 100%, O'Brien, 玻璃, 边框.
    static QStringList names(QAbstractItemModel* model)
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 2).data().toString();
        out.sort();
        return out;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        reloadGlobalParameters();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    // Qt Test calls this before every test function and, for a data-driven one, before every data
    // row, so nothing stored by one case reaches the next.
    void init()
    {
        for (const char* t : { "order", "order_item", "out_item", "inventory", "stock_out", "stock_out_item" })
            QVERIFY(exec(QString("DELETE FROM `%1`").arg(t)));
        // The orders the lines belong to.
        QVERIFY(exec("INSERT INTO `order` (`id`, `code`, `customer`, `money_cut`) VALUES (1, 'V-1', '张三', 0), "
                     "(7, 'V-7', '张三', 0)"));
        UserModel::currentUser()->loadByName(UserModel::superUserName());
    }

    void keywordSearch_data()
    {
        // Holds positions 0 to 2 rather than ids, because the lines get their ids only when the
        // test inserts them.
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("shown");
        // lines 0, 1 and 2; rows 玻璃 and 边框 on 0, O'Brien and 100% on 1, a_b on 2
        QTest::newRow("no lines") << QList<int> {} << "" << QStringList {};
        // An empty set of lines must show no rows, even where a stored row matches the keyword; it
        // does not mean a search over all lines.
        QTest::newRow("no lines, keyword") << QList<int> {} << "玻璃" << QStringList {};
        QTest::newRow("all rows of the lines")
            << QList<int> { 0, 1 } << "" << QStringList { "100%", "O'Brien", "玻璃", "边框" };
        QTest::newRow("name") << QList<int> { 0, 1 } << "玻璃" << QStringList { "玻璃" };
        QTest::newRow("note") << QList<int> { 0, 1 } << "钢化" << QStringList { "玻璃" };
        QTest::newRow("spec") << QList<int> { 0, 1 } << "60" << QStringList { "边框" };
        QTest::newRow("item name") << QList<int> { 0, 1 } << "框料" << QStringList { "边框" };
        QTest::newRow("quote") << QList<int> { 0, 1 } << "'" << QStringList { "O'Brien" };
        // As a LIKE wildcard, % would match all five rows, and _ in the next case would match
        // every name as well. One row in the result shows that the keyword is taken literally.
        QTest::newRow("percent is a character") << QList<int> { 0, 1, 2 } << "%" << QStringList { "100%" };
        QTest::newRow("underscore is a character") << QList<int> { 0, 1, 2 } << "_" << QStringList { "a_b" };
        QTest::newRow("outside the lines") << QList<int> { 0, 1 } << "a_b" << QStringList {};
        // The leading blank is part of the keyword, and no field holds a blank followed by 玻璃, so
        // a search that trimmed its text would fail here.
        QTest::newRow("blanks are searched") << QList<int> { 0, 1 } << " 玻璃" << QStringList {};
    }
    void keywordSearch()
    {
        QFETCH(QList<int>, lines);
        QFETCH(QString, keyword);
        QFETCH(QStringList, shown);
        const QList<int> ids { line(), line(), line() };
        row(ids[0], "玻璃", "钢化");
        row(ids[0], "边框", QString(), "60", "框料");
        row(ids[1], "O'Brien");
        row(ids[1], "100%");
        row(ids[2], "a_b");
        QList<int> kept;
        for (int i : lines)
            kept << ids[i];
        OutItemView view;
        QCOMPARE(view.model()->rowCount(), 0);
        QSignalSpy done(&view, &XTableView::filterDone);
        view.showOrderItems(kept);
        view.showFilterPanel();
        view.filterPanel()->leKeywords->setText(keyword);
        view.filterPanel()->pbFilter->click();
        // One signal comes from showOrderItems() and one from the click on the filter button;
        // opening the panel and setting its text must not filter.
        QCOMPARE(done.size(), 2);
        QCOMPARE(names(view.model()), shown);
    }

    void oneLineAndTheSearch()
    {
        const int a = line();
        const int b = line();
        row(a, "玻璃");
        row(b, "边框");
        OutItemView view;
        view.showOrderItems({ a, b });
        // Showing one line leaves the searched lines as they were...
        view.showByOrderItem(a);
        QCOMPARE(names(view.model()), QStringList { "玻璃" });
        // An empty keyword lifts the text condition only, so the rows of both lines come back.
        view.filterByKeywords(QString());
        // The parentheses keep the comma inside the braces from being read as a separator of macro
        // arguments.
        QCOMPARE(names(view.model()), (QStringList { "玻璃", "边框" }));
        // ...while the dock's way of showing a line makes it the one line searched.
        view.showOrderItem(b);
        QCOMPARE(names(view.model()), QStringList { "边框" });
        view.filterByKeywords(QString());
        QCOMPARE(names(view.model()), QStringList { "边框" });
        QCOMPARE(view.orderItemIds(), QList<int> { b });
    }

    void searchDock()
    {
        OutItemView view;
        view.showFilterPanel();
        OutItemFilter* dock = view.filterPanel();
        QVERIFY(dock->isFloating());
        QCOMPARE(dock->windowTitle(), QString("材料筛选"));
        QSignalSpy sent(dock, &OutItemFilter::needFilter);
        dock->leKeywords->setText(" 玻 ");
        QTest::keyClick(dock->leKeywords, Qt::Key_Return);
        dock->pbFilter->click();
        // Return in the keyword field and the button each send the search once, with the blanks
        // around the text kept.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).at(0).toString(), QString(" 玻 "));
        QCOMPARE(sent.at(1).at(0).toString(), QString(" 玻 "));
        view.showFilterPanel();
        // Asking for the panel again must give the same dock with its text still in it, not a new
        // empty one.
        QCOMPARE(view.filterPanel(), dock);
        QCOMPARE(dock->leKeywords->text(), QString(" 玻 "));

        // Hiding the view hides its search.
        view.show();
        QVERIFY(dock->isVisible());
        view.hide();
        QVERIFY(!dock->isVisible());
    }

    void contextMenu()
    {
        OutItemView view;
        QStringList texts;
        // The handler is set before the event is sent because the menu opens while the event is
        // handled. It copies the texts while the menu's actions exist, then closes the menu.
        DialogAnswer::handleNext<QMenu>([&texts](QMenu* menu) {
            for (QAction* action : menu->actions())
                texts << action->text();
            menu->close();
        });
        // Sent to the viewport, since a scroll area receives its context menu events there.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        QApplication::sendEvent(view.viewport(), &event);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(texts, (QStringList { "筛选", "导出Excel" }));
    }

    // Deleting rows gives back what the stock-out by metres took for them; without a current row
    // nothing happens and nothing is said.
    void deleteRowsGivesStockBack()
    {
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = true;
        // The item is counted in metres, and its name, spec and colour equal the item name, spec
        // and colour of the first two rows below. The third row names no item and takes nothing.
        insert("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `length`, `quantity`, `trash`, "
               "`price_in`, `price_out`, `waring_quantity`, `money`, `use_rate`) VALUES ('框料', '60', '白', '型材', "
               "'米', 6, 100, 0.3, 10, 12, 0, 1200, 1)");
        const int item = line(7);
        row(item, "边框", QString(), "60", "框料", 2400);
        row(item, "中梃", QString(), "60", "框料", 1000);
        row(item, "玻璃");
        QString error;
        QVERIFY2(AutoStockOut::stockOutOrder(7, "王", &error), qPrintable(error));
        // The totals are in millimetres: 2400 + 1000 = 3400, or 3.4 m, and 100 - 3.4 = 96.6.
        // QCOMPARE compares doubles with a small tolerance, so rounding in the sum does no harm.
        QCOMPARE(scalar("SELECT `quantity` FROM `inventory`").toDouble(), 96.6);

        OutItemView view;
        view.showOrderItem(item);
        // Nothing is current yet, so all three rows must stay.
        view.delRow();
        QCOMPARE(view.model()->rowCount(), 3);
        view.selectRow(0);
        // Select without Clear adds the second row to the selection that already holds the first,
        // so one delRow() has two rows to remove.
        view.selectionModel()->select(
            view.model()->index(1, 2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.delRow();
        QCOMPARE(names(view.model()), QStringList { "玻璃" });
        // Both amounts return, 96.6 + 2.4 + 1.0 = 100, and the check below sees that no stock-out
        // line is left for the deleted rows.
        QCOMPARE(scalar("SELECT `quantity` FROM `inventory`").toDouble(), 100.0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `stock_out_item`").toInt(), 0);

        // A blank row joins the line shown.
        view.addRow();
        QCOMPARE(view.model()->rowCount(), 2);
        // Counted in the table as well as in the model: the blank row must be stored under the
        // line's id, beside 玻璃.
        QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item` WHERE `order_item_id` = ?", { item }).toInt(), 2);
        // The switch is a global that outlives this test, so it is turned off again for the ones
        // that follow.
        g_auto_stock_by_meter = false;
    }

    // The list outside the order form shows rows; a cell typed there would change a row without its line's
    // save, and so without the stock its pieces take: no cell opens for typing, and nothing is stored.
    void cellsAreShownNotTyped()
    {
        const int item = line(7);
        const int id = row(item, "边框", QString(), "60", "框料", 2400);
        OutItemView view;
        view.showByOrderItem(item);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Size, count, total and item name, the same fields the query at the end reads back.
        for (int column : { 3, 5, 6, 10 }) {
            const QModelIndex cell = view.model()->index(0, column);
            view.setCurrentIndex(cell);
            QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(cell).center());
            QTest::keyClick(&view, Qt::Key_F2);
            QTest::keyClicks(&view, "9");
            QTest::keyClick(&view, Qt::Key_Return);
            // An open cell editor would be a child of the viewport, a line edit for text or a spin
            // box for numbers, so both kinds are looked for after a double-click, F2 and typing.
            QVERIFY(!view.viewport()->findChild<QLineEdit*>());
            QVERIFY(!view.viewport()->findChild<QAbstractSpinBox*>());
        }
        QCOMPARE(rows("SELECT `size`, `count`, `total`, `item_name` FROM `out_item` WHERE `id` = ?", { id }),
            QStringList { "1200|2|2400|框料" });
    }

    // The dock keeps the line selected while it was hidden and lists it once shown, follows the selection
    // while visible, and never shows its buttons.
    void dockFollowsWhileVisible()
    {
        const int a = line();
        const int b = line();
        row(a, "玻璃");
        row(b, "边框");
        QMainWindow window;
        // The window owns the dock and deletes it, so the test does not.
        auto* dock = new OutItemPanel(&window);
        window.addDockWidget(Qt::BottomDockWidgetArea, dock);
        QCOMPARE(dock->windowTitle(), QString("材料列表"));
        // Hidden explicitly before the window is shown, because showing a window also shows the
        // children that were not hidden.
        dock->hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        dock->populate(a);
        // The line is only remembered at this point; its rows must not be read until the dock is
        // shown.
        QCOMPARE(dock->view->model()->rowCount(), 0);
        dock->show();
        // The rows come from the list's own thread.
        QVERIFY(TestSupport::waitForList(dock->view->model()));
        QCOMPARE(names(dock->view->model()), QStringList { "玻璃" });
        dock->populate(b);
        QVERIFY(TestSupport::waitForList(dock->view->model()));
        QCOMPARE(names(dock->view->model()), QStringList { "边框" });
        // Checked while the dock is visible, since a button in a hidden dock reports itself as not
        // visible anyway.
        for (QToolButton* button : { dock->tbAdd, dock->tbEdit, dock->tbDel })
            QVERIFY(!button->isVisible());
        // A new line without rows must empty the list instead of leaving 边框 from the line before.
        dock->populate(line());
        QVERIFY(TestSupport::waitForList(dock->view->model()));
        QCOMPARE(dock->view->model()->rowCount(), 0);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestOutItemViews)
#include "tst_outitemviews.moc"
