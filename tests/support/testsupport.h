#pragma once

#include "dbconfig.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <deque>
#include <functional>
#include <utility>

class QAbstractItemView;
class QSqlDatabase;
class QTableView;
class QModelIndex;

// The private database of one test program on the test server started by the ctest fixture.
class TestDb {
public:
    // Creates a database of this program's own from the shipped schema (super-user password
    // "tramb") and opens it as the default connection. Returns false with a message in error.
    static bool setUp(QString* error = nullptr);
    // Closes the default connection and drops the database.
    static void tearDown();

    static QString host();
    static int port();
    static QString database();
    static QString user();
    static QString password();
    // A new empty database on the test server (dropped by tearDown); returns its name.
    static QString createEmptyDatabase(const QString& suffix);
};

namespace TestSupport {
// How long a test lets a database server take to start (a fresh data folder included). It is a
// limit, not a pause: the waits return as soon as the server answers. On a busy machine a first
// start has taken more than 30 s.
constexpr int kServerStartMs = 180000;

// A temporary copy of the staged program folder; programDir() points at it afterwards.
// Returns the folder, or an empty string when it could not be made.
QString makeProgramDir();
// A program folder of its own (makeProgramDir) with the program's own database server folder made in it, set
// to listen on a free port on this computer only, and no first-login tip; settings gets the folder's
// connection settings (the program's own account). False when any step failed.
bool makeOwnServerProgramDir(DbConfig* settings);
// A TCP port on 127.0.0.1 that nothing listens on at the moment of the call.
int freePort();

// Runs one statement on the default connection; a failure is logged with the statement.
bool exec(const QString& sql);
// The number of rows in that table; -1 when it cannot be counted.
int rowCount(const QString& table);
// The statements the default connection has sent so far, not counting these reads (the server's
// Questions counter); -1 when it cannot be read. The difference of two reads is what was sent between.
qlonglong statementsSent();
// Waits (a generous minute at most) until the rows a list shown through the model (or a proxy of it) asked for on
// its own thread have come; false when they never came. After a list whose rows never came, it no longer waits.
bool waitForList(const QAbstractItemModel* model);
// The id of the statement that connection has been running for a third of a second or more, read on db; -1
// when it runs none so long. In these small fixtures such a statement waits for a lock another connection
// holds. Read from the process list, which the server fills afresh on every read: its lock tables are a
// cache renewed only when no one read it for 0.1 s, which with other test programs on the same server
// reading them may be never. A prepared statement counts as much as a text one: the server lists its run as
// an "Execute", not a "Query".
qlonglong waitingStatement(const QSqlDatabase& db, qlonglong connection);
// Another workstation's connection to the test program's database, registered under name for the calling thread and
// opened (see isOpen()); the caller removes it.
QSqlDatabase openStation(const QString& name);
// The connections to this test program's database that were opened after the object was made, other than the
// one reading: a step counts what it opened itself, whatever connections of earlier steps (or of other programs on
// the shared server) are still going away. The server numbers its connections upwards, so what it opened later
// has a higher number than every connection there was at the start.
class NewConnections {
public:
    explicit NewConnections(const QSqlDatabase& db);
    NewConnections();
    // Their ids, in order; { -1 } when the server could not be asked.
    QList<qlonglong> ids() const;
    // How many there are; -1 when the server could not be asked.
    int count() const;

private:
    QString m_connection;
    qlonglong m_above = -1;
};
// Whether the window make() returns draws with a style of its own that goes when the window goes (a style
// without an owner stays for as long as the program runs); why says what did not hold.
bool ownStyleGoesWithTheWindow(const std::function<QWidget*()>& make, QString* why);
// Adds one row to the parameter table (fails the running test when it cannot).
void storeParameter(const QString& name, const QVariant& value);
// Connection settings for this test program's database.
DbConfig testDbConfig();
// Whether that process still runs; one that ended but was not reaped counts as ended.
bool alive(qint64 pid);
// The text a list shows in a cell, as the view's delegate for it paints it (a cell wide enough for
// all of it): what a user reads, whatever delegate the list has.
QString shownText(const QAbstractItemView* view, const QModelIndex& index);
// Every shipped schema the sources' history holds, newest first: each commit that changed it, with the whole script
// as it stood then. Empty when the sources carry no history.
QList<QPair<QString, QString>> shippedSchemaHistory();
// The newest shipped schema of the history that records that schema version; empty when the history holds none.
QString shippedSchemaOfVersion(int version);
// The program's own source files of those name patterns ("*.cpp"), as paths relative to the source folder,
// each with its text: not the tests, the benchmarks, a build folder or hidden folders. For the guards that
// find every member of a class in the sources.
QList<QPair<QString, QString>> programSources(const QStringList& nameFilters);
// The label texts of the progress dialogs that show, or would show once their delay runs out: a box
// opening now would be hidden under them. Empty when none.
QStringList pendingProgressDialogs();
// Clicks the visible button of that text (ampersands aside) in a dialog; false when it has none.
bool clickButton(QWidget* dialog, const QString& text);
// Whether every cell of the shown columns on the list's screen is shown whole: its column at least as
// wide as its delegate measures it. When not, why names the first cell cut.
bool wholeOnScreen(const QTableView& view, QString* why);

// Counts the events of one type that a watched object receives while the counter lives.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type);
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QEvent::Type type;
};
// Runs what the event loop has due now: every timer due at once (a view's delayed layout or repaint),
// then the events posted so far (a window's paint). False when the timers never came round.
bool dueWorkDone();

