// Times the production windows. On the realistic data set (bench/dataset): the batch work assignment
// window, shown as a user has it, listing one day, 90 days and every step with its totals, and the work
// log window's first show of every row, each until the window system has had its list painted; beside
// each, the floor: the window's own statements for the same change, as the server's general log wrote
// them, sent bare. On a fresh database: batches of steps handed to the assignment dialog, a worker
// picked, and the batch saved, with the statements each part sends.
// Usage: bench_process DATASET_DIR   (the data set's server is started and stopped here)

#include "benchsupport.h"
#include "makegivedlg.h"
#include "makelogdlg.h"
#include "makelogmodel.h"
#include "shippedschema.h"
#include "stamake.h"
#include "stamakesearchpanel.h"
#include "stepitemmodel.h"
#include "stepitemview.h"
#include "usermodel.h"
#include "workerdlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// A day step takes a few milliseconds, which one busy moment of the machine moves by half: enough runs
// for their median to hold still.
constexpr int runs = 15;

double timeMs(const std::function<void()>& fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

// The floor of a change of the window: its own statements, as the server's general log wrote them while
// the same change ran untimed, sent bare by a plain client.
double floorMs(const QStringList& sent)
{
    return timeMs([&] { Bench::sendBare(sent); });
}

// The statements a day's showing sent, moved to the same weekday a year before: the day's bounds, as
// literals, become that day's. Clears *moved when a statement names neither bound.
QStringList movedToUnreadDay(QStringList sent, QDate day, bool* moved)
{
    const QDate to = day.addDays(-364);
    for (QString& sql : sent) {
        const QString before = sql;
        for (const int d : { 0, 1 })
            sql.replace(QLatin1Char('\'') + day.addDays(d).toString(Qt::ISODate),
                QLatin1Char('\'') + to.addDays(d).toString(Qt::ISODate));
        if (sql == before)
            *moved = false;
    }
    return sent;
}

QVariant scalar(const QString& sql)
{
    QSqlQuery q = Bench::exec(sql);
    return q.next() ? q.value(0) : QVariant();
}

void report(const char* what, const QList<double>& shown, const QList<double>& floor, int rows, const QString& figures)
{
    // Each run's change beside its own statements sent right after it: a busy machine slows both alike.
    QList<double> ratios;
    for (int i = 0; i < shown.size(); ++i)
        ratios << shown.at(i) / floor.at(i);
    std::printf("%-52s median %7.1f ms %s   floor (its statements bare) %6.1f ms %s   per run %.1fx %s   first rows "
                "%d%s\n",
        what, Bench::median(shown), qPrintable(Bench::spread(shown)), Bench::median(floor),
        qPrintable(Bench::spread(floor)), Bench::median(ratios), qPrintable(Bench::spread(ratios)), rows,
        qPrintable(figures));
}

void onDataset(const QString& dir)
{
    Bench::Server server;
    if (!server.startDataset(QStringLiteral(QUARN_DATASET_SCRIPT), dir)
        || !Bench::openDatabase(server.port(), QStringLiteral("quarn_bench")))
        Bench::fail(QStringLiteral("the data set's server"));
    QSqlQuery q = Bench::exec(QStringLiteral("SELECT COUNT(*), MAX(`start_time`) FROM `step_item`"));
    if (!q.next() || q.value(0).toLongLong() == 0)
        Bench::fail(QStringLiteral("the data set holds no steps"));
    const QDate last = q.value(1).toDate();
    std::printf("data set: %lld steps, last registered %s; %s work log rows\n", q.value(0).toLongLong(),
        qPrintable(last.toString(Qt::ISODate)),
        qPrintable(scalar(QStringLiteral("SELECT COUNT(*) FROM `make_log`")).toString()));
    // A server just started reads its pages from disk: one untimed pass.
    Bench::queryMs(QStringLiteral("SELECT COUNT(*), SUM(`money`) FROM `step_item`"));
    Bench::queryMs(QStringLiteral("SELECT COUNT(*) FROM `make_log`"));

    StaMake window;
    window.resize(1200, 700);
    QWidget* list = window.view->viewport();
    if (!Bench::shownAfter(
            window.view, [&] { window.show(); }, QStringLiteral("the batch window shown")))
        Bench::fail(QStringLiteral("the batch window was never painted"));
    std::printf("batch window %dx%d, its list %dx%d\n", window.width(), window.height(), list->width(), list->height());
    // Each run: the change once untimed with its statements captured, the window put back, the change
    // timed until the window system has painted the list, and its statements sent bare. Every untimed
    // change and put-back is painted before the next one starts, so no paint of another is timed; a
    // put-back that leaves the window as it is asks for no paint of its own, so one is asked for.
    // The list's rows and its sums come from its own thread: a change is shown once they came and were painted.
    bool allMoved = true;
    const auto painted = [&](const std::function<void()>& cause) {
        if (!Bench::shownAfter(window.view, cause, QStringLiteral("a change of the batch window")))
            Bench::fail(QStringLiteral("a change of the batch window was not painted within a minute"));
    };
    const auto settled = painted;
    // A first showing times the change before its statements are captured, so the day timed has not been
    // shown before; otherwise the timed change shows again what the capture just showed.
    // The server too is slower on a day's rows the first time it reads them, even with every page in its
    // buffer pool (sent bare from here: about 2.1 ms against 1.7 ms for the same statements again). So a
    // first showing's floor is its statements moved to a matching day the server has not read either, the
    // same weekday a year earlier: sent as captured, they would be a third reading beside the window's first.
    auto measure = [&](const char* name, const std::function<void(int)>& putBack,
                       const std::function<void(int)>& change, const std::function<QDate(int)>& firstShown = {}) {
        const bool firstShowing = bool(firstShown);
        QList<double> shown, floor;
        int rows = 0;
        QString figures;
        for (int i = 0; i <= runs; ++i) {
            settled([&] { putBack(i); });
            QStringList sent;
            double ms = 0;
            if (firstShowing) {
                ms = timeMs([&] { painted([&] { change(i); }); });
                settled([&] { putBack(i); });
                settled([&] {
                    sent = Bench::captured(
                        [&] {
                            change(i);
                            Bench::waitForLists({ window.view }, QLatin1String(name));
                        },
                        true);
                });
            } else {
                settled([&] {
                    sent = Bench::captured(
                        [&] {
                            change(i);
                            Bench::waitForLists({ window.view }, QLatin1String(name));
                        },
                        true);
                });
                settled([&] { putBack(i); });
                ms = timeMs([&] { painted([&] { change(i); }); });
            }
            rows = Bench::rowsShown(window.view, QLatin1String(name));
            figures = QStringLiteral(", sums %1 / %2")
                          .arg(Bench::shownFigure(window.lQuantitySum->text(), QLatin1String(name)),
                              Bench::shownFigure(window.lMoneySum->text(), QLatin1String(name)));
            const double f = floorMs(firstShowing ? movedToUnreadDay(sent, firstShown(i), &allMoved) : sent);
            if (i > 0) {
                shown << ms;
                floor << f;
            }
            if (i == runs) {
                for (const QString& sql : sent)
                    std::printf("    sent: %s\n", qPrintable(sql.left(240)));
                if (firstShowing)
                    std::printf("    its floor: the same statements for %s instead of %s\n",
                        qPrintable(firstShown(i).addDays(-364).toString(Qt::ISODate)),
                        qPrintable(firstShown(i).toString(Qt::ISODate)));
            }
        }
        report(name, shown, floor, rows, figures);
    };
    const auto day = [&](int i) { return last.addDays(-3 - i * 2); };
    measure(
        "batch window: one day, with totals", [&](int i) { window.deNav->setDate(day(i).addDays(-1)); },
        [&](int i) { window.deNav->setDate(day(i)); });
    // Days further back, each shown for the first time when timed.
    const auto unseenDay = [&](int i) { return day(runs + 1 + i); };
    measure(
        "batch window: one day not shown before, with totals",
        [&](int i) { window.deNav->setDate(unseenDay(i).addDays(-1)); },
        [&](int i) { window.deNav->setDate(unseenDay(i)); }, unseenDay);
    const auto dayBefore = [&](int) { window.deNav->setDate(last.addDays(-1)); };
    StaMakeSearchPanel* panel = window.searchPanel;
    measure("batch window: 90 days, with totals", dayBefore, [&](int) {
        {
            const QSignalBlocker b(panel->dteTo);
            panel->dteTo->setDateTime(QDateTime(last, QTime(23, 59, 59)));
        }
        panel->cbDayCount->setEditText(QStringLiteral("1"));
        panel->cbDayCount->setEditText(QStringLiteral("90"));
    });
    measure("batch window: all steps (show all), with totals", dayBefore, [&](int) { panel->tbShowAll->click(); });
    if (!allMoved)
        Bench::fail(
            QStringLiteral("a first showing's statements named no day to move, so its floor read rows read before"));

    QList<double> shown, floor;
    QStringList sent;
    int rows = 0;
    for (int i = 0; i <= runs; ++i) {
        MakeLogDlg log;
        log.resize(1200, 700);
        const auto showLog = [&] {
            if (!Bench::shownAfter(
                    log.view, [&] { log.show(); }, QStringLiteral("the work log window")))
                Bench::fail(QStringLiteral("the work log window was never painted"));
        };
        if (i == 0) {
            // Every connection's: the list reads on its own.
            sent = Bench::captured(showLog, true);
            continue;
        }
        shown << timeMs(showLog);
        rows = Bench::rowsShown(log.view, QStringLiteral("the work log window"));
        floor << floorMs(sent);
    }
    report("work log window: first show of every row", shown, floor, rows, QString());
}

// Answers the worker picker the dialog opens with its first worker.
void pickFirstWorkerSoon()
{
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<WorkerDlg*>(QApplication::activeModalWidget());
        if (!dlg) {
            pickFirstWorkerSoon();
            return;
        }
        dlg->view->setCurrentIndex(dlg->view->model()->index(0, 1));
        dlg->accept();
    });
}

