// Walks every list window on the realistic data set with a probe on the window's thread: a timer beating every
// 5 ms notes the longest gap between its beats while a road runs and until its rows (and totals) have come. That
// gap is the road's longest freeze, beside the most processor time the window's thread used between two beats
// (its own work, which a busy machine stretches); beside them, an idle window's longest freeze over as long as
// the road took (so that a verdict can be read on a busy machine), and the statements the road sent (the
// server's general log, every connection) sent bare, one after the other.
// Roads: the order list's search of every order, walked to its end, a jump back to a dropped page and a jump near
// the end; the lines dock's every line and a search; the payments' and deliveries' keyword search over a year;
// the batch window's 全部, 今天 and a day; the work log's keys typed into its search; the stock-out documents'
// 显示全部 and a keyword, the stock-in documents' every document; the leftovers; the customers; the sales; the
// fax messages. Each window's list is walked to its end where the road says so. The data set is only read: its
// tables' checksums before and after the run must agree.
// Usage: bench_lists DATASET_DIR [ROAD]   (the data set's server is started and stopped here; with ROAD only the
// roads whose name starts with it)

#include "benchsupport.h"
#include "customerview.h"
#include "globalparam.h"
#include "inventoryleftview.h"
#include "listpages.h"
#include "makelogdlg.h"
#include "makelogview.h"
#include "messageview.h"
#include "orderitemmodel.h"
#include "orderitemview.h"
#include "ordermodel.h"
#include "orderview.h"
#include "saleview.h"
#include "stadelivery.h"
#include "stamake.h"
#include "stamakesearchpanel.h"
#include "stapay.h"
#include "stepitemview.h"
#include "stockinpanel.h"
#include "stockinview.h"
#include "stockoutpanel.h"
#include "stockoutview.h"
#include "usermodel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>

namespace {

constexpr int runs = 3;

// The longest gap between the beats of a 5 ms timer on the window's thread while act runs and until done says
// the road is over (at most ten minutes), and the most processor time the thread itself used between two beats:
// its own work, which a busy machine stretches into a longer gap.
struct Freeze {
    double longest = 0;
    double work = 0;
};

Freeze longestFreeze(const std::function<void()>& act, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(5);
    Freeze freeze;
    qint64 last = 0;
    double lastWork = 0;
    const auto note = [&] {
        const qint64 now = clock.nsecsElapsed();
        const double work = Bench::threadCpuMs();
        freeze.longest = qMax(freeze.longest, (now - last) / 1e6 - 5.0);
        freeze.work = qMax(freeze.work, work - lastWork);
        last = now;
        lastWork = work;
    };
    QObject::connect(&probe, &QTimer::timeout, note);
    clock.start();
    probe.start();
    last = clock.nsecsElapsed();
    lastWork = Bench::threadCpuMs();
    act();
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 600000)
            Bench::fail(QStringLiteral("a road never ended"));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    // The beats until the window's events after the road have run (its rows laid out and painted).
    const qint64 settle = clock.nsecsElapsed();
    while ((clock.nsecsElapsed() - settle) / 1e6 < 40)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    note();
    freeze.longest = qMax(0.0, freeze.longest);
    return freeze;
}

struct Road {
    QString name;
    // Sets the window back where the road starts (untimed).
    std::function<void()> before;
    std::function<void()> act;
    std::function<bool()> done;
    // The list the road shows: its rows are printed, and a road that shows none fails unless it looks for none.
    const QAbstractItemView* view = nullptr;
    bool findsNone = false;
};

