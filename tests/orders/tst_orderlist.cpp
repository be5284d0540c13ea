/*
 * Drives OrderView and the widgets around it against a real database and checks the rows shown,
 * the signals sent and the values stored. A test starts from the state init leaves, inserts its
 * own orders, applies a filter, waits for the rows and then acts. Rows of doFilter come in later
 * through the event loop, hence the waits by settled; date and customer filters are followed by
 * waitForList. A modal dialog holds up the call that opens it, so its answer is queued through
 * DialogAnswer or DialogScript beforehand. The logged-in user, the view's hooks and the local
 * colours outlive a single view, so tests set what they depend on.
 */
#include "customerpanel.h"
#include "excelhelper.h"
#include "localsetting.h"
#include "orderdelegate.h"
#include "orderdescriptiondlg.h"
#include "orderfilter.h"
#include "ordermodel.h"
#include "orderstest.h"
#include "orderview.h"
#include "usermodel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QXmlStreamReader>

using namespace OrdersTest;

// The order list: its filters, sums and ids from the database, selection announcements, a refresh
// that keeps the same orders selected, the commands with their privilege and owner tests, the
// painting of the progress bars, the customer dock and the note dialog.
class TestOrderList : public QObject {
    Q_OBJECT

    static void loginAs(const QString& name) { UserModel::currentUser()->loadByName(name); }

    // Reads the id through the view's model, so it is the id of the order at that row of the list
    // as now sorted and filtered. A row outside the list gives 0, since an invalid index yields an
    // empty value.
    static int idAt(OrderView& view, int row) { return view.model()->index(row, OrderModel::ColId).data().toInt(); }

private slots:
    // Runs once before the tests. When it fails, Qt Test runs none of the test functions, so they
    // may count on the database being there.
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs after each test function and each data row. A test that queues a dialog answer has to
    // see it used, or it fails here although its own checks passed.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    // Runs before each test function and each data row, so row counts start from no orders and a
    // test that logs in as a clerk does not pass that login on to the next.
    void init()
    {
        clearOrders();
        loginAs(UserModel::superUserName());
    }

    // Walks one view through the date, text and customer filters. The two spies count across the
    // whole function, so each expected number includes the filters applied before it.
    void filtersAndAnnouncements()
    {
        insertOrder("A", "O'Brien", "2024-03-05");
        insertOrder("B", "张三", "2024-03-05");
        insertOrder("C", "李四", "2024-03-06");
        OrderView view;
        QSignalSpy selected(&view, &OrderView::orderSelected);
        QSignalSpy done(&view, &XTableView::filterDone);

        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(view.model()->rowCount(), 2);
        // The filter is compared as SQL text, so a change in the spacing or the date format of the
        // clause fails here even when the same rows come back.
        QCOMPARE(view.orderModel()->filter(), QString("order_date = '2024-03-05'"));
        QCOMPARE(selected.size(), 1);
        // Arguments of orderSelected: first the current order's id, with -1 for none, then the
        // list of selected ids. A new filter announces that nothing is selected.
        QCOMPARE(selected.at(0).at(0).toInt(), -1);
        QVERIFY(selected.at(0).at(1).value<QList<int>>().isEmpty());
        QCOMPARE(view.filterDate(), QDate(2024, 3, 5));

        // A filter of blanks counts as no filter: the orders of both dates come back, three rows
        // in place of two.
        view.doFilter("   ");
        QVERIFY(settled(view));
        QCOMPARE(view.model()->rowCount(), 3);
        // One filterDone for the date and one for the blank filter.
        QCOMPARE(done.size(), 2);

        // An empty customer selection shows nothing and is no finished filter.
        view.filterByCustomers({});
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(view.model()->rowCount(), 0);
        QCOMPARE(done.size(), 2);
        // The apostrophe in the first name would end an SQL string early if it were not escaped.
        // Orders A and C match, and B of the third customer stays out.
        view.filterByCustomers({ "O'Brien", "李四" });
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(view.model()->rowCount(), 2);
        QCOMPARE(done.size(), 3);
        // Starting from -1 shows that the call really wrote the sum: order B was inserted without
        // an amount, so the right answer is 0 and a sum left untouched would be told apart.
        double sum = -1;
        QCOMPARE(view.getMoneySumByCustomers({ "张三" }, &sum).size(), 1);
        QCOMPARE(sum, 0.0);
    }

