// Times the table view on a table of 100,000 rows and 12 columns: spreadsheet export, re-import of
// that file into an empty table, and a refresh while the view shows the middle of the table; then a
// list of 1,000,000 order lines: its first rows, and export of a tenth of it and of all of it.
// Uses the server of $QUARN_TESTSERVER, or starts a private one for the run.

#include "benchsupport.h"
#include "excelhelper.h"
#include "xsqltabelmodel.h"
#include "xtableview.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Bench;

namespace {

// Shared by the fill, the check after the import and the refresh. It must stay a multiple of 2000,
// the batch size of fill(): with 100,001 the last batch would still write 2000 rows, and the count
// of identical rows would no longer equal it.
constexpr int rowCount = 100000;

// One definition for both orders and orders_copy, so that the comparison after the round trip
// meets the same types and the same rounding on both sides.
const char* const tableColumns = "(id INT AUTO_INCREMENT PRIMARY KEY, code VARCHAR(32), customer VARCHAR(64), "
                                 "product VARCHAR(64), width INT, height INT, quantity INT, area DECIMAL(12,3), "
                                 "price DECIMAL(12,2), amount DECIMAL(14,2), note TEXT, created DATE) "
                                 "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

// Every value follows from the row number alone, so each run measures the same table. Row 1, for
// example, is 601 wide and 901 high, with area 0.542, quantity 2 and amount 713.00.
bool fill()
{
    // Rows go in 2000 to a statement: 50 round trips instead of 100,000.
    for (int start = 0; start < rowCount; start += 2000) {
        QStringList values;
        for (int i = start; i < start + 2000; ++i) {
            const int w = 600 + i % 1200;
            const int h = 900 + i % 1500;
            // The product text carries angle brackets, an ampersand and quotes beside Chinese
            // characters, so the export has to escape them and the import has to bring them back
            // unchanged. Price and amount are NULL in every third row and the note in every
            // fourth, starting with row 0, so empty cells make the round trip too.
            values << QStringLiteral("('DD%1', '客户%2', '推拉窗<%3> & \"型\"', %4, %5, %6, %7, %8, %9, %10, '%11')")
                          .arg(i, 8, 10, QLatin1Char('0'))
                          .arg(i % 977)
                          .arg(i % 31)
                          .arg(w)
                          .arg(h)
                          .arg(1 + i % 5)
                          .arg(w * h / 1e6, 0, 'f', 3)
                          .arg(i % 3 ? QStringLiteral("356.50") : QStringLiteral("NULL"))
                          .arg(i % 3 ? QString::number(356.5 * (1 + i % 5), 'f', 2) : QStringLiteral("NULL"))
                          .arg(i % 4 ? QStringLiteral("'备注 %1'").arg(i) : QStringLiteral("NULL"))
                          .arg(QDate(2024, 1, 1).addDays(i % 700).toString(Qt::ISODate));
        }
        // The id is left out, so the server numbers the rows itself.
        if (!run(QStringLiteral("INSERT INTO orders (code, customer, product, width, height, quantity, area, price, "
                                "amount, note, created) VALUES ")
                + values.join(QLatin1Char(','))))
            return false;
    }
    return true;
}

// A list of 1,000,000 order lines (the columns of the order line table): the first rows painted,
// against one page read bare and against the whole list read as one statement; then export of a
// tenth of the list and of all of it, to show that export time grows with the rows and no faster.
void orderLines(const QTemporaryDir& home)
{
    // The export below also runs on a tenth of this, so it should stay divisible by 10.
    constexpr int lines = 1000000;
    run(QStringLiteral(
        "CREATE TABLE order_item (id INT NOT NULL AUTO_INCREMENT, order_id INT, name VARCHAR(64), code VARCHAR(64), "
        "spec VARCHAR(64), description TEXT, quantity DOUBLE, unit VARCHAR(20), price DOUBLE, money DOUBLE, "
        "cost DOUBLE, back INT, back_reason TEXT, order_code VARCHAR(64), customer VARCHAR(64), color VARCHAR(64), "
        "last_print_type VARCHAR(64), print_count INT NOT NULL DEFAULT 0, PRIMARY KEY (id), KEY order_id (order_id), "
        "KEY order_code (order_code)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci"));
    QElapsedTimer timer;
    timer.start();
    // The rows come from the server's own sequence table, so none of them travels over the
    // connection. Six neighbouring numbers share an order and 100 orders share a day: seq 1234
    // gives order 205 (1234 DIV 6), dated two days after the start (1234 DIV 600), so its code is
    // QN20220103-5.
    run(QStringLiteral(
        "INSERT INTO order_item (order_id, name, code, spec, description, quantity, unit, price, money, cost, back, "
        "order_code, customer, color, last_print_type) "
        "SELECT seq DIV 6, ELT(1 + seq % 4, '推拉窗', '平开门', '折叠门', '固定窗'), CONCAT('P', seq % 300), "
        "CONCAT(600 + seq % 1200, '*', 900 + seq % 1500), CONCAT('铝合金 ', seq % 50, ' 系列，中空玻璃 5+9A+5'), "
        "1 + seq % 5, '樘', 356.5, 356.5 * (1 + seq % 5), 200.25, 0, "
        "CONCAT('QN', DATE_FORMAT(DATE('2022-01-01') + INTERVAL (seq DIV 600) DAY, '%Y%m%d'), '-', seq DIV 6 % 100), "
        "CONCAT('客户', seq DIV 6 % 2000), ELT(1 + seq % 3, '白色', '香槟', '灰色'), IF(seq % 2, '生产单', NULL) "
        "FROM seq_1_to_%1")
            .arg(lines));
    // Brings the optimizer's statistics up to date after the bulk insert, so that the plans of the
    // timed queries rest on the table's real size.
    run(QStringLiteral("ANALYZE TABLE order_item"));
    std::printf("fill %d order lines: %.2f s\n", lines, timer.elapsed() / 1000.0);

    // Times the whole way from an empty model to painted rows. grab() renders the viewport at once
    // instead of waiting for the event loop, and the time is read before view and model are
    // destroyed, so tearing them down is not counted.
    auto firstRows = [](bool inPages) {
        QElapsedTimer t;
        t.start();
        XSqlTabelModel model;
        model.setReadInPages(inPages);
        model.setTable(QStringLiteral("order_item"));
        model.select();
        XTableView view;
        view.setModel(&model);
        view.resize(1200, 800);
        view.show();
        view.viewport()->grab();
        return t.nsecsElapsed() / 1e6;
    };
    QList<double> shown, page;
    for (int i = 0; i < 5; ++i) {
        // The window and its bare page are measured in turn, so that both medians cover the same
        // stretch of the machine's load.
        shown << firstRows(true);
        page << queryMs(QStringLiteral("SELECT * FROM order_item ORDER BY id LIMIT 256"));
    }
    // Measured once only, since this reads the whole million rows.
    const double whole = firstRows(false);
    std::printf("order lines: first rows painted (median of 5) %.1f ms; floor: bare query of one page %.1f ms; "
                "the whole list as one statement, as before %.0f ms\n",
        median(shown), median(page), whole);

    const QString file = home.filePath(QStringLiteral("order_items.xls"));
    // First 100,000 rows, then all 1,000,000. The ids start at 1, so the filter on id picks the
    // first rows of the table.
    for (int rows : { lines / 10, lines }) {
        XSqlTabelModel model;
        model.setReadInPages(true);
        model.setTable(QStringLiteral("order_item"));
        model.setFilter(QStringLiteral("id <= %1").arg(rows));
        model.select();
        XTableView view;
        view.setModel(&model);
        // Restarted after select() and the setting up of the view, so the figure covers the export
        // alone.
        timer.restart();
        const bool ok = ExcelHelper::exportView(&view, file, true);
        // Milliseconds times 1000 over the rows gives microseconds per row: 5000 ms for 100,000
        // rows would be 50 us. A similar figure at both sizes means the time grows in step with
        // the rows.
        const double ms = timer.nsecsElapsed() / 1e6;
        std::printf("export of %d order lines: %.0f ms (%s, %.0f MB), %.2f us per row\n", rows, ms,
            ok ? "ok" : "FAILED", QFileInfo(file).size() / 1e6, ms * 1000 / rows);
        if (!ok)
            fail(QStringLiteral("the export of the order lines failed"));
        // Both rounds use the same path, so each starts without a file there.
        QFile::remove(file);
    }
}

} // namespace

