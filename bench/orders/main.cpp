// Times the order list of the main window, on the realistic data set (bench/dataset) and on a fresh
// database: the main window's date moved to another day, and changes of the search dock's date window,
// customer selection and keyword, each until the new rows are painted (the list answers), and until the
// brief statistics beside it show the new list's figures (they are summed off the window's thread and
// follow). Beside the list, its floor: the window's own statements for the same change, as the server's
// general log wrote them, sent bare. Beside the figures, theirs: the least work that gives the same six
// figures, the sums over the list's own condition (no list of ids); the figures the dock shows are checked
// against them. Median of several runs, with their range. Beside each case, the window's longest hold: the
// longest time its thread was away from its event loop from the change to the figures shown, and the most
// processor time the thread itself used in one hold (a busy machine stretches a hold, not the work in it). The
// keywords are the database's own (see keywordsOf). A rare keyword
// of the last weeks over sixty months (its orders at the far end of five years), and the same keyword typed
// one character at a time with immediate results, each pause's rows beside the list's statement for it; and a
// keyword of many orders over sixty months scrolled page after page, each page beside its statement. For
// each change also the figures' time after the list (the dock's own cost) against their least work.
// Usage: bench_orders DATASET_DIR [CASE]   (the data set's server is started and stopped here; the fresh
// database is made on the server of $QUARN_TESTSERVER or on a private one; with CASE only the cases whose
// name starts with it, as for a profile)

#include "benchsupport.h"
#include "mainwindow.h"
#include "moneytext.h"
#include "orderfilter.h"
#include "ordermodel.h"
#include "orderview.h"
#include "statisticpanel.h"
#include "usermodel.h"
#include "xsqltabelmodel.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalBlocker>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Seven runs a case; BENCH_RUNS asks for more, as for a profile.
const int runs = qEnvironmentVariableIsSet("BENCH_RUNS") ? qEnvironmentVariableIntValue("BENCH_RUNS") : 7;

