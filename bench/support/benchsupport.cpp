#include "benchsupport.h"

#include "dbupgrade.h"
#include "listpages.h"
#include "ordersummary.h"
#include "programdir.h"
#include "shippedschema.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>

namespace Bench {

namespace {
    int serverScript(const QString& script, const char* command, const QString& dir)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (const int port = portFromEnvironment())
            environment.insert(QStringLiteral("QUARN_PORT"), QString::number(port));
        // A server this run starts ends with it, however it ends (a crash, a kill).
        environment.insert(QStringLiteral("QUARN_SERVER_OWNER"), QString::number(QCoreApplication::applicationPid()));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral("bash"), { script, QLatin1String(command), dir });
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    // The servers of the run, for a failure to stop them on its way out.
    QList<Server*>& servers()
    {
        static QList<Server*> all;
        return all;
    }
} // namespace

int portFromEnvironment()
{
    return qEnvironmentVariableIntValue("QUARN_BENCH_PORT");
}

Server::~Server()
{
    servers().removeOne(this);
    stop();
}

void Server::stop()
{
    if (own)
        serverScript(script, "stop", dir);
    own = false;
}

namespace {
    std::function<void()>& cleanupOnFailure()
    {
        static std::function<void()> cleanup;
        return cleanup;
    }

    // An interrupt or termination ends the run as a failure: what it made is removed and its servers stop.
    void interrupted(int)
    {
        fail(QStringLiteral("interrupted"));
    }

    void watchInterrupts()
    {
        static bool watching = false;
        if (std::exchange(watching, true))
            return;
        for (int signal : { SIGINT, SIGTERM, SIGHUP })
            std::signal(signal, interrupted);
    }
} // namespace

Server::Server()
{
    servers() << this;
    watchInterrupts();
}

void onFailure(const std::function<void()>& cleanup)
{
    cleanupOnFailure() = cleanup;
}

void fail(const QString& what)
{
    static bool failing = false;
    std::fflush(stdout);
    std::fprintf(stderr, "benchmark failed: %s\n", qPrintable(what));
    // A failure inside the removal itself ends here: the servers are still stopped.
    if (!std::exchange(failing, true)) {
        if (const std::function<void()> cleanup = std::exchange(cleanupOnFailure(), {})) {
            std::fprintf(stderr, "removing what the benchmark made ...\n");
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
            if (db.isOpen())
                db.rollback();
            cleanup();
        }
    }
    // Destructors do not run on the way out: each server this run started is stopped here.
    for (Server* server : servers())
        server->stop();
    std::exit(1);
}

bool Server::startDataset(const QString& datasetScript, const QString& datasetDir)
{
    script = datasetScript;
    dir = datasetDir;
    if (serverScript(script, "start", dir) != 0) {
        std::fprintf(stderr, "the data set's server in %s did not start\n", qPrintable(dir));
        return false;
    }
    own = true;
    return readPort();
}

bool Server::start(const QString& home)
{
    script = QStringLiteral(QUARN_TESTSERVER_SCRIPT);
    dir = qEnvironmentVariable("QUARN_TESTSERVER");
    if (dir.isEmpty()) {
        dir = QDir(home).filePath(QStringLiteral("server"));
        if (serverScript(script, "start", dir) != 0) {
            std::fprintf(stderr, "no database server could be started in %s\n", qPrintable(dir));
            return false;
        }
        own = true;
    }
    return readPort();
}

void makeProgramFolder(const QString& home)
{
    const QDir dir(home);
    dir.mkpath(QStringLiteral("program/design"));
    QFile::copy(QStringLiteral(QUARN_STAGE_DIR "/schema.sql"), dir.filePath(QStringLiteral("program/schema.sql")));
    setProgramDir(dir.filePath(QStringLiteral("program")));
}

bool Server::readPort()
{
    QFile portFile(dir + QStringLiteral("/port"));
    if (!portFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the server's port is not in %s\n", qPrintable(portFile.fileName()));
        return false;
    }
    serverPort = portFile.readAll().trimmed().toInt();
    return serverPort > 0;
}

