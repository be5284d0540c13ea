// Ten workstations saving at once on one server: each process runs a random mix of the changing commands
// of a busy workshop on shared orders and shared items for a while, and counts per kind of save how
// many ran, how many were run again after a deadlock or lock wait, how many were refused and why. At
// the end the stock of every shared item, the money of every shared order, the codes and the production
// progress are checked against what the stored documents say, by SQL.

#include "autostockout.h"
#include "benchsupport.h"
#include "globalparam.h"
#include "inventorycheckmodel.h"
#include "paymodel.h"
#include "programdir.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "salemodel.h"
#include "shippedschema.h"
#include "stepitemmodel.h"
#include "stockcheck.h"
#include "stockdocuments.h"
#include "stockinitemmodel.h"
#include "stockinmodel.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"
#include "systemparam.h"
#include "usermodel.h"
#include "workassignment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace Bench;

namespace {
constexpr int kWorkstations = 10;
constexpr int kOrders = 30;
constexpr int kItems = 12;
constexpr int kProfiles = 6;
const QStringList kSteps { QStringLiteral("下料"), QStringLiteral("组装"), QStringLiteral("打胶"),
    QStringLiteral("包装") };

// What one kind of save met in one workstation.
struct Tally {
    qint64 ran = 0;
    qint64 stored = 0;
    qint64 retries = 0;
    qint64 deadlocks = 0;
    qint64 lockTimeouts = 0;
    qint64 refusedBusy = 0;
    // refused for what the records said (changed meanwhile, nothing left to book): honest refusals
    QMap<QString, qint64> refused;
    double ms = 0;
    double maxMs = 0;
};

QList<int> idsOf(const QString& text)
{
    QList<int> ids;
    for (const QString& t : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << t.toInt();
    return ids;
}

QString joined(const QList<int>& ids)
{
    QStringList out;
    for (int id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

// ---- one workstation -----------------------------------------------------------------------------

class Workstation {
public:
    Workstation(int index, quint32 seed)
        : index(index)
        , random(seed)
        , items(idsOf(qEnvironmentVariable("SOAK_ITEMS")))
        , profiles(idsOf(qEnvironmentVariable("SOAK_PROFILES")))
        , orders(idsOf(qEnvironmentVariable("SOAK_ORDERS")))
        , steps(idsOf(qEnvironmentVariable("SOAK_STEPS")))
        , runMark(qEnvironmentVariable("SOAK_RUN"))
    {
    }

    int run(int seconds)
    {
        struct Kind {
            const char* name;
            int weight;
            std::function<bool(QString*)> save;
        };
        const QList<Kind> kinds {
            { "订单+自动出库", 2, [this](QString* why) { return order(why); } },
            { "完工", 5, [this](QString* why) { return finish(why); } },
            { "分配", 3, [this](QString* why) { return assign(why); } },
            { "入库单", 3, [this](QString* why) { return stockIn(why); } },
            { "出库单", 3, [this](QString* why) { return stockOut(why); } },
            { "盘点", 1, [this](QString* why) { return check(why); } },
            { "销售", 3, [this](QString* why) { return sale(why); } },
            { "付款", 3, [this](QString* why) { return pay(why); } },
        };
        int total = 0;
        for (const Kind& k : kinds)
            total += k.weight;
        QMap<QString, Tally> tallies;
        const QDeadlineTimer deadline(qint64(seconds) * 1000);
        while (!deadline.hasExpired()) {
            int pick = int(random.bounded(total));
            const Kind* kind = &kinds.first();
            for (const Kind& k : kinds) {
                if (pick < k.weight) {
                    kind = &k;
                    break;
                }
                pick -= k.weight;
            }
            Tally& t = tallies[QString::fromUtf8(kind->name)];
            const RetryingTransaction::Counts before = RetryingTransaction::counts();
            QElapsedTimer clock;
            clock.start();
            QString why;
            const bool stored = kind->save(&why);
            const double ms = clock.nsecsElapsed() / 1e6;
            const RetryingTransaction::Counts after = RetryingTransaction::counts();
            ++t.ran;
            t.ms += ms;
            t.maxMs = qMax(t.maxMs, ms);
            t.retries += after.retries - before.retries;
            t.deadlocks += after.deadlocks - before.deadlocks;
            t.lockTimeouts += after.lockTimeouts - before.lockTimeouts;
            // A server that went away ends the run: nothing after it would say anything.
            if (!stored && RecordSql::value(QStringLiteral("SELECT 1")).toInt() != 1) {
                std::fprintf(stderr, "workstation %d: the server cannot be reached\n", index);
                return 4;
            }
            if (stored)
                ++t.stored;
            else if (after.refused > before.refused)
                ++t.refusedBusy;
            else
                ++t.refused[why.isEmpty() ? QStringLiteral("?") : why.left(40)];
        }
        for (auto it = tallies.cbegin(); it != tallies.cend(); ++it) {
            const Tally& t = it.value();
            QStringList reasons;
            for (auto r = t.refused.cbegin(); r != t.refused.cend(); ++r)
                reasons << QStringLiteral("%1=%2").arg(r.key()).arg(r.value());
            std::printf("TALLY\t%s\t%lld\t%lld\t%lld\t%lld\t%lld\t%lld\t%.1f\t%.1f\t%s\n", qPrintable(it.key()), t.ran,
                t.stored, t.retries, t.deadlocks, t.lockTimeouts, t.refusedBusy, t.ms, t.maxMs,
                qPrintable(reasons.join(QLatin1Char('|'))));
        }
        std::fflush(stdout);
        return 0;
    }

private:
    int any(const QList<int>& ids) { return ids.at(int(random.bounded(int(ids.size())))); }
    QList<int> some(const QList<int>& ids, int count)
    {
        QList<int> out;
        while (out.size() < count) {
            const int id = any(ids);
            if (!out.contains(id))
                out << id;
        }
        return out;
    }
    int amount(int most) { return 1 + int(random.bounded(most)); }

    // A new order of one line whose cutting list takes profiles by the metre, saved with its stock-out.
    bool order(QString* why)
    {
        const QList<int> materials = some(profiles, 2 + int(random.bounded(2)));
        const QString code = QStringLiteral("SOAK-%1-%2-%3").arg(runMark).arg(index).arg(++made);
        const bool done = RetryingTransaction::run([&] {
            QSqlQuery q;
            if (!RecordSql::run(q,
                    QStringLiteral(
                        "INSERT INTO `order` (`code`, `customer`, `process_status`, `order_date`) VALUES (?, "
                        "'浸泡', 0, CURDATE())"),
                    { code }))
                return false;
            const int orderId = q.lastInsertId().toInt();
            QSqlQuery line;
            if (!RecordSql::run(line,
                    QStringLiteral("INSERT INTO `order_item` (`order_id`, `code`, `order_code`, `back`) VALUES (?, "
                                   "'P', ?, 0)"),
                    { orderId, code }))
                return false;
            const int lineId = line.lastInsertId().toInt();
            for (int material : materials) {
                const int size = 500 + 10 * int(random.bounded(150));
                if (!RecordSql::exec(QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, "
                                                    "`total`, `color`, `spec`, `item_name`, `stock_flag`) SELECT ?, "
                                                    "'边框', ?, 2, ?, `color`, `spec`, `name`, -1 FROM `inventory` "
                                                    "WHERE `id` = ?"),
                        { lineId, QString::number(size), size * 2, material }))
                    return false;
            }
            return AutoStockOut::stockOutOrder(orderId, QStringLiteral("浸泡"), why);
        });
        return done;
    }

    bool finish(QString* why)
    {
        const int step = any(steps);
        if (StepItemModel::setFinished(step, random.bounded(3) != 0))
            return true;
        *why = QStringLiteral("step not finished");
        return false;
    }

    // A batch of steps of the shared orders as the list shows them now, handed to this workstation's worker.
    bool assign(QString* why)
    {
        WorkAssignment::Group group;
        group.worker = QStringLiteral("工%1").arg(index);
        group.step = kSteps.first();
        for (int id : some(steps, 3)) {
            WorkAssignment::Row row;
            row.stepItemId = id;
            QVariantList listed;
            RecordSql::loadRow(
                QStringLiteral("SELECT `status`, `worker`, `order_code` FROM `step_item` WHERE `id` = ?"), { id },
                &listed);
            row.listedStatus = listed.value(0).toString();
            row.listedWorker = listed.value(1).toString();
            row.orderCode = listed.value(2).toString();
            row.quantity = 1;
            group.rows << row;
        }
        return WorkAssignment::save({ group }, QDate::currentDate(), why);
    }

    bool stockIn(QString* why)
    {
        StockInModel document(-1);
        document.in_date = QDate::currentDate();
        QList<StockInItemModel*> lines;
        for (int item : some(items, amount(3))) {
            auto* line = new StockInItemModel(static_cast<QObject*>(nullptr));
            line->inventory_id = item;
            line->name = QStringLiteral("浸泡料");
            line->quantity = amount(5);
            line->price = 10;
            line->money = line->price * line->quantity;
            lines << line;
        }
        QList<StockInItemModel*> removed;
        const bool done = StockDocuments::saveStockIn(document, lines, removed, true, why);
        qDeleteAll(lines);
        return done;
    }

    bool stockOut(QString* why)
    {
        StockOutModel document(-1);
        document.out_date = QDate::currentDate();
        QList<StockOutItemModel*> lines;
        for (int item : some(items, amount(3))) {
            auto* line = new StockOutItemModel(static_cast<QObject*>(nullptr));
            line->inventory_id = item;
            line->name = QStringLiteral("浸泡料");
            line->quantity = amount(4);
            line->price = 12;
            line->money = line->price * line->quantity;
            line->out_item_id = -1;
            lines << line;
        }
        QList<StockOutItemModel*> removed;
        const bool done = StockDocuments::saveStockOut(document, lines, removed, true, why);
        qDeleteAll(lines);
        return done;
    }

    // A count of one item a little off its books.
    bool check(QString* why)
    {
        const int item = any(items);
        const StockCheck::Start start = StockCheck::start(item, QDate::currentDate());
        InventoryCheckModel check(-1);
        check.inventory_id = item;
        check.check_code = InventoryCheckModel::checkCode(start.thisDate);
        check.item_name = start.name;
        check.item_spec = start.spec;
        check.item_color = start.color;
        check.last_date = start.lastDate;
        check.this_date = start.thisDate;
        check.last_quantity = start.lastQuantity;
        check.stock_in = start.stockIn;
        check.stock_out = start.stockOut;
        check.virtual_quantity = start.bookQuantity;
        check.actual_quantity = start.bookQuantity + int(random.bounded(7)) - 3;
        check.difference = StockCheck::difference(check.virtual_quantity, check.actual_quantity);
        check.handler = QStringLiteral("浸泡");
        switch (StockCheck::save(check, start.lastCheckId, why)) {
        case StockCheck::Saved:
            return true;
        case StockCheck::CountedMeanwhile:
            *why = QStringLiteral("counted meanwhile");
            return false;
        default:
            return false;
        }
    }

    bool sale(QString* why)
    {
        const int temp = SystemParam::nextTempId();
        QList<int> lines = some(items, 2);
        // Half the sales list their items the other way round.
        if (random.bounded(2))
            std::swap(lines[0], lines[1]);
        for (int item : lines)
            RecordSql::exec(QStringLiteral("INSERT INTO `sale_item` (`sale_id`, `name`, `count`, `price`, `money`, "
                                           "`stock_out_flag`, `inventory_id`) VALUES (?, '浸泡料', ?, 12, ?, -1, ?)"),
                { temp, 2, 24, item });
        SaleModel sale(-1);
        sale.customer = QStringLiteral("浸泡");
        sale.order_date = QDate::currentDate();
        if (sale.saveWithItems(temp))
            return true;
        *why = QStringLiteral("sale not saved");
        RecordSql::exec(QStringLiteral("DELETE FROM `sale_item` WHERE `sale_id` = ?"), { temp });
        return false;
    }

    bool pay(QString* why)
    {
        PayModel pay(-1);
        pay.order_id = any(orders);
        pay.pay_money = 1;
        if (pay.enter())
            return true;
        *why = pay.saveErrorText();
        return false;
    }

    int index;
    QRandomGenerator random;
    QList<int> items;
    QList<int> profiles;
    QList<int> orders;
    QList<int> steps;
    // This run's mark in codes, so that a data set soaked before takes another run.
    QString runMark;
    int made = 0;
};

int runWorkstation()
{
    QCoreApplication app(*new int(0), nullptr);
    if (!openDatabase(qEnvironmentVariableIntValue("SOAK_PORT"), qEnvironmentVariable("SOAK_DB")))
        return 2;
    reloadGlobalParameters();
    g_money_precision = 2;
    g_length_precision = 2;
    g_auto_inventory_stock_out = true;
    g_auto_stock_by_meter = true;
    UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    const int index = qEnvironmentVariableIntValue("SOAK_INDEX");
    Workstation station(index, quint32(20261215 + index));
    return station.run(qEnvironmentVariableIntValue("SOAK_SECONDS"));
}

// ---- the run ---------------------------------------------------------------------------------------

qlonglong number(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = exec(sql, values);
    return q.next() ? q.value(0).toLongLong() : -1;
}

double decimal(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = exec(sql, values);
    return q.next() ? q.value(0).toDouble() : qQNaN();
}

int insertRow(const QString& sql, const QVariantList& values)
{
    QSqlQuery q = exec(sql, values);
    return q.lastInsertId().toInt();
}

qlonglong serverStatus(const char* name)
{
    QSqlQuery q = exec(QStringLiteral("SHOW GLOBAL STATUS LIKE '%1'").arg(QLatin1String(name)));
    return q.next() ? q.value(1).toLongLong() : -1;
}

bool checkThat(bool ok, const QString& what, int* failures)
{
    std::printf("  %-6s %s\n", ok ? "ok" : "WRONG", qPrintable(what));
    if (!ok)
        ++*failures;
    return ok;
}
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("SOAK_INDEX"))
        return runWorkstation();

    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    setProgramDir(QStringLiteral(QUARN_STAGE_DIR));
    int seconds = 180;
    QString datasetDir;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--short"))
            seconds = 20;
        else if (args.at(i) == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = args.at(++i).toInt();
        else
            datasetDir = args.at(i);
    }

    Server server;
    const QString database = datasetDir.isEmpty() ? QStringLiteral("quarn_bench_soak") : QStringLiteral("quarn_bench");
    if (!datasetDir.isEmpty()) {
        if (!server.startDataset(QStringLiteral(QUARN_DATASET_SCRIPT), datasetDir)
            || !openDatabase(server.port(), database))
            return 1;
    } else {
        if (!server.start(home.path()) || !openFreshDatabase(server.port(), database))
            return 1;
        QString error;
        if (!ShippedSchema::create(QSqlDatabase::database(), QStringLiteral("bench"), &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("%s, %d workstations, %d s\n", datasetDir.isEmpty() ? "fresh database" : "realistic data set",
        kWorkstations, seconds);

    // The shared things: items and profiles with plenty of stock, orders of one line with four steps.
    const QDate today = QDate::currentDate();
    const QString run = QString::number(QDateTime::currentSecsSinceEpoch(), 36);
    QList<int> items;
    QList<int> profiles;
    for (int i = 0; i < kItems; ++i)
        items << insertRow(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, "
                                          "`quantity`, `price_in`, `price_out`) VALUES (?, 'S', '白', '五金', '个', "
                                          "100000, 10, 12)"),
            { QStringLiteral("浸泡件%1-%2").arg(run).arg(i) });
    for (int i = 0; i < kProfiles; ++i)
        profiles << insertRow(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, "
                                             "`length`, `trash`, `quantity`, `price_in`, `price_out`) VALUES (?, '60', "
                                             "'白', '型材', '支', 6, 0.3, 100000, 10, 12)"),
            { QStringLiteral("浸泡型材%1-%2").arg(run).arg(i) });
    QList<int> orders;
    QList<int> steps;
    for (int o = 0; o < kOrders; ++o) {
        const QString code = QStringLiteral("SOAK-%1-S%2").arg(run).arg(o);
        orders << insertRow(QStringLiteral("INSERT INTO `order` (`code`, `customer`, `money_sum`, `money_cut`, "
                                           "`money_get`, `process_status`, `order_date`) VALUES (?, '浸泡', 100000, 0, "
                                           "0, 0, ?)"),
            { code, today });
        const int line = insertRow(QStringLiteral("INSERT INTO `order_item` (`order_id`, `code`, `order_code`, "
                                                  "`back`) VALUES (?, 'P', ?, 0)"),
            { orders.last(), code });
        for (const QString& name : kSteps)
            steps << insertRow(QStringLiteral("INSERT INTO `step_item` (`order_item_id`, `name`, `order_code`, "
                                              "`customer`, `status`, `finish_flag`, `start_time`) VALUES (?, ?, ?, "
                                              "'浸泡', '未分配', -1, NOW())"),
                { line, name, code });
    }
    for (int w = 0; w < kWorkstations; ++w)
        Bench::run(QStringLiteral("INSERT INTO `worker` (`name`) SELECT ? FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM "
                                  "`worker` WHERE `name` = ?)"),
            { QStringLiteral("工%1").arg(w), QStringLiteral("工%1").arg(w) });
    if (items.contains(0) || profiles.contains(0) || orders.contains(0) || steps.contains(0)) {
        std::fprintf(stderr, "the shared orders and items could not be made\n");
        return 1;
    }
    // Where this run's rows begin.
    const qlonglong firstIn = number(QStringLiteral("SELECT COALESCE(MAX(`id`), 0) FROM `stock_in`"));
    const qlonglong firstOut = number(QStringLiteral("SELECT COALESCE(MAX(`id`), 0) FROM `stock_out`"));
    const qlonglong firstCheck = number(QStringLiteral("SELECT COALESCE(MAX(`id`), 0) FROM `inventory_check`"));
    const qlonglong firstSale = number(QStringLiteral("SELECT COALESCE(MAX(`id`), 0) FROM `sale`"));
    const qlonglong lockWaits = serverStatus("Innodb_row_lock_waits");
    const qlonglong lockWaitMs = serverStatus("Innodb_row_lock_time");
    const qlonglong deadlocks = serverStatus("Innodb_deadlocks");

    QList<QProcess*> stations;
    QElapsedTimer clock;
    clock.start();
    for (int w = 0; w < kWorkstations; ++w) {
        auto* p = new QProcess(&app);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SOAK_INDEX"), QString::number(w));
        env.insert(QStringLiteral("SOAK_PORT"), QString::number(server.port()));
        env.insert(QStringLiteral("SOAK_DB"), database);
        env.insert(QStringLiteral("SOAK_SECONDS"), QString::number(seconds));
        env.insert(QStringLiteral("SOAK_ITEMS"), joined(items));
        env.insert(QStringLiteral("SOAK_PROFILES"), joined(profiles));
        env.insert(QStringLiteral("SOAK_ORDERS"), joined(orders));
        env.insert(QStringLiteral("SOAK_STEPS"), joined(steps));
        env.insert(QStringLiteral("SOAK_RUN"), run);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(), {});
        stations << p;
    }
    QMap<QString, Tally> total;
    int broken = 0;
    for (QProcess* p : stations) {
        if (!p->waitForFinished(qMax(600, seconds * 4) * 1000) || p->exitCode() != 0) {
            ++broken;
            std::fprintf(stderr, "a workstation ended badly: %s\n", p->readAllStandardError().constData());
            continue;
        }
        const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            const QList<QByteArray> f = line.split('\t');
            if (f.size() < 11 || f.at(0) != "TALLY")
                continue;
            Tally& t = total[QString::fromUtf8(f.at(1))];
            t.ran += f.at(2).toLongLong();
            t.stored += f.at(3).toLongLong();
            t.retries += f.at(4).toLongLong();
            t.deadlocks += f.at(5).toLongLong();
            t.lockTimeouts += f.at(6).toLongLong();
            t.refusedBusy += f.at(7).toLongLong();
            t.ms += f.at(8).toDouble();
            t.maxMs = qMax(t.maxMs, f.at(9).toDouble());
            for (const QByteArray& reason : f.at(10).split('|')) {
                const int at = reason.lastIndexOf('=');
                if (at > 0)
                    t.refused[QString::fromUtf8(reason.left(at))] += reason.mid(at + 1).toLongLong();
            }
        }
    }
    const double elapsed = clock.elapsed() / 1000.0;

