// Times the print console's forms for 50 orders of about 300 lines: each generator on its template, the
// page loaded into the web view, a 20-page PDF, and the print record of the 50 orders (rolled back, so the
// data set is left as it was). Beside them two floors: the client reading the rows of the tables the forms
// print, and for each form its own statements (taken from the server's general log) sent bare as text.
// Then the confirmation form of 20 orders and of 20 pages, its generator, page load and PDF apart, beside the
// web engine loading and printing a plain document of the same size.
// Usage: bench_print [DATASET_DIR [forms]]   with "forms" only the generators and their floors (no web engine)

#include "benchsupport.h"
#include "globalparam.h"
#include "orderitemmodel.h"
#include "orderitemmodelservice.h"
#include "orderitemrow.h"
#include "orderitemservice.h"
#include "orderprintlog.h"
#include "printforms.h"
#include "printwizard.h"
#include "programdir.h"
#include "transactionguard.h"
#include "velreportview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

using namespace Bench;

namespace {
constexpr int kRuns = 5;
constexpr int kOrders = 50;

using EntryLines = OrderItemModelService;

struct Measure {
    QList<double> ms;
    QList<double> statements;
};

void timed(Measure* m, const std::function<void()>& fn)
{
    const qlonglong before = questions();
    QElapsedTimer t;
    t.start();
    fn();
    m->ms << t.nsecsElapsed() / 1e6;
    m->statements << questions() - before - 1;
}

QString idList(const QList<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// The floor: the rows the forms print, read by the client with one statement per table.
void readTables(const QList<int>& orders)
{
    const QString in = idList(orders);
    for (const QString& sql : { QStringLiteral("SELECT * FROM `order` WHERE `id` IN (%1)"),
             QStringLiteral("SELECT * FROM `order_item` WHERE `order_id` IN (%1)"),
             QStringLiteral("SELECT d.* FROM `door` d JOIN `order_item` i ON d.`order_item_id` = i.`id` WHERE "
                            "i.`order_id` IN (%1)"),
             QStringLiteral("SELECT e.`id`, e.`color` FROM `door_ext` e JOIN `door` d ON e.`door_id` = d.`id` JOIN "
                            "`order_item` i ON d.`order_item_id` = i.`id` WHERE i.`order_id` IN (%1)"),
             QStringLiteral("SELECT o.* FROM `out_item` o JOIN `order_item` i ON o.`order_item_id` = i.`id` WHERE "
                            "i.`order_id` IN (%1)"),
             QStringLiteral("SELECT c.* FROM `customer` c JOIN `order` o ON o.`customer` = c.`name` WHERE o.`id` IN "
                            "(%1)"),
             QStringLiteral("SELECT * FROM `delivery` WHERE `order_id` IN (%1)"),
             QStringLiteral("SELECT * FROM `pay` WHERE `order_id` IN (%1)") }) {
        QSqlQuery q = exec(sql.arg(in));
        while (q.next()) { }
    }
}

// The statements a run of fn sends, as the server's general log has them (prepared statements with
// their values in place), read back from the log table.
QStringList statementsOf(const std::function<void()>& fn)
{
    run(QStringLiteral("TRUNCATE TABLE mysql.general_log"));
    run(QStringLiteral("SET GLOBAL log_output = 'TABLE'"));
    run(QStringLiteral("SET GLOBAL general_log = 1"));
    fn();
    run(QStringLiteral("SET GLOBAL general_log = 0"));
    QStringList out;
    QSqlQuery q = exec(QStringLiteral("SELECT CONVERT(`argument` USING utf8mb4) FROM mysql.general_log WHERE "
                                      "`thread_id` = CONNECTION_ID() AND `command_type` IN ('Query', 'Execute') "
                                      "ORDER BY `event_time`"));
    while (q.next()) {
        const QString sql = q.value(0).toString();
        if (!sql.startsWith(QLatin1String("SET GLOBAL general_log"), Qt::CaseInsensitive))
            out << sql;
    }
    return out;
}

// The floor of one form: its own statements sent bare as text by the client, every value of every row read.
void replay(const QStringList& statements)
{
    for (const QString& sql : statements) {
        QSqlQuery q = exec(sql);
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                q.value(c);
    }
}

// The 50 orders with the most lines among the latest ones of the data set.
QList<int> pickOrders()
{
    QSqlQuery q = exec(QStringLiteral("SELECT `order_id` FROM `order_item` WHERE `order_id` > (SELECT MAX(`id`) - 2000 "
                                      "FROM `order`) GROUP BY `order_id` ORDER BY COUNT(*) DESC LIMIT %1")
                           .arg(kOrders));
    QList<int> orders;
    while (q.next())
        orders << q.value(0).toInt();
    return orders;
}

// A plain document of about that many bytes in that many pages: the web engine's own cost of loading and
// printing a page of that size, with none of the view's work around it.
QString plainPages(int pages, qsizetype bytes)
{
    const QString head = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>body { "
                                        "font-family: \"Noto Serif CJK SC\", serif; font-size: 12px; } td { border: "
                                        "1px solid #000; } div { break-after: page; }</style></head><body>");
    const QString row = QStringLiteral("<tr><td>门窗 W-1200</td><td>白色</td><td>900x2100</td><td>2</td><td>100.00</td>"
                                       "<td>200.00</td></tr>\n");
    const qsizetype perPage = qMax<qsizetype>(0, bytes - head.toUtf8().size()) / pages;
    const qsizetype rowBytes = row.toUtf8().size();
    QString html = head;
    for (int p = 0; p < pages; ++p) {
        html += QStringLiteral("<div><h2>第%1页</h2><table>").arg(p + 1);
        for (qsizetype b = 0; b + rowBytes < perPage; b += rowBytes)
            html += row;
        html += QStringLiteral("</table></div>\n");
    }
    return html + QStringLiteral("</body></html>");
}

// How long a load or a print of the web engine is waited for. An engine that gives no answer (as where it says
// "No suitable graphics backend found" and its renderer then sits idle) stops the benchmark with that reason
// rather than holding it for good.
constexpr int kEngineWaitMs = 300000;

[[noreturn]] void engineGaveNoAnswer(const char* what)
{
    std::fprintf(stderr,
        "bench_print: the web engine gave no answer to %s in %d s: it cannot render on this machine (see its "
        "messages above, such as \"No suitable graphics backend found\"); try it under xvfb-run with "
        "QT_QPA_PLATFORM=xcb.\n",
        what, kEngineWaitMs / 1000);
    std::fflush(stdout);
    std::_Exit(2);
}

// Waits for the engine's answer in the loop; a renderer that dies or an answer that never comes stops the
// benchmark with the reason.
void awaitEngine(QEventLoop* loop, QWebEnginePage* page, const char* what)
{
    const auto died = QObject::connect(page, &QWebEnginePage::renderProcessTerminated, loop,
        [what](QWebEnginePage::RenderProcessTerminationStatus, int code) {
            std::fprintf(stderr, "bench_print: the web engine's renderer ended (code %d) during %s\n", code, what);
            std::_Exit(2);
        });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, loop, [loop] { loop->exit(1); });
    limit.start(kEngineWaitMs);
    const bool answered = loop->exec() == 0;
    QObject::disconnect(died);
    if (!answered)
        engineGaveNoAnswer(what);
}

// A page of the engine as the tests and the console have it: the page of a view, which is never shown. Where the
// engine finds no graphics backend, a page without a view waited for its first load for good, its renderer idle;
// a view's page loads there.
class BarePage {
public:
    BarePage()
    {
        view.resize(1000, 800);
        view.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    }
    QWebEnginePage* page() { return view.page(); }

private:
    QWebEngineView view;
};

// Loads the page into a bare engine page and returns whether it loaded. The engine takes a page's text as a
// data URL of at most 2 MiB and never answers for a longer one: such a page goes through a file, as the console
// loads it.
bool loadBare(QWebEnginePage* page, const QString& html)
{
    QEventLoop loop;
    bool ok = false;
    const auto done = QObject::connect(page, &QWebEnginePage::loadFinished, &loop, [&](bool loaded) {
        ok = loaded;
        loop.quit();
    });
    const QByteArray bytes = html.toUtf8();
    QTemporaryFile file(PrintForms::designDir() + QStringLiteral("/bench_XXXXXX.html"));
    if (bytes.toPercentEncoding().size() + 64 < 2 * 1024 * 1024) {
        page->setHtml(html, QUrl::fromLocalFile(PrintForms::designDir() + QLatin1Char('/')));
    } else {
        if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
            return false;
        page->load(QUrl::fromLocalFile(file.fileName()));
    }
    awaitEngine(&loop, page, "a page load");
    QObject::disconnect(done);
    return ok;
}

QByteArray printBare(QWebEnginePage* page, const QPageLayout& layout)
{
    QEventLoop loop;
    QByteArray pdf;
    page->printToPdf(
        [&](const QByteArray& bytes) {
            pdf = bytes;
            loop.quit();
        },
        layout);
    awaitEngine(&loop, page, "a print to PDF");
    return pdf;
}

int pdfPages(const QByteArray& pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(pdf).count(page));
}

