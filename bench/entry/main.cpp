// Times the order entry form on a real server:
// - one order line whose formula outputs 30 profile rows (each over 50 leftover pieces and bars), from
//   the formula run to the line saved, priced, planned, its steps created and its stock taken;
// - opening a stored order of 50 lines (10 cutting-list rows each) in the form, until it is painted.
// Each with the statements the client sent (the server's session counter `Questions`), as the median of
// several runs, beside the floors measured in the same run: a bare query, one row changed and committed,
// and the line's own statements (as the warm-up run sent them) sent bare, as text, in a transaction
// rolled back: a bound statement costs the driver three round trips (prepare, reset, execute), a text one.
// The line's floor is sent after the line was removed again, on the same stock the line met.
// Usage: bench_entry [DATASET_DIR]   without it, the server of $QUARN_TESTSERVER or a private one, with a
// fresh database; with it, the realistic data set (bench/dataset), whose server is started and stopped
// here. What the benchmark adds is removed again, also when it fails, and the data set is checked to be as
// it was found; a data set holding another run's rows is refused.

#include "benchsupport.h"
#include "designbox.h"
#include "globalparam.h"
#include "orderform.h"
#include "orderitemmodel.h"
#include "outitemmodel.h"
#include "programdir.h"
#include "shippedschema.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

using namespace Bench;

namespace {

constexpr int kRows = 30;
constexpr int kPieces = 50;
constexpr int kLines = 50;
// The floor of a line swings by a third from run to run on a shared machine: enough runs for a steady median.
constexpr int kRuns = 21;

struct Measure {
    QList<double> ms;
    QList<qlonglong> statements;
};

void timed(Measure* m, const std::function<void()>& work)
{
    const qlonglong before = questions();
    QElapsedTimer timer;
    timer.start();
    work();
    m->ms << timer.nsecsElapsed() / 1e6;
    // The counter's own SHOW counts once.
    m->statements << questions() - before - 1;
}

void report(const char* what, const Measure& m)
{
    QList<double> counts;
    for (qlonglong s : m.statements)
        counts << double(s);
    std::printf("%-58s median %8.2f ms  %6.0f statements\n", what, median(m.ms), median(counts));
}

template <typename T> T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

// 30 profile materials with 50 leftovers each and bars; a design whose formula cuts 4 pieces of each;
// two production steps.
int makeFixture()
{
    for (int m = 0; m < kRows; ++m) {
        const QString name = QStringLiteral("基准型材%1").arg(m);
        QSqlQuery item = exec(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, "
                                             "`length`, `trash`, `quantity`, `price_in`, `price_out`, `use_rate`, "
                                             "`waring_quantity`) VALUES (?, '60', '白', '型材', '支', 6, 0.3, 500, "
                                             "10, 12, 1, 0)"),
            { name });
        const int itemId = item.lastInsertId().toInt();
        QStringList rows;
        QVariantList values;
        for (int p = 0; p < kPieces; ++p) {
            rows << QStringLiteral("(?, ?, '60', '白', '支', 6, ?, '2026-11-01', 0.3)");
            values << itemId << name << (40 + (p * 37 + m * 11) % 260) / 100.0;
        }
        exec(QStringLiteral("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, `color`, `unit`, `length`, "
                            "`length_left`, `left_date`, `trash`) VALUES ")
                + rows.join(QLatin1String(", ")),
            values);
    }
    QString formula = QStringLiteral("设置产品('基准门'); 设置款式('JZ-1'); 设置成品门尺寸(输入高, 输入宽, 门扇数); "
                                     "设置单价(190);\n");
    for (int m = 0; m < kRows; ++m)
        formula += QStringLiteral("输出型材('料%1', %2, 4, '白', '60', '基准型材%1');\n").arg(m).arg(600 + m * 97);
    formula += QStringLiteral("设置加工描述('宽', 输入宽);\n");
    QSqlQuery design = exec(
        QStringLiteral("INSERT INTO `design` (`name`, `script`, `group`) VALUES ('基准门', ?, '基准')"), { formula });
    exec(QStringLiteral("INSERT INTO `step_define` (`step_name`, `measure`, `unit`, `price`) VALUES "
                        "('基准下料', '按门扇数', '扇', 5), ('基准安装', '按门洞面积', '平方', 10)"));
    return design.lastInsertId().toInt();
}

