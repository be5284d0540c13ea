// Times the standard report template for 50 orders of about 300 lines: the run to pages (its queries and the
// layout) and the PDF of those pages, with the statements each sends. The floor: the client running the
// template's own queries with the same bound values and reading every row.
// Usage: bench_report [DATASET_DIR]

#include "benchsupport.h"
#include "programdir.h"
#include "reportengine.h"
#include "shippedschema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using namespace Bench;

namespace {
// Timed passes that count. The loop in main makes one more, so with 5 there are six passes and the
// first is left out of the figures.
constexpr int kRuns = 5;
constexpr int kOrders = 50;

// One series of figures: each call of timed() adds one entry to both lists, so the same index in
// both belongs to the same pass.
struct Measure {
    QList<double> ms;
    QList<double> statements;
};

// Runs fn once and appends its time and the number of statements it sent to m.
void timed(Measure* m, const std::function<void()>& fn)
{
    // Reading the counter is itself a statement, which the closing reading includes, hence the 1
    // taken off: with 100 before and four statements in fn, the second reading gives 105, and 105
    // - 100 - 1 = 4.
    const qlonglong before = questions();
    QElapsedTimer t;
    t.start();
    fn();
    // The time is taken before the counter is read again, so that query is not part of it.
    m->ms << t.nsecsElapsed() / 1e6;
    m->statements << questions() - before - 1;
}

// Fills the fresh database with 50 orders of 6 lines each, 300 lines in all, and returns the order
// ids in the order of insertion.
QList<int> makeOrders()
{
    run(QStringLiteral("INSERT INTO `customer` (`name`, `telephone`, `address`) VALUES ('客户甲', '0571 1', '路1号')"));
    QList<int> orders;
    for (int o = 0; o < kOrders; ++o) {
        QSqlQuery q = exec(QStringLiteral("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`) VALUES "
                                          "(?, '客户甲', '2026-03-01', 1000)"),
            { QStringLiteral("B%1").arg(o) });
        // The lines below refer to their order by this id, so it is read before they are inserted.
        const int order = q.lastInsertId().toInt();
        orders << order;
        for (int l = 0; l < 6; ++l)
            exec(
                QStringLiteral("INSERT INTO `order_item` (`order_id`, `name`, `code`, `quantity`, `price`, `money`, "
                               "`order_code`, `customer`, `spec`, `unit`) VALUES (?, ?, 'M', 1, 100, 100, ?, '客户甲', "
                               "'900*2100', '樘')"),
                { order, QStringLiteral("门%1").arg(l), QStringLiteral("B%1").arg(o) });
    }
    return orders;
}

// The 50 orders with the most lines among the latest ones of the data set.
QList<int> pickOrders()
{
    // Only the top 2000 ids are looked at: with a highest id of 10000, those from 8001 up. Orders
    // without lines form no group, so fewer than 50 ids can come back.
    QSqlQuery q = exec(QStringLiteral("SELECT `order_id` FROM `order_item` WHERE `order_id` > (SELECT MAX(`id`) - 2000 "
                                      "FROM `order`) GROUP BY `order_id` ORDER BY COUNT(*) DESC LIMIT %1")
                           .arg(kOrders));
    QList<int> orders;
    while (q.next())
        orders << q.value(0).toInt();
    return orders;
}

// The template's queries as the client runs them: the list bound value by value, every row read.
void floorQueries(const QString& templateText, const QList<int>& orders)
{
    // The lazy match ends at the first closing tag, so each query is caught by itself, and the
    // option lets one run over several lines.
    static const QRegularExpression query(
        QStringLiteral("<query name=\"[^\"]+\">(.*?)</query>"), QRegularExpression::DotMatchesEverythingOption);
    QStringList marks;
    QVariantList values;
    for (int id : orders) {
        marks << QStringLiteral("?");
        values << id;
    }
    for (auto it = query.globalMatch(templateText); it.hasNext();) {
        QString sql = it.next().captured(1);
        QVariantList bound;
        // The values are repeated for every place the list occurs: two places with 50 orders need
        // 100 values. This must come before the replacement, which removes the text being counted.
        for (int n = 0; n < sql.count(QStringLiteral(":ids[]")); ++n)
            bound += values;
        sql.replace(QStringLiteral(":ids[]"), marks.join(QLatin1Char(',')));
        QSqlQuery q = exec(sql, bound);
        while (q.next()) { }
    }
}
} // namespace