namespace {
    // A server just started reads a page from disk when a statement first touches it: a timed change that
    // reads a part of the data not read before would pay for it where its statements, sent bare after it,
    // do not. Every row and every index of the data set is read once, untimed, as on a server that has
    // been running.
    void warmDatabase()
    {
        QSqlQuery tables(QStringLiteral("SELECT `table_name` FROM `information_schema`.`tables` WHERE "
                                        "`table_schema` = DATABASE() AND `table_type` = 'BASE TABLE'"));
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        for (const QString& table : names) {
            const QString quoted
                = QLatin1Char('`') + QString(table).replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
            queryMs(QStringLiteral("CHECKSUM TABLE ") + quoted);
            QSqlQuery indexes;
            indexes.prepare(QStringLiteral(
                "SELECT DISTINCT `index_name` FROM `information_schema`.`statistics` WHERE `table_schema` = "
                "DATABASE() AND `table_name` = ? AND `index_name` <> 'PRIMARY' AND `index_type` = 'BTREE'"));
            indexes.addBindValue(table);
            indexes.exec();
            while (indexes.next())
                queryMs(QStringLiteral("SELECT COUNT(*) FROM %1 FORCE INDEX (`%2`)")
                            .arg(quoted, indexes.value(0).toString().replace(QLatin1Char('`'), QLatin1String("``"))));
        }
    }

    bool open(int port, const QString& name, bool fresh)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(port);
        db.setUserName(QStringLiteral("root"));
        if (!fresh)
            db.setDatabaseName(name);
        if (!db.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
            return false;
        }
        if (!fresh) {
            // A data set made by an older program is measured as today's program finds it: brought to
            // today's schema first, as a workstation does at its start (once per copy).
            if (databaseSchemaVersion() < CurrentSchemaVersion) {
                std::fprintf(stderr, "bringing the data set to schema version %d ...\n", CurrentSchemaVersion);
                // The upgrade reads the shipped schema from the program folder.
                const QString folder = programDir();
                const bool borrow = !QFile::exists(folder + QStringLiteral("/schema.sql"));
                if (borrow)
                    setProgramDir(QStringLiteral(QUARN_STAGE_DIR));
                const bool upgraded = upgradeDatabaseSchema();
                if (borrow)
                    setProgramDir(folder);
                if (!upgraded) {
                    std::fprintf(stderr, "the data set could not be brought to today's schema\n");
                    return false;
                }
            }
            warmDatabase();
            return true;
        }
        // The name comes from the benchmark's code.
        if (!run(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name))
            || !run(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(name)))
            return false;
        db.close();
        db.setDatabaseName(name);
        if (!db.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
            return false;
        }
        return true;
    }
} // namespace

bool openFreshDatabase(int port, const QString& name)
{
    return open(port, name, true);
}

