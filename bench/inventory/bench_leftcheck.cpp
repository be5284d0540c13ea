// Times the leftover window, the stock check form and the inventory statistics dock on a copy of the
// realistic data set (bench/dataset): the leftover window listing every piece and searching a keyword,
// scrap clean-up over the whole table (in a transaction rolled back after each run), a new check's
// form opened on a busy item, and the statistics dock's current stock and 36 months of stock-in and
// stock-out with their totals. Beside each, the floor measured in the same run: the same statements
// read by a bare client (for the 36 months, the dock's own statements as the server's general log wrote
// them, sent bare). Median of several runs.
// Usage: bench_leftcheck DATASET_COPY_DIR   (its scrap runs write: never the shared data set itself)

#include "benchsupport.h"
#include "globalparam.h"
#include "inventorycheckform.h"
#include "inventoryleftdlg.h"
#include "inventoryleftmodel.h"
#include "inventoryleftview.h"
#include "stainventory.h"
#include "usermodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace Bench;

namespace {

constexpr int kRuns = 7;
constexpr int kFirstRows = 256;

double timeMs(const std::function<void()>& fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

// A bare client: the statements run and the first rows of each read.
double firstRowsMs(const QStringList& sqls)
{
    return timeMs([&] {
        for (const QString& sql : sqls) {
            QSqlQuery q;
            q.setForwardOnly(true);
            Bench::must(q.exec(sql), q);
            for (int i = 0; i < kFirstRows && q.next(); ++i) { }
        }
    });
}

void report(const char* what, const QList<double>& times, const QList<double>& floor, const QString& shown = {})
{
    std::printf("%-58s median %7.1f ms   floor %6.1f ms   %s\n", what, median(times), median(floor), qPrintable(shown));
}

// A list painted once its rows came from its own thread.
void paintList(QAbstractItemView* view, const QString& what)
{
    waitForLists({ view }, what);
    view->viewport()->grab();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DATASET_COPY_DIR\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    Server server;
    if (!server.startDataset(QStringLiteral(QUARN_DATASET_SCRIPT), QString::fromLocal8Bit(argv[1]))
        || !openDatabase(server.port(), QStringLiteral("quarn_bench")))
        return 1;
    g_money_precision = 2;
    g_length_precision = 2;
    UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());

    QSqlQuery sizes = exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM `inventory_left`), (SELECT COUNT(*) FROM "
                                          "`inventory_left` WHERE `length_left` < COALESCE(`trash`, 0)), (SELECT "
                                          "COUNT(*) FROM `inventory`), (SELECT COUNT(*) FROM `stock_in_item`), "
                                          "(SELECT COUNT(*) FROM `stock_out_item`)"));
    sizes.next();
    std::printf("data set: %d leftover pieces (%d scrap), %d items, %d stock-in lines, %d stock-out lines\n",
        sizes.value(0).toInt(), sizes.value(1).toInt(), sizes.value(2).toInt(), sizes.value(3).toInt(),
        sizes.value(4).toInt());

    // Leftovers: every piece, then a keyword over every day.
    QSqlQuery word = exec(QStringLiteral("SELECT `name` FROM `inventory_left` ORDER BY `id` LIMIT 1"));
    const QString keyword = word.next() ? word.value(0).toString() : QStringLiteral("框");
    const QString allPieces = QStringLiteral("SELECT * FROM `inventory_left`");
    const QString keywordPieces = QStringLiteral("SELECT * FROM `inventory_left` WHERE (`name` LIKE '%%1%' OR `spec` "
                                                 "LIKE '%%1%' OR `color` LIKE '%%1%')")
                                      .arg(keyword);
    firstRowsMs({ allPieces });
    QList<double> list, listFloor, search, searchFloor;
    int listRows = 0;
    int searchRows = 0;
    for (int i = 0; i < kRuns; ++i) {
        listFloor << firstRowsMs({ allPieces });
        list << timeMs([&] {
            InventoryLeftDlg dlg;
            dlg.resize(925, 573);
            dlg.deFrom->setDate(QDate(2000, 1, 1));
            dlg.pbSearch->click();
            dlg.show();
            paintList(dlg.view, QStringLiteral("the leftover window"));
            dlg.grab();
            listRows = rowsShown(dlg.view, QStringLiteral("the leftover window"));
        });
        searchFloor << firstRowsMs({ keywordPieces });
        InventoryLeftDlg dlg;
        dlg.resize(925, 573);
        dlg.show();
        paintList(dlg.view, QStringLiteral("the leftover window"));
        dlg.grab();
        search << timeMs([&] {
            dlg.showItem(keyword, QString(), QString());
            paintList(dlg.view, QStringLiteral("the leftover window's keyword"));
            dlg.grab();
        });
        searchRows = rowsShown(dlg.view, QStringLiteral("the leftover window's keyword"));
    }
    report("leftover window: every piece listed", list, listFloor, QStringLiteral("rows %1").arg(listRows));
    report("leftover window: a profile's pieces of every day", search, searchFloor,
        QStringLiteral("rows %1").arg(searchRows));

    QList<double> scrap, scrapFloor;
    for (int i = 0; i < kRuns; ++i) {
        scrapFloor << firstRowsMs(
            { QStringLiteral("SELECT COUNT(*) FROM `inventory_left` WHERE `length_left` < COALESCE(`trash`, 0)") });
        QSqlDatabase::database().transaction();
        scrap << timeMs([] { InventoryLeftModel::removeScrap(); });
        QSqlDatabase::database().rollback();
    }
    report("scrap clean-up: one statement over the whole table", scrap, scrapFloor);

    // The item with the most stock lines.
    QSqlQuery busy = exec(QStringLiteral("SELECT `inventory_id` FROM `stock_in_item` GROUP BY `inventory_id` ORDER BY "
                                         "COUNT(*) DESC LIMIT 1"));
    const int itemId = busy.next() ? busy.value(0).toInt() : 1;
    const QString sumIn = QStringLiteral("SELECT SUM(`quantity`) FROM `stock_in_item` WHERE `inventory_id` = %1 AND "
                                         "`stock_in_id` IN (SELECT `id` FROM `stock_in` WHERE `in_date` >= "
                                         "'2000-01-01' AND `in_date` < CURDATE())")
                              .arg(itemId);
    QList<double> check, checkFloor;
    for (int i = 0; i < kRuns; ++i) {
        checkFloor << firstRowsMs({ sumIn });
        check << timeMs([itemId] {
            InventoryCheckForm form;
            form.newCheck(itemId);
            form.show();
            form.grab();
        });
    }
    report("new check form opened on the busiest item", check, checkFloor);

    // The dock lists every column of the items but their pictures, which no list shows.
    QStringList listed;
    QSqlQuery columns = exec(QStringLiteral("SELECT `COLUMN_NAME` FROM information_schema.COLUMNS WHERE `TABLE_SCHEMA` "
                                            "= DATABASE() AND `TABLE_NAME` = 'inventory' AND `DATA_TYPE` NOT LIKE "
                                            "'%blob' ORDER BY `ORDINAL_POSITION`"));
    while (columns.next())
        listed << QStringLiteral("`%1`").arg(columns.value(0).toString());
    const QString items = QStringLiteral("SELECT %1 FROM `inventory`").arg(listed.join(QStringLiteral(", ")));
    // 36 months of stock-in and then of stock-out documents: the first page of each list and its total.
    // The months list the documents of the period, with their total; a document's lines show once it is chosen.
    QString monthsShown;
    const auto months = [&monthsShown](StaInventory* dock) {
        dock->rbStockIn->click();
        dock->cbMonth->setCurrentText(QStringLiteral("36"));
        paintList(dock->view, QStringLiteral("36 months of stock-in"));
        dock->grab();
        monthsShown = QStringLiteral("stock-in documents %1, money %2")
                          .arg(rowsShown(dock->view, QStringLiteral("36 months of stock-in")))
                          .arg(shownFigure(dock->lMoney->text(), QStringLiteral("36 months of stock-in")));
        dock->rbStockOut->click();
        paintList(dock->view, QStringLiteral("36 months of stock-out"));
        dock->grab();
        monthsShown += QStringLiteral("; stock-out documents %1, money %2")
                           .arg(rowsShown(dock->view, QStringLiteral("36 months of stock-out")))
                           .arg(shownFigure(dock->lMoney->text(), QStringLiteral("36 months of stock-out")));
    };
    const auto stockShown = [](StaInventory* dock) {
        paintList(dock->view, QStringLiteral("the current stock"));
        dock->grab();
        return QStringLiteral("rows %1, money %2")
            .arg(rowsShown(dock->view, QStringLiteral("the current stock")))
            .arg(shownFigure(dock->lMoney->text(), QStringLiteral("the current stock")));
    };
    QStringList monthsSent;
    QString stockFigures;
    {
        StaInventory dock;
        dock.resize(1112, 472);
        dock.show();
        stockShown(&dock);
        // Every connection's: the lists read on their own.
        monthsSent = captured([&] { months(&dock); }, true);
    }
    QList<double> stock, stockFloor, monthsMs, monthsFloor;
    for (int i = 0; i < kRuns; ++i) {
        stockFloor << firstRowsMs({ items, QStringLiteral("SELECT SUM(`money`) FROM `inventory`") });
        StaInventory* dock = nullptr;
        stock << timeMs([&] {
            dock = new StaInventory;
            dock->resize(1112, 472);
            dock->show();
            stockFigures = stockShown(dock);
        });
        // The floor: the dock's own statements for the change, sent bare.
        monthsFloor << timeMs([&] { sendBare(monthsSent); });
        monthsMs << timeMs([&] { months(dock); });
        delete dock;
    }
    report("statistics dock: current stock with its total", stock, stockFloor, stockFigures);
    report("statistics dock: 36 months of stock-in and stock-out", monthsMs, monthsFloor, monthsShown);
    for (const QString& sql : monthsSent)
        std::printf("    sent: %s\n", qPrintable(sql.left(200)));
    return 0;
}