    std::printf("\n%-14s %7s %7s %7s %9s %8s %8s %8s %8s  %s\n", "kind", "ran", "stored", "retried", "deadlock",
        "lockwait", "busy", "avg ms", "max ms", "refused for what the records said");
    Tally sum;
    for (auto it = total.cbegin(); it != total.cend(); ++it) {
        const Tally& t = it.value();
        QStringList reasons;
        for (auto r = t.refused.cbegin(); r != t.refused.cend(); ++r)
            reasons << QStringLiteral("%1 ×%2").arg(r.key()).arg(r.value());
        // The kind's name is Chinese: pad by characters, not bytes.
        std::printf("%s %7lld %7lld %7lld %9lld %8lld %8lld %8.1f %8.1f  %s\n",
            qPrintable(it.key().leftJustified(12, QLatin1Char(' '))), t.ran, t.stored, t.retries, t.deadlocks,
            t.lockTimeouts, t.refusedBusy, t.ran ? t.ms / t.ran : 0.0, t.maxMs,
            qPrintable(reasons.join(QStringLiteral("; "))));
        sum.ran += t.ran;
        sum.stored += t.stored;
        sum.retries += t.retries;
        sum.refusedBusy += t.refusedBusy;
    }
    std::printf("all: %lld saves in %.1f s (%.1f a second), %lld retried, %lld refused as busy; server: %lld row "
                "lock waits (%lld ms), %lld deadlocks\n",
        sum.ran, elapsed, sum.ran / elapsed, sum.retries, sum.refusedBusy,
        serverStatus("Innodb_row_lock_waits") - lockWaits, serverStatus("Innodb_row_lock_time") - lockWaitMs,
        serverStatus("Innodb_deadlocks") - deadlocks);

