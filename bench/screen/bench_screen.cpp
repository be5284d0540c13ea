// Times a page turn of the workshop screen on the realistic data set (bench/dataset): the caption row,
// the count of the items in production, the page of 18 and the watched steps of its items, built in
// memory. Beside it, in the same run, the floor: the same statements sent bare by the client and read to
// their end; and for scale the turn as one statement per step of every item would cost it. Then the
// statements a turn sends (the server's Questions counter) and those of painting the page.
// Usage: bench_screen DATASET_DIR   (the data set's server is started and stopped here; a data set with
// fewer than 3,000 items in production gets open steps on its newest items: use a copy)

#include "benchsupport.h"
#include "datawatcher.h"
#include "screenmodel.h"
#include "screentables.h"
#include "screenview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr int runs = 15;
constexpr int wantedInProduction = 3000;

const QString inProduction = QStringLiteral(
    "FROM `order_item` WHERE `id` IN (SELECT `order_item_id` FROM `step_item` WHERE `end_time` IS NULL)");

double timeMs(const std::function<void()>& fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return t.nsecsElapsed() / 1e6;
}

void readAll(QSqlQuery& q)
{
    while (q.next()) { }
}

// The watcher's statements, sent bare with the same bound values, at the page of that offset.
void bareTurn(const QStringList& steps, int offset)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    Bench::must(q.exec(QStringLiteral("SELECT * FROM `screen_label` ORDER BY `id` LIMIT 1")), q);
    readAll(q);
    Bench::must(q.exec(QStringLiteral("SELECT COUNT(*) ") + inProduction), q);
    readAll(q);
    q.prepare(QStringLiteral("SELECT `id`, `order_code`, `customer`, `name`, `code`, `spec` ") + inProduction
        + QStringLiteral(" ORDER BY `id` DESC LIMIT ? OFFSET ?"));
    q.addBindValue(18);
    q.addBindValue(offset);
    Bench::must(q.exec(), q);
    QVariantList ids;
    while (q.next())
        ids << q.value(0);
    QStringList matches;
    QStringList idMarks;
    QStringList nameMarks;
    for (int i = 0; i < steps.size(); ++i) {
        matches << QStringLiteral("`name` = ?");
        nameMarks << QStringLiteral("?");
    }
    for (int i = 0; i < ids.size(); ++i)
        idMarks << QStringLiteral("?");
    q.prepare(QStringLiteral("SELECT `order_item_id`, `end_time`, %1 FROM `step_item` WHERE `order_item_id` IN (%2) "
                             "AND `name` IN (%3) ORDER BY `id`")
                  .arg(matches.join(QStringLiteral(", ")), idMarks.join(QStringLiteral(", ")),
                      nameMarks.join(QStringLiteral(", "))));
    for (const QString& s : steps)
        q.addBindValue(s);
    for (const QVariant& id : ids)
        q.addBindValue(id);
    for (const QString& s : steps)
        q.addBindValue(s);
    Bench::must(q.exec(), q);
    readAll(q);
}

// For scale: the count, the page, and one look-up per watched step of every item.
void perStepTurn(const QStringList& steps, int offset)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    Bench::must(q.exec(QStringLiteral("SELECT COUNT(*) ") + inProduction), q);
    readAll(q);
    Bench::must(q.exec(QStringLiteral("SELECT `id` ") + inProduction
                    + QStringLiteral(" ORDER BY `id` DESC LIMIT %1, 18").arg(offset)),
        q);
    QList<int> ids;
    while (q.next())
        ids << q.value(0).toInt();
    QSqlQuery step;
    step.setForwardOnly(true);
    step.prepare(QStringLiteral("SELECT `end_time` FROM `step_item` WHERE `order_item_id` = ? AND `name` = ?"));
    for (int id : ids) {
        for (const QString& s : steps) {
            step.addBindValue(id);
            step.addBindValue(s);
            Bench::must(step.exec(), step);
            readAll(step);
        }
    }
}

