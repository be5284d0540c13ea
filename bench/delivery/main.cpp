// Times the statistics window and the payment and delivery lists, on the realistic data set
// (bench/dataset) and on a fresh database: the whole chain of orders, lines and cutting-list rows
// unfiltered, for one month and for one customer, until the three lists are painted with all their
// totals; opening the payments window; and a change of period or keyword in the payment and delivery
// lists until the list and its totals are shown. Beside each, the floor measured in the same run: the
// statements the window sent (as the server's general log wrote them) sent bare, one round trip each;
// for the statistics window also a plain sum of the summary table, and the least a bare client sends to
// show the same (the totals and the first page of each list). Median of several runs with their range;
// statements on the window's own connection counted by the server's Questions (the lists read on their own).
// Usage: bench_delivery DATASET_DIR   (the data set's server is started here unless it runs already; the
// fresh database is made on the server of $QUARN_TESTSERVER or on a private one)

#include "benchsupport.h"
#include "globalparam.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "outitemmodel.h"
#include "sqlfilter.h"
#include "stadelivery.h"
#include "staorder.h"
#include "staorderitem.h"
#include "staoutitem.h"
#include "stapay.h"
#include "statistictotals.h"
#include "statisticwindow.h"
#include "usermodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr int runs = 5;
// The rows a paged list reads first.
constexpr int kPage = 256;

