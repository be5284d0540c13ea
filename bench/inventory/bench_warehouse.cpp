// Times the warehouse window on a copy of the realistic data set (bench/dataset), after giving a fifth
// of its items a 200 KB picture, or on a fresh database: opening the window until it is shown with its
// list, duplicate hint and quick information and the window system has had it painted once, as a new
// window and as the kept window the program shows again at every later opening, with the pages each
// touched for the first time (a new window's backing store among them); refreshing it after a stock-in
// document was saved, until the list is painted again; and the order material dialog filtering 30
// materials. Beside each, the floor measured in the same run: for the openings and the stock-in, the
// window's own statements as the server's general log wrote them, sent bare; for the dialog, the same
// first rows fetched by a bare client. Median of several runs, with their range, and each run's figure over
// its own floor.
// Usage: bench_warehouse [DATASET_COPY_DIR]   (it writes: never the shared data set itself)
//        without a folder, a private server with a fresh database: the same steps on a new installation's
//        warehouse of thirty items.

#include "benchsupport.h"
#include "globalparam.h"
#include "inventorydlg.h"
#include "inventoryview.h"
#include "inventorywindow.h"
#include "shippedschema.h"
#include "stockinform.h"
#include "stockinitemmodel.h"
#include "usermodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <sys/resource.h>

using namespace Bench;