// The other workstations of a test with several connections at once: copies of this test program,
// started at once with `role` set in their environment (their main() runs the workstation instead of
// the tests), the test database named for openWorkstationDb(), and the given values. Their output
// goes to the test's unless channels says otherwise (a test that reads what they print keeps it);
// the processes belong to parent.
QList<QProcess*> startWorkstations(int count, const QString& role, const QList<std::pair<QString, QString>>& values,
    QObject* parent, QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels);
// In a workstation started so: opens the test program's database as the default connection.
bool openWorkstationDb();
// The argument count a workstation's application is made with: the toolkit keeps a reference to it for as long as
// the application lives.
int& workstationArgc();

// Runs the test object as QTest::qExec does, on the part of its test functions the environment names: those in
// QUARN_TEST_ONLY, or all but those in QUARN_TEST_SKIP; all when neither is set or the command line names
// functions itself. Each names test functions, or data rows of one as "function:row", apart by '|'; a function
// some of whose rows are skipped runs its other rows. ctest runs the parts of one long program beside each other
// (see quarn_test_part in the tests' CMakeLists.txt).
int execPart(QObject* test, int argc, char** argv);
}

// ---- Modal dialogs and popup menus -------------------------------------------------------------
//
// How a window test answers the dialogs that a step opens:
//
//     DialogScript dialogs;                       // watches from here to the end of the scope
//     dialogs.press("确定");                      // the first dialog: press its "确定" button
//     dialogs.then<QFileDialog>([&](QFileDialog* d) { d->selectFile(path); d->accept(); });
//     view.exportAll();                           // opens them (inside exec() or later, from the event loop)
//     QVERIFY(dialogs.finish());                  // waits until each expected dialog came and was answered
//     QCOMPARE(dialogs.lastText(), "导出成功");
//
// - Every modal window (not a progress dialog) and every popup menu that shows up takes the next step,
//   in order. Each dialog object is tracked: a nested dialog takes the step after its parent's, and
//   the parent is not taken for a new dialog when the nested one closes. A dialog hidden and shown
//   again counts again.
// - Strict: a dialog when no step is left, a dialog of another type than then<T> names, or a button
//   press() cannot find is a failure, and that dialog is closed so that nothing hangs. finish() fails
//   when an expected dialog has not come within the timeout; the destructor fails the test for anything
//   finish() was not asked about.
// - A step runs from the dialog's own event loop, so it may open further dialogs; a step that fails a
//   QVERIFY leaves no dialog open.
// - Never wait for an amount of time: wait for what is expected (finish(), QTRY_VERIFY(condition),
//   QTest::qWaitFor). Only one script answers at a time: the one made last.
//
// Short form for steps in a row: DialogAnswer::press("确定") before the step that opens the dialog,
// DialogAnswer::lastText() after it (waits for the dialog; fails the test when it never came). A test
// class using the short form has `void cleanup() { QVERIFY(DialogAnswer::settled()); }`, and what one
// test function (or data row) expected never answers another's dialogs.
class DialogScript;
namespace DialogAnswer {
DialogScript& script(int timeoutMs);
bool settled();
}

