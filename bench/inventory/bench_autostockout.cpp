// Times the automatic stock-out of one order line whose cutting list has 30 profile rows, each of its
// own material with 50 leftover pieces and 6 m bars in stock, planned over leftovers first; then its
// release, and a re-save (release and take in one). Counts the statements the client sends (the
// server's session counter `Questions`) and measures the floor of a bare query in the same run.
// Usage: bench_autostockout [DATASET_DIR]   without it, the server of $QUARN_TESTSERVER or a private
// one, with a fresh database; with it, the realistic data set (bench/dataset), whose server is started
// and stopped here: the stock-out and release statements then meet a busy firm's stock-out lines, and
// the rows the benchmark adds are removed again.

#include "autostockout.h"
#include "autostockutil.h"
#include "benchsupport.h"
#include "globalparam.h"
#include "programdir.h"
#include "shippedschema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Bench;

namespace {

constexpr int kRows = 30;
constexpr int kPiecesPerMaterial = 50;
constexpr int kRuns = 9;

// The stock as one text, to prove that a take followed by a release leaves it exactly as it was.
QString ledger()
{
    QSqlQuery q = exec(QStringLiteral(
        "SELECT (SELECT GROUP_CONCAT(CONCAT(`id`, ':', `quantity`) ORDER BY `id`) FROM `inventory` WHERE `name` LIKE "
        "'基准型材%'), (SELECT GROUP_CONCAT(CONCAT(`id`, ':', `length_left`) ORDER BY `id`) FROM `inventory_left` "
        "WHERE `name` LIKE '基准型材%')"));
    return q.next() ? q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() : QString();
}

struct Measure {
    QList<double> ms;
    qlonglong statements = 0;
};

bool timed(Measure* m, const std::function<bool()>& work)
{
    const qlonglong before = questions();
    QElapsedTimer timer;
    timer.start();
    const bool ok = work();
    m->ms << timer.nsecsElapsed() / 1e6;
    // The counter's own SHOW counts once.
    m->statements = questions() - before - 1;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    setProgramDir(QStringLiteral(QUARN_STAGE_DIR));

    const QString datasetDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    Server server;
    if (!datasetDir.isEmpty()) {
        if (!server.startDataset(QStringLiteral(QUARN_DATASET_SCRIPT), datasetDir)
            || !openDatabase(server.port(), QStringLiteral("quarn_bench")))
            return 1;
    } else {
        if (!server.start(home.path()) || !openFreshDatabase(server.port(), QStringLiteral("quarn_bench_stock")))
            return 1;
        QString error;
        if (!ShippedSchema::create(QSqlDatabase::database(), QStringLiteral("bench"), &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("%s\n", datasetDir.isEmpty() ? "fresh database" : "realistic data set");
    g_length_precision = 2;
    g_money_precision = 2;
    g_auto_inventory_stock_out = true;
    g_auto_stock_by_meter = false;

    // 30 materials: bars of 6 m (and 5.85 m), 50 leftover pieces each from 0.4 to 3 m; a line whose
    // rows cut 4 pieces each, 0.6 to 3.5 m long (the longest only from bars), planned before timing.
    QRandomGenerator random(20261214);
    exec(QStringLiteral("INSERT INTO `order_item` (`order_id`, `code`, `order_code`, `back`) VALUES (1, 'P-1', "
                        "'O-1', 0)"));
    QSqlQuery line = exec(QStringLiteral("SELECT MAX(`id`) FROM `order_item`"));
    line.next();
    const int orderItemId = line.value(0).toInt();
    int leftoverRows = 0;
    int barRows = 0;
    for (int m = 0; m < kRows; ++m) {
        const QString name = QStringLiteral("基准型材%1").arg(m);
        for (double bar : { 6.0, 5.85 })
            exec(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `length`, "
                                "`trash`, `quantity`, `price_in`, `price_out`, `use_rate`) VALUES (?, '60', '白', "
                                "'型材', '支', ?, 0.3, 500, 10, 12, 1)"),
                { name, bar });
        QStringList rows;
        QVariantList values;
        for (int p = 0; p < kPiecesPerMaterial; ++p) {
            rows << QStringLiteral("((SELECT MIN(`id`) FROM `inventory` WHERE `name` = ?), ?, '60', '白', '支', 6, ?, "
                                   "'2026-11-01', 0.3)");
            values << name << name << (40 + int(random.bounded(260))) / 100.0;
        }
        exec(QStringLiteral("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, `color`, `unit`, `length`, "
                            "`length_left`, `left_date`, `trash`) VALUES ")
                + rows.join(QLatin1String(", ")),
            values);
        const int size = 600 + int(random.bounded(290)) * 10;
        const QString plan
            = AutoStockUtil::materialPlan(name, QStringLiteral("60"), QStringLiteral("白"), size * 0.001, 4);
        if (plan.contains(QStringLiteral("余")))
            ++leftoverRows;
        if (plan.contains(QStringLiteral("整")))
            ++barRows;
        exec(QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`, `note`, "
                            "`color`, `spec`, `item_name`, `stock_flag`) VALUES (?, '边框', ?, 4, ?, ?, '白', '60', ?, "
                            "-1)"),
            { orderItemId, QString::number(size), size * 4, plan, name });
    }
    std::printf("fixture: %d rows of 4 pieces over %d materials x %d leftovers; %d rows planned on leftovers, %d on "
                "bars\n",
        kRows, kRows, kPiecesPerMaterial, leftoverRows, barRows);

    const QString before = ledger();
    // The statements of a take and of a re-save, as a warm-up sends them: sent bare, they are the floor of each.
    const QStringList takeStatements
        = captured([&] { AutoStockOut::stockOutOrderItem(orderItemId, QStringLiteral("bench")); });
    const QStringList resaveStatements
        = captured([&] { AutoStockOut::stockOutOrderItem(orderItemId, QStringLiteral("bench")); });
    AutoStockOut::releaseOrderItem(orderItemId);
    Measure takeFloor;
    Measure resaveFloor;
    Measure floor;
    Measure commitFloor;
    Measure take;
    Measure release;
    Measure resave;
    bool ok = true;
    for (int run = 0; run < kRuns && ok; ++run) {
        ok = timed(&floor, [] { return exec(QStringLiteral("SELECT 1")).next(); });
        ok = ok && timed(&commitFloor, [&] {
            QSqlDatabase::database().transaction();
            exec(QStringLiteral("UPDATE `order_item` SET `cost` = ? WHERE `id` = ?"), { run, orderItemId });
            return QSqlDatabase::database().commit();
        });
        ok = ok && timed(&take, [&] { return AutoStockOut::stockOutOrderItem(orderItemId, QStringLiteral("bench")); });
        ok = ok
            && timed(&resave, [&] { return AutoStockOut::stockOutOrderItem(orderItemId, QStringLiteral("bench")); });
        ok = ok && timed(&release, [&] { return AutoStockOut::releaseOrderItem(orderItemId); });
        timed(&takeFloor, [&] {
            sendBare(takeStatements);
            return true;
        });
        timed(&resaveFloor, [&] {
            sendBare(resaveStatements);
            return true;
        });
    }
    const bool restored = ledger() == before;
    std::printf("runs: %d, all succeeded: %s, stock identical after take and release: %s\n", kRuns, ok ? "yes" : "no",
        restored ? "yes" : "no");
    std::printf("floor, a bare query: %.3f ms, %lld statement(s)\n", median(floor.ms), floor.statements);
    std::printf("floor, one row changed and committed: %.3f ms, %lld statement(s)\n", median(commitFloor.ms),
        commitFloor.statements);
    std::printf("stock-out of the line (30 rows): %.2f ms median, %lld statements (%.1f per row)\n", median(take.ms),
        take.statements, take.statements / double(kRows));
    std::printf(
        "re-save (give back and take again): %.2f ms median, %lld statements\n", median(resave.ms), resave.statements);
    std::printf("release of the line: %.2f ms median, %lld statements\n", median(release.ms), release.statements);
    std::printf("floor, the stock-out's statements sent bare: %.2f ms median, %lld statements (ratio %.2f)\n",
        median(takeFloor.ms), takeFloor.statements, median(take.ms) / median(takeFloor.ms));
    std::printf("floor, the re-save's statements sent bare: %.2f ms median, %lld statements (ratio %.2f)\n",
        median(resaveFloor.ms), resaveFloor.statements, median(resave.ms) / median(resaveFloor.ms));

    if (datasetDir.isEmpty()) {
        run(QStringLiteral("DROP DATABASE quarn_bench_stock"));
    } else {
        AutoStockOut::releaseOrderItem(orderItemId);
        run(QStringLiteral("DELETE FROM `out_item` WHERE `order_item_id` = ?"), { orderItemId });
        run(QStringLiteral("DELETE FROM `order_item` WHERE `id` = ?"), { orderItemId });
        run(QStringLiteral("DELETE FROM `inventory_left` WHERE `name` LIKE '基准型材%'"));
        run(QStringLiteral("DELETE FROM `inventory` WHERE `name` LIKE '基准型材%'"));
    }
    return ok && restored ? 0 : 1;
}