double timeMs(const std::function<void()>& fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

QString where(const QString& condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
}

// The totals of the three statistics lists for an order condition added up from the rows, run bare: the
// way they were read before the orders kept their summaries (printed beside, for comparison).
void rowsTotals(const QString& orders)
{
    const QString lines = QStringLiteral("order_id IN (SELECT `id` FROM `order`%1)").arg(where(orders));
    const QString rows = QStringLiteral(" order_item_id IN (SELECT `id` FROM `order_item` WHERE %1)").arg(lines);
    Bench::exec(QStringLiteral("SELECT COALESCE(SUM(`money_sum`), 0), COALESCE(SUM(`money_get`), 0), "
                               "COALESCE(SUM(`money_cut`), 0) FROM `order`%1")
                    .arg(where(orders)));
    StatisticTotals::lines(lines);
    StatisticTotals::cuttingRows(rows);
}

// Reads the first rows of a statement as a list does before it is painted.
void firstRows(const QString& sql)
{
    QSqlQuery q = Bench::exec(sql);
    while (q.next()) { }
}

// The floor of the window for an order condition: the least a client does to show what the window shows,
// sent bare: the orders' totals, the lines' and rows' totals from the orders' summaries, and the first
// page of each of the three lists in its list's order. Every order: the lines and rows walked by their key,
// each tested through its parent's key, stopping after a page. Some orders: the page's row ids found on
// the keys alone, then those rows read.
void chainFloor(const QString& orders)
{
    Bench::exec(QStringLiteral("SELECT COALESCE(SUM(`money_sum`), 0), COALESCE(SUM(`money_get`), 0), "
                               "COALESCE(SUM(`money_cut`), 0) FROM `order`%1")
                    .arg(where(orders)));
    // The condition names the orders' columns: it reads them alone, as the window's does, where a join of
    // lines (which have a customer too) would make a name ambiguous.
    Bench::exec(QStringLiteral("SELECT SUM(`line_money`), SUM(`line_quantity`), SUM(`line_pieces`), SUM(`line_cost`), "
                               "SUM(`cut_count`), SUM(`cut_total`) FROM `order_summary` s JOIN (SELECT `id` FROM "
                               "`order`%1) o ON o.`id` = s.`order_id`")
                    .arg(where(orders)));
    firstRows(
        QStringLiteral("SELECT * FROM `order`%1 ORDER BY `order_date`, `id` LIMIT %2").arg(where(orders)).arg(kPage));
    if (orders.isEmpty()) {
        const QString walk = QStringLiteral("SET STATEMENT optimizer_switch='semijoin=off,materialization=off' FOR ");
        firstRows(walk
            + QStringLiteral("SELECT * FROM `order_item` i WHERE EXISTS (SELECT 1 FROM `order` o WHERE o.`id` = "
                             "i.`order_id`) ORDER BY i.`id` LIMIT %1")
                  .arg(kPage));
        firstRows(walk
            + QStringLiteral("SELECT * FROM `out_item` r WHERE EXISTS (SELECT 1 FROM `order_item` i JOIN `order` o "
                             "ON o.`id` = i.`order_id` WHERE i.`id` = r.`order_item_id`) ORDER BY r.`id` LIMIT %1")
                  .arg(kPage));
        return;
    }
    firstRows(QStringLiteral("SELECT i.* FROM `order_item` i JOIN (SELECT i2.`id` FROM (SELECT `id` FROM `order`%1) o "
                             "JOIN `order_item` i2 ON i2.`order_id` = o.`id` ORDER BY i2.`id` LIMIT %2) p "
                             "ON p.`id` = i.`id` ORDER BY i.`id`")
                  .arg(where(orders))
                  .arg(kPage));
    firstRows(QStringLiteral("SELECT r.* FROM `out_item` r JOIN (SELECT r2.`id` FROM (SELECT `id` FROM `order`%1) o "
                             "JOIN `order_item` i ON i.`order_id` = o.`id` JOIN `out_item` r2 "
                             "ON r2.`order_item_id` = i.`id` ORDER BY r2.`id` LIMIT %2) p ON p.`id` = r.`id` "
                             "ORDER BY r.`id`")
                  .arg(where(orders))
                  .arg(kPage));
}

struct Figure {
    QList<double> ms;
    QList<double> floor;
    // The least a bare client sends for the same.
    QList<double> least;
    // A plain sum of the summary table.
    QList<double> plainSum;
    qlonglong statements = 0;
    // The totals added up from the rows instead of the summaries.
    QList<double> fromRows;
};

void report(const char* name, const Figure& f, double limitMs = 0)
{
    const double m = Bench::median(f.ms);
    const double fl = Bench::median(f.floor);
    std::printf("%-46s %8.1f ms %s  floor %8.1f ms %s  ratio %5.2f  statements %lld%s\n", name, m,
        qPrintable(Bench::spread(f.ms)), fl, qPrintable(Bench::spread(f.floor)), fl > 0 ? m / fl : 0, f.statements,
        limitMs > 0 ? (m <= limitMs ? "  (within limit)" : "  (OVER LIMIT)") : "");
}

// The three lists painted once their rows and totals came from the lists' own threads (the lines follow the
// orders, the rows the lines): what the clerk waits for.
void paintAll(StatisticWindow& window)
{
    const QList<QAbstractItemView*> views { window.findChild<StaOrder*>()->view,
        window.findChild<StaOrderItem*>()->view, window.findChild<StaOutItem*>()->view };
    Bench::waitForLists({ views.cbegin(), views.cend() }, QStringLiteral("the statistics window"));
    for (QAbstractItemView* view : views)
        view->viewport()->grab();
}

// A list painted once its rows and totals came.
void paintList(QAbstractItemView* view, const char* what)
{
    Bench::waitForLists({ view }, QLatin1String(what));
    view->viewport()->grab();
}

// The statistics window, the payments window and the payment and delivery lists on the database the
// default connection holds, with the month that ends on that date.
void measureWindows(const char* where, const QDate& end)
{
    auto count = [](const char* table) {
        QSqlQuery q = Bench::exec(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(QLatin1String(table)));
        return q.next() ? q.value(0).toLongLong() : -1;
    };
    std::printf("\n%s: orders %lld, lines %lld, cutting-list rows %lld, payments %lld, deliveries %lld\n", where,
        count("order"), count("order_item"), count("out_item"), count("pay"), count("delivery"));
    QSqlQuery top = Bench::exec(
        QStringLiteral("SELECT `customer` FROM `order` GROUP BY `customer` ORDER BY COUNT(*) DESC LIMIT 1"));
    const QString customer = top.next() ? top.value(0).toString() : QString();

    StatisticWindow window;
    window.resize(1600, 1000);
    window.show();
    StaOrder* orders = window.findChild<StaOrder*>();

    // Warm the server's buffers once.
    rowsTotals(QString());
    chainFloor(QString());

    const QString month = QStringLiteral("order_date >= '%1' AND order_date <= '%2'")
                              .arg(end.addMonths(-1).addDays(1).toString(QStringLiteral("yyyy-MM-dd")),
                                  end.toString(QStringLiteral("yyyy-MM-dd")));
    const QString day = QStringLiteral("order_date = '%1'").arg(end.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));

    const struct {
        const char* name;
        QString condition;
        std::function<void()> change;
        double limit;
    } chains[] = {
        { "statistics window, unfiltered chain", QString(), [&] { orders->view->doFilter(QString()); }, 300 },
        { "statistics window, one month through the chain", month, [&] { orders->view->doFilter(month); }, 100 },
        { "statistics window, one customer through the chain",
            SqlFilter::inList(QStringLiteral("customer"), { customer }),
            [&] { orders->filterByCustomers({ customer }); }, 100 },
    };
    for (const auto& c : chains) {
        Figure f;
        const auto change = [&] {
            c.change();
            paintAll(window);
        };
        // The window's own statements, as it sends them for this change.
        orders->view->doFilter(day);
        paintAll(window);
        // Every connection's: the lists read on their own.
        const QStringList sent = Bench::captured(change, true);
        for (int i = 0; i < runs; ++i) {
            orders->view->doFilter(day);
            paintAll(window);
            f.floor << timeMs([&] { Bench::sendBare(sent); });
            f.least << timeMs([&] { chainFloor(c.condition); });
            f.plainSum << timeMs([&] {
                Bench::exec(
                    QStringLiteral("SELECT SUM(`line_money`), SUM(`line_quantity`), SUM(`line_pieces`), "
                                   "SUM(`line_cost`), SUM(`cut_count`), SUM(`cut_total`) FROM `order_summary`"));
            });
            const qlonglong before = Bench::questions();
            f.ms << timeMs(change);
            f.statements = Bench::questions() - before - 1;
            f.fromRows << timeMs([&] { rowsTotals(c.condition); });
        }
        report(c.name, f, c.limit);
        std::printf("  plain sum of the summary table %.1f ms; least a bare client sends %.1f ms; the three totals "
                    "added up from the rows instead %.1f ms\n",
            Bench::median(f.plainSum), Bench::median(f.least), Bench::median(f.fromRows));
        for (const QString& sql : sent)
            std::printf("    sent: %s\n", qPrintable(sql.left(220)));
        // The totals the window shows for this case, and the first rows of its lists, waited for in each timed run:
        // none shown fails the benchmark.
        const QString what = QLatin1String(c.name);
        const StaOrderItem* lines = window.findChild<StaOrderItem*>();
        const StaOutItem* rows = window.findChild<StaOutItem*>();
        std::printf("  totals: %s | %s %s %s %s | %s %s; rows read %d / %d / %d\n",
            qPrintable(Bench::shownFigure(orders->lMoneySum->text(), what + QStringLiteral(", orders' sum"))),
            qPrintable(Bench::shownFigure(lines->lMoney->text(), what + QStringLiteral(", lines' money"))),
            qPrintable(Bench::shownFigure(lines->lArea->text(), what + QStringLiteral(", lines' area"))),
            qPrintable(Bench::shownFigure(lines->lPdtCount->text(), what + QStringLiteral(", lines' pieces"))),
            qPrintable(Bench::shownFigure(lines->lCost->text(), what + QStringLiteral(", lines' cost"))),
            qPrintable(Bench::shownFigure(rows->lCount->text(), what + QStringLiteral(", rows' count"))),
            qPrintable(Bench::shownFigure(rows->lQuantity->text(), what + QStringLiteral(", rows' quantity"))),
            Bench::rowsShown(orders->view, what + QStringLiteral(", orders")),
            Bench::rowsShown(lines->view, what + QStringLiteral(", lines")),
            Bench::rowsShown(rows->view, what + QStringLiteral(", cutting-list rows")));
    }

    // Opening the payments window, which lists every payment.
    {
        Figure f;
        int rows = 0;
        QString sum;
        const auto open = [&] {
            StaPay opened;
            opened.show();
            paintList(opened.view, "the payments window opened");
            rows = Bench::rowsShown(opened.view, QStringLiteral("the payments window opened"));
            sum = Bench::shownFigure(opened.leMoneySum->text(), QStringLiteral("the payments window's sum"));
        };
        // The statements of every connection: the list reads on its own.
        const QStringList sent = Bench::captured(open, true);
        for (int i = 0; i < runs; ++i) {
            f.floor << timeMs([&] { Bench::sendBare(sent); });
            const qlonglong before = Bench::questions();
            f.ms << timeMs(open);
            f.statements = Bench::questions() - before - 1;
        }
        report("payments window opened, every payment", f, 300);
        std::printf("  rows %d, sum %s\n", rows, qPrintable(sum));
        for (const QString& sql : sent)
            std::printf("    sent: %s\n", qPrintable(sql.left(220)));
    }

    // The payment and delivery lists: a period change and a keyword change, each beside its own statements.
    StaPay pay;
    StaDelivery delivery;
    pay.show();
    delivery.show();
    struct ListCase {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> change;
        // What the case shows: its rows and its total.
        std::function<QString()> shown;
    };
    const auto payShown = [&pay](const char* what) {
        return [&pay, what] {
            return QStringLiteral("rows %1, sum %2")
                .arg(Bench::rowsShown(pay.view, QLatin1String(what)))
                .arg(Bench::shownFigure(pay.leMoneySum->text(), QLatin1String(what)));
        };
    };
    const auto deliveryShown = [&delivery](const char* what) {
        return [&delivery, what] {
            return QStringLiteral("rows %1, cost %2")
                .arg(Bench::rowsShown(delivery.view, QLatin1String(what)))
                .arg(Bench::shownFigure(delivery.leMoney->text(), QLatin1String(what)));
        };
    };
    const QList<ListCase> lists {
        { "payments, a month's period",
            [&] {
                pay.deTo->setDate(end);
                pay.deFrom->setDate(end.addDays(-3));
            },
            [&] {
                pay.deFrom->setDate(end.addMonths(-1));
                paintList(pay.view, "payments, a month's period");
            },
            payShown("payments, a month's period") },
        { "payments, keyword over a year",
            [&] {
                pay.deFrom->setDate(end.addMonths(-12));
                pay.leKeywords->setText(QStringLiteral("QN"));
                pay.filter();
            },
            [&] {
                pay.leKeywords->setText(QStringLiteral("现金"));
                pay.filter();
                paintList(pay.view, "payments, keyword over a year");
            },
            payShown("payments, keyword over a year") },
        { "deliveries, a month's period",
            [&] {
                delivery.deTo->setDate(end);
                delivery.deFrom->setDate(end.addDays(-3));
            },
            [&] {
                delivery.deFrom->setDate(end.addMonths(-1));
                paintList(delivery.view, "deliveries, a month's period");
            },
            deliveryShown("deliveries, a month's period") },
        { "deliveries, keyword over a year",
            [&] {
                delivery.deFrom->setDate(end.addMonths(-12));
                delivery.leKeywords->setText(QStringLiteral("QN"));
                delivery.filter();
            },
            [&] {
                delivery.leKeywords->setText(QStringLiteral("物流"));
                delivery.filter();
                paintList(delivery.view, "deliveries, keyword over a year");
            },
            deliveryShown("deliveries, keyword over a year") },
    };
    for (const ListCase& c : lists) {
        Figure f;
        c.prepare();
        paintList(pay.view, c.name);
        paintList(delivery.view, c.name);
        const QStringList sent = Bench::captured(c.change, true);
        for (int i = 0; i < runs; ++i) {
            c.prepare();
            paintList(pay.view, c.name);
            paintList(delivery.view, c.name);
            const qlonglong before = Bench::questions();
            f.ms << timeMs(c.change);
            f.statements = Bench::questions() - before - 1;
            f.floor << timeMs([&] { Bench::sendBare(sent); });
        }
        report(c.name, f, 300);
        std::printf("  %s\n", qPrintable(c.shown()));
    }
}

