// Times the order list on the realistic data set (bench/dataset): opening the list on one date
// until its first rows are painted, and changes of date window, customer selection and keyword
// until the new rows are painted, with the sums the list shows. Beside each, the floor: the list's own
// statements for the same change (its first page and its sums), as the server's general log wrote them,
// sent bare. Median of several runs, with their range.
// Usage: bench_orders DATASET_DIR   (the data set's server is started and stopped here)

#include "benchsupport.h"
#include "orderfilter.h"
#include "ordermodel.h"
#include "orderview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int runs = 7;

double timeMs(const std::function<void()>& fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

// The list as the user sees it: the viewport painted with the rows in view.
void paint(OrderView& view)
{
    view.viewport()->grab();
}

// The list's first page for that filter (the list reads its rows a page at a time as the user scrolls),
// run bare and read to its end: a first pass that reads the server's pages from disk.
void bare(const QString& filter)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT * FROM `order`%1 ORDER BY `order_date` ASC,`id` ASC LIMIT 256")
               .arg(filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter));
    while (q.next()) { }
}

struct Case {
    const char* name;
    // untimed: the state before the change
    std::function<void()> prepare;
    std::function<void(OrderView&)> change;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DATASET_DIR\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString script = QStringLiteral(QUARN_DATASET_SCRIPT);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (QProcess::execute(QStringLiteral("bash"), { script, QStringLiteral("start"), dir }) != 0)
        return 1;
    QFile portFile(dir + QStringLiteral("/port"));
    if (!portFile.open(QIODevice::ReadOnly))
        return 1;
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(portFile.readAll().trimmed().toInt());
        db.setUserName(QStringLiteral("root"));
        db.setDatabaseName(QStringLiteral("quarn_bench"));
        if (!db.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
            rc = 1;
        } else {
            QSqlQuery q(QStringLiteral("SELECT COUNT(*), MAX(`order_date`) FROM `order`"));
            q.next();
            const int orders = q.value(0).toInt();
            const QDate last = q.value(1).toDate();
            QSqlQuery c(QStringLiteral("SELECT `customer` FROM `order` GROUP BY `customer` ORDER BY COUNT(*) DESC "
                                       "LIMIT 3"));
            QStringList customers;
            while (c.next())
                customers << c.value(0).toString();
            std::printf("data set: %d orders, last order date %s\n", orders, qPrintable(last.toString(Qt::ISODate)));

            // A server just started reads its pages from disk: one untimed pass over what is measured.
            bare(QString());
            QSqlQuery(QStringLiteral("SELECT COUNT(*) FROM `customer` WHERE `address` LIKE '%x%'"));

            // First rows: a new list filtered to one date, as the main window opens it.
            QList<double> open, openFloor;
            for (int i = 0; i < runs; ++i) {
                const QDate day = last.addDays(-i * 3);
                const auto opening = [&] {
                    OrderView view;
                    view.resize(1200, 700);
                    view.filterByDate(day);
                    paint(view);
                };
                const QStringList sent = Bench::captured(opening);
                open << timeMs(opening);
                openFloor << timeMs([&] { Bench::sendBare(sent); });
            }
            std::printf("%-44s median %7.1f ms %s   floor (its statements bare) %6.1f ms %s\n",
                "open list on one date, first rows painted", Bench::median(open), qPrintable(Bench::spread(open)),
                Bench::median(openFloor), qPrintable(Bench::spread(openFloor)));

            OrderView view;
            view.resize(1200, 700);
            view.filterByDate(last);
            paint(view);
            OrderFilter dock(&view);
            QObject::connect(&dock, &OrderFilter::needFilter, &view, &OrderView::doFilter);
            dock.deTo->setDate(last);

            auto months
                = [&](const char* n) { return [&dock, n] { dock.cbMouthCount->setEditText(QLatin1String(n)); }; };
            auto none = [] {};
            const QList<Case> cases = {
                { "date window: one day to one month", none,
                    [&](OrderView&) { dock.cbMouthCount->setEditText(QStringLiteral("1")); } },
                { "date window: one day to twelve months", none,
                    [&](OrderView&) { dock.cbMouthCount->setEditText(QStringLiteral("12")); } },
                { "customer selection (3 customers)", none, [&](OrderView& v) { v.filterByCustomers(customers); } },
                { "keyword in twelve months", months("12"),
                    [&](OrderView&) {
                        dock.leKeywords->setText(QStringLiteral("推拉"));
                        dock.pbFilter->click();
                    } },
                { "keyword with customer info, twelve months", months("12"),
                    [&](OrderView&) {
                        dock.cbByCustomerInfo->setChecked(true);
                        dock.leKeywords->setText(QStringLiteral("佛山"));
                        dock.pbFilter->click();
                    } },
                { "all orders (blank search)", none, [&](OrderView& v) { v.doFilter(QStringLiteral(" ")); } },
            };
            for (const Case& k : cases) {
                QList<double> change, floor;
                // Back to one date first, so that every run is a change.
                const auto backToOneDate = [&] {
                    dock.cbByCustomerInfo->setChecked(false);
                    dock.leKeywords->clear();
                    dock.cbMouthCount->setEditText(QStringLiteral("0"));
                    view.filterByDate(last);
                    k.prepare();
                    paint(view);
                };
                // What the user waits for: the new rows painted and the sums the list shows beside them.
                const auto changed = [&] {
                    k.change(view);
                    paint(view);
                    double total = 0, received = 0, outstanding = 0, discount = 0;
                    view.getSums(total, received, outstanding, discount);
                };
                for (int i = -1; i < runs; ++i) {
                    backToOneDate();
                    const QStringList sent = Bench::captured(changed);
                    backToOneDate();
                    const double ms = timeMs(changed);
                    const double f = timeMs([&] { Bench::sendBare(sent); });
                    // the first pass is untimed
                    if (i >= 0) {
                        change << ms;
                        floor << f;
                    }
                }
                std::printf("%-44s median %7.1f ms %s   floor (its statements bare) %6.1f ms %s   rows %d\n", k.name,
                    Bench::median(change), qPrintable(Bench::spread(change)), Bench::median(floor),
                    qPrintable(Bench::spread(floor)), view.model()->rowCount());
            }
        }
    }
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    QProcess::execute(QStringLiteral("bash"), { script, QStringLiteral("stop"), dir });
    return rc;
}