// An order of 50 lines with door data and 10 cutting-list rows each, written directly.
int makeOrder()
{
    QSqlQuery order = exec(QStringLiteral("INSERT INTO `order` (`code`, `customer`, `order_date`, `due_date`, "
                                          "`money_sum`) VALUES ('JZ-BENCH-1', '基准客户', CURDATE(), CURDATE(), 0)"));
    const int orderId = order.lastInsertId().toInt();
    for (int l = 0; l < kLines; ++l) {
        QSqlQuery line = exec(QStringLiteral("INSERT INTO `order_item` (`order_id`, `name`, `code`, `spec`, "
                                             "`description`, `quantity`, `unit`, `price`, `money`, `back`, "
                                             "`order_code`, `customer`, `color`) VALUES (?, '基准门', 'JZ-1', "
                                             "'2000x900(2)', '[宽:900]', 1.8, '平方', 190, 342, 0, 'JZ-BENCH-1', "
                                             "'基准客户', '白')"),
            { orderId });
        const int lineId = line.lastInsertId().toInt();
        QSqlQuery door = exec(QStringLiteral("INSERT INTO `door` (`order_item_id`, `width`, `height`, `count`, `type`, "
                                             "`pure`, `up_window`, `down_window`, `door_height`, `product_name`, "
                                             "`design_id`, `product_size`) VALUES (?, 900, 2000, 2, 2, 1, 0, 0, 0, "
                                             "'基准门', -1, '2000*900*2')"),
            { lineId });
        exec(QStringLiteral("INSERT INTO `door_ext` (`door_id`, `suit_count`, `color`) VALUES (?, 1, '白')"),
            { door.lastInsertId() });
        QStringList rows;
        QVariantList values;
        for (int r = 0; r < 10; ++r) {
            rows << QStringLiteral("(?, ?, '1200', 0, 2, 2400, '', '白', '60', '基准型材0', -1)");
            values << lineId << QStringLiteral("料%1").arg(r);
        }
        exec(QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `area`, `count`, `total`, "
                            "`note`, `color`, `spec`, `item_name`, `stock_flag`) VALUES ")
                + rows.join(QLatin1String(", ")),
            values);
    }
    return orderId;
}

// What the run made, for its removal at the end or on a failure.
struct Made {
    int designId = -1;
    int orderId = -1;
    // Small tables the form and the saves count in (the day's stock-out and order numbers, the temporary ids
    // and their counter), kept as they were in temporary tables of the run's connection.
    bool kept = false;
    QString freshDatabase;
    bool started = false;
} made;

// A data set another run left its rows in measures on other stock and counts them in its figures.
void refuseLeftovers()
{
    QSqlQuery q = exec(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM `order` WHERE `code` = 'JZ-BENCH-1'), (SELECT COUNT(*) FROM `design` WHERE "
        "`name` = '基准门'), (SELECT COUNT(*) FROM `inventory` WHERE `name` LIKE '基准型材%'), (SELECT COUNT(*) "
        "FROM `step_define` WHERE `step_name` LIKE '基准%')"));
    if (!q.next())
        fail(QStringLiteral("the data set could not be checked for another run's rows"));
    if (q.value(0).toInt() + q.value(1).toInt() + q.value(2).toInt() + q.value(3).toInt() > 0)
        fail(QStringLiteral("the database holds the rows of another run (order JZ-BENCH-1: %1, design 基准门: %2, "
                            "materials 基准型材: %3, steps 基准: %4): remake the data set")
                 .arg(q.value(0).toInt())
                 .arg(q.value(1).toInt())
                 .arg(q.value(2).toInt())
                 .arg(q.value(3).toInt()));
}