void measure(const Road& road)
{
    road.before();
    QStringList sent = Bench::captured([&] { longestFreeze(road.act, road.done); }, true);
    QList<double> freezes, works, idles, floors;
    for (int r = 0; r < runs; ++r) {
        road.before();
        QElapsedTimer took;
        took.start();
        const Freeze freeze = longestFreeze(road.act, road.done);
        freezes << freeze.longest;
        works << freeze.work;
        // An idle window over as long as the road took: what the machine alone holds the window meanwhile.
        const qint64 span = qMax<qint64>(took.elapsed(), 200);
        QElapsedTimer idle;
        idles << longestFreeze([&] { idle.start(); }, [&] { return idle.elapsed() > span; }).longest;
        QElapsedTimer t;
        t.start();
        Bench::sendBare(sent);
        floors << t.nsecsElapsed() / 1e6;
    }
    const int rows = road.view->model()->rowCount();
    if (rows == 0 && !road.findsNone)
        Bench::fail(QStringLiteral("%1: the list shows no rows").arg(road.name));
    std::printf("%-52s longest freeze %7.1f ms %-16s its own work at most %6.1f ms %-14s idle window %6.1f ms %-14s "
                "statements bare %7.1f ms %-16s statements %lld   rows %d   %s\n",
        qPrintable(road.name), Bench::median(freezes), qPrintable(Bench::spread(freezes)), Bench::median(works),
        qPrintable(Bench::spread(works)), Bench::median(idles), qPrintable(Bench::spread(idles)), Bench::median(floors),
        qPrintable(Bench::spread(floors)), static_cast<long long>(sent.size()), rows,
        Bench::median(freezes) <= qMax(16.7, 2 * Bench::median(idles)) ? "within a frame (or idle's noise)"
                                                                       : "OVER a frame");
    std::fflush(stdout);
}

// Whether the list a view shows has rows, pages or totals still on their way from its own thread.
bool reading(const QAbstractItemView* view)
{
    return ListPages::readingRows(ListPages::listOf(view));
}

