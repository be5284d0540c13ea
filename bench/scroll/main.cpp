// Times page scrolling in the order list (every order) and the lines dock (every line) on the realistic data
// set: page after page down 80 pages, each step until the window system has painted the list (once, as a user
// sees it), beside the statements the step sent (the server's general log) sent bare in the same run; and the
// same page painted again with nothing changed. A step that reads a new block of rows shows in the worst step;
// the window's longest hold is the worst step, all of it run on the window's thread.
// Usage: bench_scroll DATASET_DIR [CASE]   (the data set's server is started and stopped here; with CASE only
// the lists whose name starts with it, as for a profile)

#include "benchsupport.h"
#include "orderitemmodel.h"
#include "orderitemview.h"
#include "ordermodel.h"
#include "orderview.h"
#include "usermodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int pages = 80;
// Each list walked this many times; the first walk is untimed (its statements are captured).
constexpr int walks = 4;

double timeMs(const std::function<void()>& fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

// The list painted again by the window system, nothing changed.
void paintedAgain(QTableView* list)
{
    if (!Bench::paintedAfter(list->viewport(), [list] { list->viewport()->update(); }))
        Bench::fail(QStringLiteral("the list was not painted within a minute"));
}

// Walks the list 80 pages down from its top, painting each page: the time of each step, and the statements
// the steps sent, in order of the steps.
// waitRows waits for rows the list reads on its own thread, when it reads some, and says whether it waited.
void walk(QTableView* list, const std::function<void()>& reread, const std::function<bool()>& waitRows,
    QList<double>* steps, QList<QStringList>* sent)
{
    reread();
    // From the top, laid out: a list read again keeps the place its scroll bar had, and its range follows the
    // rows once the view has laid them out.
    QScrollBar* bar = list->verticalScrollBar();
    QCoreApplication::processEvents();
    bar->setValue(0);
    paintedAgain(list);
    for (int page = 0; page < pages; ++page) {
        // The step's own events run with it: rows read on at the bottom widen the scroll bar's range only
        // once the view has laid them out.
        const int before = bar->value();
        const auto step = [&] {
            const auto down = [&] {
                if (!Bench::paintedAfter(list->viewport(), [&] { bar->setValue(bar->value() + bar->pageStep()); }))
                    Bench::fail(QStringLiteral("a page was not painted within a minute"));
            };
            down();
            // Rows read on at the end may come from the list's own thread: the step lasts until they are
            // laid out (the scroll bar's range widens then), and the page goes down once they are there.
            if (waitRows()) {
                QCoreApplication::processEvents();
                if (bar->value() == before)
                    down();
            }
        };
        if (sent)
            *sent << Bench::captured(step, true);
        else
            *steps << timeMs(step);
        if (bar->value() == before)
            Bench::fail(QStringLiteral("the list stopped scrolling after %1 pages").arg(page));
    }
}

void measure(const char* name, QTableView* list, const std::function<void()>& reread,
    const std::function<bool()>& waitRows)
{
    QList<QStringList> sent;
    walk(list, reread, waitRows, nullptr, &sent);
    QList<double> stepMs, floorMs, overMs, again;
    double worst = 0;
    double worstFloor = 0;
    for (int w = 1; w < walks; ++w) {
        QList<double> steps;
        walk(list, reread, waitRows, &steps, nullptr);
        for (int page = 0; page < pages; ++page) {
            const double floor = timeMs([&] { Bench::sendBare(sent.at(page)); });
            stepMs << steps.at(page);
            floorMs << floor;
            overMs << steps.at(page) - floor;
            if (steps.at(page) > worst) {
                worst = steps.at(page);
                worstFloor = floor;
            }
        }
        again << timeMs([&] { paintedAgain(list); });
    }
    qsizetype statements = 0;
    for (const QStringList& s : std::as_const(sent))
        statements += s.size();
    std::printf("%-36s a page %6.1f ms %s   its statements bare %5.1f ms   page less its statements %5.1f ms %s "
                "(%s a frame)   worst step %6.1f ms (its statements %5.1f ms)   statements in %d pages: %lld   rows "
                "read %d\n",
        name, Bench::median(stepMs), qPrintable(Bench::spread(stepMs)), Bench::median(floorMs), Bench::median(overMs),
        qPrintable(Bench::spread(overMs)), Bench::median(overMs) <= 16.7 ? "within" : "OVER", worst, worstFloor, pages,
        static_cast<long long>(statements), list->model()->rowCount());
    std::printf("%-36s the same page painted again, nothing changed: %5.1f ms %s\n", "", Bench::median(again),
        qPrintable(Bench::spread(again)));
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
        if (QStringLiteral("order list").startsWith(only)) {
            OrderView orders;
            orders.resize(1400, 700);
            orders.show();
            measure("order list, every order", &orders, [&orders] {
                orders.doFilter(QStringLiteral(" "));
                OrderModel* model = orders.orderModel();
                if (model->isReadingRows())
                    Bench::waitFor(model, &OrderModel::rowsRead, nullptr, QStringLiteral("the orders never came"));
            },
                [&orders] {
                    OrderModel* model = orders.orderModel();
                    if (!model->isReadingRows())
                        return false;
                    Bench::waitFor(model, &OrderModel::rowsRead, nullptr, QStringLiteral("the page never came"));
                    return true;
                });
        }
        if (QStringLiteral("lines dock").startsWith(only)) {
            OrderItemView lines;
            lines.resize(1400, 700);
            lines.show();
            measure("lines dock, every line", &lines, [&lines] {
                lines.filterByOrderCondition(QString());
                if (lines.isReadingRows())
                    Bench::waitFor(lines.itemModel(), &XSqlTabelModel::rowsRead, nullptr,
                        QStringLiteral("the lines never came"));
            },
                [&lines] {
                    if (!lines.isReadingRows())
                        return false;
                    Bench::waitFor(lines.itemModel(), &XSqlTabelModel::rowsRead, nullptr,
                        QStringLiteral("the page never came"));
                    return true;
                });
        }
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }
    return 0;
}