const QStringList& countingTables()
{
    static const QStringList tables { QStringLiteral("stock_code"), QStringLiteral("order_code_serial"),
        QStringLiteral("entry_temp_id"), QStringLiteral("parameter") };
    return tables;
}

void keepCountingTables()
{
    // The names come from code.
    for (const QString& table : countingTables())
        exec(QStringLiteral("CREATE TEMPORARY TABLE `bench_kept_%1` AS SELECT * FROM `%1`").arg(table));
    made.kept = true;
}

void restoreCountingTables()
{
    if (!std::exchange(made.kept, false))
        return;
    for (const QString& table : countingTables()) {
        exec(QStringLiteral("DELETE FROM `%1`").arg(table));
        exec(QStringLiteral("INSERT INTO `%1` SELECT * FROM `bench_kept_%1`").arg(table));
        exec(QStringLiteral("DROP TEMPORARY TABLE `bench_kept_%1`").arg(table));
    }
}

// Every table's checksum: the data set as the run found it.
QMap<QString, QString> fingerprint()
{
    QMap<QString, QString> sums;
    QStringList tables;
    QSqlQuery names = exec(QStringLiteral("SELECT `table_name` FROM `information_schema`.`tables` WHERE "
                                          "`table_schema` = DATABASE() AND `table_type` = 'BASE TABLE'"));
    while (names.next())
        tables << names.value(0).toString();
    for (const QString& table : std::as_const(tables)) {
        // The names come from the server's own catalogue.
        QSqlQuery q = exec(QStringLiteral("CHECKSUM TABLE `%1`").arg(table));
        sums.insert(table, q.next() ? q.value(1).toString() : QString());
    }
    return sums;
}

void removeFixture(int designId, int orderId)
{
    exec(QStringLiteral("DELETE s FROM `stock_out_item` s JOIN `inventory` i ON s.`inventory_id` = i.`id` WHERE "
                        "i.`name` LIKE '基准型材%'"));
    exec(QStringLiteral("DELETE FROM `inventory_left` WHERE `name` LIKE '基准型材%'"));
    exec(QStringLiteral("DELETE FROM `inventory` WHERE `name` LIKE '基准型材%'"));
    exec(QStringLiteral("DELETE FROM `design` WHERE `id` = ?"), { designId });
    exec(QStringLiteral("DELETE FROM `step_define` WHERE `step_name` LIKE '基准%'"));
    exec(QStringLiteral("DELETE o FROM `out_item` o JOIN `order_item` i ON o.`order_item_id` = i.`id` WHERE "
                        "i.`order_id` = ?"),
        { orderId });
    exec(QStringLiteral("DELETE e FROM `door_ext` e JOIN `door` d ON e.`door_id` = d.`id` JOIN `order_item` i ON "
                        "d.`order_item_id` = i.`id` WHERE i.`order_id` = ?"),
        { orderId });
    exec(QStringLiteral("DELETE d FROM `door` d JOIN `order_item` i ON d.`order_item_id` = i.`id` WHERE "
                        "i.`order_id` = ?"),
        { orderId });
    exec(QStringLiteral("DELETE FROM `order_item` WHERE `order_id` = ?"), { orderId });
    exec(QStringLiteral("DELETE FROM `order` WHERE `id` = ?"), { orderId });
    exec(QStringLiteral("DELETE FROM `order_summary` WHERE `order_id` = ?"), { orderId });
    restoreCountingTables();
}