    // What the stored rows say, by SQL.
    std::printf("\nchecks:\n");
    int failures = broken;
    checkThat(broken == 0, QStringLiteral("every workstation ran to its end"), &failures);
    int stockWrong = 0;
    for (int item : items + profiles) {
        const double start = 100000;
        const double now = decimal(QStringLiteral("SELECT `quantity` FROM `inventory` WHERE `id` = ?"), { item });
        const double in = decimal(QStringLiteral("SELECT COALESCE(SUM(l.`quantity`), 0) FROM `stock_in_item` l JOIN "
                                                 "`stock_in` d ON d.`id` = l.`stock_in_id` WHERE d.`id` > ? AND "
                                                 "l.`inventory_id` = ?"),
            { firstIn, item });
        const double out = decimal(QStringLiteral("SELECT COALESCE(SUM(l.`quantity`), 0) FROM `stock_out_item` l JOIN "
                                                  "`stock_out` d ON d.`id` = l.`stock_out_id` WHERE d.`id` > ? AND "
                                                  "l.`inventory_type` = 0 AND l.`inventory_id` = ?"),
            { firstOut, item });
        const double counted = decimal(QStringLiteral("SELECT COALESCE(SUM(`actual_quantity` - `virtual_quantity`), 0) "
                                                      "FROM `inventory_check` WHERE `id` > ? AND `inventory_id` = ?"),
            { firstCheck, item });
        if (qAbs(start + in - out + counted - now) > 1e-6) {
            ++stockWrong;
            std::printf("    item %d: %.4f stored, %.4f + %.4f in - %.4f out + %.4f counted\n", item, now, start, in,
                out, counted);
        }
    }
    checkThat(stockWrong == 0,
        QStringLiteral("stock of %1 shared items = start + stock-in - stock-out + counts (%2 off)")
            .arg(items.size() + profiles.size())
            .arg(stockWrong),
        &failures);
    const qlonglong payRows
        = number(QStringLiteral("SELECT COUNT(*) FROM `pay` WHERE `order_id` IN (%1)").arg(joined(orders)));
    checkThat(payRows == total.value(QStringLiteral("付款")).stored,
        QStringLiteral("%1 payments stored = %2 reported").arg(payRows).arg(total.value(QStringLiteral("付款")).stored),
        &failures);
    checkThat(
        number(QStringLiteral("SELECT COUNT(*) FROM `order` o WHERE o.`id` IN (%1) AND ROUND(o.`money_get`, 2) <> "
                              "(SELECT ROUND(COALESCE(SUM(p.`pay_money`), 0), 2) FROM `pay` p WHERE p.`order_id` "
                              "= o.`id`)")
                   .arg(joined(orders)))
            == 0,
        QStringLiteral("money received of every shared order = its payments"), &failures);
    for (const char* table : { "stock_in", "stock_out", "sale" }) {
        const qlonglong first = QByteArray(table) == "stock_in" ? firstIn
            : QByteArray(table) == "stock_out"                  ? firstOut
                                                                : firstSale;
        const qlonglong rows
            = number(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE `id` > ?").arg(QLatin1String(table)), { first });
        const qlonglong codes
            = number(QStringLiteral("SELECT COUNT(DISTINCT `code`) FROM `%1` WHERE `id` > ?").arg(QLatin1String(table)),
                { first });
        checkThat(rows == codes,
            QStringLiteral("%1: %2 documents, %3 distinct codes").arg(QLatin1String(table)).arg(rows).arg(codes),
            &failures);
    }
    const qlonglong stockIns = number(QStringLiteral("SELECT COUNT(*) FROM `stock_in` WHERE `id` > ?"), { firstIn });
    checkThat(stockIns == total.value(QStringLiteral("入库单")).stored,
        QStringLiteral("%1 stock-in documents stored = %2 reported")
            .arg(stockIns)
            .arg(total.value(QStringLiteral("入库单")).stored),
        &failures);
    const qlonglong sales = number(QStringLiteral("SELECT COUNT(*) FROM `sale` WHERE `id` > ?"), { firstSale });
    checkThat(sales == total.value(QStringLiteral("销售")).stored,
        QStringLiteral("%1 sales stored = %2 reported").arg(sales).arg(total.value(QStringLiteral("销售")).stored),
        &failures);
    checkThat(
        number(QStringLiteral("SELECT COUNT(*) FROM `order` o WHERE o.`id` IN (%1) AND o.`process_status` <> "
                              "(SELECT (SUM(s.`finish_flag` > 0) * 100 DIV COUNT(*)) / 100 FROM `step_item` s JOIN "
                              "`order_item` i ON i.`id` = s.`order_item_id` WHERE i.`order_id` = o.`id`)")
                   .arg(joined(orders)))
            == 0,
        QStringLiteral("progress of every shared order = its finished steps"), &failures);
    checkThat(number(QStringLiteral("SELECT COUNT(*) FROM `step_item` WHERE `id` IN (%1) AND (`finish_flag` > 0) <> "
                                    "(`end_time` IS NOT NULL)")
                         .arg(joined(steps)))
            == 0,
        QStringLiteral("every finished step has its end time, every open one none"), &failures);
    checkThat(
        number(QStringLiteral("SELECT COUNT(*) FROM (SELECT `step_item_id` FROM `make_log` WHERE `step_item_id` IN "
                              "(%1) GROUP BY `step_item_id` HAVING COUNT(*) > 1) t")
                   .arg(joined(steps)))
            == 0,
        QStringLiteral("one work log row per assigned step"), &failures);
    checkThat(number(QStringLiteral("SELECT COUNT(*) FROM `make_log` l JOIN `step_item` s ON s.`id` = l.`step_item_id` "
                                    "WHERE s.`id` IN (%1) AND s.`worker` <> l.`worker`")
                         .arg(joined(steps)))
            == 0,
        QStringLiteral("every assigned step names the worker of its log row"), &failures);
    std::printf("%s\n", failures == 0 ? "everything adds up" : "SOMETHING DOES NOT ADD UP");
    return failures == 0 ? 0 : 3;
}
