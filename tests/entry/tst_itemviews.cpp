/*
 * Runs the order line list and the docks around it against stored orders and checks what is shown,
 * deleted, printed or announced. Test data comes from small insert helpers, and most expectations
 * are read back from the tables with scalar() and count(). Lists read rows outside the window's
 * thread, so a test waits with linesRead() or waitForList() before it looks at them. Answers to
 * dialogs are queued before the call that opens the dialog. The logged-in user and the stock
 * settings are global, so init() sets them again before each test.
 */
#include "autostockout.h"
#include "autostockutil.h"
#include "designbox.h"
#include "excelhelper.h"
#include "extcostdlg.h"
#include "extcostmodel.h"
#include "globalparam.h"
#include "orderform.h"
#include "orderitemfilter.h"
#include "orderitemmodel.h"
#include "orderitempanel.h"
#include "orderitempicpanel.h"
#include "orderitemview.h"
#include "ordermodel.h"
#include "rowtest.h"
#include "statementlog.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace RowTest;

// The order line list, its search dock, the line dock and the picture dock, against stored orders:
// which lines each filter shows, deleting a line with everything on it, the additional costs'
// recomputation, printing requests, privileges, and tiles and rows agreeing on lines.
class TestItemViews : public QObject {
    Q_OBJECT

    static void loginAs(const QString& name) { UserModel::currentUser()->loadByName(name); }

    // A list of orders' lines, or a search, reads its rows off the window's thread: the list fills when they come.
    static bool linesRead(const OrderItemView& view)
    {
        // qWaitFor keeps the event loop running while it waits, which the hand-over of rows from
        // another thread needs. A read that is not done within 60 seconds gives false and fails
        // the caller's check.
        return QTest::qWaitFor([&view] { return !view.isReadingRows(); }, 60000);
    }

    // The default condition "1" holds for any row, so it counts the whole table. Table and
    // condition become part of the statement text; callers pass names and conditions written in
    // the test.
    static int count(const char* table, const QString& where = "1")
    {
        return scalar(QString("SELECT COUNT(*) FROM `%1` WHERE %2").arg(table, where)).toInt();
    }

    // Sums and payment state start at 0, so a later 300 or 120 can only come from a recomputation.
    // The user stays unset unless a test is about who owns the order.
    static int order(const QString& code, const QString& user = QString())
    {
        return insert("INSERT INTO `order` (`code`, `customer`, `order_date`, `user`, `money_sum`, `money_get`, "
                      "`money_cut`, `pay_status`) VALUES (?, '张三', '2026-03-05', ?, 0, 0, 0, 0)",
            { code, user });
    }

    // Price and money are independent here: the money is stored as given and not worked out from a
    // price. A test on order sums therefore has to pass the money itself.
    static int line(int orderId, const QString& name, double price = 10, int back = 0, double money = 0,
        const QString& spec = QString())
    {
        return insert("INSERT INTO `order_item` (`order_id`, `name`, `code`, `spec`, `price`, `money`, `back`) "
                      "VALUES (?, ?, '', ?, ?, ?, ?)",
            { orderId, name, spec, price, money, back });
    }

    // Writes the door and its extra row together, so the delete test can see that both go. The
    // design id is stored as given and need not belong to a stored design.
    static int door(int itemId, int designId)
    {
        const int id = insert(
            "INSERT INTO `door` (`order_item_id`, `design_id`, `count`) VALUES (?, ?, 1)", { itemId, designId });
        insert("INSERT INTO `door_ext` (`door_id`, `color`) VALUES (?, '白')", { id });
        return id;
    }

    // Creates a design whose name a picture tile can show.
    static int design(const QString& name)
    {
        return insert("INSERT INTO `design` (`name`, `group`, `priority`) VALUES (?, '平开门', 1)", { name });
    }