namespace {

constexpr int kRuns = 9;
// The rows a list fetches first.
constexpr int kFirstRows = 256;

double timeMs(const std::function<void()>& fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

// A bare client: the statement run and its first rows read.
double firstRowsMs(const QString& sql)
{
    return timeMs([&] {
        QSqlQuery q;
        q.setForwardOnly(true);
        Bench::must(q.exec(sql), q);
        for (int i = 0; i < kFirstRows && q.next(); ++i) { }
    });
}

const QString kListColumns = QStringLiteral(
    "`id`, `name`, `spec`, `color`, `length`, `trash`, `weight_rate`, `product`, `use_rate`, `quantity`, "
    "`waring_quantity`, `price_in`, `price_out`, `money`, `unit`, `note`, `handler`, `manufacturer`, `code`, NULL, "
    "`position_code`, `warehouse`, `category`, `barcode`");

// The pages the program has touched for the first time so far.
long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QString datasetDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    Server server;
    if (!datasetDir.isEmpty()) {
        if (!server.startDataset(QStringLiteral(QUARN_DATASET_SCRIPT), datasetDir)
            || !openDatabase(server.port(), QStringLiteral("quarn_bench")))
            return 1;
    } else {
        makeProgramFolder(home.path());
        QString error;
        if (!server.start(home.path()) || !openFreshDatabase(server.port(), QStringLiteral("quarn_bench_warehouse")))
            return 1;
        if (!ShippedSchema::create(QSqlDatabase::database(), QStringLiteral("bench"), &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            return 1;
        }
    }
    g_money_precision = 2;
    g_length_precision = 2;
    UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    // The pictures and stock-in documents of another run would change what is measured: a copy of the shared set
    // is made afresh for each run (target run_bench_warehouse) and removed after it.
    if (!datasetDir.isEmpty()) {
        QSqlQuery before = exec(QStringLiteral("SELECT COUNT(*) FROM `inventory` WHERE LENGTH(`picture`) >= 204800"));
        if (!before.next() || before.value(0).toInt() > 0)
            fail(QStringLiteral("the data set holds the pictures of another run: give the benchmark a fresh copy of "
                                "the data set (bench/dataset/dataset.sh copy)"));
    }

    // A new installation's warehouse: the thirty items a user enters first, so that every step shows rows.
    if (datasetDir.isEmpty())
        for (int i = 0; i < 30; ++i)
            run(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `length`, "
                               "`quantity`, `price_in`, `price_out`) VALUES (?, ?, '白', '型材', '支', 6, 0, 10, 12)"),
                { QStringLiteral("基准型材%1").arg(i), QString::number(60 + i) });
    run(QStringLiteral("UPDATE `inventory` SET `picture` = REPEAT('p', 204800) WHERE `id` % 5 = 0 AND "
                       "(`picture` IS NULL OR LENGTH(`picture`) < 204800)"));
    QSqlQuery sizes = exec(QStringLiteral("SELECT COUNT(*), SUM(`picture` IS NOT NULL), "
                                          "ROUND(SUM(LENGTH(`picture`)) / 1048576) FROM `inventory`"));
    sizes.next();
    std::printf("%s: %d items, %d with a picture (%d MB of pictures)\n",
        datasetDir.isEmpty() ? "fresh database" : "data set", sizes.value(0).toInt(), sizes.value(1).toInt(),
        sizes.value(2).toInt());

    const QString listSql = QStringLiteral("SELECT ") + kListColumns + QStringLiteral(" FROM `inventory`");
    // A server just started reads its pages from disk: one untimed pass.
    firstRowsMs(QStringLiteral("SELECT * FROM `inventory`"));
    firstRowsMs(listSql);

    // The user waits until the window is built, shown with its first row's quick information, and
    // painted once by the window system.
    bool allPainted = true;
    int openRows = 0;
    const auto opening = [&] {
        InventoryWindow window;
        window.resize(1200, 700);
        allPainted &= shownAfter(
            window.itemView(),
            [&] {
                window.show();
                window.itemView()->selectRow(0);
            },
            QStringLiteral("the warehouse window opened"));
        openRows = rowsShown(window.itemView(), QStringLiteral("the warehouse window opened"));
    };
    // Every connection's: a list may read on its own.
    const QStringList openSent = captured(opening, true);
    QList<double> open, openFloor, listFloor, withPictures, openFaults;
    for (int i = 0; i < kRuns; ++i) {
        // The floor: the window's own statements for its opening, sent bare.
        openFloor << timeMs([&] { sendBare(openSent); });
        listFloor << firstRowsMs(listSql);
        withPictures << firstRowsMs(QStringLiteral("SELECT * FROM `inventory`"));
        const long faults = minorFaults();
        open << timeMs(opening);
        openFaults << double(minorFaults() - faults);
    }
    std::printf("%-58s median %7.1f ms %s   floor %6.1f ms %s   %s   (list's first rows %6.1f ms, with "
                "pictures %6.1f ms; %.0f page faults)   rows %d\n",
        "open window: list, duplicate hint, quick info", median(open), qPrintable(spread(open)), median(openFloor),
        qPrintable(spread(openFloor)), qPrintable(runRatios(open, openFloor)), median(listFloor), median(withPictures),
        median(openFaults), openRows);
    for (const QString& sql : openSent)
        std::printf("    sent: %s\n", qPrintable(sql.left(200)));

    // The program's road after its first opening: the window it built is kept, closing hides it, and every
    // later opening shows it again, its list and duplicate hint read anew and painted into the window's
    // own backing store.
    {
        InventoryWindow window;
        window.resize(1200, 700);
        allPainted &= shownAfter(
            window.itemView(), [&] { window.show(); }, QStringLiteral("the warehouse window"));
        int reopenRows = 0;
        const auto reopening = [&] {
            allPainted &= shownAfter(
                window.itemView(),
                [&] {
                    window.show();
                    window.itemView()->selectRow(0);
                },
                QStringLiteral("the warehouse window opened again"));
            reopenRows = rowsShown(window.itemView(), QStringLiteral("the warehouse window opened again"));
        };
        window.hide();
        const QStringList reopenSent = captured(reopening, true);
        QList<double> reopen, reopenFloor, reopenFaults;
        for (int i = 0; i < kRuns; ++i) {
            window.hide();
            reopenFloor << timeMs([&] { sendBare(reopenSent); });
            // As before each opening above: the items read with their pictures, which the heap gives back.
            firstRowsMs(QStringLiteral("SELECT * FROM `inventory`"));
            const long faults = minorFaults();
            reopen << timeMs(reopening);
            reopenFaults << double(minorFaults() - faults);
        }
        std::printf("%-58s median %7.1f ms %s   floor %6.1f ms %s   %s   (%.0f page faults)   rows %d\n",
            "open again: the kept window shown anew", median(reopen), qPrintable(spread(reopen)), median(reopenFloor),
            qPrintable(spread(reopenFloor)), qPrintable(runRatios(reopen, reopenFloor)), median(reopenFaults),
            reopenRows);
        for (const QString& sql : reopenSent)
            std::printf("    sent: %s\n", qPrintable(sql.left(200)));
    }

    QSqlQuery first = exec(QStringLiteral("SELECT MIN(`id`) FROM `inventory`"));
    const int itemId = first.next() ? first.value(0).toInt() : 0;
    QList<double> refresh, refreshFloor;
    QStringList refreshSent;
    int refreshRows = 0;
    {
        InventoryWindow window;
        window.resize(1200, 700);
        allPainted &= shownAfter(
            window.itemView(), [&] { window.show(); }, QStringLiteral("the warehouse window"));
        auto* editor = new StockInForm(window.itemView());
        QObject::connect(editor, &StockInForm::saved, window.itemView(), &InventoryView::refresh);
        // Saved, the list read again and painted again.
        const auto saveAndRefresh = [&] {
            allPainted &= shownAfter(
                window.itemView(), [&] { editor->save(); }, QStringLiteral("the stock-in saved"));
            refreshRows = rowsShown(window.itemView(), QStringLiteral("the warehouse window refreshed"));
        };
        // One untimed document whose statements are the floor: the same statements sent bare.
        for (int i = -1; i < kRuns; ++i) {
            editor->newStockIn();
            auto* line = new StockInItemModel(static_cast<QObject*>(nullptr));
            line->inventory_id = itemId;
            line->quantity = 1;
            editor->addStockInItem(line);
            if (i < 0) {
                refreshSent = captured(saveAndRefresh, true);
                // Sent again bare, the captured document's code is taken: the floor stores it under a code of
                // its own (its transaction is rolled back), or its INSERT fails on the unique code.
                QSqlQuery saved = exec(QStringLiteral("SELECT `code` FROM `stock_in` ORDER BY `id` DESC LIMIT 1"));
                const QString code = saved.next() ? saved.value(0).toString() : QString();
                if (code.isEmpty())
                    fail(QStringLiteral("the stock-in document was not saved"));
                for (QString& sql : refreshSent)
                    sql.replace(QLatin1Char('\'') + code + QLatin1Char('\''), QStringLiteral("'floor'"));
                continue;
            }
            refresh << timeMs(saveAndRefresh);
            refreshFloor << timeMs([&] { sendBare(refreshSent); });
        }
    }
    std::printf("%-58s median %7.1f ms %s   floor %6.1f ms %s   %s   rows %d\n",
        "save a stock-in document, window refreshed", median(refresh), qPrintable(spread(refresh)),
        median(refreshFloor), qPrintable(spread(refreshFloor)), qPrintable(runRatios(refresh, refreshFloor)),
        refreshRows);
    for (const QString& sql : refreshSent)
        std::printf("    sent: %s\n", qPrintable(sql.left(200)));

    // Thirty materials of the stock, as a cutting list names them.
    QList<QStringList> materials;
    QSqlQuery m = exec(QStringLiteral("SELECT `color`, `spec`, `name` FROM `inventory` ORDER BY `id` DESC LIMIT 30"));
    while (m.next())
        materials << QStringList { m.value(0).toString(), m.value(1).toString(), m.value(2).toString() };
    QStringList terms;
    for (const QStringList& mat : materials)
        terms << QStringLiteral("(`color` = '%1' AND `spec` = '%2' AND `name` = '%3')").arg(mat[0], mat[1], mat[2]);
    const QString dialogSql = listSql + QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" OR "));
    QList<double> dialog, dialogFloor;
    InventoryDlg dlg;
    dlg.resize(952, 508);
    dlg.show();
    for (int i = 0; i < kRuns; ++i) {
        dialogFloor << firstRowsMs(dialogSql);
        dialog << timeMs([&] {
            dlg.clearItems();
            for (const QStringList& mat : materials)
                dlg.addMaterial(mat[0], mat[1], mat[2]);
            dlg.filter();
            waitForLists({ dlg.view }, QStringLiteral("the material dialog"));
            dlg.grab();
        });
    }
    std::printf("%-58s median %7.1f ms   floor %6.1f ms   %s   rows %d\n", "material dialog: 30 materials filtered",
        median(dialog), median(dialogFloor), qPrintable(runRatios(dialog, dialogFloor)),
        rowsShown(dlg.view, QStringLiteral("the material dialog")));
    if (!allPainted) {
        std::fprintf(
            stderr, "a window was not painted within a minute: the figures above are not of painted windows\n");
        return 1;
    }
    if (datasetDir.isEmpty())
        run(QStringLiteral("DROP DATABASE `quarn_bench_warehouse`"));
    return 0;
}