void assignment(const QString& home)
{
    Bench::Server server;
    if (!server.start(home) || !Bench::openFreshDatabase(server.port(), QStringLiteral("quarn_bench_process")))
        Bench::fail(QStringLiteral("a fresh database"));
    QString error;
    if (!ShippedSchema::create(QSqlDatabase::database(), QStringLiteral("bench"), &error))
        Bench::fail(QStringLiteral("schema: %1").arg(error));
    Bench::run(QStringLiteral("INSERT INTO `worker` (`name`) VALUES ('张三')"));
    std::printf("\nassignment dialog on a fresh database (statements sent, the server's Questions counter):\n");
    for (const int count : { 100, 250, 500 }) {
        QList<double> total;
        qlonglong listing = 0;
        qlonglong assigning = 0;
        qlonglong saving = 0;
        double saveMs = 0;
        for (int run = 0; run < 3; ++run) {
            Bench::run(QStringLiteral("DELETE FROM `step_item`"));
            Bench::run(QStringLiteral("DELETE FROM `make_log`"));
            QStringList values;
            for (int i = 0; i < count; ++i)
                values << QStringLiteral("(1, '下料', NOW(), %1, 12.5, %2, 'DD-%1', '客户', '门', '未分配', -1)")
                              .arg(i)
                              .arg(12.5 * i);
            Bench::run(QStringLiteral("INSERT INTO `step_item` (`order_item_id`, `name`, `start_time`, `quantity`, "
                                      "`price`, `money`, `order_code`, `customer`, `item_name`, `status`, "
                                      "`finish_flag`) VALUES ")
                + values.join(QStringLiteral(", ")));
            // A quarter of the steps were assigned before: their log rows are reused.
            Bench::run(QStringLiteral("INSERT INTO `make_log` (`step_item_id`, `assign_date`, `priority`) "
                                      "SELECT `id`, CURDATE(), `id` FROM `step_item` WHERE `id` % 4 = 0"));
            QList<int> ids;
            QSqlQuery q(QStringLiteral("SELECT `id` FROM `step_item` ORDER BY `id`"));
            while (q.next())
                ids << q.value(0).toInt();
            MakeGiveDlg dlg;
            dlg.show();
            const double ms = timeMs([&] {
                const qlonglong q0 = Bench::questions();
                dlg.setCurrentStep(QStringLiteral("下料"));
                dlg.addStepItems(ids);
                const qlonglong q1 = Bench::questions();
                pickFirstWorkerSoon();
                QMetaObject::invokeMethod(&dlg, "assign");
                const qlonglong q2 = Bench::questions();
                saveMs = timeMs([&] { QMetaObject::invokeMethod(&dlg, "saveToLog"); });
                const qlonglong q3 = Bench::questions();
                listing = q1 - q0 - 1;
                assigning = q2 - q1 - 1;
                saving = q3 - q2 - 1;
            });
            total << ms;
            const qlonglong logged = scalar(QStringLiteral("SELECT COUNT(*) FROM `make_log`")).toLongLong();
            if (logged != count)
                Bench::fail(QStringLiteral("%1 log rows for %2 steps").arg(logged).arg(count));
        }
        std::printf("  %3d steps: listed %lld statements, picked and moved %lld, saved %lld in %.1f ms; "
                    "hand-over to saved %.1f ms (median of 3)\n",
            count, listing, assigning, saving, saveMs, Bench::median(total));
    }
    std::printf("  floor: one committed row %.2f ms\n",
        timeMs([] { Bench::run(QStringLiteral("INSERT INTO `worker` (`name`) VALUES ('floor')")); }));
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
    Bench::makeProgramFolder(home.path());
    UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    onDataset(QString::fromLocal8Bit(argv[1]));
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    assignment(home.path());
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    return 0;
}
