// Times the customer list at a busy firm's size (100,000 customers): the first rows of the list,
// the keyword filter per change, spreadsheet export and import. Each figure is printed beside its
// floor measured in the same run: the bare query, the client's dump, LOAD DATA.
// Uses the server of $QUARN_TESTSERVER, or starts a private one for the run.

#include "benchsupport.h"
#include "customerimporter.h"
#include "customerview.h"
#include "excelhelper.h"
#include "programdir.h"
#include "shippedschema.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Bench;

namespace {

constexpr int customers = 100000;
// The name ends up as 100,000 rows from MariaDB's sequence tables, seq_1_to_N, once arg() fills in
// the count. The modulo signs are followed by a space, so arg() does not take them for place
// markers; keep the space. Row 4711, for example, becomes 客户4711 with code K004711, at 建国路211号
// (4711 % 500), with a note, as 4711 is not divisible by 3.
const char* const fillCustomers
    = "INSERT INTO customer (name, code, telephone, fax, address, salesman, region, category, shop, delivery, "
      "linkman, phone, email, qq, website, discount, note) "
      "SELECT CONCAT('客户', seq), CONCAT('K', LPAD(seq, 6, '0')), CONCAT('0', 13800000000 + seq), "
      "CONCAT('010-', 60000000 + seq), CONCAT('北京市朝阳区建国路', seq % 500, '号'), CONCAT('业务员', seq % 40), "
      "CONCAT('区域', seq % 60), CONCAT('类别', seq % 12), CONCAT('门店', seq % 25), '顺丰', "
      "CONCAT('联系人', seq % 3000), CONCAT('1390000', LPAD(seq % 10000, 4, '0')), CONCAT('c', seq, '@mail.cn'), "
      "CONCAT(100000 + seq), 'www.example.cn', 0.85, IF(seq % 3 = 0, NULL, CONCAT('备注 ', seq)) "
      "FROM seq_1_to_%1";

} // namespace