// The steps build on each other: the import reads the file the export wrote, and the refresh and
// the export both work on the table fill() made. The order lines come last, in the same database.
int main(int argc, char** argv)
{
    QTemporaryDir home;
    // Set before the application object exists, so that on Linux Qt looks for configuration in the
    // run's own folder and the user's settings neither change the figures nor get changed.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);

    // Declared after home and so destroyed before it: a private server is stopped before the
    // folder it runs in is removed, on the early returns as well.
    Server server;
    if (!server.start(home.path()) || !openFreshDatabase(server.port(), QStringLiteral("quarn_bench")))
        return 1;
    run(QStringLiteral("CREATE TABLE orders ") + QLatin1String(tableColumns));
    run(QStringLiteral("CREATE TABLE orders_copy ") + QLatin1String(tableColumns));
    // A single row of captions, under the same column names as orders.
    run(QStringLiteral(
        "CREATE TABLE orders_label (id VARCHAR(16), code VARCHAR(16), customer VARCHAR(16), "
        "product VARCHAR(16), width VARCHAR(16), height VARCHAR(16), quantity VARCHAR(16), "
        "area VARCHAR(16), price VARCHAR(16), amount VARCHAR(16), note VARCHAR(16), created VARCHAR(16))"));
    run(QStringLiteral("INSERT INTO orders_label VALUES ('序号', '订单号', '客户', '产品', '宽', '高', '数量', "
                       "'面积', '单价', '金额', '备注', '日期')"));
    QElapsedTimer timer;
    timer.start();
    if (!fill())
        return 1;
    std::printf("fill %d rows x 12 columns: %.2f s\n", rowCount, timer.elapsed() / 1000.0);

    // Kept after the export, because the import reads it back; it goes with the temporary folder.
    const QString file = home.filePath(QStringLiteral("orders.xls"));
    {
        // The model is declared before the view in each of these blocks, so the view is destroyed
        // first and never outlives the model it shows.
        XSqlTabelModel model;
        model.setTable(QStringLiteral("orders"));
        model.select();
        XTableView view;
        view.setModel(&model);
        timer.restart();
        const bool ok = ExcelHelper::exportView(&view, file, true);
        std::printf("export %d rows: %.2f s (%s, %.1f MB)\n", rowCount, timer.elapsed() / 1000.0, ok ? "ok" : "FAILED",
            QFileInfo(file).size() / 1e6);
        if (!ok)
            fail(QStringLiteral("the export failed"));
    }
    {
        XSqlTabelModel model;
        model.setTable(QStringLiteral("orders_copy"));
        // With this strategy Qt keeps changes in the model until they are submitted, instead of
        // writing them as each field or row is left.
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        model.select();
        XTableView view;
        view.setModel(&model);
        QString message;
        int imported = 0;
        timer.restart();
        const bool ok = ExcelHelper::importView(&view, file, true, &message, &imported);
        std::printf(
            "import %d rows: %.2f s (%s)\n", imported, timer.elapsed() / 1000.0, ok ? "ok" : qPrintable(message));
        // The join on id requires the ids to come back too. Amount and note are compared with <=>,
        // which holds for two NULLs; a plain = would drop the 33,334 rows without an amount from
        // the count.
        QSqlQuery same(QStringLiteral("SELECT COUNT(*) FROM orders a JOIN orders_copy b ON a.id = b.id AND "
                                      "a.code = b.code AND a.customer = b.customer AND a.product = b.product AND "
                                      "a.area = b.area AND a.amount <=> b.amount AND a.note <=> b.note AND "
                                      "a.created = b.created"));
        same.next();
        std::printf("rows identical after the round trip: %d\n", same.value(0).toInt());
        // The count is checked beside the result, so an import that reports success but lost or
        // altered rows fails the benchmark as well.
        if (!ok || same.value(0).toInt() != rowCount)
            fail(QStringLiteral("the import did not bring back every row"));
    }
    {
        XSqlTabelModel model;
        model.setTable(QStringLiteral("orders"));
        model.select();
        XTableView view;
        view.setModel(&model);
        view.resize(1200, 800);
        view.show();
        // Qt's table model fetches rows in portions. They are all loaded first, because the scroll
        // bar reaches only as far as the rows the model has.
        while (model.canFetchMore())
            model.fetchMore();
        view.verticalScrollBar()->setValue(rowCount / 2);
        // Gets the first painting and the scrolling done before the timing starts.
        QApplication::processEvents();
        QList<double> times;
        for (int i = 0; i < 5; ++i) {
            timer.restart();
            view.refresh();
            // Runs the events the refresh posted, repaints among them, so that they count in its
            // time.
            QApplication::processEvents();
            times << timer.nsecsElapsed() / 1e6;
        }
        // The scroll bar is read back rather than assumed, since setValue() keeps within its
        // range. rowAt(0) is the row at the top edge of the viewport, or -1 without one, and shows
        // whether the refresh kept the place.
        std::printf("refresh at row %d of %d (median of 5): %.0f ms; first row shown afterwards: %d\n",
            view.verticalScrollBar()->value(), rowCount, median(times), view.rowAt(0));
    }
    orderLines(home);
    // A server taken from the environment goes on running after the benchmark, so the database is
    // removed from it here.
    run(QStringLiteral("DROP DATABASE quarn_bench"));
    return 0;
}