// A fresh database holding two months of a small firm's orders, each paid and delivered on its day.
bool openFresh(Bench::Server& server, const QString& home)
{
    if (!server.start(home) || !Bench::openFreshSchema(server.port(), QStringLiteral("quarn_bench_delivery")))
        return false;
    Bench::FreshOrders shape;
    shape.orders = 60;
    shape.linesPerOrder = 4;
    shape.rowsPerLine = 6;
    shape.customers = 5;
    shape.days = 60;
    shape.last = QDate(2026, 12, 14);
    Bench::writeOrders(shape);
    return Bench::run(QStringLiteral("INSERT INTO `pay` (`order_id`, `order_code`, `customer`, `money_sum`, "
                                     "`money_cut`, `money_get`, `pay_money`, `pay_date`, `money_left`, `method`) "
                                     "SELECT `id`, `code`, `customer`, `money_sum`, 0, 500, 500, `order_date`, 500, "
                                     "'现金' FROM `order`"))
        && Bench::run(QStringLiteral("INSERT INTO `delivery` (`order_id`, `order_code`, `customer`, `cost`, "
                                     "`delivery_date`, `delivery_company`) SELECT `id`, `code`, `customer`, 50, "
                                     "`order_date`, '物流' FROM `order`"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DATASET_DIR\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    Bench::makeProgramFolder(home.path());
    UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    {
        // A server someone else started on the set is used as it is and left running.
        Bench::Server server;
        int port = 0;
        QFile pid(dir + QStringLiteral("/mariadbd.pid"));
        QFile portFile(dir + QStringLiteral("/port"));
        if (pid.exists() && portFile.open(QIODevice::ReadOnly)) {
            port = portFile.readAll().trimmed().toInt();
        } else {
            if (!server.startDataset(QStringLiteral(QUARN_DATASET_SCRIPT), dir))
                return 1;
            port = server.port();
        }
        if (!Bench::openDatabase(port, QStringLiteral("quarn_bench")))
            return 1;
        // As the program does at its start, before a window shows a figure.
        reloadGlobalParameters();
        measureWindows("realistic data set", QDate(2026, 11, 30));
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }
    // The server's own messages come after what was printed so far.
    std::fflush(stdout);
    {
        Bench::Server server;
        if (!openFresh(server, home.path()))
            return 1;
        reloadGlobalParameters();
        measureWindows("fresh database", QDate(2026, 11, 30));
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }
    return 0;
}