class DialogScript : public QObject {
public:
    using Handler = std::function<void(QWidget*)>;

    explicit DialogScript(int timeoutMs = 30000);
    ~DialogScript() override;

    // The next dialog: press the button (or choose the menu entry) of that text, ampersands aside.
    DialogScript& press(const QString& buttonText);
    // The next dialog: press its default button, or reject it when it has none.
    DialogScript& pressDefault();
    // The next dialog: run handler on it (it must close the dialog, or a later step must).
    DialogScript& then(Handler handler);
    // The next dialog must be a T (and, when given, have that object name); run fn on it.
    template <typename T, typename Fn> DialogScript& then(Fn fn, const QString& objectName = QString())
    {
        return addStep(
            QString::fromLatin1(T::staticMetaObject.className()), objectName,
            [](QWidget* w) { return qobject_cast<T*>(w) != nullptr; }, [fn](QWidget* w) { fn(static_cast<T*>(w)); });
    }

    // Every step has run.
    bool done() const;
    // Waits until every step has run (or the timeout); true when they all ran and nothing went wrong.
    // What went wrong is logged.
    bool finish();
    // Dialogs that came when no step was left.
    int unexpected() const { return unexpectedCount; }
    // Class names of the dialogs seen, in order.
    QStringList seenClasses() const { return seen; }
    // Window title and texts (labels, then text boxes) of the last dialog a step ran on.
    QString lastTitle() const { return title; }
    QString lastText() const { return text; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend DialogScript& DialogAnswer::script(int);
    friend bool DialogAnswer::settled();
    bool answering() const;
    // Forgets what is still expected and what went wrong, without failing anyone.
    void discard();

    struct Step {
        QString type;
        QString objectName;
        std::function<bool(QWidget*)> accepts;
        Handler run;
    };
    DialogScript& addStep(
        const QString& type, const QString& objectName, std::function<bool(QWidget*)> accepts, Handler run);
    void arrived(QWidget* w);
    void runStep(QWidget* w, const Step& step);
    void problem(const QString& what, QWidget* w);
    QStringList report() const;

    int timeout;
    std::deque<Step> steps;
    // Steps begun (their dialog came), and of those the ones whose answer runs now.
    int running = 0;
    int executing = 0;
    int unexpectedCount = 0;
    int reported = 0;
    QList<QPointer<QWidget>> open;
    QStringList seen;
    QStringList problems;
    QString title;
    QString text;
    // The test function and data row a short-form script belongs to; empty for a scoped one.
    QString owner;
};

namespace DialogAnswer {
// The next modal dialog is answered by pressing the button whose text (without ampersands) equals
// buttonText; a dialog without it fails the test. Returns at once.
void press(const QString& buttonText, int timeoutMs = 30000);
// The next modal dialog is closed by its default button, or rejected when it has none.
void pressDefault(int timeoutMs = 30000);
// Runs fn on the next modal dialog, which must be a T (and, when given, have that object name).
template <typename T = QWidget, typename Fn> void handleNext(Fn fn, const QString& objectName = QString());
// Wait until the dialogs expected so far were answered (failing the test when one never came), then
// give the window title / the texts of the last one.
QString lastTitle();
QString lastText();
// Waits for the dialogs expected so far; false (with the reason logged) when one never came or
// something went wrong. For the test class's cleanup().
bool settled();
// The script behind the short form, made for the running test function and data row.
DialogScript& script(int timeoutMs);

template <typename T, typename Fn> void handleNext(Fn fn, const QString& objectName)
{
    script(30000).then<T>(fn, objectName);
}
}

class LoginDlg;
namespace TestSupport {
// Tries a login with an account that does not exist and answers what it shows; the title of that: "登录错误" means
// the connection to the database opened and only the account was refused, "数据库错误" that none was made.
QString loginTitle(LoginDlg& dlg);
}