// A picture for every design and opening-way picture the page names that the program folder lacks (the data
// set carries none): a door drawing of twice the size a design picture is shown at, as a scan or a drawing
// program gives it.
void addPictures(const QString& html)
{
    static const QRegularExpression src(QStringLiteral("src=\"((?:pic|way)/\\d+\\.png)\""));
    QDir().mkpath(PrintForms::designDir() + QStringLiteral("/pic"));
    QDir().mkpath(PrintForms::designDir() + QStringLiteral("/way"));
    for (auto it = src.globalMatch(html); it.hasNext();) {
        const QString path = PrintForms::designDir() + QLatin1Char('/') + it.next().captured(1);
        if (QFile::exists(path))
            continue;
        QImage picture(480, 720, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setPen(QPen(Qt::black, 3));
        painter.drawRect(20, 20, 440, 680);
        painter.drawLine(240, 20, 240, 700);
        painter.drawEllipse(QPoint(200, 360), 10, 10);
        painter.drawText(40, 60, path.section(QLatin1Char('/'), -1));
        painter.end();
        picture.save(path, "PNG");
    }
}

// The confirmation form of the orders (four pages an order of nine lines on the data set, printed landscape as
// the console prints it: its lines on the first, then one row of three pictures a page), split into the generator, the
// page loaded into the console's view from ready text, and its PDF. Beside them the engine's floor: a plain document of
// as many pages and bytes loaded and printed by a bare engine page, and the same form in the bare page (what the view
// adds to the engine).
void formPages(const char* name, const QList<int>& orders, const QPageLayout& layout, bool pictures)
{
    QString design;
    PrintForms::readDesign(PrintForms::templateFileName(PrintForms::OrderConfirmForm), design);
    Measure warm, firstLoad, fill, load, pdf, bareLoad, barePdf, floorLoad, floorPdf;
    QString html, plain;
    VelReportView view;
    view.resize(1000, 800);
    BarePage bare;
    QByteArray formPdf, plainPdf;
    for (int run = 0; run <= kRuns; ++run) {
        const auto into = [&](Measure& m) { return run == 0 ? &warm : &m; };
        PrintForms generator;
        generator.orderIds = orders;
        timed(into(fill), [&] {
            html = design;
            generator.fillTemplate(PrintForms::OrderConfirmForm, html);
        });
        if (run == 0 && pictures)
            addPictures(html);
        timed(run == 0 ? &firstLoad : &load, [&] { view.showPage(html, PrintForms::designDir()); });
        timed(into(pdf), [&] { formPdf = view.pdf(layout); });
        if (run == 0)
            plain = plainPages(qMax(1, pdfPages(formPdf)), html.toUtf8().size());
        timed(into(bareLoad), [&] { loadBare(bare.page(), html); });
        timed(into(barePdf), [&] { printBare(bare.page(), layout); });
        timed(into(floorLoad), [&] { loadBare(bare.page(), plain); });
        timed(into(floorPdf), [&] { plainPdf = printBare(bare.page(), layout); });
    }
    std::printf("%s: %lld orders, page of %lld bytes, PDF of %d pages (%lld bytes); plain document %lld bytes, "
                "PDF of %d pages (%lld bytes)\n",
        name, qlonglong(orders.size()), qlonglong(html.toUtf8().size()), pdfPages(formPdf), qlonglong(formPdf.size()),
        qlonglong(plain.toUtf8().size()), pdfPages(plainPdf), qlonglong(plainPdf.size()));
    const auto line = [name](const char* what, const Measure& m, double floorMs) {
        std::printf("  %-52s median %8.1f ms", qPrintable(QStringLiteral("%1: %2").arg(name, what)), median(m.ms));
        if (floorMs > 0)
            std::printf("  %5.1f x floor", median(m.ms) / floorMs);
        std::printf("\n");
    };
    line("generator", fill, 0);
    line("floor: plain document loaded", floorLoad, 0);
    line("form in a bare engine page", bareLoad, median(floorLoad.ms));
    line("ready form loaded into the view", load, median(floorLoad.ms));
    line("the same, first time (print copies of pictures made)", firstLoad, median(floorLoad.ms));
    line("floor: plain document printed to PDF", floorPdf, 0);
    line("form in the bare page printed to PDF", barePdf, median(floorPdf.ms));
    line("PDF of the view's page", pdf, median(floorPdf.ms));
    std::fflush(stdout);
}

// The confirmation form for 20 orders, and for the first orders that come to 20 pages, without and with
// pictures.
void confirmationPages(const QList<int>& orders, const QPageLayout& layout)
{
    formPages("20 orders", orders.mid(0, 20), layout, false);
    QList<int> twentyPages;
    {
        VelReportView view;
        QString design;
        PrintForms::readDesign(PrintForms::templateFileName(PrintForms::OrderConfirmForm), design);
        for (int order : orders) {
            PrintForms generator;
            generator.orderIds = twentyPages + QList<int> { order };
            QString html = design;
            generator.fillTemplate(PrintForms::OrderConfirmForm, html);
            view.showPage(html, PrintForms::designDir());
            if (pdfPages(view.pdf(layout)) > 20)
                break;
            twentyPages << order;
        }
    }
    if (twentyPages.isEmpty())
        twentyPages = orders.mid(0, 1);
    formPages("20 pages", twentyPages, layout, false);
    formPages("20 pages, pictures", twentyPages, layout, true);
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    makeProgramFolder(home.path());
    const QDir design(QStringLiteral(QUARN_STAGE_DIR "/design"));
    for (const QString& name : design.entryList(QDir::Files))
        QFile::copy(design.filePath(name), programDir() + QStringLiteral("/design/") + name);

    const QString datasetDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    Server server;
    if (!datasetDir.isEmpty()) {
        if (!server.startDataset(QStringLiteral(QUARN_DATASET_SCRIPT), datasetDir)
            || !openDatabase(server.port(), QStringLiteral("quarn_bench")))
            return 1;
    } else {
        if (!server.start(home.path()) || !openFreshSchema(server.port(), QStringLiteral("quarn_bench_print")))
            return 1;
    }
    static EntryLines lines;
    OrderItemService::install(&lines);
    g_order_confirm_pic_column = 3;
    const QList<int> orders = datasetDir.isEmpty() ? writeOrders({}) : pickOrders();
    QSqlQuery count
        = exec(QStringLiteral("SELECT COUNT(*) FROM `order_item` WHERE `order_id` IN (%1)").arg(idList(orders)));
    std::printf("%s: %lld orders, %d lines\n", datasetDir.isEmpty() ? "fresh database" : "realistic data set",
        qlonglong(orders.size()), count.next() ? count.value(0).toInt() : 0);

    Measure floor, warm;
    const QList<QPair<const char*, int>> forms { { "work form (vertical)", PrintForms::WorkForm },
        { "work tags", PrintForms::WorkTag }, { "customer confirmation", PrintForms::OrderConfirmForm },
        { "customer delivery note", PrintForms::DeliverGoods }, { "glass cutting form", PrintForms::Glass },
        { "planner form", PrintForms::PlannerForm }, { "freight delivery form", PrintForms::DeliveryForm },
        { "product tags", PrintForms::ProductTag }, { "finance reconciliation", PrintForms::MoneyCheckForm } };
    QList<Measure> fills(forms.size());
    QList<Measure> ownFloors(forms.size());
    QList<QStringList> sent(forms.size());
    for (int f = 0; f < forms.size(); ++f) {
        PrintForms generator;
        generator.orderIds = orders;
        QString html;
        PrintForms::readDesign(PrintForms::templateFileName(forms.at(f).second), html);
        sent[f] = statementsOf([&] { generator.fillTemplate(forms.at(f).second, html); });
    }
    Measure page, pdf, record;
    const auto report = [](const char* name, const Measure& m, double floorMs) {
        std::printf("%-44s median %8.1f ms  %6.0f statements", name, median(m.ms), median(m.statements));
        if (floorMs > 0)
            std::printf("  %5.1f x floor", median(m.ms) / floorMs);
        std::printf("\n");
        std::fflush(stdout);
    };
    // The generators first and reported at once: the page and its PDF below take the web engine along.
    for (int run = 0; run <= kRuns; ++run) {
        const auto into = [&](Measure& m) { return run == 0 ? &warm : &m; };
        timed(into(floor), [&] { readTables(orders); });
        for (int f = 0; f < forms.size(); ++f) {
            PrintForms generator;
            generator.orderIds = orders;
            QString html;
            PrintForms::readDesign(PrintForms::templateFileName(forms.at(f).second), html);
            timed(into(fills[f]), [&] { generator.fillTemplate(forms.at(f).second, html); });
            timed(into(ownFloors[f]), [&] { replay(sent.at(f)); });
        }
    }
    const double floorMs = median(floor.ms);
    report("floor: the same tables read by the client", floor, 0);
    for (int f = 0; f < forms.size(); ++f) {
        report(forms.at(f).first, fills.at(f), floorMs);
        std::printf("    its own %lld statements sent bare  median %8.1f ms  generator %5.1f x that\n",
            qlonglong(sent.at(f).size()), median(ownFloors.at(f).ms),
            median(fills.at(f).ms) / median(ownFloors.at(f).ms));
    }

    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("forms"))
        return 0;
    // The sheet the console prints on when no printer says otherwise; the engine makes no PDF of a page
    // without a size.
    const QPageLayout a4(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 10, 0), QPageLayout::Millimeter);
    PrintWizard console;
    console.setOrderIds(orders);
    // The floor of the confirmation shown: its own statements sent bare, and a bare engine page loading a plain
    // document of as many pages and bytes as the form.
    int confirm = 0;
    while (forms.at(confirm).second != PrintForms::OrderConfirmForm)
        ++confirm;
    QString confirmHtml;
    {
        PrintForms generator;
        generator.orderIds = orders;
        PrintForms::readDesign(PrintForms::templateFileName(PrintForms::OrderConfirmForm), confirmHtml);
        generator.fillTemplate(PrintForms::OrderConfirmForm, confirmHtml);
    }
    BarePage bare;
    QString plain;
    Measure pageFloor;
    for (int run = 0; run <= kRuns; ++run) {
        const auto into = [&](Measure& m) { return run == 0 ? &warm : &m; };
        timed(into(page), [&] { console.showReport(PrintForms::OrderConfirmForm); });
        QByteArray bytes;
        timed(into(pdf), [&] { bytes = console.view->pdf(console.pageLayoutFor(a4)); });
        if (run == 0) {
            plain = plainPages(qMax(1, pdfPages(bytes)), confirmHtml.toUtf8().size());
            std::printf("confirmation form of %lld orders: %d pages, %lld bytes of PDF; page of %lld bytes\n",
                qlonglong(orders.size()), pdfPages(bytes), qlonglong(bytes.size()),
                qlonglong(confirmHtml.toUtf8().size()));
        }
        timed(into(pageFloor), [&] {
            replay(sent.at(confirm));
            loadBare(bare.page(), plain);
        });
        TransactionGuard keepNothing;
        timed(into(record),
            [&] { PrintWizard::storePrint(orders, {}, PrintForms::WorkForm, QStringLiteral("生产加工单")); });
        keepNothing.rollback();
    }
    report("floor: its statements bare, plain page loaded", pageFloor, 0);
    report("confirmation form rendered into the view", page, median(pageFloor.ms));
    report("PDF of the confirmation form (landscape, as printed)", pdf, 0);
    report("print recorded for the orders (rolled back)", record, 0);
    confirmationPages(orders, console.pageLayoutFor(a4));
    return 0;
}