// Removes what the run made: a line a failed run left under the order first, giving its stock back, then the
// fixture.
void removeMade()
{
    if (!std::exchange(made.started, false)) {
        if (!made.freshDatabase.isEmpty())
            exec(QStringLiteral("DROP DATABASE `%1`").arg(std::exchange(made.freshDatabase, QString())));
        return;
    }
    // By their names, which no other run's rows hold (refuseLeftovers): a failure may come before their ids.
    QSqlQuery order = exec(QStringLiteral("SELECT `id` FROM `order` WHERE `code` = 'JZ-BENCH-1'"));
    made.orderId = order.next() ? order.value(0).toInt() : -1;
    QSqlQuery design = exec(QStringLiteral("SELECT `id` FROM `design` WHERE `name` = '基准门'"));
    made.designId = design.next() ? design.value(0).toInt() : -1;
    if (made.orderId >= 0 && !OrderItemModel::removeByOrderId(made.orderId))
        std::fprintf(stderr, "the order's lines could not be removed\n");
    OutItemModel::deleteTemporary();
    removeFixture(made.designId, made.orderId);
    if (!made.freshDatabase.isEmpty())
        exec(QStringLiteral("DROP DATABASE `%1`").arg(std::exchange(made.freshDatabase, QString())));
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    setProgramDir(QStringLiteral(QUARN_STAGE_DIR));

    const QString datasetDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    Server server;
    if (!datasetDir.isEmpty()) {
        if (!server.startDataset(QStringLiteral(QUARN_DATASET_SCRIPT), datasetDir)
            || !openDatabase(server.port(), QStringLiteral("quarn_bench")))
            return 1;
    } else {
        if (!server.start(home.path()) || !openFreshDatabase(server.port(), QStringLiteral("quarn_bench_entry")))
            return 1;
        QString error;
        if (!ShippedSchema::create(QSqlDatabase::database(), QStringLiteral("bench"), &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            return 1;
        }
    }
    g_length_precision = 2;
    g_area_precision = 2;
    g_money_precision = 2;
    g_auto_inventory_stock_out = true;
    g_auto_stock_by_meter = false;
    g_icon_hidden = true;

    if (datasetDir.isEmpty())
        made.freshDatabase = QStringLiteral("quarn_bench_entry");
    onFailure(removeMade);
    refuseLeftovers();
    const QMap<QString, QString> found = datasetDir.isEmpty() ? QMap<QString, QString>() : fingerprint();
    keepCountingTables();
    made.started = true;
    made.designId = makeFixture();
    const int designId = made.designId;
    made.orderId = makeOrder();
    const int orderId = made.orderId;
    std::printf("%s: %d profile rows over %d leftovers each; an order of %d lines of 10 rows\n",
        datasetDir.isEmpty() ? "fresh database" : "realistic data set", kRows, kPieces, kLines);

    Measure floor, commitFloor, lineFloor, formula, save, line, open, firstRun, warm;
    QStringList lineStatements;
    bool ok = true;
    // A clerk enters the lines of an order one after another in one form: its design tile and script engine
    // serve them all.
    OrderForm form;
    auto* tile = child<DesignBox>(&form, "designBox");
    const auto enterSizes = [](OrderForm* f) {
        child<QLineEdit>(f, "leHeight")->setText(QStringLiteral("2000"));
        child<QLineEdit>(f, "leWidth")->setText(QStringLiteral("900"));
        child<QLineEdit>(f, "leCount")->setText(QStringLiteral("2"));
    };
    for (int run = 0; run <= kRuns && ok; ++run) {
        // The first run warms the server's pages and builds the form's script engine; it is not counted.
        const auto into = [&](Measure& m) { return run == 0 ? &warm : &m; };
        timed(into(floor), [] { exec(QStringLiteral("SELECT 1")).next(); });
        timed(into(commitFloor), [&] {
            QSqlDatabase::database().transaction();
            exec(QStringLiteral("UPDATE `order` SET `priority` = ? WHERE `id` = ?"), { run, orderId });
            QSqlDatabase::database().commit();
        });

        enterSizes(&form);
        const auto runLine = [&] {
            timed(into(formula), [&] { tile->loadInfo(designId); });
            ok = form.findChild<QTableView*>(QStringLiteral("outItemView"))->model()->rowCount() == kRows;
            timed(into(save), [&] { child<QAbstractButton>(&form, "pbSaveOrderItem")->click(); });
        };
        // The warm-up run's statements, sent bare in every counted run, are the floor of the line.
        if (run == 0)
            lineStatements = captured(runLine);
        else
            runLine();
        QSqlQuery last = exec(QStringLiteral("SELECT MAX(`id`) FROM `order_item`"));
        const int lineId = last.next() ? last.value(0).toInt() : -1;
        QSqlQuery check = exec(QStringLiteral("SELECT COUNT(*) FROM `stock_out_item` s JOIN `stock_out` d ON "
                                              "s.`stock_out_id` = d.`id` WHERE d.`order_item_id` = ?"),
            { lineId });
        ok = ok && check.next() && check.value(0).toInt() >= kRows;
        if (run > 0) {
            line.ms << formula.ms.last() + save.ms.last();
            line.statements << formula.statements.last() + save.statements.last();
        }
        // The line goes again, giving its stock back, so that every run plans over the same stock; its floor
        // is sent then, on the stock the line met.
        ok = ok && OrderItemModel(lineId).removeWithChildren();
        timed(into(lineFloor), [&] { sendBare(lineStatements); });

        // The first formula run of a new form, its engine built: what one engine per run would cost each line.
        {
            OrderForm fresh;
            enterSizes(&fresh);
            timed(into(firstRun), [&] { child<DesignBox>(&fresh, "designBox")->loadInfo(designId); });
        }
        OutItemModel::deleteTemporary();

        timed(into(open), [&] {
            OrderForm editor;
            editor.loadOrder(orderId);
            editor.show();
            editor.grab();
            ok = ok && editor.findChild<QTableView*>(QStringLiteral("orderItemView"))->model()->rowCount() == kLines;
        });
    }
    if (!ok)
        fail(QStringLiteral("a run did not do what it should (rows, stock taken, order shown)"));
    // BENCH_STATEMENTS: the line's statements as the server's log wrote them, as for finding those to spare.
    if (qEnvironmentVariableIsSet("BENCH_STATEMENTS"))
        for (const QString& sql : std::as_const(lineStatements))
            std::printf("    sent: %s\n", qPrintable(sql.left(300)));
    std::printf("runs: %d (after one warm-up), all as expected: yes\n", kRuns);
    report("floor: a bare query", floor);
    report("floor: one row changed and committed", commitFloor);
    report("formula run: 30 rows stored, stock-tested, planned", formula);
    report("the same, first run in a new form (engine built)", firstRun);
    report("line save: priced, door, rows, steps, stock taken", save);
    report("one line from formula run to stock taken", line);
    report("floor: the line's statements sent bare, as text", lineFloor);
    std::printf("%-58s %8.2f x floor\n", "one line", median(line.ms) / median(lineFloor.ms));
    // Each run's line beside the floor sent right after it: the same moment's load on both.
    QList<double> ratios;
    for (int i = 0; i < line.ms.size() && i < lineFloor.ms.size(); ++i)
        ratios << line.ms.at(i) / lineFloor.ms.at(i);
    std::printf("%-58s %8.2f x floor (from %.2f to %.2f)\n", "one line, median of each run's ratio", median(ratios),
        *std::min_element(ratios.cbegin(), ratios.cend()), *std::max_element(ratios.cbegin(), ratios.cend()));
    report("open a stored order of 50 lines in the form, painted", open);

    onFailure({});
    removeMade();
    if (!datasetDir.isEmpty()) {
        const QMap<QString, QString> left = fingerprint();
        QStringList changed;
        for (auto t = found.constBegin(); t != found.constEnd(); ++t)
            if (left.value(t.key()) != t.value())
                changed << t.key();
        std::printf("data set as found after the run: %s\n",
            changed.isEmpty() ? "yes"
                              : qPrintable(QStringLiteral("NO, changed: ") + changed.join(QStringLiteral(", "))));
        if (!changed.isEmpty())
            return 1;
    }
    return 0;
}