// Runs the window's events until the view's list has what it asked for.
void settle(const QAbstractItemView* view)
{
    while (reading(view))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// Scrolls the view down as a user drags its scroll bar until its list stops growing.
void walkToEnd(QAbstractItemView* view)
{
    QAbstractItemModel* model = view->model();
    QScrollBar* bar = view->verticalScrollBar();
    QElapsedTimer limit;
    limit.start();
    while (model->canFetchMore(QModelIndex()) || reading(view)) {
        if (limit.elapsed() > 600000)
            Bench::fail(QStringLiteral("a list never reached its end"));
        if (!reading(view)) {
            bar->setValue(bar->maximum());
            if (model->canFetchMore(QModelIndex()))
                model->fetchMore(QModelIndex());
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
}

// The checksums of the tables the list windows read: the run leaves them as it found them.
QStringList checksums()
{
    QStringList out;
    QSqlQuery q = Bench::exec(QStringLiteral(
        "CHECKSUM TABLE `order`, `order_item`, `step_item`, `make_log`, `pay`, `delivery`, `stock_in`, `stock_out`, "
        "`inventory_left`, `customer`, `sale`, `message`"));
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
    return out;
}

bool wanted(const QString& only, const QString& name)
{
    return only.isEmpty() || name.startsWith(only);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DATASET_DIR [ROAD]\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    Bench::makeProgramFolder(home.path());
    UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    Bench::Server server;
    if (!server.startDataset(QStringLiteral(QUARN_DATASET_SCRIPT), QString::fromLocal8Bit(argv[1]))
        || !Bench::openDatabase(server.port(), QStringLiteral("quarn_bench")))
        return 1;
    // As the program does at its start.
    reloadGlobalParameters();
    const QStringList found = checksums();
    {
        QWidget idle;
        idle.show();
        QElapsedTimer t;
        const double freeze = longestFreeze([&] { t.start(); }, [&] { return t.elapsed() > 1000; }).longest;
        std::printf("%-44s longest freeze %7.1f ms\n", "an idle window, one second", freeze);
    }

    if (wanted(only, "order list")) {
        OrderView orders;
        orders.resize(1400, 700);
        orders.show();
        OrderModel* model = orders.orderModel();
        const auto settled = [model] { return !model->isReadingRows(); };
        QScrollBar* bar = orders.verticalScrollBar();
        const auto searchAll = [&] {
            orders.doFilter(QStringLiteral(" "));
            while (!settled())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        };
        measure({ "order list: search every order", [&] { orders.doFilter(QStringLiteral("`id` = 0")); },
            [&] { orders.doFilter(QStringLiteral(" ")); }, settled, &orders });
        // Walked to its end as a user drags the scroll bar down until the list stops growing.
        const auto walkToEnd = [&] {
            int before = -1;
            while (model->rowCount() != before || !settled()) {
                before = model->rowCount();
                bar->setValue(bar->maximum());
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
                while (!settled())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
                QCoreApplication::processEvents();
            }
        };
        measure({ "order list: walked to its end", searchAll, walkToEnd, settled, &orders });
        const auto shown = [&](double share) {
            return [&, share] {
                // Looked at as the view paints: a row whose page is still on its way reads empty.
                const XSqlTabelModel::ShownOnly onlyShown(model);
                const int row = orders.rowAt(0);
                return row >= 0 && !model->index(row, OrderModel::ColCode).data().toString().isEmpty()
                    && qAbs(row - int(model->rowCount() * share)) < 64;
            };
        };
        const auto atEnd = [&] {
            searchAll();
            walkToEnd();
        };
        measure({ "order list: jump back to the middle", atEnd, [&] { bar->setValue(int(bar->maximum() * 0.5)); },
            shown(0.5), &orders });
        measure({ "order list: jump to the middle, then near the end",
            [&] {
                atEnd();
                bar->setValue(int(bar->maximum() * 0.5));
                const auto ready = shown(0.5);
                while (!ready())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            },
            [&] { bar->setValue(int(bar->maximum() * 0.9)); }, shown(0.9), &orders });
    }

    if (wanted(only, "lines dock")) {
        OrderItemView lines;
        lines.resize(1400, 700);
        lines.show();
        const auto settled = [&] { return !lines.isReadingRows(); };
        measure({ "lines dock: every line", [&] { lines.filterByOrders({}); },
            [&] { lines.filterByOrderCondition(QString()); }, settled, &lines });
        measure({ "lines dock: search a rare text", [&] { lines.filterByOrders({}); },
            [&] { lines.doFilter(QStringLiteral("`name` LIKE '%QN202612%'")); }, settled, &lines });
    }

    const auto keywordRoad
        = [&](const QString& name, RecordListPanel* panel, QComboBox* months, QLineEdit* keywords,
              const QAbstractItemView* view, const std::function<bool()>& reading, const QString& keyword) {
              panel->show();
              months->setEditText(QStringLiteral("12"));
              measure({ name,
                  [&, keywords] {
                      keywords->setText(QString());
                      panel->filter();
                      while (reading())
                          QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
                  },
                  [&, keywords, keyword] {
                      keywords->setText(keyword);
                      panel->filter();
                  },
                  [reading] { return !reading(); }, view });
          };
    if (wanted(only, "payments")) {
        StaPay pay;
        keywordRoad(
            QStringLiteral("payments: keyword over a year"), &pay, pay.cbMouthCount, pay.leKeywords, pay.view,
            [&] { return pay.view->isReadingRows(); }, QStringLiteral("张"));
    }
    if (wanted(only, "deliveries")) {
        StaDelivery delivery;
        keywordRoad(
            QStringLiteral("deliveries: keyword over a year"), &delivery, delivery.cbMouthCount, delivery.leKeywords,
            delivery.view, [&] { return delivery.view->isReadingRows(); }, QStringLiteral("张"));
    }
    if (wanted(only, "batch window")) {
        StaMake batch;
        batch.show();
        measure({ "batch window: 全部 (every step)", [&] { batch.today(); },
            [&] { batch.searchPanel->tbShowAll->click(); }, [&] { return !batch.view->isReadingRows(); }, batch.view });
        measure({ "batch window: 今天", [&] { batch.deNav->setDate(QDate(2026, 11, 30)); },
            [&] { batch.tbToday->click(); }, [&] { return !batch.view->isReadingRows(); }, batch.view });
        measure({ "batch window: one day", [&] { batch.deNav->setDate(QDate(2026, 11, 30)); },
            [&] { batch.deNav->setDate(QDate(2026, 12, 1)); }, [&] { return !batch.view->isReadingRows(); },
            batch.view });
    }
    if (wanted(only, "leftovers")) {
        InventoryLeftView left;
        left.resize(1400, 700);
        left.show();
        measure({ "leftovers: every piece, walked to its end",
            [&] {
                left.search(QDate(), QDate(), QStringLiteral("none such"));
                settle(&left);
            },
            [&] {
                left.search(QDate(), QDate(), QString());
                walkToEnd(&left);
            },
            [&] { return !reading(&left); }, &left });
    }
    if (wanted(only, "customers")) {
        CustomerView customers;
        customers.resize(1400, 700);
        customers.show();
        measure({ "customers: every customer",
            [&] {
                customers.searchByKeywords(QStringLiteral("none such"));
                settle(&customers);
            },
            [&] { customers.showAll(); }, [&] { return !reading(&customers); }, &customers });
    }
    if (wanted(only, "stock-out documents")) {
        StockOutPanel panel;
        panel.resize(1400, 700);
        panel.show();
        StockOutView* view = panel.documents();
        auto* keywords = panel.findChild<QLineEdit*>(QStringLiteral("leKeywords"));
        auto* showAll = panel.findChild<QToolButton*>(QStringLiteral("tbShowAll"));
        const auto oneDay = [&] {
            keywords->clear();
            view->filterByDate(QDate(2026, 12, 1));
            settle(view);
        };
        measure({ "stock-out documents: 显示全部", oneDay, [&] { showAll->click(); }, [&] { return !reading(view); },
            view });
        measure({ "stock-out documents: 显示全部, walked to its end", oneDay,
            [&] {
                showAll->click();
                walkToEnd(view);
            },
            [&] { return !reading(view); }, view });
        measure({ "stock-out documents: a keyword matching nothing", oneDay,
            [&] {
                keywords->setText(QStringLiteral("无此单号"));
                QTest::keyClick(keywords, Qt::Key_Return);
            },
            [&] { return !reading(view); }, view, true });
    }
    if (wanted(only, "stock-in documents")) {
        StockInPanel panel;
        panel.resize(1400, 700);
        panel.show();
        StockInView* view = panel.documents();
        measure({ "stock-in documents: every document",
            [&] {
                view->filterByDate(QDate(2026, 12, 1));
                settle(view);
            },
            [&] {
                view->doFilter(QString());
                walkToEnd(view);
            },
            [&] { return !reading(view); }, view });
    }
    if (wanted(only, "work log")) {
        MakeLogDlg log;
        log.resize(1400, 700);
        log.show();
        log.deFrom->setDate(QDate(2025, 12, 14));
        log.deTo->setDate(QDate(2026, 12, 14));
        // Typed as a clerk types, a key every 150 ms.
        measure({ "work log: QN202612 typed into its search over a year",
            [&] {
                log.leKeyword->clear();
                settle(log.view);
            },
            [&] {
                for (const QChar key : QStringLiteral("QN202612")) {
                    QTest::keyClicks(log.leKeyword, QString(key));
                    QElapsedTimer pause;
                    pause.start();
                    while (pause.elapsed() < 150)
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
                }
            },
            [&] { return !reading(log.view); }, log.view });
    }
    if (wanted(only, "sales")) {
        SaleView sales;
        sales.resize(1400, 700);
        sales.show();
        measure({ "sales: five years, walked to its end",
            [&] {
                sales.filterByDate(QDate(2026, 12, 1));
                settle(&sales);
            },
            [&] {
                sales.filterByKeyword(QDate(2021, 12, 14), QDate(2026, 12, 14), QString());
                walkToEnd(&sales);
            },
            [&] { return !reading(&sales); }, &sales });
    }
    if (wanted(only, "fax messages")) {
        MessageView faxes;
        faxes.resize(1400, 700);
        faxes.show();
        measure({ "fax messages: a keyword over five years",
            [&] {
                faxes.filterByDate(QDate(2026, 12, 1));
                settle(&faxes);
            },
            [&] {
                faxes.search(QStringLiteral("张"), QStringLiteral("所有"), QDateTime(QDate(2021, 12, 14), QTime()),
                    QDateTime(QDate(2026, 12, 15), QTime()));
            },
            // The data set holds no fax messages: the road times the search over an empty table.
            [&] { return !reading(&faxes); }, &faxes, true });
    }
    if (checksums() != found)
        Bench::fail(QStringLiteral("the run changed the data set"));
    std::printf("the data set is as the run found it\n");
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    return 0;
}