int main(int argc, char** argv)
{
    // Declared before the server and the application, so it is destroyed after them and the folder
    // outlives both.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    makeProgramFolder(home.path());
    QFile file(QStringLiteral(QUARN_STAGE_DIR "/reports/std.xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no std.xml in the staged folder\n");
        return 1;
    }
    const QString templateText = QString::fromUtf8(file.readAll());

    const QString datasetDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    Server server;
    if (!datasetDir.isEmpty()) {
        if (!server.startDataset(QStringLiteral(QUARN_DATASET_SCRIPT), datasetDir)
            || !openDatabase(server.port(), QStringLiteral("quarn_bench")))
            return 1;
    } else {
        if (!server.start(home.path()) || !openFreshDatabase(server.port(), QStringLiteral("quarn_bench_report")))
            return 1;
        QString error;
        if (!ShippedSchema::create(QSqlDatabase::database(), QStringLiteral("bench"), &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            return 1;
        }
    }
    const QList<int> orders = datasetDir.isEmpty() ? makeOrders() : pickOrders();
    QStringList ids;
    for (int id : orders)
        ids << QString::number(id);
    QSqlQuery count
        = exec(QStringLiteral("SELECT COUNT(*) FROM `order_item` WHERE `order_id` IN (%1)").arg(ids.join(',')));
    std::printf("%s: %lld orders, %d lines\n", datasetDir.isEmpty() ? "fresh database" : "realistic data set",
        qlonglong(orders.size()), count.next() ? count.value(0).toInt() : 0);

    // An empty model, registered with the engine under the name below. It is declared first so
    // that it outlives the engine.
    QStandardItemModel costs;
    ReportEngine engine;
    // On the default connection, so that the server's statement counter of this session sees the run.
    engine.setConnectionName(QLatin1String(QSqlDatabase::defaultConnection));
    engine.addItemModel(&costs, QStringLiteral("fujiafeiyong"));
    // warm takes all three measurements of the first pass and is never reported.
    Measure floor, pages, pdf, warm;
    int pageCount = 0;
    qlonglong pdfBytes = 0;
    for (int run = 0; run <= kRuns; ++run) {
        const auto into = [&](Measure& m) { return run == 0 ? &warm : &m; };
        timed(into(floor), [&] { floorQueries(templateText, orders); });
        engine.reset();
        // The engine gets the ids as one comma-separated text, such as "1,2,3", where the floor
        // binds them one by one.
        engine.addParameter(QStringLiteral("ids"), ids.join(QLatin1Char(',')));
        engine.addParameter(QStringLiteral("KeHu"), QStringLiteral("客户甲"));
        // To pages: the run and the layout of all its pages, as the preview needs them to show the count.
        timed(into(pages), [&] {
            if (!engine.runText(templateText))
                std::fprintf(stderr, "run: %s\n", qPrintable(engine.lastErrorMsg()));
            pageCount = engine.output() ? engine.output()->pageCount() : 0;
        });
        // Without an output there are no pages to turn into a PDF, so the benchmark ends here.
        if (!engine.output())
            return 1;
        timed(into(pdf), [&] { pdfBytes = engine.output()->toPdf().size(); });
    }
    std::printf(
        "std.xml: %d pages, %lld bytes of PDF, %d template queries a run\n", pageCount, pdfBytes, engine.queryCount());
    const auto report = [](const char* name, const Measure& m) {
        std::printf("%-44s median %8.1f ms  %6.0f statements\n", name, median(m.ms), median(m.statements));
    };
    report("floor: the template's queries by the client", floor);
    report("std.xml run to pages (queries and layout)", pages);
    report("PDF of those pages", pdf);
    return 0;
}