bool openFreshSchema(int port, const QString& name)
{
    if (!openFreshDatabase(port, name))
        return false;
    QString error;
    if (!ShippedSchema::create(QSqlDatabase::database(), QStringLiteral("bench"), &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

bool openDatabase(int port, const QString& name)
{
    return open(port, name, false);
}

QList<int> writeOrders(const FreshOrders& shape)
{
    QStringList customers;
    for (int c = 0; c < shape.customers; ++c) {
        customers << QStringLiteral("客户") + QStringLiteral("甲乙丙丁戊己庚辛壬癸").at(c % 10)
                + (c < 10 ? QString() : QString::number(c / 10));
        run(QStringLiteral("INSERT INTO `customer` (`name`, `telephone`, `address`) VALUES (?, ?, ?)"),
            { customers.last(), QStringLiteral("0571 %1").arg(c + 1), QStringLiteral("路%1号").arg(c + 1) });
    }
    QList<int> orders;
    for (int o = 0; o < shape.orders; ++o) {
        const QString code = QStringLiteral("B%1").arg(o);
        const QString customer = customers.at(o % customers.size());
        const QDate date = shape.last.addDays(o * shape.days / shape.orders - shape.days + 1);
        QSqlQuery q = exec(QStringLiteral("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_sum`) VALUES "
                                          "(?, ?, ?, 1000)"),
            { code, customer, date });
        const int order = q.lastInsertId().toInt();
        orders << order;
        for (int l = 0; l < shape.linesPerOrder; ++l) {
            QSqlQuery line = exec(QStringLiteral("INSERT INTO `order_item` (`order_id`, `name`, `code`, `quantity`, "
                                                 "`price`, `money`, `order_code`, `customer`) VALUES (?, ?, 'M', 1, "
                                                 "100, 100, ?, ?)"),
                { order, QStringLiteral("门%1").arg(l), code, customer });
            const int lineId = line.lastInsertId().toInt();
            QSqlQuery door = exec(QStringLiteral("INSERT INTO `door` (`order_item_id`, `width`, `height`, `count`, "
                                                 "`product_size`) VALUES (?, 900, 2100, 1, '900x2100')"),
                { lineId });
            exec(QStringLiteral("INSERT INTO `door_ext` (`door_id`, `color`) VALUES (?, '白')"),
                { door.lastInsertId() });
            for (int r = 0; r < shape.rowsPerLine; ++r)
                exec(QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `area`, `count`, "
                                    "`total`) VALUES (?, ?, '2100', 0.5, 2, 1)"),
                    { lineId, r == 0 ? QStringLiteral("玻璃") : QStringLiteral("框%1").arg(r) });
        }
    }
    OrderSummary::refreshAll();
    return orders;
}

QSqlQuery exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery q;
    bool ok = false;
    if (values.isEmpty()) {
        // Sent as text: some statements (LOAD DATA among them) cannot be prepared.
        ok = q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        fail(QStringLiteral("%1: %2").arg(sql.left(120), q.lastError().text()));
    return q;
}

void must(bool ok, const QSqlQuery& q)
{
    if (!ok)
        fail(QStringLiteral("%1: %2").arg(q.lastQuery().left(120), q.lastError().text()));
}

bool run(const QString& sql, const QVariantList& values)
{
    return exec(sql, values).isActive();
}

double queryMs(const QString& sql)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fail(QStringLiteral("%1: %2").arg(sql.left(120), q.lastError().text()));
    while (q.next()) { }
    return t.nsecsElapsed() / 1e6;
}

qlonglong questions()
{
    QSqlQuery q = exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
    return q.next() ? q.value(1).toLongLong() : -1;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

QString spread(const QList<double>& values)
{
    if (values.isEmpty())
        return QString();
    const auto [low, high] = std::minmax_element(values.cbegin(), values.cend());
    return QStringLiteral("(%1-%2)").arg(*low, 0, 'f', 1).arg(*high, 0, 'f', 1);
}

QString runRatios(const QList<double>& shown, const QList<double>& floor)
{
    if (shown.size() != floor.size())
        fail(QStringLiteral("%1 runs beside %2 floors").arg(shown.size()).arg(floor.size()));
    QList<double> ratios;
    QStringList each;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        ratios << (floor.at(i) > 0 ? shown.at(i) / floor.at(i) : 0);
        each << QString::number(ratios.last(), 'f', 2);
    }
    return QStringLiteral("ratio %1 per run (%2)").arg(median(ratios), 0, 'f', 2).arg(each.join(QLatin1Char(' ')));
}

// The statements this connection sends while work runs, as the server's general log writes them (a
// bound statement with its values in place); the log is on only meanwhile.
QStringList captured(const std::function<void()>& work, bool everyConnection)
{
    QSqlQuery output = exec(QStringLiteral("SELECT @@global.log_output"));
    const QString logOutput = output.next() ? output.value(0).toString() : QStringLiteral("FILE");
    run(QStringLiteral("SET GLOBAL log_output = 'TABLE'"));
    run(QStringLiteral("TRUNCATE TABLE mysql.general_log"));
    run(QStringLiteral("SET GLOBAL general_log = 1"));
    work();
    run(QStringLiteral("SET GLOBAL general_log = 0"));
    // The server's log goes where it went before.
    run(QStringLiteral("SET GLOBAL log_output = ?"), { logOutput });
    QStringList out;
    QSqlQuery q = exec(QStringLiteral("SELECT `command_type`, CONVERT(`argument` USING utf8mb4) FROM "
                                      "`mysql`.`general_log` WHERE `thread_id` = CONNECTION_ID() OR ?"),
        { everyConnection ? 1 : 0 });
    while (q.next()) {
        const QString kind = q.value(0).toString();
        const QString sql = q.value(1).toString();
        if ((kind != QLatin1String("Query") && kind != QLatin1String("Execute"))
            || sql.startsWith(QLatin1String("SHOW ")) || sql.startsWith(QLatin1String("SET GLOBAL"))
            || sql == QLatin1String("BEGIN WORK") || sql == QLatin1String("COMMIT")
            || sql == QLatin1String("ROLLBACK")
            // A list that goes ends the statement its page reader still runs: no part of the work, and the session
            // it names is gone by the time the statements are sent again.
            || sql.startsWith(QLatin1String("KILL "), Qt::CaseInsensitive)
            // Other connections' session settings are no part of the work; a statement that sets a variable
            // for itself alone ("SET STATEMENT … FOR SELECT …") is.
            || (everyConnection && sql.startsWith(QLatin1String("SET "), Qt::CaseInsensitive)
                && !sql.startsWith(QLatin1String("SET STATEMENT "), Qt::CaseInsensitive)))
            continue;
        out << sql;
    }
    return out;
}

// The floor of a piece of work: its statements sent bare, as text, one round trip each, in a
// transaction that is rolled back.
void sendBare(const QStringList& statements)
{
    QSqlDatabase::database().transaction();
    for (const QString& sql : statements) {
        QSqlQuery q;
        q.setForwardOnly(true);
        if (!q.exec(sql))
            fail(QStringLiteral("%1: %2").arg(sql.left(120), q.lastError().text()));
        while (q.next()) { }
    }
    QSqlDatabase::database().rollback();
}

bool paintedAfter(QWidget* widget, const std::function<void()>& cause)
{
    struct Watch : QObject {
        QEventLoop loop;
        bool painted = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                painted = true;
                loop.quit();
            }
            return QObject::eventFilter(watched, event);
        }
    } watch;
    widget->installEventFilter(&watch);
    cause();
    if (!watch.painted) {
        QTimer::singleShot(60000, &watch.loop, &QEventLoop::quit);
        watch.loop.exec();
    }
    widget->removeEventFilter(&watch);
    return watch.painted;
}