double timeMs(const std::function<void()>& fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

// What the user waits for first: the rows in view painted, once the list has the rows of its last filter
// (a search's come when its own thread has read them).
void paintList(MainWindow& window, Bench::HoldMeter* meter = nullptr)
{
    OrderModel* model = window.orderView->orderModel();
    if (model->isReadingRows())
        Bench::waitFor(model, &OrderModel::rowsRead, meter, QStringLiteral("the list's rows never came"));
    const auto paint = [&window] { window.orderView->viewport()->grab(); };
    if (meter)
        meter->held(paint);
    else
        paint();
}

// Then the statistics beside them, once the dock has the figures of the list it was last given.
void paintFigures(MainWindow& window, Bench::HoldMeter* meter = nullptr)
{
    StatisticPanel& dock = *window.statisticPanel;
    if (dock.isComputing())
        Bench::waitFor(
            &dock, &StatisticPanel::statisticShown, meter, QStringLiteral("the brief statistics never came"));
    const auto paint = [&dock] { dock.widget()->grab(); };
    if (meter)
        meter->held(paint);
    else
        paint();
}

// The dock's six figures, as it shows them.
QStringList shownFigures(MainWindow& window)
{
    const StatisticPanel& dock = *window.statisticPanel;
    return { dock.leMoneySum->text(), dock.leMoneyGet->text(), dock.leMoneyLeft->text(), dock.leArea->text(),
        dock.leDoorCount->text(), dock.leDoorSuit->text() };
}

// The least work that gives the dock's figures: the sums over the list's own condition, the lines read through
// the orders the condition picks (it names the orders' columns, read alone), never a list of their ids. The
// amounts are summed as exact decimals, as the dock sums them, so that the order of the additions cannot
// move a figure at its last shown digit.
QStringList leastFigures(const QString& condition)
{
    const QString where = condition.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
    const auto exact = [](const char* column) {
        return QStringLiteral("COALESCE(CAST(SUM(CAST(%1 AS DECIMAL(38, 9))) AS CHAR), '0')")
            .arg(QLatin1String(column));
    };
    QSqlQuery money = Bench::exec(
        QStringLiteral("SELECT %1, %2 FROM `order`%3").arg(exact("`money_sum`"), exact("`money_get`"), where));
    QSqlQuery items = Bench::exec(
        QStringLiteral("SELECT %1, COALESCE(SUM(d.`count`), 0), COALESCE(SUM(e.`suit_count`), 0) FROM `order_item` i "
                       "JOIN `door` d ON d.`order_item_id` = i.`id` JOIN `door_ext` e ON e.`door_id` = d.`id` "
                       "WHERE i.`order_id` IN (SELECT `id` FROM `order`%2)")
            .arg(exact("i.`quantity`"), where));
    if (!money.next() || !items.next())
        Bench::fail(QStringLiteral("no sums for %1").arg(condition));
    const double sum = money.value(0).toString().toDouble();
    const double get = money.value(1).toString().toDouble();
    return { MoneyText::money(sum), MoneyText::money(get), MoneyText::money(sum - get),
        MoneyText::significant(items.value(0).toString().toDouble()), QString::number(items.value(1).toLongLong()),
        QString::number(items.value(2).toLongLong()) };
}

// A case of several steps: each step's time beside its statement sent bare, and the window's longest hold.
void printSteps(const char* name, const char* step, const QList<double>& times, const QList<double>& floors,
    const QList<double>& ratios, int rows, const QList<double>& holds, const QList<double>& works)
{
    std::printf("%-46s %s %7.1f ms %s   floor (its statement bare) %6.1f ms %s   ratio %5.2f %s   rows %d   window "
                "held at most %5.1f ms %s, its own work at most %5.1f ms %s\n",
        name, step, Bench::median(times), qPrintable(Bench::spread(times)), Bench::median(floors),
        qPrintable(Bench::spread(floors)), Bench::median(ratios), qPrintable(Bench::spread(ratios)), rows,
        *std::max_element(holds.cbegin(), holds.cend()), qPrintable(Bench::spread(holds)),
        *std::max_element(works.cbegin(), works.cend()), qPrintable(Bench::spread(works)));
}

// The keywords the cases search, as the database's own orders give them: the realistic data set's words, or on a
// fresh database (orders "B" and a number, lines without content, customers in numbered roads) words its orders
// hold, so that every case times rows.
struct Keywords {
    // Found in many orders' content.
    QString many;
    // Found in many customers' addresses.
    QString place;
    // An order number of the last weeks: its orders lie at the far end of five years.
    QString rare;
};

Keywords keywordsOf()
{
    const auto found = [](const QString& sql, const QString& word) {
        QSqlQuery q = Bench::exec(sql, { QStringLiteral("%") + word + QStringLiteral("%") });
        return q.next() && q.value(0).toInt() > 0;
    };
    QSqlQuery newest
        = Bench::exec(QStringLiteral("SELECT `code` FROM `order` ORDER BY `order_date` DESC, `id` DESC LIMIT 1"));
    if (!newest.next())
        Bench::fail(QStringLiteral("no orders to search"));
    const QString code = newest.value(0).toString();
    Keywords k;
    k.rare = code.left(8);
    k.many = found(QStringLiteral("SELECT COUNT(*) FROM `order` WHERE `order_content` LIKE ?"), QStringLiteral("推拉"))
        ? QStringLiteral("推拉")
        : code.left(1);
    k.place = found(QStringLiteral("SELECT COUNT(*) FROM `customer` WHERE `address` LIKE ?"), QStringLiteral("佛山"))
        ? QStringLiteral("佛山")
        : QStringLiteral("路");
    return k;
}

// The rows a case shows once it came: a case that shows none timed nothing, and fails the benchmark.
int rowsOf(const OrderView& view, const char* name)
{
    const int rows = view.model()->rowCount();
    if (rows == 0)
        Bench::fail(QStringLiteral("%1: the list shows no rows").arg(QLatin1String(name)));
    return rows;
}

const char* const typedCase = "rare keyword typed, sixty months, immediate results";

// The rare keyword typed into the search dock one character at a time with immediate results on: each pause
// sends the search, whose rows come while the window answers. Each pause from its search sent to its rows
// painted, beside the list's own statement for that keyword sent bare; the window's longest hold over the
// whole typing.
void measureTyping(MainWindow& window, const QDate& last, const QString& keyword)
{
    OrderView& view = *window.orderView;
    OrderFilter& dock = *view.filterPanel();
    OrderModel& model = *view.orderModel();
    QList<double> pauses, floors, ratios, holds, works;
    Bench::HoldMeter hold;
    for (int i = -1; i < runs; ++i) {
        {
            const QSignalBlocker quiet(&dock);
            dock.leKeywords->clear();
        }
        dock.cbImmediately->setChecked(true);
        dock.deTo->setDate(last);
        dock.cbMouthCount->setEditText(QStringLiteral("60"));
        paintList(window);
        paintFigures(window);
        double held = 0;
        double work = 0;
        for (int typed = 1; typed <= keyword.size(); ++typed) {
            QElapsedTimer sent;
            // Timed from the send, before the list takes it.
            QObject::disconnect(&dock, &OrderFilter::needFilter, &view, &OrderView::doFilter);
            const auto connection = QObject::connect(&dock, &OrderFilter::needFilter, [&sent] { sent.start(); });
            QObject::connect(&dock, &OrderFilter::needFilter, &view, &OrderView::doFilter);
            hold.start();
            hold.held([&] { dock.leKeywords->setText(keyword.left(typed)); });
            // The pause: the search goes when the typing stops.
            Bench::waitFor(&dock, &OrderFilter::needFilter, &hold, QStringLiteral("the search was never sent"));
            QObject::disconnect(connection);
            paintList(window, &hold);
            const double ms = sent.nsecsElapsed() / 1e6;
            paintFigures(window, &hold);
            hold.stop();
            held = qMax(held, hold.longestMs());
            work = qMax(work, hold.mostWorkMs());
            // The list's own statement for the keyword: its first page, in the list's order.
            const double f = Bench::queryMs(QStringLiteral("SELECT * FROM `order` WHERE %1 %2 LIMIT 256 OFFSET 0")
                                                .arg(model.filter(), model.orderByClause()));
            if (i >= 0) {
                pauses << ms;
                floors << f;
                ratios << (f > 0 ? ms / f : 0);
            }
        }
        if (i >= 0) {
            holds << held;
            works << work;
        }
    }
    dock.cbImmediately->setChecked(false);
    printSteps(typedCase, "each pause's rows", pauses, floors, ratios, rowsOf(view, typedCase), holds, works);
}

const char* const pagesCase = "keyword over sixty months, later pages";

// A keyword of many orders over sixty months, the list scrolled to the end of its rows page after page: each
// page from the view's request to its rows painted (read on the list's own thread), beside the page's statement
// sent bare; the window's longest hold over the pages.
void measurePages(MainWindow& window, const QDate& last, const QString& keyword)
{
    OrderView& view = *window.orderView;
    OrderFilter& dock = *view.filterPanel();
    OrderModel& model = *view.orderModel();
    QList<double> times, floors, ratios, holds, works;
    Bench::HoldMeter hold;
    int rows = 0;
    for (int i = -1; i < runs; ++i) {
        dock.cbImmediately->setChecked(false);
        dock.cbByCustomerInfo->setChecked(false);
        dock.deTo->setDate(last);
        dock.cbMouthCount->setEditText(QStringLiteral("60"));
        dock.leKeywords->setText(keyword);
        dock.pbFilter->click();
        paintList(window);
        paintFigures(window);
        double held = 0;
        double work = 0;
        for (int page = 0; page < 3; ++page) {
            // The rows of the last page read are taken in first, as the view does while it scrolls through them.
            XSqlTabelModel::NextPage next = XSqlTabelModel::nextPage(&model);
            while (next.statement.isEmpty() && model.canFetchMore()) {
                model.fetchMore();
                next = XSqlTabelModel::nextPage(&model);
            }
            if (next.statement.isEmpty())
                break;
            QElapsedTimer t;
            hold.start();
            t.start();
            // What the view asks when the end of its rows comes into view.
            hold.held([&] { model.fetchMore(); });
            paintList(window, &hold);
            const double ms = t.nsecsElapsed() / 1e6;
            hold.stop();
            held = qMax(held, hold.longestMs());
            work = qMax(work, hold.mostWorkMs());
            const double f = Bench::queryMs(next.statement);
            if (i >= 0) {
                times << ms;
                floors << f;
                ratios << (f > 0 ? ms / f : 0);
            }
        }
        rows = model.rowCount();
        if (i >= 0) {
            holds << held;
            works << work;
        }
    }
    if (times.isEmpty())
        std::printf("%-46s no page after the first\n", pagesCase);
    else
        printSteps(pagesCase, "each page's rows", times, floors, ratios, rows, holds, works);
}

struct Case {
    const char* name;
    // untimed: the state before the change
    std::function<void()> prepare;
    std::function<void()> change;
};

// The list's changes in the main window, on the database the default connection holds.
void measureList(const char* where, const QString& only)
{
    QSqlQuery q = Bench::exec(QStringLiteral("SELECT COUNT(*), MAX(`order_date`) FROM `order`"));
    q.next();
    const int orders = q.value(0).toInt();
    const QDate last = q.value(1).toDate();
    QSqlQuery c = Bench::exec(
        QStringLiteral("SELECT `customer` FROM `order` GROUP BY `customer` ORDER BY COUNT(*) DESC LIMIT 3"));
    QStringList customers;
    while (c.next())
        customers << c.value(0).toString();
    const Keywords words = keywordsOf();
    std::printf("\n%s: %d orders, last order date %s; keywords %s (many orders), %s (customers' addresses), %s "
                "(rare)\n",
        where, orders, qPrintable(last.toString(Qt::ISODate)), qPrintable(words.many), qPrintable(words.place),
        qPrintable(words.rare));

    // A server just started reads its pages from disk: one untimed pass over what is measured.
    Bench::queryMs(QStringLiteral("SELECT * FROM `order` ORDER BY `order_date`, `id` LIMIT 256"));
    Bench::queryMs(QStringLiteral("SELECT COUNT(*) FROM `customer` WHERE `address` LIKE '%x%'"));

    MainWindow window;
    window.resize(1400, 900);
    window.show();
    OrderView& view = *window.orderView;
    paintFigures(window);
    view.showFilterPanel();
    OrderFilter& dock = *view.filterPanel();
    dock.deTo->setDate(last);

    const auto months = [&](const char* n) { return [&dock, n] { dock.cbMouthCount->setEditText(QLatin1String(n)); }; };
    const auto none = [] {};
    int day = 0;
    const QList<Case> cases = {
        { "date: the main window's date to another day", none,
            [&] { window.dateEdit->setDate(last.addDays(-1 - day % 30)); } },
        { "date window: one day to one month", none, [&] { dock.cbMouthCount->setEditText(QStringLiteral("1")); } },
        { "date window: one day to twelve months", none,
            [&] { dock.cbMouthCount->setEditText(QStringLiteral("12")); } },
        { "customer selection (3 customers)", none, [&] { view.filterByCustomers(customers); } },
        { "keyword in twelve months", months("12"),
            [&] {
                dock.leKeywords->setText(words.many);
                dock.pbFilter->click();
            } },
        { "keyword with customer info, twelve months", months("12"),
            [&] {
                dock.cbByCustomerInfo->setChecked(true);
                dock.leKeywords->setText(words.place);
                dock.pbFilter->click();
            } },
        { "all orders (blank search)", none, [&] { view.doFilter(QStringLiteral(" ")); } },
        // An order number of the last weeks: its orders lie at the far end of five years.
        { "rare keyword in sixty months", months("60"),
            [&] {
                dock.leKeywords->setText(words.rare);
                dock.pbFilter->click();
            } },
    };
    for (const Case& k : cases) {
        if (!QLatin1String(k.name).startsWith(only))
            continue;
        QList<double> change, floor, figures, after, least, holds, works;
        // Back to one date first, so that every run is a change.
        const auto backToOneDate = [&] {
            dock.cbByCustomerInfo->setChecked(false);
            dock.leKeywords->clear();
            dock.cbMouthCount->setEditText(QStringLiteral("0"));
            {
                const QSignalBlocker quiet(window.dateEdit);
                window.dateEdit->setDate(last);
            }
            view.filterByDate(last);
            k.prepare();
            paintList(window);
            paintFigures(window);
        };
        const auto changed = [&] {
            k.change();
            paintList(window);
        };
        QStringList shown, expected;
        Bench::HoldMeter hold;
        for (int i = -1; i < runs; ++i) {
            ++day;
            backToOneDate();
            QStringList sent;
            {
                // The list's own statements, on its connections; the dock's sums are left out.
                const QSignalBlocker alone(&view);
                sent = Bench::captured(changed, true);
            }
            paintFigures(window);
            backToOneDate();
            QElapsedTimer t;
            hold.start();
            t.start();
            hold.held([&] { k.change(); });
            paintList(window, &hold);
            const double ms = t.nsecsElapsed() / 1e6;
            paintFigures(window, &hold);
            const double all = t.nsecsElapsed() / 1e6;
            hold.stop();
            const double f = timeMs([&] { Bench::sendBare(sent); });
            const QString condition = view.orderModel()->filter();
            const double l = timeMs([&] { expected = leastFigures(condition); });
            shown = shownFigures(window);
            // the first pass is untimed
            if (i >= 0) {
                change << ms;
                floor << f;
                figures << all;
                after << all - ms;
                least << l;
                holds << hold.longestMs();
                works << hold.mostWorkMs();
            }
            if (i == runs - 1)
                for (const QString& sql : sent)
                    std::printf("    sent: %s\n", qPrintable(sql.left(200)));
        }
        const double m = Bench::median(change);
        const double fl = Bench::median(floor);
        const double fig = Bench::median(figures);
        const double le = Bench::median(least);
        const double af = Bench::median(after);
        std::printf("%-46s list answers %7.1f ms %s (%s 0.2 s)   floor (its statements bare) %6.1f ms %s   "
                    "ratio %5.2f   rows %d   window held at most %5.1f ms %s, its own work at most %5.1f ms %s\n",
            k.name, m, qPrintable(Bench::spread(change)), m <= 200 ? "within" : "OVER", fl,
            qPrintable(Bench::spread(floor)), fl > 0 ? m / fl : 0, rowsOf(view, k.name),
            *std::max_element(holds.cbegin(), holds.cend()), qPrintable(Bench::spread(holds)),
            *std::max_element(works.cbegin(), works.cend()), qPrintable(Bench::spread(works)));
        std::printf("%-46s figures shown %7.1f ms %s   least work for them (sums over the list's condition) %6.1f "
                    "ms %s   ratio %5.2f   figures %s: %s\n",
            "", fig, qPrintable(Bench::spread(figures)), le, qPrintable(Bench::spread(least)), le > 0 ? fig / le : 0,
            shown == expected ? "equal" : "DIFFER", qPrintable(shown.join(QLatin1Char(' '))));
        // The dock's own cost: from the list painted to its figures painted, against the least work for them;
        // beside it, the part of it that is the dock painted (nothing changed).
        QList<double> dockPaints;
        for (int i = 0; i < runs; ++i)
            dockPaints << timeMs([&window] { window.statisticPanel->widget()->grab(); });
        std::printf("%-46s figures after the list %7.1f ms %s   least work for them %6.1f ms %s   %s   the dock "
                    "painted alone %4.1f ms\n",
            "", af, qPrintable(Bench::spread(after)), le, qPrintable(Bench::spread(least)),
            qPrintable(Bench::runRatios(after, least)), Bench::median(dockPaints));
        if (shown != expected)
            Bench::fail(QStringLiteral("the dock shows %1, the sums give %2")
                            .arg(shown.join(QLatin1Char(' ')), expected.join(QLatin1Char(' '))));
    }
    if (QLatin1String(typedCase).startsWith(only))
        measureTyping(window, last, words.rare);
    if (QLatin1String(pagesCase).startsWith(only))
        measurePages(window, last, words.many);
}

// A fresh database holding a month of a small firm's orders.
bool openFresh(Bench::Server& server, const QString& home)
{
    if (!server.start(home) || !Bench::openFreshSchema(server.port(), QStringLiteral("quarn_bench_orders")))
        return false;
    Bench::FreshOrders shape;
    shape.orders = 60;
    shape.linesPerOrder = 4;
    shape.rowsPerLine = 4;
    shape.customers = 5;
    shape.days = 30;
    shape.last = QDate(2026, 12, 14);
    Bench::writeOrders(shape);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DATASET_DIR\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    Bench::makeProgramFolder(home.path());
    UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    {
        Bench::Server server;
        if (!server.startDataset(QStringLiteral(QUARN_DATASET_SCRIPT), QString::fromLocal8Bit(argv[1]))
            || !Bench::openDatabase(server.port(), QStringLiteral("quarn_bench")))
            return 1;
        measureList("realistic data set", only);
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }
    // The server's own messages come after what was printed so far.
    std::fflush(stdout);
    {
        Bench::Server server;
        if (!openFresh(server, home.path()))
            return 1;
        measureList("fresh database", only);
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }
    return 0;
}