    // Reads the names from column 2 and sorts them, so expectations do not depend on the list's
    // order. They must be written in sorted order themselves: digits first, then capitals, then
    // small letters, as in "100%门", "O'Brien门", "a_b".
    static QStringList shownNames(QAbstractItemModel* model)
    {
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 2).data().toString();
        names.sort();
        return names;
    }

    // Selects whole rows in the order given, on top of each other. That order matters to
    // printRequests(), which expects the ids back in it.
    static void selectRows(QAbstractItemView* view, const QList<int>& rows)
    {
        view->clearSelection();
        for (int row : rows)
            view->selectionModel()->select(
                view->model()->index(row, 2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Makes the last given row current without touching the selection just built; a plain
        // setCurrentIndex on the view could replace it.
        if (!rows.isEmpty())
            view->selectionModel()->setCurrentIndex(
                view->model()->index(rows.last(), 2), QItemSelectionModel::NoUpdate);
    }

    // Creates an account with a role of its own that holds exactly the given privileges. Leftovers
    // of the same name go first, since init() does not empty the account tables and several tests
    // use "clerk".
    static void makeAccount(const QString& name, const QStringList& privileges)
    {
        const QString role = name + "_role";
        exec("DELETE FROM `user` WHERE `username` = ?", { name });
        // Must run before the role is deleted: the subquery finds the role's id by its name, and
        // without the role the old privileges would stay behind.
        exec("DELETE FROM `privilege` WHERE `role_id` IN (SELECT `id` FROM `role` WHERE `role` = ?)", { role });
        exec("DELETE FROM `role` WHERE `role` = ?", { role });
        const int roleId = insert("INSERT INTO `role` (`role`) VALUES (?)", { role });
        for (const QString& p : privileges)
            exec("INSERT INTO `privilege` (`role_id`, `name`) VALUES (?, ?)", { roleId, p });
        // The user row points to the role by name, while the privileges above point to it by id.
        exec("INSERT INTO `user` (`username`, `role`) VALUES (?, ?)", { name, role });
    }

private slots:
    // Besides the database, the lists and docks need the global parameters, and the program folder
    // has to exist before any window is built.
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        reloadGlobalParameters();
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Fails the test whose expected dialog did not appear, so a queued answer cannot reach a
    // dialog of the next test.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void init()
    {
        for (const char* t : { "order", "order_item", "door", "door_ext", "out_item", "step_item", "ext_cost", "pay",
                 "inventory", "inventory_left", "stock_out", "stock_out_item", "design" })
            QVERIFY(exec(QString("DELETE FROM `%1`").arg(t)));
        // The stock-out in the delete tests depends on these two settings, so they are fixed here
        // and not taken from the loaded parameters.
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = false;
        // Some tests end while logged in as "worker" or "clerk". Going back to the super user
        // keeps their missing privileges out of the next test.
        loginAs(UserModel::superUserName());
    }

    void filtersByOrders_data()
    {
        // The first column picks the call: filterByOrders with a list, or filterBySelectedOrders
        // with a current order and a selection. Numbers are positions among the three orders of
        // the test; with a list the current order is not used, hence -1.
        QTest::addColumn<bool>("byList");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("names");
        // orders 0, 1, 2 stand for A (lines a1, a2), B (b1) and C (c1)
        QTest::newRow("list of none") << true << -1 << QList<int> {} << QStringList {};
        QTest::newRow("list of two") << true << -1 << QList<int> { 0, 1 } << QStringList { "a1", "a2", "b1" };
        QTest::newRow("current alone") << false << 0 << QList<int> { 0 } << QStringList { "a1", "a2" };
        // With an empty selection the current order stands in, so the list does not turn empty.
        QTest::newRow("nothing selected") << false << 0 << QList<int> {} << QStringList { "a1", "a2" };
        // A selection wins over the current order: A is current but not selected, so its lines are
        // missing.
        QTest::newRow("selection without current") << false << 0 << QList<int> { 1, 2 } << QStringList { "b1", "c1" };
    }
    // The number columns fit the lines shown: a money of 7234.5 is not cut to "7…".
    void numberColumnsFitTheLinesShown()
    {
        // Uses numbers with nine and ten characters, wide enough that a column of a fixed narrow
        // width would cut them.
        const int id = order("M");
        line(id, "大门", 1234567.25, 0, 7234567.5);
        OrderItemView view;
        view.filterByOrders({ id });
        QVERIFY(linesRead(view));
        QCOMPARE(view.model()->rowCount(), 1);
        for (int column : { 8, 9 }) {
            const QModelIndex cell = view.model()->index(0, column);
            const QString text = cell.data(Qt::DisplayRole).toString();
            // Makes sure that the cell shows the number in full digits, for instance not in
            // exponent form, before its width is measured. Either number is accepted in either
            // column.
            QVERIFY2(text.startsWith("7234567") || text.startsWith("1234567"), qPrintable(text));
            // Measures the text with the view's own font, so the check holds on machines with
            // different fonts.
            QVERIFY2(view.columnWidth(column) >= view.fontMetrics().horizontalAdvance(text), qPrintable(text));
        }
    }

    // Every column the list exports has its caption, so the file says what each column holds.
    void exportedColumnsHaveCaptions()
    {
        // One line is enough: the point is the caption row, which is compared with the columns the
        // view shows.
        const int id = order("E");
        line(id, "大门", 12.5, 0, 25);
        OrderItemView view;
        view.filterByOrders({ id });
        QVERIFY(linesRead(view));
        QCOMPARE(view.model()->rowCount(), 1);
        QTemporaryDir dir;
        const QString path = dir.filePath("lines.xls");
        QVERIFY(ExcelHelper::exportView(&view, path, true));
        QList<QStringList> rows;
        // With false the reader hands over the caption row too, so one line gives two rows.
        // longListReadAsScrolled() passes true and gets the data rows alone.
        QVERIFY(ExcelHelper::readRows(path, false, [&](const QStringList& cells) {
            rows << cells;
            return true;
        }));
        QCOMPARE(rows.size(), 2);
        int shown = 0;
        // Counts the columns that are not hidden. The export has to leave out hidden ones, so the
        // caption row must have exactly this length.
        for (int c = 0; c < view.model()->columnCount(); ++c)
            shown += view.isColumnHidden(c) ? 0 : 1;
        QCOMPARE(rows.at(0).size(), shown);
        for (int c = 0; c < rows.at(0).size(); ++c)
            QVERIFY2(!rows.at(0).at(c).trimmed().isEmpty(), qPrintable(QString("column %1 has no caption").arg(c + 1)));
        QCOMPARE(rows.at(0).last(), QString("打印次数"));
    }

    // A list of more lines than a page reads them as it is scrolled; what needs every line (the ids, the
    // export, the line found by its id) still gets every one, whichever way the list was filtered.
    void longListReadAsScrolled_data()
    {
        // Names the way the list is filtered; the test turns each name into its own call. Paging
        // has to work the same for these five.
        QTest::addColumn<QString>("filter");
        QTest::newRow("the orders' ids") << "ids";
        QTest::newRow("the orders' condition") << "condition";
        QTest::newRow("every order") << "every";
        QTest::newRow("the search dock") << "search";
        QTest::newRow("the selected order") << "selected";
    }
    void longListReadAsScrolled()
    {
        QFETCH(QString, filter);
        const int id = order("L");
        // The number also stands in the name of the sequence table below. Both have to change
        // together, or the count check right after the insert fails.
        const int lines = 700;
        // seq_1_to_700 is a virtual table of MariaDB's Sequence engine that yields the numbers 1
        // to 700, so one statement creates the lines without a loop of inserts.
        exec("INSERT INTO `order_item` (`order_id`, `name`, `code`, `spec`, `price`, `money`) "
             "SELECT ?, CONCAT('line ', `seq`), '', '1000x900(1)', 10, 10 FROM `seq_1_to_700`",
            { id });
        QCOMPARE(count("order_item", QString("`order_id` = %1").arg(id)), lines);
        OrderItemView view;
        // A small shown window has room for a few rows, so the view has no reason of its own to
        // ask for the whole list.
        view.resize(500, 300);
        view.show();
        // The condition of filterByOrderCondition is about orders, here their code, and an empty
        // one means every order. doFilter takes a condition on the lines. The tables hold this one
        // order, so each way should find the same 700 lines.
        if (filter == "ids")
            view.filterByOrders({ id });
        else if (filter == "condition")
            view.filterByOrderCondition(QString("`code` = 'L'"));
        else if (filter == "every")
            view.filterByOrderCondition(QString());
        else if (filter == "search")
            view.doFilter(QString("`order_id` = %1 AND `name` LIKE 'line %'").arg(id));
        else
            view.filterBySelectedOrders(id, {});
        QVERIFY(linesRead(view));
        QAbstractItemModel* model = view.model();
        // Some rows but not all of them: the first page has come and the rest is still unread.
        // Otherwise the checks below would prove nothing about paging.
        QVERIFY2(model->rowCount() > 0 && model->rowCount() < lines, qPrintable(QString::number(model->rowCount())));
        // The ids must be complete although the model holds fewer rows at this moment.
        QCOMPARE(view.getAllIds().size(), lines);
        // Lines get rising ids, so the highest belongs to the last one. Its row is 699, far behind
        // the first page, and the view has to read up to there to name it.
        const int last = scalar("SELECT MAX(`id`) FROM `order_item`").toInt();
        QCOMPARE(view.rowOfItem(last), lines - 1);

        // A fresh list is needed, because finding the last line has already made the first one
        // read on.
        OrderItemView scrolled;
        scrolled.resize(500, 300);
        scrolled.show();
        scrolled.filterByOrders({ id });
        QVERIFY(linesRead(scrolled));
        const int first = scrolled.model()->rowCount();
        QVERIFY(first < lines);
        QScrollBar* bar = scrolled.verticalScrollBar();
        // Each new page moves the end of the scroll bar further down, so the bar is pushed to its
        // maximum again on each try until the 700 rows are there.
        QVERIFY(QTest::qWaitFor(
            [&] {
                bar->setValue(bar->maximum());
                return scrolled.model()->rowCount() == lines;
            },
            60000));

        QTemporaryDir dir;
        const QString path = dir.filePath("lines.xls");
        // This list is neither shown nor scrolled, so nothing but the export itself can bring in
        // the missing rows.
        OrderItemView exported;
        exported.filterByOrders({ id });
        QVERIFY(linesRead(exported));
        QVERIFY(exported.model()->rowCount() < lines);
        QVERIFY(ExcelHelper::exportView(&exported, path, true));
        int rows = 0;
        QVERIFY(ExcelHelper::readRows(path, true, [&](const QStringList&) {
            ++rows;
            return true;
        }));
        // Counted in the file, not in the model: an export of the loaded page alone would end up
        // below 700.
        QCOMPARE(rows, lines);
    }

    // A list filtered again before the rows of its last filter came shows the rows of the later filter
    // only, whether that one is read on the list's own thread or here.
    void laterListDropsEarlierPage_data()
    {
        // Decides whether the second filter is also read in the background or straight away by
        // filterByOrder.
        QTest::addColumn<bool>("laterInBackground");
        QTest::newRow("later read in background") << true;
        QTest::newRow("later read at once") << false;
    }
    void laterListDropsEarlierPage()
    {
        QFETCH(bool, laterInBackground);
        const int a = order("A");
        const int b = order("B");
        line(a, "a1");
        line(a, "a2");
        line(b, "b1");
        OrderItemView view;
        // Connected before the first filter, so no announcement of rows can slip past it.
        QSignalSpy read(view.itemModel(), &XSqlTabelModel::rowsRead);
        // Not waited for on purpose: the next filter has to overtake this read while it is under
        // way.
        view.filterByOrders({ a });
        if (laterInBackground)
            view.filterByOrders({ b });
        else
            view.filterByOrder(b);
        QVERIFY(linesRead(view));
        QCOMPARE(shownNames(view.model()), QStringList { "b1" });
        // Just the later background read is announced. The dropped one sends no signal, and the
        // direct read of filterByOrder sends none either, hence 1 or 0.
        QCOMPARE(read.size(), laterInBackground ? 1 : 0);
        // The lines are handed over in the order they were asked for: once a read asked for later has come,
        // nothing of the earlier filter can come after it.
        view.filterByOrders({ b });
        QVERIFY(linesRead(view));
        // One more background read adds exactly one announcement, so the dropped read has not come
        // in late either.
        QCOMPARE(read.size(), laterInBackground ? 2 : 1);
        QCOMPARE(shownNames(view.model()), QStringList { "b1" });
    }

    // Shows the lines of three orders by one of the two calls, then checks that the search dock
    // stays within them until a blank search lifts that limit.
    void filtersByOrders()
    {
        QFETCH(bool, byList);
        QFETCH(int, current);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, names);
        const QList<int> orders { order("A"), order("B"), order("C") };
        line(orders[0], "a1");
        line(orders[0], "a2");
        line(orders[1], "b1");
        line(orders[2], "c1");
        // Turns the positions of the data row into the ids the database gave out in this run.
        QList<int> ids;
        for (int i : selected)
            ids << orders[i];
        OrderItemView view;
        // A new list shows nothing until it is filtered.
        QCOMPARE(view.model()->rowCount(), 0);
        QSignalSpy done(&view, &XTableView::filterDone);
        if (byList) {
            view.filterByOrders(ids);
            // filterDone has been sent by the time the call returns. It is checked before the
            // wait, so it does not mean that the rows are there.
            QCOMPARE(done.size(), 1);
            QVERIFY(linesRead(view));
        } else {
            view.filterBySelectedOrders(orders[current], ids);
            QVERIFY(TestSupport::waitForList(view.model()));
            // The current order is remembered even when the selection leaves it out, as in the
            // last data row.
            QCOMPARE(view.currentOrderId(), orders[current]);
        }
        QCOMPARE(shownNames(view.model()), names);
        QCOMPARE(view.getAllIds().size(), names.size());

        // The search dock keeps to the orders shown.
        view.showFilterPanel();
        QVERIFY(view.filterPanel()->isFloating());
        // With its default fields the dock must not change what is shown: the lines cost 10 each,
        // well within the default price range. For the list of no orders it has to go on finding
        // nothing.
        view.filterPanel()->pbFilter->click();
        QVERIFY(linesRead(view));
        QCOMPARE(shownNames(view.model()), names);
        // A search of blanks counts as no condition and also drops the limit to the shown orders,
        // so the four lines of the three orders appear.
        view.doFilter("   ");
        QVERIFY(linesRead(view));
        QCOMPARE(view.model()->rowCount(), 4);
    }

    void searchDock_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("rework");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // The expected names are given sorted. The single entry "refused" is a marker and not a
        // name: the test then expects a message and no search.
        QTest::addColumn<QStringList>("names");
        const QString all = "all";
        // The line named "big" costs 1234567.5 and falls outside the default upper bound of
        // 999999, so three of the order's four lines are found.
        QTest::newRow("defaults") << "" << all << "0"
                                  << "999999" << QStringList { "100%门", "O'Brien门", "a_b" };
        // The apostrophe has to be escaped, or it would end the text in the statement.
        QTest::newRow("quote") << "O'Brien" << all << "0"
                               << "999999" << QStringList { "O'Brien门" };
        // In a LIKE pattern a bare percent sign matches any text and would find every line in the
        // price range. Escaped, it finds the one name that contains it.
        QTest::newRow("percent is a character") << "%" << all << "0"
                                                << "999999" << QStringList { "100%门" };
        // An unescaped underscore stands for any single character and would match each non-empty
        // name; escaped, it finds "a_b".
        QTest::newRow("underscore is a character") << "_" << all << "0"
                                                   << "999999" << QStringList { "a_b" };
        // No name has a blank before that character. If the keyword were trimmed, two lines would
        // be found.
        QTest::newRow("blanks kept") << " 门" << all << "0"
                                     << "999999" << QStringList {};
        // The keyword is looked for in the spec as well as in the name; "a_b" has the spec
        // 2000x900.
        QTest::newRow("in the spec") << "2000x" << all << "0"
                                     << "999999" << QStringList { "a_b" };
        // Both bounds are inclusive, so equal bounds find exactly that price.
        QTest::newRow("exact price") << "" << all << "12.5"
                                     << "12.5" << QStringList { "O'Brien门" };
        // With six significant digits the bound would become 1234570 and miss the line that costs
        // 1234567.5.
        QTest::newRow("bound at full value") << "" << all << "1234567.5"
                                             << "1234567.5" << QStringList { "big" };
        // An empty upper bound reads as 0, not as no limit. From 0 to 0 leaves the one line whose
        // price is 0.
        QTest::newRow("empty upper bound") << "" << all << "0"
                                           << "" << QStringList { "a_b" };
        // The bounds are not swapped: a range from 20 to 10 is accepted and finds nothing.
        QTest::newRow("reversed range") << "" << all << "20"
                                        << "10" << QStringList {};
        // A bound that is no number is refused naming its field: nothing is filtered, never by a bound of 0.
        QTest::newRow("not a number is refused") << "" << all << "1) OR (1=1"
                                                 << "0" << QStringList { "refused" };
        // The lower bound is fine here, so the message has to name the upper field's text.
        QTest::newRow("a word as the upper bound") << "" << all << "0"
                                                   << "九十" << QStringList { "refused" };
        QTest::newRow("rework") << ""
                                << "yes"
                                << "0"
                                << "999999" << QStringList { "100%门" };
        QTest::newRow("no rework") << ""
                                   << "no"
                                   << "0"
                                   << "999999" << QStringList { "O'Brien门", "a_b" };
    }
    // Fills the dock as a user would and clicks one of the rework buttons, which sends the search
    // by itself.
    void searchDock()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, rework);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, names);
        const int a = order("A");
        line(a, "O'Brien门", 12.5);
        line(a, "100%门", 99, 1);
        line(a, "a_b", 0, 0, 0, "2000x900");
        line(a, "big", 1234567.5);
        // Another order's line matches every keyword but is never found.
        line(order("B"), "O'Brien门 100%门 a_b 2000x", 12.5);
        OrderItemView view;
        // Limits the dock to order A. The other order's line would match several rows of the data
        // if this limit were lost.
        view.filterBySelectedOrders(a, { a });
        QVERIFY(TestSupport::waitForList(view.model()));
        view.showFilterPanel();
        OrderItemFilter* dock = view.filterPanel();
        dock->leKeywords->setText(keyword);
        dock->lePriceFrom->setText(from);
        dock->lePriceTo->setText(to);
        QSignalSpy sent(dock, &OrderItemFilter::needFilter);
        QRadioButton* button = rework == "yes" ? dock->rbBackYes : rework == "no" ? dock->rbBackNo : dock->rbBackAll;
        // For a refused bound the answer is queued first, since the message box opens during the
        // click. The expected text is the bound that is not "0": the lower one in the first such
        // row, the upper one in the second.
        if (names == QStringList { "refused" }) {
            DialogAnswer::press(QStringLiteral("确定"));
            button->click();
            QVERIFY2(DialogAnswer::lastText().contains(QStringLiteral("不是数字:") + (from == "0" ? to : from)),
                qPrintable(DialogAnswer::lastText()));
            // The refusal happens before anything is sent, so the list keeps its rows.
            QCOMPARE(sent.size(), 0);
            return;
        }
        button->click();
        // One click sends one search, although changing the button also toggles another one of the
        // group.
        QCOMPARE(sent.size(), 1);
        QVERIFY(linesRead(view));
        QCOMPARE(shownNames(view.model()), names);
    }

    // Fixes the exact condition text the dock sends, blanks included, without a list attached.
    void searchDockSends()
    {
        OrderItemFilter dock;
        QSignalSpy sent(&dock, &OrderItemFilter::needFilter);
        dock.pbFilter->click();
        QCOMPARE(sent.size(), 1);
        // An empty order list finds nothing; defaults start with the price range.
        QCOMPARE(
            sent.at(0).at(0).toString(), QString(" ( `price` >= 0  AND `price` <= 999999 ) AND order_id IN ( -1 )"));
        // The list normally hands over the shown orders. Once there are ids, they take the place
        // of the -1 that matches no order.
        dock.orderIds = { 3, 7 };
        dock.rbBackNo->setChecked(true);
        QTest::keyClick(dock.leKeywords, Qt::Key_Return);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).at(0).toString(),
            QString(" ( `price` >= 0  AND `price` <= 999999 ) AND back <= 0 AND  order_id IN ( 3,7 )"));
        QTest::keyClick(dock.lePriceFrom, Qt::Key_Return);
        QTest::keyClick(dock.lePriceTo, Qt::Key_Return);
        dock.rbBackNo->click();
        // Two Returns in the price fields and a click on the already checked button add a single
        // search between them.
        QCOMPARE(sent.size(), 3);
    }

    // Deleting a line takes out its door data, cutting list, steps and stock-out, gives back the bar
    // and the leftover it used, and leaves the order's money at what the remaining line is worth.
    void deleteGivesEverythingBack()
    {
        const int a = order("A");
        // The two lines are worth 300 and 200, so the order's sum after the delete tells which of
        // them was counted.
        const int kept = line(a, "留下", 10, 0, 300);
        const int gone = line(a, "删除", 10, 0, 200);
        door(gone, -1);
        exec("INSERT INTO `step_item` (`order_item_id`, `name`) VALUES (?, '下料')", { gone });
        // A stock of 100 bars, each 6 long. The cut below takes one of them, so 99 and back to 100
        // are easy to follow.
        const int item = insert("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `length`, "
                                "`quantity`, `trash`, `price_in`, `price_out`, `waring_quantity`, `money`, `use_rate`) "
                                "VALUES ('框料', '60', '白', '型材', '支', 6, 100, 0.3, 10, 12, 0, 1200, 1)");
        // A leftover 2.5 long of the same material, which the cutting plan is expected to use
        // before it starts another bar.
        const int piece = insert("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, `color`, `unit`, "
                                 "`length`, `length_left`, `left_date`, `trash`) VALUES (?, '框料', '60', '白', '支', "
                                 "6, 2.5, '2026-01-05', 0.3)",
            { item });
        // Six pieces of 1.2 are needed. The leftover yields two, using 2.4 of 2.5, and the other
        // four take 4.8 of one 6 long bar. The plan thus touches both stores that the delete has
        // to give back.
        const QString plan = AutoStockUtil::materialPlan("框料", "60", "白", 1.2, 6);
        QVERIFY(
            exec("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`, `note`, `color`, "
                 "`spec`, `item_name`, `stock_flag`) VALUES (?, '边框', '1200', 6, 7200, ?, '白', '60', '框料', -1)",
                { gone, plan }));
        QVERIFY(AutoStockOut::stockOutOrderItem(gone, "王"));
        QCOMPARE(scalar("SELECT `quantity` FROM `inventory`").toDouble(), 99.0);
        // An invalid value means that no length can be read under this id any more: the stock-out
        // has taken the leftover.
        QVERIFY(!scalar("SELECT `length_left` FROM `inventory_left` WHERE `id` = ?", { piece }).isValid());

        OrderItemView view;
        view.filterBySelectedOrders(a, { a });
        QVERIFY(TestSupport::waitForList(view.model()));
        // Finds the row by the line's id, so the test cannot delete the wrong line if the list is
        // ordered another way.
        view.setCurrentIndex(view.model()->index(view.rowOfItem(gone), 2));
        // Queued before del(), because the question box blocks that call until it is answered.
        DialogAnswer::press("是(Y)");
        view.del();
        QCOMPARE(view.model()->rowCount(), 1);
        for (const char* table : { "out_item", "door", "step_item", "stock_out" })
            QCOMPARE(count(table), 0);
        QCOMPARE(count("door_ext"), 0);
        QCOMPARE(count("stock_out_item"), 0);
        QCOMPARE(count("order_item"), 1);
        // The bar is back in stock, so the delete has undone the stock-out and not merely removed
        // its records.
        QCOMPARE(scalar("SELECT `quantity` FROM `inventory`").toDouble(), 100.0);
        // The leftover is back under its old id with its old length. The count after it rules out
        // a second copy.
        QCOMPARE(scalar("SELECT `length_left` FROM `inventory_left` WHERE `id` = ?", { piece }).toDouble(), 2.5);
        QCOMPARE(count("inventory_left"), 1);
        // The sum was 0 when the order was inserted, so 300 shows a recomputation from the
        // remaining line.
        QCOMPARE(scalar("SELECT `money_sum` FROM `order` WHERE `id` = ?", { a }).toDouble(), 300.0);
        QCOMPARE(view.getAllIds(), QList<int> { kept });
    }

    // A part that the server refuses half-way stores nothing: the stock stays taken, the line stays.
    void deleteFailureChangesNothing()
    {
        // Sets up the same kind of line as the test before, but lets the server refuse one of the
        // deletes, so the steps done earlier have to be rolled back.
        const int a = order("A");
        const int gone = line(a, "删除", 10, 0, 200);
        door(gone, -1);
        const int item = insert("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `length`, "
                                "`quantity`, `trash`, `price_in`, `price_out`, `waring_quantity`, `money`, `use_rate`) "
                                "VALUES ('框料', '60', '白', '型材', '支', 6, 100, 0.3, 10, 12, 0, 1200, 1)");
        QVERIFY(item > 0);
        // The plan text asks for one whole bar of length 6, which is why the stock stands at 99
        // after the stock-out.
        QVERIFY(exec("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`, `note`, `color`, "
                     "`spec`, `item_name`, `stock_flag`) VALUES (?, '边框', '1200', 2, 2400, '整6*1', '白', '60', "
                     "'框料', -1)",
            { gone }));
        QVERIFY(AutoStockOut::stockOutOrderItem(gone, "王"));
        // Refuses just the delete of the door. The stock-out and the other tables would go through
        // on their own, which makes a missing rollback visible.
        QVERIFY(exec("CREATE TRIGGER `refuse_door_delete` BEFORE DELETE ON `door` FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
        OrderItemView view;
        view.filterBySelectedOrders(a, { a });
        QVERIFY(TestSupport::waitForList(view.model()));
        view.setCurrentIndex(view.model()->index(0, 2));
        // Two windows come one after the other: the question, answered with yes, and then the
        // failure message. The answers are queued in that order.
        DialogAnswer::press("是(Y)");
        DialogAnswer::press("确定");
        view.del();
        // Keeps the text and drops the trigger before any check can leave the function, so later
        // tests can delete doors again.
        const QString message = DialogAnswer::lastText();
        QVERIFY(exec("DROP TRIGGER `refuse_door_delete`"));
        QVERIFY2(message.startsWith(QString("删除失败\n数据库出错,没有保存任何内容。")), qPrintable(message));
        QCOMPARE(count("order_item"), 1);
        QCOMPARE(count("out_item"), 1);
        QCOMPARE(count("door"), 1);
        QCOMPARE(count("stock_out"), 1);
        QCOMPARE(count("stock_out_item"), 1);
        // Still 99: the bar given back during the failed delete was taken again by the rollback.
        QCOMPARE(scalar("SELECT `quantity` FROM `inventory`").toDouble(), 99.0);
        // The list must not drop the row ahead of the database.
        QCOMPARE(view.model()->rowCount(), 1);
    }

    // Goes through three reasons why nothing is deleted: no current row, the user says no, and the
    // order belongs to somebody else.
    void deleteRefusals()
    {
        makeAccount("worker", {});
        const int a = order("A", "boss");
        line(a, "门");
        OrderItemView view;
        view.filterBySelectedOrders(a, { a });
        QVERIFY(TestSupport::waitForList(view.model()));

        // Without a current row a message comes in place of the question, so its title and text
        // are checked inside the handler while the box is open.
        DialogAnswer::handleNext<QMessageBox>([](QMessageBox* box) {
            QCOMPARE(box->windowTitle(), QString("删除！"));
            QCOMPARE(box->text(), QString("请选择需要删除的行。"));
            box->accept();
        });
        view.del();
        QVERIFY(DialogAnswer::settled());

        view.setCurrentIndex(view.model()->index(0, 2));
        DialogAnswer::press("否(N)");
        view.del();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(count("order_item"), 1);

        loginAs("worker");
        // The ownership is checked after the question, so the user first confirms and then gets
        // the refusal. Both answers have to be queued.
        DialogAnswer::press("是(Y)");
        DialogAnswer::press("确定");
        view.del();
        QCOMPARE(DialogAnswer::lastTitle(), QString("没有权限"));
        // The message names the logged-in user, not the order's owner.
        QCOMPARE(DialogAnswer::lastText(), QString("改订单不属于 worker,不能操作"));
        QCOMPARE(count("order_item"), 1);
    }

    // After the additional costs dialog the order's total and payment state come from the stored lines,
    // costs and payments.
    void extCostRecomputesTheOrder()
    {
        // The order is inserted with its sums at 0. A line worth 100 and a payment of 60 are what
        // the recomputation has to find.
        const int a = order("A");
        line(a, "门", 10, 0, 100);
        exec("INSERT INTO `pay` (`order_id`, `pay_money`) VALUES (?, 60)", { a });
        OrderItemView view;
        view.filterBySelectedOrders(a, { a });
        QVERIFY(TestSupport::waitForList(view.model()));
        view.setCurrentIndex(view.model()->index(0, 2));
        DialogAnswer::handleNext<ExtCostDlg>([a](ExtCostDlg* dialog) {
            // Stored through the dialog's own save, which keeps the order's money with the costs.
            ExtCostModel cost(-1);
            cost.order_id = a;
            cost.name = QStringLiteral("安装");
            cost.money = 20;
            QVERIFY(ExtCostModel::saveAll(a, { &cost }));
            // The dialog is left through reject, and the order's money must be right all the same,
            // since the cost is already stored.
            dialog->reject();
        });
        view.extCost();
        QVERIFY(DialogAnswer::settled());
        // 100 for the line plus 20 for the cost makes 120. Paid is 60, and 60 / 120 gives the
        // payment state of 0.5.
        QCOMPARE(scalar("SELECT `money_sum` FROM `order` WHERE `id` = ?", { a }).toDouble(), 120.0);
        QCOMPARE(scalar("SELECT `money_get` FROM `order` WHERE `id` = ?", { a }).toDouble(), 60.0);
        QCOMPARE(scalar("SELECT `pay_status` FROM `order` WHERE `id` = ?", { a }).toDouble(), 0.5);

        // Without the privilege a message comes and no cost dialog. No handler is queued for one,
        // just the answer to the message.
        makeAccount("clerk", {});
        loginAs("clerk");
        DialogAnswer::press("确定");
        view.extCost();
        QCOMPARE(DialogAnswer::lastText(), QString("您没有编辑其它费用的权限"));
    }

    void printRequests()
    {
        const int a = order("A");
        QList<int> ids;
        for (const char* name : { "一", "二", "三", "四" })
            ids << line(a, name);
        OrderItemView view;
        view.filterBySelectedOrders(a, { a });
        QVERIFY(TestSupport::waitForList(view.model()));
        QSignalSpy print(&view, &OrderItemView::needPrint);
        // With nothing selected the view tells so and must not send a print request, not even an
        // empty one.
        DialogAnswer::press("确定");
        view.print();
        QCOMPARE(DialogAnswer::lastTitle(), QString("打印"));
        QCOMPARE(DialogAnswer::lastText(), QString("请选择需要打印的产品"));
        QCOMPARE(print.size(), 0);
        // Selects the fourth line before the second. The request lists the ids in the order of
        // selection, so sorting them by row would fail the check below.
        selectRows(&view, { view.rowOfItem(ids[3]), view.rowOfItem(ids[1]) });
        view.print();
        QCOMPARE(print.size(), 1);
        QCOMPARE(print.at(0).at(0).value<QList<int>>(), (QList<int> { ids[3], ids[1] }));
    }

    void contextMenu()
    {
        OrderItemView view;
        // Separators are not skipped here, so one would show up as an empty text: the comparison
        // also fixes that the menu has none.
        QStringList texts;
        DialogAnswer::handleNext<QMenu>([&texts](QMenu* menu) {
            for (QAction* action : menu->actions())
                texts << action->text() + (action->isEnabled() ? "" : "-");
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        QApplication::sendEvent(view.viewport(), &event);
        QVERIFY(DialogAnswer::settled());
        // The view has no lines and the super user is logged in, yet the colour and cost entries
        // are disabled, shown by the "-" behind them.
        QCOMPARE(
            texts, (QStringList { "打印所选(&P)", "编辑产品(&E)", "颜色配置(&S)-", "计算成本(&C)-", "导出Excel" }));
    }

    void panelPrivileges_data()
    {
        QTest::addColumn<QStringList>("privileges");
        // The three flags stand for printing, export and editing, in this order.
        QTest::addColumn<QList<bool>>("enabled");
        QTest::newRow("none") << QStringList {} << QList<bool> { false, false, false };
        QTest::newRow("all") << QStringList { "产品列表->打印所选", "产品列表->导出Excel", "产品列表->编辑" }
                             << QList<bool> { true, true, true };
        QTest::newRow("export only") << QStringList { "产品列表->导出Excel" } << QList<bool> { false, true, false };
    }
    void panelPrivileges()
    {
        QFETCH(QStringList, privileges);
        QFETCH(QList<bool>, enabled);
        // Account and login come before the panel is built, since the buttons are checked right
        // after its construction.
        makeAccount("clerk", privileges);
        loginAs("clerk");
        const int a = order("A");
        line(a, "门");
        OrderItemPanel panel;
        QCOMPARE(panel.tbPrintSelect->isEnabled(), enabled[0]);
        QCOMPARE(panel.tbExcel->isEnabled(), enabled[1]);
        QCOMPARE(panel.tbEdit->isEnabled(), enabled[2]);
        // The cost button stays disabled in each of the rows, also with the three privileges
        // granted.
        QVERIFY(!panel.tbCost->isEnabled());
        // isHidden() tells whether the button itself was hidden. The panel is not shown in this
        // test, so isVisible() would be false for any button and prove nothing.
        QVERIFY(panel.tbAdd->isHidden());
        QVERIFY(panel.tbDel->isHidden());
        QVERIFY(!panel.cbEnableSort->isChecked());
        QVERIFY(!panel.view->isSortingEnabled());
        // Sorting is off at first and follows the check box.
        panel.cbEnableSort->click();
        QVERIFY(panel.view->isSortingEnabled());

        if (!enabled[2]) {
            // A double-click edits only with the edit button's privilege.
            panel.showOrders(a, {});
            const QModelIndex index = panel.view->model()->index(0, 2);
            panel.view->setCurrentIndex(index);
            DialogAnswer::press("确定");
            // The signal is sent by hand, which reaches the panel's reaction without a visible
            // cell to click on.
            emit panel.view->doubleClicked(index);
            QCOMPARE(DialogAnswer::lastText(), QString("您没有编辑产品的权限"));
        }
    }

    // Editing opens the entry form on the line's own order with that very line loaded, whatever
    // the list is sorted by; another user's order opens locked.
    void editOpensTheLineInTheForm_data()
    {
        // True keeps the super user of init(). False logs in a clerk who may edit lines but does
        // not own the order, so the lock comes from ownership and not from a missing privilege.
        QTest::addColumn<bool>("owner");
        QTest::newRow("own order") << true;
        QTest::newRow("another user's order") << false;
    }
    void editOpensTheLineInTheForm()
    {
        QFETCH(bool, owner);
        const int a = order("A");
        const int b = order("B");
        // The other order's line is stored first, and the names z, y, x run against the order of
        // storing. After sorting by name, a row number taken from the stored order would open a
        // wrong line.
        line(b, "别的");
        line(a, "z一");
        const int second = line(a, "y二");
        line(a, "x三");
        if (!owner) {
            makeAccount("clerk", { "产品列表->编辑" });
            loginAs("clerk");
        }
        OrderItemPanel panel;
        panel.showOrders(a, { b, a });
        panel.view->setSortingEnabled(true);
        panel.view->sortByColumn(2, Qt::AscendingOrder);
        // Column 0 holds the line's id, so the row is looked up by id after sorting.
        QAbstractItemModel* model = panel.view->model();
        int row = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toInt() == second)
                row = r;
        QVERIFY(row >= 0);
        panel.view->setCurrentIndex(model->index(row, 2));

        int shownOrder = 0;
        int shownLine = 0;
        bool enabled = false;
        // Runs while edit() is still waiting for the form. It copies out what the form shows,
        // since the form cannot be asked after edit() returns, and then closes it. If no form
        // came, the zeros above would fail the comparisons.
        DialogAnswer::handleNext<OrderForm>([&](OrderForm* form) {
            shownOrder = form->orderId();
            shownLine = form->currentItemId();
            enabled = form->isEnabled();
            form->reject();
        });
        panel.view->edit();
        QCOMPARE(shownOrder, a);
        QCOMPARE(shownLine, second);
        // The clerk still gets the form with the right line in it, but as a disabled window.
        QCOMPARE(enabled, owner);
    }

    // Other docks follow the signal, so each change of order has to send one, an order without
    // lines included.
    void panelAnnouncesTheFirstLine()
    {
        const int a = order("A");
        const int empty = order("E");
        const int first = line(a, "一");
        line(a, "二");
        OrderItemPanel panel;
        QSignalSpy selected(&panel, &OrderItemPanel::itemSelected);
        // Each announced once its lines came.
        panel.showOrders(a, { a });
        // Waits for the first announcement before the next order is asked for; a filter set too
        // early would drop the first read together with its signal.
        QTRY_COMPARE(selected.size(), 1);
        panel.showOrders(empty, { empty });
        QTRY_COMPARE(selected.size(), 2);
        QCOMPARE(selected.at(0).at(0).toInt(), first);
        // An order without lines is announced with id 0, so listeners learn that there is no line
        // to show.
        QCOMPARE(selected.at(1).at(0).toInt(), 0);
    }

    // Tiles stand in line order, an empty tile for a line without door data or with a deleted design;
    // a click on a tile selects that line in the line dock by id, also when the dock lists several
    // orders sorted another way. The lines, their designs and the tiles' rows are read on the dock's own
    // thread, never on the window's.
    void picturesAgreeWithRowsById()
    {
        const int doorDesign = design("平开门A");
        const int a = order("A");
        const int b = order("B");
        line(b, "别的");
        const int first = line(a, "z一");
        const int second = line(a, "y二");
        // Three lines for the three cases of a tile: a stored design, no door at all, and a door
        // whose design id belongs to no stored design.
        const int third = line(a, "x三");
        door(first, doorDesign);
        door(third, 987654);

        // Both docks need a main window to live in. The window is shown and waited for, because
        // the picture dock does not load while it is hidden, as the end of the test shows.
        QMainWindow window;
        auto* items = new OrderItemPanel(&window);
        auto* pictures = new OrderItemPicPanel(&window);
        window.addDockWidget(Qt::BottomDockWidgetArea, items);
        window.addDockWidget(Qt::RightDockWidgetArea, pictures);
        connect(pictures, &OrderItemPicPanel::itemPicFocusedOn, items, &OrderItemPanel::selectOrderItem);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The line dock lists both orders and is sorted by name, so its rows and the tiles of
        // order A do not line up by position. Agreement is possible through the id alone.
        items->showOrders(a, { b, a });
        items->view->setSortingEnabled(true);
        items->view->sortByColumn(2, Qt::AscendingOrder);
        // The line dock's own reads are done before the window's connection is watched.
        QVERIFY(TestSupport::waitForList(items->view->model()));
        // Painting can make the view ask for more data. Forcing it here keeps such statements from
        // being blamed on the picture dock.
        items->view->viewport()->repaint();
        items->view->horizontalHeader()->viewport()->repaint();
        QCoreApplication::processEvents();
        {
            // Records the statements run on the window's connection while the picture dock loads.
            // The log is stopped before its content is checked, and a non-empty one is printed
            // with the failure.
            StatementLog log;
            pictures->loadOrder(a);
            QVERIFY(TestSupport::waitForList(pictures->listModel()));
            log.stop();
            QVERIFY2(log.statements().isEmpty(), qPrintable(log.statements().join(QLatin1String("; "))));
        }
        const QList<DesignBox*> tiles = pictures->tiles();
        QCOMPARE(tiles.size(), 3);
        // The tiles follow the order in which the lines were stored, whatever the line dock is
        // sorted by.
        QCOMPARE(pictures->itemIds(), (QList<int> { first, second, third }));
        QCOMPARE(tiles[0]->designId(), doorDesign);
        QCOMPARE(tiles[0]->designName(), QString("平开门A"));
        // A line without a door still gets a tile, with design id -1 and no name, so tiles and
        // lines stay one to one.
        QCOMPARE(tiles[1]->designId(), -1);
        QVERIFY(tiles[1]->designName().isEmpty());
        QVERIFY(tiles[2]->designName().isEmpty());

        QSignalSpy focused(pictures, &OrderItemPicPanel::itemPicFocusedOn);
        QSignalSpy selected(pictures, &OrderItemPicPanel::itemPicSelected);
        // Goes from the last tile to the first, so each click has to move the current row. The
        // middle tile is kept for the double-click.
        for (int i : { 2, 0 }) {
            QTest::mouseClick(tiles[i], Qt::LeftButton);
            QCOMPARE(focused.last().at(0).toInt(), pictures->itemIds()[i]);
            // Compares the id of the line dock's current row with the tile's line, which covers
            // the whole way from the click over the signal to the row found by id.
            const QModelIndex current = items->view->currentIndex();
            QCOMPARE(items->view->model()->index(current.row(), 0).data().toInt(), pictures->itemIds()[i]);
            QVERIFY(tiles[i]->isChecked());
        }
        // A double-click sends itemPicSelected once, with the line's id and not the tile's
        // position.
        QTest::mouseDClick(tiles[1], Qt::LeftButton);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.at(0).at(0).toInt(), second);

        // A line the line dock does not list moves nothing there.
        const QModelIndex before = items->view->currentIndex();
        items->selectOrderItem(987654);
        QCOMPARE(items->view->currentIndex(), before);

        // A hidden dock keeps its tiles; an order without lines empties a visible one.
        pictures->hide();
        pictures->loadOrder(b);
        QVERIFY(TestSupport::waitForList(pictures->listModel()));
        // Order B was asked for while the dock was hidden, and the tiles still belong to order A.
        QCOMPARE(pictures->itemIds(), (QList<int> { first, second, third }));
        pictures->show();
        pictures->loadOrder(order("E"));
        QVERIFY(TestSupport::waitForList(pictures->listModel()));
        QVERIFY(pictures->itemIds().isEmpty());
        QWidget* contents = pictures->contents;
        // The ids are gone at once, but the tile widgets may be destroyed later from the event
        // loop, so this check is repeated until it holds.
        QTRY_VERIFY(contents->findChildren<DesignBox*>().isEmpty());
    }
};

QTEST_MAIN(TestItemViews)
#include "tst_itemviews.moc"