// The phases depend on their order: the import reads the workbook the export wrote, and it empties
// the table the earlier phases query, so it has to come last.
int main(int argc, char** argv)
{
    // Declared ahead of the server and thus destroyed after it, so the folder the server was
    // started with outlives it.
    QTemporaryDir home;
    // Set before the application object exists, so that settings are looked up in the temporary
    // folder from the start and not in the user's own.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    setProgramDir(QStringLiteral(QUARN_STAGE));

    Server server;
    // The port is asked for only once the server has started, as || stops at the first failure.
    if (!server.start(home.path()) || !openFreshDatabase(server.port(), QStringLiteral("quarn_bench_customers")))
        return 1;
    const int port = server.port();
    {
        QSqlDatabase db = QSqlDatabase::database();
        QString error;
        if (!ShippedSchema::create(db, QStringLiteral("tramb"), &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            return 1;
        }
    }
    QElapsedTimer timer;
    timer.start();
    if (!run(QString::fromUtf8(fillCustomers).arg(customers)))
        return 1;
    // The bulk insert leaves the optimizer's statistics behind; refreshing them lets the timed
    // queries be planned for the filled table. The fill time printed next includes this step.
    run(QStringLiteral("ANALYZE TABLE customer"));
    std::printf("fill %d customers: %.2f s\n", customers, timer.elapsed() / 1000.0);

    // First rows of the list, against the bare query of one page and the whole table.
    {
        QList<double> shown;
        int firstRows = 0;
        for (int i = 0; i < 5; ++i) {
            // The clock starts before the view is constructed, so each round pays for building the
            // view as well as for reading and painting.
            timer.restart();
            CustomerView view;
            view.resize(1200, 800);
            if (!shownAfter(
                    &view, [&] { view.show(); }, QStringLiteral("the customer list")))
                fail(QStringLiteral("the customer list was not painted"));
            // Taken before the rows are counted, which keeps the counting out of the figure.
            shown << timer.nsecsElapsed() / 1e6;
            firstRows = rowsShown(&view, QStringLiteral("the customer list"));
        }
        const double page = queryMs(QStringLiteral("SELECT * FROM customer ORDER BY id LIMIT 256"));
        const double whole = queryMs(QStringLiteral("SELECT * FROM customer"));
        std::printf("customer list first rows (median of 5): %.1f ms, %d rows; floor: bare query of one page %.1f ms, "
                    "of all %d rows %.1f ms\n",
            median(shown), firstRows, page, customers, whole);
    }

    // Keyword filter: one statement per change.
    {
        CustomerView view;
        view.resize(1200, 800);
        if (!shownAfter(
                &view, [&] { view.show(); }, QStringLiteral("the customer list")))
            fail(QStringLiteral("the customer list was not painted"));
        // The keywords differ in how much they match. 客户4711 finds 11 names (4711 and 47110 to
        // 47119), 9 finds every customer through the 1390000 that starts each phone, and 建国路13
        // finds 2,200 addresses: the 11 numbers 13 and 130 to 139, each used by 200 customers.
        for (const QString& keyword : { QStringLiteral("客户4711"), QStringLiteral("9"), QStringLiteral("建国路13"),
                 QStringLiteral("没有这个词") }) {
            QList<double> times;
            for (int i = 0; i < 3; ++i) {
                timer.restart();
                if (!shownAfter(
                        &view, [&] { view.searchByKeywords(keyword); }, keyword))
                    fail(QStringLiteral("the customer list was not painted"));
                times << timer.nsecsElapsed() / 1e6;
            }
            // Every keyword but the last names customers there are.
            const bool none = keyword == QStringLiteral("没有这个词");
            // Only emptiness is compared, in both directions: a matching keyword that shows
            // nothing fails, and so does the unmatched one if it shows rows.
            if (none != (view.model()->rowCount() == 0))
                fail(QStringLiteral("keyword %1: %2 rows shown").arg(keyword).arg(view.model()->rowCount()));
            const QString like = QStringLiteral("'%") + keyword + QStringLiteral("%'");
            QStringList parts;
            for (const char* c : { "name", "code", "telephone", "address", "linkman", "phone", "fax", "region" })
                parts << QStringLiteral("`%1` LIKE %2").arg(QLatin1String(c), like);
            // Joined with + because the patterns hold percent signs: a further arg() would read
            // the %9 in '%9%' as a place marker.
            const double floor = queryMs(
                QStringLiteral("SELECT * FROM customer WHERE ") + parts.join(" OR ") + " ORDER BY id LIMIT 256");
            std::printf("keyword \"%s\" (median of 3): %.1f ms, %d rows on screen; floor: bare query %.1f ms\n",
                qPrintable(keyword), median(times), view.model()->rowCount(), floor);
        }
    }

    // Export against the client's dump and the client's query of the same rows, taken in turns so
    // that a busy machine weighs on all three alike.
    const QString file = home.filePath(QStringLiteral("customers.xls"));
    {
        // Returns the milliseconds from launch to exit, so process start and login count towards
        // the client's figure. Output goes straight to a file, without passing through this
        // process.
        auto client = [&](const QString& program, const QStringList& args, const QString& out) {
            QProcess p;
            p.setStandardOutputFile(out);
            QElapsedTimer t;
            t.start();
            // The client programs accept --no-defaults only as the first argument. The numeric
            // host makes them connect over TCP, where the port applies; localhost would mean the
            // socket.
            p.start(program,
                QStringList { QStringLiteral("--no-defaults"), QStringLiteral("-h127.0.0.1"),
                    QStringLiteral("-P%1").arg(port), QStringLiteral("-uroot") }
                    + args);
            // Without -1 the wait would give up after Qt's default of 30 seconds.
            p.waitForFinished(-1);
            return t.nsecsElapsed() / 1e6;
        };
        const QString dumpFile = home.filePath(QStringLiteral("customers.sql"));
        const QString queryFile = home.filePath(QStringLiteral("customers.txt"));
        QList<double> exported, dumped, queried;
        bool ok = true;
        // The whole list, as the export command writes it: the view's visible columns and captions.
        QList<int> columns;
        QStringList headers;
        {
            // Never shown, only asked for its columns. Both lists grow together, so a caption has
            // the same position as its column.
            CustomerView view;
            for (int c = 0; c < view.model()->columnCount(); ++c) {
                if (!view.isColumnHidden(c)) {
                    columns << c;
                    headers << view.model()->headerData(c, Qt::Horizontal).toString();
                }
            }
        }
        QSqlDatabase db = QSqlDatabase::database();
        for (int i = 0; i < 5; ++i) {
            timer.restart();
            // The call stands left of &&, so every round exports even after a failure, and one
            // failure keeps ok false.
            ok = CustomerView::exportCustomers(db, QString(), columns, headers, file) && ok;
            exported << timer.nsecsElapsed() / 1e6;
            dumped << client(QStringLiteral("mariadb-dump"),
                { QStringLiteral("quarn_bench_customers"), QStringLiteral("customer") }, dumpFile);
            queried << client(QStringLiteral("mariadb"),
                { QStringLiteral("quarn_bench_customers"), QStringLiteral("-e"),
                    QStringLiteral("SELECT * FROM customer") },
                queryFile);
        }
        std::printf("export %d customers (median of 5): %.0f ms (%s, %.1f MB); floor: client's dump %.0f ms (%.1f MB), "
                    "client's query (mariadb -e) %.0f ms (%.1f MB); export is %.2f x the dump, %.2f x the query\n",
            customers, median(exported), ok ? "ok" : "FAILED", QFileInfo(file).size() / 1e6, median(dumped),
            QFileInfo(dumpFile).size() / 1e6, median(queried), QFileInfo(queryFile).size() / 1e6,
            median(exported) / median(dumped), median(exported) / median(queried));
        if (!ok)
            fail(QStringLiteral("the export failed"));
    }

    // Import against LOAD DATA of the same rows.
    {
        const QString tsv = home.filePath(QStringLiteral("customers.tsv"));
        // The server process itself writes this file, so it needs access to the folder, and it
        // refuses to overwrite an existing file. Both statements name the columns in the same
        // order, since the file has no header; a NULL note travels as \N.
        run(QStringLiteral("SELECT name, code, telephone, fax, address, salesman, region, category, shop, delivery, "
                           "linkman, phone, email, qq, website, discount, note FROM customer INTO OUTFILE '%1'")
                .arg(tsv));
        run(QStringLiteral("TRUNCATE customer"));
        timer.restart();
        run(QStringLiteral("LOAD DATA INFILE '%1' INTO TABLE customer (name, code, telephone, fax, address, salesman, "
                           "region, category, shop, delivery, linkman, phone, email, qq, website, discount, note)")
                .arg(tsv));
        const double loadMs = timer.nsecsElapsed() / 1e6;
        // Emptied again so that the import starts from the same state as LOAD DATA; leftover rows
        // would also make the final count 200,000.
        run(QStringLiteral("TRUNCATE customer"));
        timer.restart();
        const CustomerImporter::Result result = CustomerImporter::importFile(file);
        const double importMs = timer.nsecsElapsed() / 1e6;
        // Counted in the table itself, as a check independent of the number the importer reports.
        QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM customer"));
        count.next();
        std::printf("import %d customers: %.0f ms (%s, %d stored, %lld rows in the table); floor: LOAD DATA %.0f ms; "
                    "import is %.2f x LOAD DATA\n",
            customers, importMs, result.ok ? "ok" : "FAILED", result.stored, count.value(0).toLongLong(), loadMs,
            importMs / loadMs);
        if (!result.ok || count.value(0).toLongLong() != customers)
            fail(QStringLiteral("the import failed"));
    }
    run(QStringLiteral("DROP DATABASE quarn_bench_customers"));
    return 0;
}
