// Times the statistics window and the payment and delivery lists on the realistic data set
// (bench/dataset): the whole chain of orders, lines and cutting-list rows unfiltered and for one
// month, until the three lists are painted with all their totals; opening the payments window; and a
// change of period or keyword in the payment and delivery lists until the list and its totals are shown.
// Beside each, the floor measured in the same run: the statements the window sent (as the server's
// general log wrote them) sent bare, one round trip each; for the statistics window also a plain sum of
// the summary table, and the least a bare client sends to show the same (the totals and the first page
// of each list). Median of several runs; statements counted by the server's Questions.
// Usage: bench_delivery DATASET_DIR   (the data set's server is started here unless it runs already)

#include "benchsupport.h"
#include "deliverymodel.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "outitemmodel.h"
#include "paymodel.h"
#include "stadelivery.h"
#include "staorder.h"
#include "staorderitem.h"
#include "staoutitem.h"
#include "stapay.h"
#include "statistictotals.h"
#include "statisticwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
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
    Bench::exec(QStringLiteral("SELECT SUM(`line_money`), SUM(`line_quantity`), SUM(`line_pieces`), SUM(`line_cost`), "
                               "SUM(`cut_count`), SUM(`cut_total`) FROM `order_summary` s JOIN `order` o "
                               "ON o.`id` = s.`order_id`%1")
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
    firstRows(QStringLiteral("SELECT i.* FROM `order_item` i JOIN (SELECT i2.`id` FROM `order` o JOIN `order_item` i2 "
                             "ON i2.`order_id` = o.`id`%1 ORDER BY i2.`id` LIMIT %2) p ON p.`id` = i.`id` "
                             "ORDER BY i.`id`")
                  .arg(where(orders))
                  .arg(kPage));
    firstRows(QStringLiteral("SELECT r.* FROM `out_item` r JOIN (SELECT r2.`id` FROM `order` o JOIN `order_item` i "
                             "ON i.`order_id` = o.`id` JOIN `out_item` r2 ON r2.`order_item_id` = i.`id`%1 "
                             "ORDER BY r2.`id` LIMIT %2) p ON p.`id` = r.`id` ORDER BY r.`id`")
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
    std::printf("%-46s %8.1f ms  floor %8.1f ms  ratio %5.2f  statements %lld%s\n", name, m, fl, fl > 0 ? m / fl : 0,
        f.statements, limitMs > 0 ? (m <= limitMs ? "  (within limit)" : "  (OVER LIMIT)") : "");
}

void paintAll(StatisticWindow& window)
{
    window.findChild<StaOrder*>()->view->viewport()->grab();
    window.findChild<StaOrderItem*>()->view->viewport()->grab();
    window.findChild<StaOutItem*>()->view->viewport()->grab();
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
    auto count = [](const char* table) {
        QSqlQuery q = Bench::exec(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(QLatin1String(table)));
        return q.next() ? q.value(0).toLongLong() : -1;
    };
    std::printf("orders %lld, lines %lld, cutting-list rows %lld, payments %lld, deliveries %lld\n", count("order"),
        count("order_item"), count("out_item"), count("pay"), count("delivery"));

    StatisticWindow window;
    window.resize(1600, 1000);
    window.show();

    // Warm the server's buffers once.
    rowsTotals(QString());
    chainFloor(QString());

    const QDate end(2026, 11, 30);
    const QString month = QStringLiteral("order_date >= '%1' AND order_date <= '%2'")
                              .arg(end.addMonths(-1).addDays(1).toString(QStringLiteral("yyyy-MM-dd")),
                                  end.toString(QStringLiteral("yyyy-MM-dd")));
    const QString day = QStringLiteral("order_date = '2026-12-01'");

    const struct {
        const char* name;
        QString condition;
        double limit;
    } chains[] = {
        { "statistics window, unfiltered chain", QString(), 300 },
        { "statistics window, one month through the chain", month, 100 },
    };
    for (const auto& c : chains) {
        Figure f;
        const auto change = [&] {
            window.findChild<StaOrder*>()->view->doFilter(c.condition);
            paintAll(window);
        };
        // The window's own statements, as it sends them for this change.
        window.findChild<StaOrder*>()->view->doFilter(day);
        const QStringList sent = Bench::captured(change);
        for (int i = 0; i < runs; ++i) {
            window.findChild<StaOrder*>()->view->doFilter(day);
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
        // The totals the window shows for this case, and the first rows of its lists.
        std::printf("  totals: %s | %s %s %s %s | %s %s; rows read %d / %d / %d\n",
            qPrintable(window.findChild<StaOrder*>()->lMoneySum->text()),
            qPrintable(window.findChild<StaOrderItem*>()->lMoney->text()),
            qPrintable(window.findChild<StaOrderItem*>()->lArea->text()),
            qPrintable(window.findChild<StaOrderItem*>()->lPdtCount->text()),
            qPrintable(window.findChild<StaOrderItem*>()->lCost->text()),
            qPrintable(window.findChild<StaOutItem*>()->lCount->text()),
            qPrintable(window.findChild<StaOutItem*>()->lQuantity->text()),
            window.findChild<StaOrder*>()->view->model()->rowCount(),
            window.findChild<StaOrderItem*>()->view->model()->rowCount(),
            window.findChild<StaOutItem*>()->view->model()->rowCount());
    }

    // Opening the payments window, which lists every payment.
    {
        Figure f;
        const auto open = [] {
            StaPay opened;
            opened.show();
            opened.view->viewport()->grab();
        };
        const QStringList sent = Bench::captured(open);
        for (int i = 0; i < runs; ++i) {
            f.floor << timeMs([&] { Bench::sendBare(sent); });
            const qlonglong before = Bench::questions();
            f.ms << timeMs(open);
            f.statements = Bench::questions() - before - 1;
        }
        report("payments window opened, every payment", f, 300);
        for (const QString& sql : sent)
            std::printf("    sent: %s\n", qPrintable(sql.left(220)));
    }

    // The payment and delivery lists: a period change and a keyword change.
    StaPay pay;
    StaDelivery delivery;
    pay.show();
    delivery.show();
    const QDate to(2026, 11, 30);
    struct ListCase {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> change;
        std::function<void()> floor;
    };
    auto payFloor = [&] {
        const QString filter = pay.view->tableModel()->filter();
        Bench::queryMs(QStringLiteral("SELECT * FROM `pay`%1").arg(where(filter)));
        PayModel::totals(filter);
    };
    auto deliveryFloor = [&] {
        const QString filter = delivery.view->tableModel()->filter();
        Bench::queryMs(QStringLiteral("SELECT * FROM `delivery`%1").arg(where(filter)));
        DeliveryModel::costTotal(filter);
    };
    const QList<ListCase> lists {
        { "payments, a month's period",
            [&] {
                pay.deTo->setDate(to);
                pay.deFrom->setDate(to.addDays(-3));
            },
            [&] {
                pay.deFrom->setDate(to.addMonths(-1));
                pay.view->viewport()->grab();
            },
            payFloor },
        { "payments, keyword over a year",
            [&] {
                pay.deFrom->setDate(to.addMonths(-12));
                pay.leKeywords->setText(QStringLiteral("QN"));
                pay.filter();
            },
            [&] {
                pay.leKeywords->setText(QStringLiteral("现金"));
                pay.filter();
                pay.view->viewport()->grab();
            },
            payFloor },
        { "deliveries, a month's period",
            [&] {
                delivery.deTo->setDate(to);
                delivery.deFrom->setDate(to.addDays(-3));
            },
            [&] {
                delivery.deFrom->setDate(to.addMonths(-1));
                delivery.view->viewport()->grab();
            },
            deliveryFloor },
        { "deliveries, keyword over a year",
            [&] {
                delivery.deFrom->setDate(to.addMonths(-12));
                delivery.leKeywords->setText(QStringLiteral("QN"));
                delivery.filter();
            },
            [&] {
                delivery.leKeywords->setText(QStringLiteral("物流"));
                delivery.filter();
                delivery.view->viewport()->grab();
            },
            deliveryFloor },
    };
    for (const ListCase& c : lists) {
        Figure f;
        for (int i = 0; i < runs; ++i) {
            c.prepare();
            const qlonglong before = Bench::questions();
            f.ms << timeMs(c.change);
            f.statements = Bench::questions() - before - 1;
            f.floor << timeMs(c.floor);
        }
        report(c.name, f, 300);
    }
    std::printf("  payments listed %d (of the year's keyword), deliveries listed %d\n", pay.view->model()->rowCount(),
        delivery.view->model()->rowCount());
    return 0;
}