    // A search's statement runs off the window's thread: while another workstation holds the orders' table,
    // the window goes on and the list keeps its rows until the search's come. Of two searches sent one after
    // the other only the later fills the list, and a list read at once meanwhile drops the search under way.
    void searchesFillTheListWhenTheirRowsCome()
    {
        const int a = insertOrder("A", "张三", "2024-03-05");
        const int b = insertOrder("B", "李四", "2024-03-06");
        const int c = insertOrder("C", "李四", "2024-03-07");
        OrderView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(view.model()->rowCount(), 1);
        QSignalSpy reset(view.model(), &QAbstractItemModel::modelReset);
        // A second connection is a second database session, and so plays the other workstation. A
        // table lock blocks other sessions but not the one that holds it.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "holder");
        QVERIFY(other.open());
        QSqlQuery holder(other);
        // A statement of the window's own on the held table gives up at once instead of waiting for the holder.
        const QVariant patience = scalar("SELECT @@SESSION.lock_wait_timeout");
        // The setting counts in seconds and belongs to this connection's session. The old value is
        // read first so that it can be put back at the end.
        QVERIFY(exec("SET SESSION lock_wait_timeout = 1"));
        const auto shown = [&view] {
            QList<int> ids;
            for (int row = 0; row < view.model()->rowCount(); ++row)
                ids << idAt(view, row);
            return ids;
        };

        // A WRITE lock keeps other sessions from even reading the table, so neither of the two
        // searches below can deliver rows until UNLOCK TABLES.
        QVERIFY(holder.exec("LOCK TABLES `order` WRITE"));
        view.doFilter("`customer` = '张三'");
        view.doFilter("`customer` = '李四'");
        // The row of the earlier date filter is still there and the model was not reset: sending a
        // search does not empty the list.
        QCOMPARE(shown(), QList<int>({ a }));
        QCOMPARE(reset.size(), 0);
        QVERIFY(holder.exec("UNLOCK TABLES"));
        QTRY_COMPARE(shown(), QList<int>({ b, c }));
        QVERIFY(settled(view));
        // One reset for two searches. Had the first search filled the list too, there would be a
        // second reset, even if the rows at the end were the same.
        QCOMPARE(reset.size(), 1);

        QVERIFY(holder.exec("LOCK TABLES `order` WRITE"));
        view.doFilter("`customer` = '张三'");
        QVERIFY(holder.exec("UNLOCK TABLES"));
        // Sent while the search for the first customer may still be on its way. Only order C has
        // this date, so a late arrival of that search would show as order A in the list.
        view.filterByDate(QDate(2024, 3, 7));
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(shown(), QList<int>({ c }));
        // The worker's next page comes after the one dropped: when it is in, the dropped one never came.
        view.doFilter("`code` = 'B'");
        QVERIFY(settled(view));
        QCOMPARE(shown(), QList<int>({ b }));
        // Counted from the start: one reset for the later of the two first searches, one for the
        // date filter and one for the search by code. A fourth would mean that the dropped search
        // had filled the list.
        QCOMPARE(reset.size(), 3);
        QVERIFY(exec(QString("SET SESSION lock_wait_timeout = %1").arg(patience.toLongLong())));
    }

    // Orders of one customer, more than a first page, and a few of another; the ids of the first in the list's
    // order.
    static QList<int> manyOrders(int count)
    {
        // The rows go in with one INSERT of many value groups. The day is 1 + i % 28, padded to
        // two digits: i = 0 gives 01, i = 27 gives 28 and i = 28 gives 01 again, so each date is
        // valid in March and the order by date differs from the order of insertion.
        QStringList values;
        for (int i = 0; i < count; ++i)
            values << QString("('N%1', '张三', '2024-03-%2')").arg(i).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        // A failed insert returns an empty list, which the callers notice because they compare its
        // size with the count they asked for or with the rows shown.
        if (!exec("INSERT INTO `order` (`code`, `customer`, `order_date`) VALUES " + values.join(",")))
            return {};
        for (const char* code : { "L1", "L2", "L3" })
            insertOrder(code, "李四", "2024-03-05");
        QList<int> ids;
        // The id decides between orders of the same date. With 700 orders each date has 25, so
        // without it the expected sequence would not be fixed.
        QSqlQuery q("SELECT `id` FROM `order` WHERE `customer` = '张三' ORDER BY `order_date`, `id`");
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }

