#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace Bench {

// The database server a benchmark runs on: the one of $QUARN_TESTSERVER, or a private one
// started in a folder of the given directory and stopped when this object goes. A server started here
// listens on the port $QUARN_BENCH_PORT names, as the tests' server is found through the environment, so
// that benchmarks beside each other on one machine never meet; without it, on a free port.
class Server {
public:
    Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    // False, with a message on standard error, when no server can be reached.
    bool start(const QString& home);
    // The server of a data set's folder, started and stopped with the data set's own script.
    bool startDataset(const QString& script, const QString& dir);
    int port() const { return serverPort; }
    // Stops the server when this run started it (the destructor does so too).
    void stop();

private:
    bool readPort();

    QString script;
    QString dir;
    bool own = false;
    int serverPort = 0;
};

// The port $QUARN_BENCH_PORT names; 0 when it names none.
int portFromEnvironment();

// A program folder of the run's own in the given directory, holding the staged schema, so that
// caches such as the design pictures start empty; the program then works from it.
void makeProgramFolder(const QString& home);

// Opens the default connection as root on the port, on a database of that name made empty for
// the run. False, with a message on standard error, when it cannot.
bool openFreshDatabase(int port, const QString& name);
// The same, with the shipped schema created in it, as a new installation has it.
bool openFreshSchema(int port, const QString& name);
// The same on a database as it stands.
bool openDatabase(int port, const QString& name);

// What a fresh database is given to measure on: orders of a few customers spread over the days up to
// the last date, each with its lines (a door with its extra row) and their cutting-list rows, and the
// orders' summaries computed from them as a save leaves them.
struct FreshOrders {
    int orders = 50;
    int linesPerOrder = 6;
    int rowsPerLine = 10;
    int customers = 1;
    int days = 1;
    QDate last = QDate(2026, 3, 1);
};
// The ids of the orders written, oldest first; an order's code is "B" and its number from 0.
QList<int> writeOrders(const FreshOrders& shape);

// Ends the benchmark as failed: the message on standard error, what it made removed (onFailure), the servers
// it started stopped, exit status 1. A figure is never printed for work whose statement failed. An interrupt
// or termination of the benchmark ends it the same way.
[[noreturn]] void fail(const QString& what);
// What fail() runs before it stops the servers: the removal of what the benchmark made (once; a statement
// failing in it fails no further). Empty: nothing.
void onFailure(const std::function<void()>& cleanup);

// Runs a statement on the default connection, with its values bound when there are any (as
// plain text when there are none); a failure fails the benchmark.
QSqlQuery exec(const QString& sql, const QVariantList& values = {});
// A statement a benchmark runs itself (ok: what exec() told on q): a failure fails the benchmark.
void must(bool ok, const QSqlQuery& q);
// The same, telling whether it ran (always, since a failure ends the benchmark).
bool run(const QString& sql, const QVariantList& values = {});

// Milliseconds of a bare query read to its end: the floor beside a list's figures. A failure fails
// the benchmark.
double queryMs(const QString& sql);

// The statements this connection has sent so far (the server's Questions counter); the SHOW
// that reads it counts once.
qlonglong questions();

double median(QList<double> values);
// The range of the runs beside a median, as "(min-max)".
QString spread(const QList<double>& values);
// Each run's figure over the floor measured in the same run, as "ratio M per run (r1 r2 ...)", M their
// median: a window and its floor from different runs would meet different states of the machine.
QString runRatios(const QList<double>& shown, const QList<double>& floor);

// The statements this connection sends while work runs, as the server's general log writes them; the
// log is on only meanwhile. everyConnection: those of every connection (a list read on a thread of its own
// sends its page there), session settings left out.
QStringList captured(const std::function<void()>& work, bool everyConnection = false);
// The floor of a piece of work: its statements sent bare, as text, one round trip each, in a
// transaction that is rolled back. A statement that fails fails the benchmark.
void sendBare(const QStringList& statements);

// Runs the cause, then the window system's events until the widget was painted: a window shown is
// exposed by the platform and painted into its own backing store, a list refreshed asks for an update
// that the next round of events paints. The paint that ends the wait finishes the whole repaint and its
// flush before this returns. False when no paint came within a minute.
bool paintedAfter(QWidget* widget, const std::function<void()>& cause);

// Runs the window's events until the lists the views show have every row, page and total they asked for on their
// own threads (a list that sets off another's filter when its rows come counts the other's too): what a clerk
// waits for. Fails the benchmark, naming what, when they have not come within ten minutes.
void waitForLists(const QList<const QAbstractItemView*>& views, const QString& what);
// The rows the view's list has once they came, at least one: fails the benchmark, naming what, when the list
// shows none.
int rowsShown(const QAbstractItemView* view, const QString& what);
// A figure a window shows, once it came: fails the benchmark, naming what, when the text is empty.
QString shownFigure(const QString& text, const QString& what);
// The cause, then the window's events until the view's list has what it asked for (waitForLists) and the view
// painted it (paintedAfter). False when no paint came within a minute.
bool shownAfter(QAbstractItemView* view, const std::function<void()>& cause, const QString& what);

// The processor time the calling thread has used so far, in milliseconds: the thread's own work in a hold,
// which a busy machine stretches in wall time only.
double threadCpuMs();

// The longest time the window's thread was held, away from its event loop, while it was watched: a timer
// beating every millisecond notes the longest gap between its beats, and work run from outside the loop
// (held) counts whole. Beside it, the most processor time the thread itself used in one hold.
class HoldMeter {
public:
    HoldMeter();
    HoldMeter(const HoldMeter&) = delete;
    HoldMeter& operator=(const HoldMeter&) = delete;

    // Forgets what was noted and watches from now.
    void start();
    // Runs work as one hold.
    void held(const std::function<void()>& work);
    // Notes the gap since the last beat (an event loop left right after a long handler).
    void beat();
    void stop();
    double longestMs() const { return longest; }
    double mostWorkMs() const { return mostWork; }

private:
    void noteWork();

    QTimer timer;
    QElapsedTimer clock;
    double longest = 0;
    double mostWork = 0;
    double workFrom = 0;
};

// Runs the event loop until the signal of the object comes (at most ten minutes; then the benchmark fails
// with what), the hold meter noting its gaps.
template <typename Object, typename Signal>
void waitFor(const Object* object, Signal signal, HoldMeter* meter, const QString& what);

} // namespace Bench

template <typename Object, typename Signal>
void Bench::waitFor(const Object* object, Signal signal, HoldMeter* meter, const QString& what)
{
    QEventLoop loop;
    QObject::connect(object, signal, &loop, [&loop] { loop.exit(0); });
    QTimer::singleShot(600000, &loop, [&loop] { loop.exit(1); });
    const int result = loop.exec();
    if (meter)
        meter->beat();
    if (result != 0)
        fail(what);
}