void waitForLists(const QList<const QAbstractItemView*>& views, const QString& what)
{
    const auto reading = [&views] {
        return std::any_of(views.cbegin(), views.cend(),
            [](const QAbstractItemView* view) { return ListPages::readingRows(ListPages::listOf(view)); });
    };
    QElapsedTimer limit;
    limit.start();
    for (;;) {
        while (reading()) {
            if (limit.elapsed() > 600000)
                fail(QStringLiteral("%1: the rows never came").arg(what));
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        // What the rows that came set off (the next list of a chain) is posted: it runs before the lists are done.
        QCoreApplication::processEvents();
        if (!reading())
            return;
    }
}

int rowsShown(const QAbstractItemView* view, const QString& what)
{
    waitForLists({ view }, what);
    const int rows = view->model() ? view->model()->rowCount() : 0;
    if (rows <= 0)
        fail(QStringLiteral("%1: the list shows no row").arg(what));
    return rows;
}

QString shownFigure(const QString& text, const QString& what)
{
    if (text.trimmed().isEmpty())
        fail(QStringLiteral("%1: no figure shown").arg(what));
    return text;
}

bool shownAfter(QAbstractItemView* view, const std::function<void()>& cause, const QString& what)
{
    cause();
    waitForLists({ view }, what);
    // The rows that came asked for a paint, due now; when it ran while the other lists were read, this is another.
    return paintedAfter(view->viewport(), [view] { view->viewport()->update(); });
}

HoldMeter::HoldMeter()
{
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [this] { beat(); });
}

double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void HoldMeter::start()
{
    longest = 0;
    mostWork = 0;
    clock.start();
    workFrom = threadCpuMs();
    timer.start();
}

void HoldMeter::noteWork()
{
    const double now = threadCpuMs();
    mostWork = qMax(mostWork, now - workFrom);
    workFrom = now;
}

void HoldMeter::held(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    workFrom = threadCpuMs();
    work();
    longest = qMax(longest, t.nsecsElapsed() / 1e6);
    noteWork();
    clock.start();
}

void HoldMeter::beat()
{
    if (!clock.isValid())
        return;
    longest = qMax(longest, clock.nsecsElapsed() / 1e6);
    noteWork();
    clock.start();
}

void HoldMeter::stop()
{
    timer.stop();
}

} // namespace Bench