    // The list's export, read back: per row, per cell the type, a blank, the text.
    static bool exported(OrderView& view, QList<QStringList>* rows)
    {
        // The directory and the file in it are deleted when this function returns, so the export
        // is read completely into rows here.
        QTemporaryDir dir;
        const QString path = dir.filePath("orders.xls");
        if (!ExcelHelper::exportView(&view, path, true))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            xml.readNext();
            // Rows, cells and data are nested in the XML, so last() is always the row or cell
            // opened just before. A cell without a Data element keeps its empty string and still
            // counts as a column.
            if (xml.isStartElement() && xml.name() == QLatin1String("Row"))
                rows->append(QStringList());
            else if (xml.isStartElement() && xml.name() == QLatin1String("Cell"))
                rows->last().append(QString());
            else if (xml.isStartElement() && xml.name() == QLatin1String("Data")) {
                // The type is kept in front of the text so that a test can tell a real date from a
                // string that looks like one, as in "DateTime 2024-03-05T00:00:00.000".
                const QString type = xml.attributes().value(QStringLiteral("ss:Type")).toString();
                rows->last().last() = type + QLatin1Char(' ') + xml.readElementText();
            }
        }
        // The loop also ends on malformed XML, because atEnd is true after an error. Without this
        // test a broken export would pass as a short one.
        return !xml.hasError();
    }

    static QList<int> shownIds(OrderView& view)
    {
        QList<int> ids;
        for (int row = 0; row < view.model()->rowCount(); ++row)
            ids << idAt(view, row);
        return ids;
    }

    // The pages after a search's first are read off the window's thread too, when the view scrolled to the end
    // of the rows it has asks for more (fetchMore): while
    // another workstation holds the orders' table the window goes on with the rows it has, the next rows come
    // when the table is free, and a search sent while a page is on its way drops that page.
    void laterPagesComeWhenTheirRowsAreRead()
    {
        const QList<int> ids = manyOrders(700);
        QCOMPARE(ids.size(), 700);
        OrderView view;
        view.doFilter("`customer` = '张三'");
        QVERIFY(settled(view));
        // The size of the first page is taken from the view and not written down as a number. The
        // test needs it to be more than none and less than 700, so that there is a later page to
        // fetch.
        const int first = view.model()->rowCount();
        QVERIFY(first > 0 && first < ids.size());
        QCOMPARE(shownIds(view), ids.mid(0, first));
        QSqlDatabase other = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "pageholder");
        QVERIFY(other.open());
        QSqlQuery holder(other);
        // A page read on the window's thread gives up at once instead of waiting for the holder.
        const QVariant patience = scalar("SELECT @@SESSION.lock_wait_timeout");
        QVERIFY(exec("SET SESSION lock_wait_timeout = 1"));
        // The table is free again and the connection gone also when a check fails.
        const auto release = qScopeGuard([&] {
            holder.exec("UNLOCK TABLES");
            exec(QString("SET SESSION lock_wait_timeout = %1").arg(patience.toLongLong()));
            holder = QSqlQuery();
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("pageholder");
        });

        QVERIFY(holder.exec("LOCK TABLES `order` WRITE"));
        view.model()->fetchMore(QModelIndex());
        // The request is under way as soon as fetchMore returns, though no row can have come while
        // the table is held.
        QVERIFY(view.orderModel()->isReadingRows());
        bool answered = false;
        // A timer of 0 ms fires once the event loop gets its turn. That it does so while the page
        // is still being read shows that the read does not block the window's thread.
        QTimer::singleShot(0, &view, [&answered] { answered = true; });
        QTRY_VERIFY(answered);
        QVERIFY(view.orderModel()->isReadingRows());
        QCOMPARE(view.model()->rowCount(), first);
        QVERIFY(holder.exec("UNLOCK TABLES"));
        QTRY_VERIFY(view.model()->rowCount() > first);
        QVERIFY(settled(view));
        // Compared with the start of the expected ids up to the present row count, which proves
        // that the new page joins the first without a gap, a repeated order or a change of
        // sequence.
        QCOMPARE(shownIds(view), ids.mid(0, view.model()->rowCount()));

        view.doFilter("`customer` = '张三'");
        QVERIFY(settled(view));
        QCOMPARE(view.model()->rowCount(), first);
        // A later page arrives as inserted rows, a new search as a reset. No insertion by the end
        // means that the page asked for below was never added, neither to the old list nor to the
        // new one.
        QSignalSpy inserted(view.model(), &QAbstractItemModel::rowsInserted);
        QVERIFY(holder.exec("LOCK TABLES `order` WRITE"));
        view.model()->fetchMore(QModelIndex());
        QVERIFY(view.orderModel()->isReadingRows());
        view.doFilter("`customer` = '李四'");
        QVERIFY(holder.exec("UNLOCK TABLES"));
        QVERIFY(settled(view));
        // The three orders L1 to L3 that manyOrders adds for the other customer.
        QCOMPARE(view.model()->rowCount(), 3);
        QCOMPARE(inserted.size(), 0);
    }

    // What needs every row of a search at once gets them at once, though the view's own scrolling reads the
    // later pages elsewhere: the export writes every order, and a refresh keeps an order far down selected.
    void everyRowAtOnce_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::newRow("export") << "export";
        QTest::newRow("refresh keeps a selection past the first page") << "refresh";
    }
    void everyRowAtOnce()
    {
        QFETCH(QString, caller);
        const QList<int> ids = manyOrders(700);
        OrderView view;
        view.doFilter("`customer` = '张三'");
        QVERIFY(settled(view));
        // Makes sure the case means something: if the first page already held every order, neither
        // the export nor the refresh would have rows left to bring in.
        QVERIFY(view.model()->rowCount() < ids.size());
        if (caller == "export") {
            QList<QStringList> rows;
            QVERIFY(exported(view, &rows));
            // One row of captions and one for each order, 701 in all, although the view had
            // fetched only part of them.
            QCOMPARE(rows.size(), 1 + ids.size());
        } else {
            // Fetches page by page until the last order is in the list, as a row can be selected
            // only once it has been fetched.
            while (view.model()->rowCount() < ids.size()) {
                view.orderModel()->fetchMore();
                QVERIFY(settled(view));
            }
            view.selectRow(ids.size() - 1);
            QCOMPARE(view.getSelectedIds(), QList<int>({ ids.last() }));
            // Back at the top: the rows the refresh brings in to show are the first page's.
            view.scrollToTop();
            view.refresh();
            // The refresh has finished reading when it returns. If later pages were still on their
            // way, the selected order at row 699 could not be found again yet.
            QVERIFY(!view.orderModel()->isReadingRows());
            QCOMPARE(view.getSelectedIds(), QList<int>({ ids.last() }));
            QCOMPARE(view.currentId(), ids.last());
        }
    }

    // The list's export: a caption over every column, and the dates typed as dates.
    void exportCaptionsAndDates()
    {
        insertOrder("A", "张三", "2024-03-05");
        OrderView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        QCOMPARE(view.model()->rowCount(), 1);
        QList<QStringList> rows; // per cell: the type, a blank, the text
        QVERIFY(exported(view, &rows));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).size(), rows.at(1).size());
        // The type and its blank, "String ", take 7 characters, so a longer cell has a caption
        // with text in it. The message names the column and prints both rows to show which field
        // has none.
        for (int c = 0; c < rows.at(0).size(); ++c)
            QVERIFY2(rows.at(0).at(c).startsWith("String ") && rows.at(0).at(c).size() > 7,
                qPrintable(QString("column %1 has no caption: %2 | %3")
                               .arg(c + 1)
                               .arg(rows.at(0).join('|'), rows.at(1).join('|'))));
        QVERIFY2(rows.at(1).contains("DateTime 2024-03-05T00:00:00.000"), qPrintable(rows.at(1).join('|')));
        // Turned round: a cell with this date in it may not have another type, so a second date
        // column written as plain text would be found too.
        for (const QString& cell : rows.at(1))
            QVERIFY2(!cell.contains("2024-03-05") || cell.startsWith("DateTime "), qPrintable(cell));
    }

    void sumsAndIdsCoverRowsNotFetched()
    {
        // More orders than a screen shows: the sums cover every row of the filter, not the painted ones.
        QStringList values;
        // The amounts differ from row to row, so a sum over part of the rows cannot match by
        // chance. For i from 0 to 699 money_sum adds up to 244650, money_get to 100 * 21 = 2100
        // and money_cut to 233 * 3 = 699.
        for (int i = 0; i < 700; ++i)
            values << QString("('N%1', '张三', '2024-03-05', %2, %3, %4)").arg(i).arg(i).arg(i % 7).arg(i % 3);
        QVERIFY(exec("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`, `money_get`, `money_cut`) "
                     "VALUES "
            + values.join(",")));
        insertOrder("other", "李四", "2024-03-05", 1e6);
        OrderView view;
        view.filterByCustomers({ "张三" });
        QVERIFY(TestSupport::waitForList(view.model()));
        double total = 0, received = 0, outstanding = 0, discount = 0;
        view.getSums(total, received, outstanding, discount);
        QCOMPARE(total, scalar("SELECT SUM(money_sum) FROM `order` WHERE customer = '张三'").toDouble());
        QCOMPARE(received, scalar("SELECT SUM(money_get) FROM `order` WHERE customer = '张三'").toDouble());
        QCOMPARE(discount, scalar("SELECT SUM(money_cut) FROM `order` WHERE customer = '张三'").toDouble());
        // What is still owed leaves out both the discount and the payments: 244650 - 699 - 2100 =
        // 241851.
        QCOMPARE(outstanding, total - discount - received);
        const QList<int> ids = view.getAllIds();
        QCOMPARE(ids.size(), 700);
        QCOMPARE(ids.first(), idAt(view, 0));

        view.filterByCustomers({});
        QVERIFY(TestSupport::waitForList(view.model()));
        total = received = discount = 0;
        view.getSums(total, received, outstanding, discount);
        QCOMPARE(total, 0.0);
        QVERIFY(view.getAllIds().isEmpty());
    }

    void refreshKeepsTheSameOrdersSelected()
    {
        const int a = insertOrder("A", "张三", "2024-03-05");
        const int b = insertOrder("B", "张三", "2024-03-06");
        const int c = insertOrder("C", "张三", "2024-03-07");
        OrderView view;
        // In SQL the condition 1 is true for each row, so this lists the three orders as a search
        // that is not blank. Row 1 is then B by its date.
        view.doFilter(" 1 ");
        QVERIFY(settled(view));
        view.selectRow(1);
        QCOMPARE(view.getSelectedIds(), QList<int>({ b }));
        QSignalSpy selected(&view, &OrderView::orderSelected);
        QSignalSpy statistic(&view, &OrderView::needStatistic);
        // Another workstation adds an earlier order: B moves down a row.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "other");
        QVERIFY(other.open());
        QSqlQuery(other).exec("INSERT INTO `order` (`code`, `order_date`) VALUES ('0', '2024-01-01')");
        view.refresh();
        // The new order of January takes row 0 and B goes from row 1 to row 2. A selection kept by
        // row number would now be on A.
        QCOMPARE(view.getSelectedIds(), QList<int>({ b }));
        QCOMPARE(view.currentId(), b);
        // The same orders are still selected, so nothing is announced, but the statistics are
        // asked for once because the rows they cover have changed.
        QCOMPARE(selected.size(), 0);
        QCOMPARE(statistic.size(), 1);
        Q_UNUSED(a);
        Q_UNUSED(c);
        // The connection is closed and its last object dropped before removeDatabase, since Qt
        // warns about a connection that is removed while still in use.
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");
    }

    void selectionAnnouncedOncePerChange()
    {
        const int a = insertOrder("A", "张三", "2024-03-05");
        const int b = insertOrder("B", "张三", "2024-03-05");
        OrderView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        QSignalSpy selected(&view, &OrderView::orderSelected);
        view.setCurrentIndex(view.model()->index(0, 1));
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.last().at(0).toInt(), a);
        // Emitting the signal stands in for a mouse click. The click reports a row that the change
        // of the current cell has already announced, and must not announce it twice.
        emit view.clicked(view.model()->index(0, 1)); // the same single row again
        QCOMPARE(selected.size(), 1);
        view.setCurrentIndex(view.model()->index(1, 1));
        QCOMPARE(selected.size(), 2);
        QCOMPARE(selected.last().at(1).value<QList<int>>(), QList<int>({ b }));
    }

    void sameOrderAnnouncedAfterAnotherDate()
    {
        const int a = insertOrder("A", "张三", "2024-03-05");
        insertOrder("B", "张三", "2024-03-06");
        OrderView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        view.setCurrentIndex(view.model()->index(0, 1));
        QSignalSpy selected(&view, &OrderView::orderSelected);
        // Another date announces nothing selected; back on the first date, the same order picked again is
        // announced, or the docks would go on showing nothing.
        view.filterByDate(QDate(2024, 3, 6));
        QVERIFY(TestSupport::waitForList(view.model()));
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        // Two date changes, two announcements that nothing is selected. The view has to forget the
        // order announced last, or its test for the same single row would swallow the pick that
        // follows.
        QCOMPARE(selected.size(), 2);
        QCOMPARE(selected.last().at(0).toInt(), -1);
        view.setCurrentIndex(view.model()->index(0, 1));
        QCOMPARE(selected.size(), 3);
        QCOMPARE(selected.last().at(0).toInt(), a);
        QCOMPARE(selected.last().at(1).value<QList<int>>(), QList<int>({ a }));
    }

    void commandsCheckTheirPrivilege()
    {
        const int id = insertOrder("A", "张三", "2024-03-05", 100, 0, 0, "clerk");
        addAccount("clerk", {});
        loginAs("clerk");
        OrderView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        view.selectRow(0);
        QVERIFY(!view.actionConfirm->isEnabled() && !view.actionExtCost->isEnabled());
        // Reached without the menu (a shortcut, a script): still refused, and nothing changes.
        DialogAnswer::pressDefault();
        view.confirmPay();
        QVERIFY(DialogAnswer::lastText().contains("财务确认"));
        QVERIFY(!OrderModel::isReleased(id));
        DialogAnswer::pressDefault();
        view.extCost();
        QVERIFY(DialogAnswer::lastText().contains("其它费用"));

        // The order was inserted for clerk, yet the cashier may confirm it: this command goes by
        // the privilege and not by the order's owner.
        addAccount("cashier", { "右键菜单->财务确认" });
        loginAs("cashier");
        // The view was made while clerk was logged in. A change of user reaches the actions of a
        // view already open through this call.
        view.applyPrivileges();
        QVERIFY(view.actionConfirm->isEnabled());
        // Yes releases the order and No takes the release back, so No is an answer with an effect
        // of its own and not a cancel.
        DialogAnswer::press("是(Y)");
        view.confirmPay();
        QVERIFY(OrderModel::isReleased(id));
        DialogAnswer::press("否(N)");
        view.confirmPay();
        QVERIFY(!OrderModel::isReleased(id));
        QCOMPARE(view.getSelectedIds(), QList<int>({ id }));
    }

    void deleteChecksOwner()
    {
        const int mine = insertOrder("A", "张三", "2024-03-05", 0, 0, 0, "owner");
        const int theirs = insertOrder("B", "张三", "2024-03-05", 0, 0, 0, "someone");
        // The account holds the delete privilege, so the refusal further down can come only from
        // the owner of the order.
        addAccount("owner", { "工具栏->删除订单" });
        loginAs("owner");
        OrderView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));

        DialogAnswer::pressDefault();
        view.del();
        QCOMPARE(DialogAnswer::lastText(), QString("请选择要删除的行"));

        view.selectAll();
        QSignalSpy selected(&view, &OrderView::orderSelected);
        QString question;
        // Two dialogs follow each other. The handler of the first queues the answer to the second
        // before it lets the first close, and the queued accept runs only after the handler has
        // returned.
        DialogAnswer::handleNext([&question](QWidget* modal) {
            question = modal->findChild<QTextEdit*>()->toPlainText();
            // the refusal for the other user's order comes right after
            DialogAnswer::pressDefault();
            QMetaObject::invokeMethod(modal, "accept", Qt::QueuedConnection);
        });
        view.del();
        // The question counts both selected orders. Ownership is tested afterwards, order by
        // order: the user's own one is deleted and the other is refused and stays.
        QCOMPARE(question, QString("您确定要删除这2个订单吗？"));
        QCOMPARE(DialogAnswer::lastTitle(), QString("没有权限"));
        QVERIFY(!OrderModel::getCodeById(theirs).isEmpty());
        QVERIFY(OrderModel::getCodeById(mine).isEmpty());
        // One announcement for the whole deletion, however many orders were selected.
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.last().at(0).toInt(), -1);
        QCOMPARE(view.model()->rowCount(), 1);
    }

    void workNoteOnClick()
    {
        const int id = insertOrder("A", "张三", "2024-03-05");
        OrderModel::setDescription(id, "<b>旧</b>备注");
        OrderView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        const QModelIndex note = view.model()->index(0, OrderModel::ColDescription);
        view.setCurrentIndex(note);
        QString shown;
        DialogAnswer::handleNext<OrderDescriptionDlg>([&shown](OrderDescriptionDlg* dlg) {
            shown = dlg->text();
            // The markup tests that a note edited in the dialog is stored as plain text. The
            // quotes, the backslash and the percent sign would damage a statement put together
            // from raw text.
            dlg->findChild<QTextEdit*>("teDescription")->setHtml("<i>新</i>的 'note' \\ %");
            dlg->accept();
        });
        emit view.clicked(note);
        // The stored note has bold markup, but the dialog's text is free of it.
        QCOMPARE(shown, QString("旧备注"));
        QCOMPARE(OrderModel(id).order_description, QString("新的 'note' \\ %"));

        // Cancelling leaves the note as it was saved a moment ago.
        DialogAnswer::handleNext<OrderDescriptionDlg>([](OrderDescriptionDlg* dlg) { dlg->reject(); });
        emit view.clicked(note);
        QCOMPARE(OrderModel(id).order_description, QString("新的 'note' \\ %"));
    }

    // Saving a note that was not edited keeps it as stored, markup included.
    void workNoteSavedUneditedKeepsItsMarkup()
    {
        const int id = insertOrder("A", "张三", "2024-03-05");
        OrderModel::setDescription(id, "<b>加急</b>备注");
        OrderView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        const QModelIndex note = view.model()->index(0, OrderModel::ColDescription);
        view.setCurrentIndex(note);
        DialogAnswer::press("保存");
        emit view.clicked(note);
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(OrderModel(id).order_description, QString("<b>加急</b>备注"));
    }

    void menuDependsOnTheColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("entries");
        // The texts are compared exactly and in sequence, with the shortcut letters in brackets. A
        // renamed, added or moved menu entry therefore needs a change here.
        const QStringList orderEntries { "打印(&R)", "追加产品(&E)", "其它费用(&C)", "客户付款(&P)", "财务确认(&Q)",
            "导出Excel" };
        QTest::newRow("payment bar") << int(OrderModel::ColPayStatus) << QStringList { "更改颜色(&Y)" };
        QTest::newRow("production bar") << int(OrderModel::ColProcessStatus) << QStringList { "更改颜色(&Y)" };
        QTest::newRow("work note") << int(OrderModel::ColDescription) << QStringList { "编辑订单描述" };
        QTest::newRow("code") << int(OrderModel::ColCode) << orderEntries;
    }
    void menuDependsOnTheColumn()
    {
        QFETCH(int, column);
        QFETCH(QStringList, entries);
        insertOrder("A", "张三", "2024-03-05");
        OrderView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        view.setCurrentIndex(view.model()->index(0, column));
        QStringList shown;
        DialogScript menus;
        // The menu keeps the sendEvent below from returning while it is open, so the script that
        // reads its entries and closes it is set up first.
        menus.then<QMenu>([&shown](QMenu* menu) {
            for (QAction* a : menu->actions())
                shown << a->text();
            menu->close();
        });
        // The point is the same for each data row; what differs is the current cell set above, and
        // the expected menu follows from that.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view.viewport(), &event);
        QVERIFY(menus.finish());
        QCOMPARE(shown, entries);
    }

    void cancelledColourKeepsTheBars()
    {
        insertOrder("A", "张三", "2024-03-05");
        LocalSetting::setPayStatusBgColor(QColor(1, 2, 3));
        OrderView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        view.setCurrentIndex(view.model()->index(0, OrderModel::ColPayStatus));
        // Closes the colour dialog without a choice. The stored colour must then stay, and not be
        // replaced by the invalid colour that a cancelled dialog gives back.
        DialogAnswer::handleNext<QDialog>([](QDialog* d) { d->reject(); });
        view.changeColor();
        QCOMPARE(LocalSetting::getPayStatusBgColor(), QColor(1, 2, 3));
    }

    void editOpensAnotherUsersOrderLockedAndRecomputes()
    {
        const int id = insertOrder("A", "张三", "2024-03-05", 0, 0, 0, "someone");
        // The order itself is inserted with no amounts, so the totals checked below can come only
        // from this item of 800 and the payment of 200.
        exec(QString("INSERT INTO `order_item` (`order_id`, `money`) VALUES (%1, 800)").arg(id));
        exec(QString("INSERT INTO `pay` (`order_id`, `pay_money`) VALUES (%1, 200)").arg(id));
        addAccount("clerk", { "右键菜单->追加产品" });
        loginAs("clerk");
        int openedId = 0;
        QString notice;
        OrderView::Hooks hooks;
        // Takes the place of the order form, so no window opens. It notes the order id and the
        // lock text, which tells the form why the order may not be changed.
        hooks.runOrderForm = [&](QWidget*, int orderId, const QDate&, const QString& lock) {
            openedId = orderId;
            notice = lock;
        };
        OrderView::setHooks(hooks);
        OrderView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        QSignalSpy refreshItems(&view, &OrderView::needRefreshOrderItem);
        view.setCurrentIndex(view.model()->index(0, 1));
        QVERIFY(view.actionEdit->isEnabled());
        view.edit();
        // The hooks belong to the class and not to one view, and this one refers to local
        // variables of the function. Empty hooks replace it so that later views do not call into
        // them.
        OrderView::setHooks({});
        QCOMPARE(openedId, id);
        QCOMPARE(notice, QString("改订单不属于 clerk,不能操作"));
        QCOMPARE(OrderModel(id).money_sum, 800.0);
        // The payment status is the share paid: 200 / 800 = 0.25.
        QCOMPARE(OrderModel(id).pay_status, 0.25);
        QCOMPARE(refreshItems.size(), 1);
        // The list has been read again as well; the new sum is not only in the database.
        QCOMPARE(view.model()->index(0, OrderModel::ColMoneySum).data().toDouble(), 800.0);
    }

    // A double-click opens the order like the menu entry, so it needs the same privilege.
    void doubleClickNeedsTheEditPrivilege()
    {
        insertOrder("A", "张三", "2024-03-05");
        addAccount("viewer", { "右键菜单->打印" });
        loginAs("viewer");
        int opened = 0;
        OrderView::Hooks hooks;
        // Counts the calls, so the check at the end can show that the form was not opened.
        hooks.runOrderForm = [&](QWidget*, int, const QDate&, const QString&) { ++opened; };
        OrderView::setHooks(hooks);
        OrderView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        const QModelIndex cell = view.model()->index(0, 1);
        view.setCurrentIndex(cell);
        // The disabled action blocks the menu entry but not a double-click, which comes by its own
        // signal. That path has to test the privilege itself and say why it refuses.
        QVERIFY(!view.actionEdit->isEnabled());
        DialogAnswer::press("确定");
        emit view.doubleClicked(cell);
        QVERIFY(DialogAnswer::lastText().contains("您没有追加产品的权限"));
        OrderView::setHooks({});
        QCOMPARE(opened, 0);
    }

    // The search dock floats below the main window's menu bar, not over it.
    void searchDockLeavesTheMenuBarFree()
    {
        QMainWindow window;
        window.menuBar()->addMenu("文件");
        // No delete is needed: setCentralWidget makes the main window the owner.
        auto* view = new OrderView;
        window.setCentralWidget(view);
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->showFilterPanel();
        auto* dock = view->findChild<OrderFilter*>();
        QVERIFY(dock);
        QTRY_VERIFY(dock->isVisible() && dock->isFloating());
        // Both rectangles are in screen coordinates. The menu bar has to be mapped there first,
        // while the frame geometry of a floating dock is already given that way and includes its
        // title bar.
        const QRect bar(window.menuBar()->mapToGlobal(QPoint(0, 0)), window.menuBar()->size());
        QVERIFY2(!dock->frameGeometry().intersects(bar),
            qPrintable(QString("dock %1,%2 bar bottom %3").arg(dock->x()).arg(dock->y()).arg(bar.bottom())));
    }

    void barWidth_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<int>("barWidth");
        // The width is the value times the cell's width, held between 0 and the full cell: 0.5 *
        // 200 = 100, 1.25 * 200 = 250 is held at 200, and -0.1 gives 0. The fraction is dropped,
        // so 0.333333 * 100 = 33.3333 becomes 33.
        QTest::newRow("half") << 0.5 << 200 << 100;
        QTest::newRow("over full") << 1.25 << 200 << 200;
        QTest::newRow("negative") << -0.1 << 200 << 0;
        QTest::newRow("third, cut to pixels") << 0.333333 << 100 << 33;
    }
    void barWidth()
    {
        QFETCH(double, value);
        QFETCH(int, cellWidth);
        QFETCH(int, barWidth);
        // The cell starts at 5,7 and not at the origin, so a bar drawn without the cell's offset
        // would fail. Position and height are those of the cell.
        QCOMPARE(OrderDelegate::barRect(QRect(5, 7, cellWidth, 20), value), QRect(5, 7, barWidth, 20));
    }

    void paintsBarInTheLocalColour()
    {
        const int id = insertOrder("A", "张三", "2024-03-05");
        exec(QString("UPDATE `order` SET `pay_status` = 0.5 WHERE `id` = %1").arg(id));
        LocalSetting::setPayStatusBgColor(QColor(0, 0, 255));
        OrderView view;
        view.filterByDate(QDate(2024, 3, 5));
        QVERIFY(TestSupport::waitForList(view.model()));
        OrderDelegate delegate;
        // Painting into an image needs no visible window. With a status of 0.5 the bar covers the
        // left 100 of 200 pixels: x = 90 lies inside it and x = 150 on the white left untouched.
        QImage image(200, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 20);
        option.state = QStyle::State_Enabled;
        delegate.paint(&painter, option, view.model()->index(0, OrderModel::ColPayStatus));
        QCOMPARE(image.pixelColor(90, 18), QColor(0, 0, 255));
        QCOMPARE(image.pixelColor(150, 10), QColor(Qt::white));
        // A colour chosen while the list is open shows at its next paint.
        LocalSetting::setPayStatusBgColor(QColor(0, 255, 0));
        image.fill(Qt::white);
        // The same delegate paints again, so a colour it had read once and kept would still come
        // out blue here.
        delegate.paint(&painter, option, view.model()->index(0, OrderModel::ColPayStatus));
        painter.end();
        QCOMPARE(image.pixelColor(90, 18), QColor(0, 255, 0));
    }

    void customerPanel()
    {
        QSqlQuery q;
        q.prepare("INSERT INTO `customer` (`name`, `telephone`, `address`, `region`, `category`, `note`) "
                  "VALUES (?, '0757-1', '佛山', '华南', '金牌', '老客户')");
        // Bound as a value, so the apostrophe needs no escaping here. The panel has to cope with
        // it in its own lookup.
        q.addBindValue("O'Brien");
        QVERIFY(q.exec());
        CustomerPanel panel;
        QCOMPARE(panel.customerId, -1);
        panel.showCustomer("O'Brien");
        QVERIFY(panel.customerId > 0);
        QCOMPARE(panel.leAddress->text(), QString("佛山"));
        QCOMPARE(panel.leCategory->text(), QString("金牌"));
        // No customer has this name. The panel still shows the name asked for, but the id goes
        // back to -1 and the address of the customer before is cleared.
        panel.showCustomer("gone");
        QCOMPARE(panel.customerId, -1);
        QCOMPARE(panel.leCustomer->text(), QString("gone"));
        QVERIFY(panel.leAddress->text().isEmpty());
    }
};

// QTEST_MAIN supplies main with a QApplication, which the widgets need. The moc file is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestOrderList)
#include "tst_orderlist.moc"