int countInProduction()
{
    QSqlQuery q = Bench::exec(QStringLiteral("SELECT COUNT(*) ") + inProduction);
    return q.next() ? q.value(0).toInt() : 0;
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
    Bench::Server server;
    if (!server.startDataset(QStringLiteral(QUARN_DATASET_SCRIPT), QString::fromLocal8Bit(argv[1])))
        return 1;
    Bench::makeProgramFolder(home.path());
    if (!Bench::openDatabase(server.port(), QStringLiteral("quarn_bench")))
        return 1;
    QString error;
    if (!workshop::createScreenTables(&error))
        std::fprintf(stderr, "screen set-up: %s\n", qPrintable(error));

    int items = countInProduction();
    if (items < wantedInProduction) {
        // Reopens the last step of the newest items that are finished.
        const int add = wantedInProduction - items;
        Bench::run(QStringLiteral("UPDATE `step_item` SET `end_time` = NULL WHERE `id` IN (SELECT `id` FROM (SELECT "
                                  "MAX(s.`id`) AS `id` FROM `step_item` s WHERE s.`order_item_id` NOT IN (SELECT "
                                  "`order_item_id` FROM `step_item` WHERE `end_time` IS NULL) GROUP BY "
                                  "s.`order_item_id` ORDER BY s.`order_item_id` DESC LIMIT %1) AS `newest`)")
                       .arg(add));
        std::printf("opened a step of %d more items\n", add);
    }
    QSqlQuery counts = Bench::exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM `order`), (SELECT COUNT(*) FROM "
                                                  "`order_item`), (SELECT COUNT(*) FROM `step_item`), (SELECT COUNT(*) "
                                                  "FROM `step_item` WHERE `end_time` IS NULL)"));
    counts.next();
    items = countInProduction();
    std::printf("data: %d orders, %d order lines, %d steps (%d open), %d items in production, %d pages\n",
        counts.value(0).toInt(), counts.value(1).toInt(), counts.value(2).toInt(), counts.value(3).toInt(), items,
        (items + 17) / 18);

    workshop::ScreenView view;
    view.resize(1600, 900);
    workshop::DataWatcher* watcher = view.dataWatcher();
    // A turn is built on the view's own thread: it is timed until its page is in the view.
    const auto turned = [&view] {
        while (view.isTurning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    view.showCurrentPage();
    turned();
    const QStringList steps = watcher->watchStepList();
    // Warm the server's caches on every path measured.
    for (int i = 0; i < 3; ++i) {
        view.nextPage();
        turned();
        bareTurn(steps, watcher->offset());
        perStepTurn(steps, watcher->offset());
    }

    QList<double> turn, bare, perStep, ping, paint;
    QList<qlonglong> turnStatements, paintStatements;
    // The items the turn put into the view: a turn that brings none timed nothing.
    int pageItems = 0;
    for (int i = 0; i < runs; ++i) {
        const qlonglong before = Bench::questions();
        turn << timeMs([&] {
            view.nextPage();
            turned();
        });
        turnStatements << Bench::questions() - before - 1;
        pageItems = view.model() ? view.model()->rowCount() : 0;
        if (pageItems == 0)
            Bench::fail(QStringLiteral("a page turn brought no items into the view"));
        const int offset = watcher->offset();
        bare << timeMs([&] { bareTurn(steps, offset); });
        perStep << timeMs([&] { perStepTurn(steps, offset); });
        ping << timeMs([] {
            for (int k = 0; k < 4; ++k)
                Bench::queryMs(QStringLiteral("SELECT 1"));
        });
        const qlonglong beforePaint = Bench::questions();
        paint << timeMs([&] {
            view.viewport()->grab();
            view.horizontalHeader()->grab();
        });
        paintStatements << Bench::questions() - beforePaint - 1;
    }
    qlonglong maxTurn = 0;
    for (qlonglong n : turnStatements)
        maxTurn = qMax(maxTurn, n);
    qlonglong maxPaint = 0;
    for (qlonglong n : paintStatements)
        maxPaint = qMax(maxPaint, n);
    std::printf("median of %d runs, ms:\n", runs);
    std::printf(
        "  page turn (count, page of 18, nine steps of each, into the view): %8.2f   on the window's connection: "
        "%lld   items on the last page %d\n",
        Bench::median(turn), maxTurn, pageItems);
    std::printf("  floor: the same statements sent bare and read to their end:        %8.2f\n", Bench::median(bare));
    std::printf("  floor: four round trips (SELECT 1):                                %8.2f\n", Bench::median(ping));
    std::printf("  for scale: count, page and one look-up per step of every item:     %8.2f   statements: %d\n",
        Bench::median(perStep), 2 + 18 * 9);
    std::printf("  painting the page with its headers:                                %8.2f   statements: %lld\n",
        Bench::median(paint), maxPaint);
    return 0;
}
