/*
 * Gives test programs a scratch database, a disposable program folder, scripted answers to
 * dialogs, and probes for connections, painted text, sources and schema history. TestDb::setUp()
 * opens the default connection that most SQL helpers use, so it must succeed before them, and
 * tearDown() drops what was created. Dialogs are met by an event filter on the application: a show
 * event takes the next queued step, which runs from a zero timer once the dialog has its event
 * loop. Expected answers must therefore be queued before the action that opens the dialog.
 * execPart() stands before QTest::qExec and narrows the run to the test functions or rows named in
 * the environment.
 */
#include "testsupport.h"

#include "changecount.h"

#include "dbserverprocess.h"
#include "listpages.h"
#include "localsetting.h"
#include "logindlg.h"
#include "passwordhash.h"

#include "programdir.h"
#include "sessionsettings.h"
#include "shippedschema.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <csignal>

namespace {
// Name of the main scratch database; empty before setUp() has created it and again after
// tearDown().
QString g_database;
// Databases that createEmptyDatabase() made, the main one among them; tearDown() drops exactly
// these.
QStringList g_extraDatabases;
// Owns the temporary program folder: a new one put here deletes the former folder with its
// content, and so does the program's end.
std::unique_ptr<QTemporaryDir> g_programDir;

QString serverDir()
{
    return qEnvironmentVariable("QUARN_TESTSERVER");
}

QString copyStage(bool programs);

// The connection selects no database, so it can create and drop the test databases without
// standing in one. It is set up on the first call only; the name is returned, and callers look the
// connection up by it and check whether it is open.
QString adminConnection()
{
    const QString name = QStringLiteral("quarn_test_admin");
    if (!QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setHostName(TestDb::host());
        db.setPort(TestDb::port());
        db.setUserName(TestDb::user());
        db.setPassword(TestDb::password());
        db.open();
    }
    return name;
}

// Every ampersand goes, so "&Save" compares equal to "Save"; the text a test asks for has to be
// written without its mnemonic.
QString stripMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The scripts alive, the one made last answers.
QList<DialogScript*> g_scripts;

// Function and data row as "saves/empty", or "saves/" without a row. The slash is there even
// outside a test, so the result is never empty, and an empty owner can mark a script that belongs
// to no short form.
QString currentTest()
{
    return QString::fromUtf8(QTest::currentTestFunction()) + QLatin1Char('/')
        + QString::fromUtf8(QTest::currentDataTag());
}
}

QString TestDb::host()
{
    return QStringLiteral("127.0.0.1");
}

// Read from the server folder's port file at each call. A missing file or a content that is no
// number gives 0, which setUp() takes as no server running.
int TestDb::port()
{
    QFile f(serverDir() + QStringLiteral("/port"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toInt();
}

QString TestDb::database()
{
    return g_database;
}
QString TestDb::user()
{
    return QStringLiteral("root");
}
QString TestDb::password()
{
    return QString();
}

// The name carries the program's name and process id, so test programs running side by side on one
// server do not meet: application "tst-list", process 4711 and suffix "main" give
// t_tst_list_4711_main. An empty result means the database was not created.
QString TestDb::createEmptyDatabase(const QString& suffix)
{
    QSqlDatabase admin = QSqlDatabase::database(adminConnection());
    const QString name = QStringLiteral("t_%1_%2_%3")
                             .arg(QCoreApplication::applicationName())
                             .arg(QCoreApplication::applicationPid())
                             .arg(suffix)
                             .replace(QLatin1Char('-'), QLatin1Char('_'));
    QSqlQuery q(admin);
    // A database left under the same name, by an earlier call with this suffix or by a program
    // that had the same process id, would make the CREATE below fail.
    q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    if (!q.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(name))) {
        qWarning("cannot create test database: %s", qPrintable(q.lastError().text()));
        return QString();
    }
    g_extraDatabases << name;
    return name;
}

// The steps build on each other: the server is reached, the program folder is set apart, the
// database is created, the default connection opens on it, and the shipped schema fills it. The
// first failure ends the sequence with its reason in error, if one was given; a database created
// by then is still listed for tearDown().
bool TestDb::setUp(QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        qWarning("%s", qPrintable(text));
        return false;
    };
    // Set here too, because copyStage() is not called when the program folder already differs from
    // the application's own.
    PasswordHash::setCost(PasswordHash::Cost::Least);
    if (port() == 0)
        return fail(QStringLiteral("no test server (QUARN_TESTSERVER=%1)").arg(serverDir()));
    if (!QSqlDatabase::database(adminConnection()).isOpen())
        return fail(QStringLiteral("cannot reach the test server: %1")
                        .arg(QSqlDatabase::database(adminConnection()).lastError().text()));
    // A test never writes into the staged program folder: it works on a copy of its data files.
    if (programDir() == QDir::fromNativeSeparators(QCoreApplication::applicationDirPath())
        && copyStage(false).isEmpty())
        return fail(QStringLiteral("cannot make a program folder"));
    g_database = createEmptyDatabase(QStringLiteral("main"));
    if (g_database.isEmpty())
        return fail(QStringLiteral("cannot create the test database"));
    // Added without a name, this becomes the default connection, the one a QSqlQuery uses when it
    // is given none.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"));
    db.setHostName(host());
    db.setPort(port());
    db.setUserName(user());
    db.setPassword(password());
    db.setDatabaseName(g_database);
    if (!db.open())
        return fail(db.lastError().text());
    // The session a login gives the program (its short lock wait among them): a held row is met as a clerk meets it.
    if (!SessionSettings::apply(db))
        return fail(QStringLiteral("session settings: ") + db.lastError().text());
    QString message;
    if (!ShippedSchema::create(db, QStringLiteral("tramb"), &message))
        return fail(QStringLiteral("shipped schema: ") + message);
    return true;
}

void TestDb::tearDown()
{
    {
        // The false keeps the lookup from opening a connection merely to close it again. The block
        // ends the handle's life before the databases are dropped; the connection stays
        // registered, only closed.
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        if (db.isValid())
            db.close();
    }
    // The drops go through the admin connection, since the default one has just been closed. Its
    // lookup reopens it if needed.
    QSqlDatabase admin = QSqlDatabase::database(adminConnection());
    QSqlQuery q(admin);
    for (const QString& name : std::as_const(g_extraDatabases))
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    g_extraDatabases.clear();
    g_database.clear();
}

namespace {
// A temporary program folder holding the staged files, without the server folders; the two
// programs are copied when asked for (a test starting one), linked otherwise.
QString copyStage(bool programs)
{
    // Accounts made by tests are hashed at the least cost: the hash is not what they test.
    PasswordHash::setCost(PasswordHash::Cost::Least);
    const QString stage = qEnvironmentVariable("QUARN_STAGE");
    // From here on the folder of an earlier call is gone, so paths taken from it no longer lead
    // anywhere.
    g_programDir = std::make_unique<QTemporaryDir>();
    if (!g_programDir->isValid())
        return QString();
    const QString target = g_programDir->path();
    // Without a stage the folder stays empty, but it still becomes the program folder below, so
    // what is written there lands in the temporary place.
    if (!stage.isEmpty()) {
        QDirIterator it(stage, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString rel = QDir(stage).relativeFilePath(file);
            // The server folders are large and private to a running program; tests make their own.
            if (rel.startsWith(QLatin1String("server")))
                continue;
            const QString to = target + QLatin1Char('/') + rel;
            // Neither QFile::copy nor QFile::link creates missing parent folders; without this,
            // files in subfolders would not arrive.
            QDir().mkpath(QFileInfo(to).absolutePath());
            if (!programs && QFileInfo(file).isExecutable() && !rel.contains(QLatin1Char('/')))
                QFile::link(file, to);
            else
                QFile::copy(file, to);
        }
    }
    setProgramDir(target);
    return programDir();
}
}

// Asks for real copies of the programs: a link would lead back to the staged file, outside the
// temporary folder.
QString TestSupport::makeProgramDir()
{
    return copyStage(true);
}

// The folder comes first, so that programDir() already names it when the configuration is saved
// and the server folder is restored. The settings are loaded into the caller's object only if the
// server's data folder then exists; otherwise they are left as they were.
bool TestSupport::makeOwnServerProgramDir(DbConfig* settings)
{
    if (makeProgramDir().isEmpty())
        return false;
    LocalSetting::setValue(QStringLiteral("login_tip_not_show"), true);
    DbServerProcess::setLanAccess(false);
    DbConfig listen;
    listen.setupPort = freePort();
    if (!listen.save())
        return false;
    DbServerProcess server;
    server.restoreServerFolder();
    return QFileInfo::exists(programDir() + QStringLiteral("/server/data/mysql")) && settings->load();
}

// Port 0 lets the system pick a free one. The probe closes on return and nothing keeps the number
// reserved, so it is meant to be used right away.
int TestSupport::freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool TestSupport::exec(const QString& sql)
{
    QSqlQuery q;
    if (!q.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// A failed query has no row to step to, so it gives -1, and 0 means a table that is really empty.
int TestSupport::rowCount(const QString& table)
{
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table));
    return q.next() ? q.value(0).toInt() : -1;
}

// Meant for differences between two calls on the default connection. If the counter stands at 50
// on the first read, the result is 49; an immediate second read finds 51 and takes away 2, again
// 49; with one statement in between it finds 52 and gives 50. A failed read gives -1 and is not
// counted.
qlonglong TestSupport::statementsSent()
{
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'")) || !q.next())
        return -1;
    // The counter counts its reads too: each read takes away all reads so far, so two reads in a row
    // differ by nothing.
    static qlonglong reads = 0;
    return q.value(1).toLongLong() - ++reads;
}

// Sums the session's counters of changing statements, so a test can compare the sum before and
// after an action. Statements are counted, not rows: an UPDATE that matches nothing still raises
// it. The query itself is a SELECT and leaves the sum alone; -1 means it failed.
qlonglong TestSupport::changesCounted(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT SUM(`VARIABLE_VALUE`) FROM information_schema.`SESSION_STATUS` WHERE `VARIABLE_NAME` IN "
            "('COM_INSERT', 'COM_INSERT_SELECT', 'COM_UPDATE', 'COM_UPDATE_MULTI', 'COM_DELETE', 'COM_DELETE_MULTI', "
            "'COM_REPLACE', 'COM_REPLACE_SELECT', 'COM_TRUNCATE', 'COM_LOAD', 'COM_CREATE_TABLE', 'COM_ALTER_TABLE', "
            "'COM_DROP_TABLE', 'COM_RENAME_TABLE', 'COM_CREATE_INDEX', 'COM_DROP_INDEX', 'COM_CREATE_DB', "
            "'COM_DROP_DB', 'COM_CREATE_USER', 'COM_DROP_USER', 'COM_REPAIR', 'COM_OPTIMIZE')"))
        || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

bool TestSupport::waitForList(const QAbstractItemModel* model)
{
    // ListPages is asked about the model that reads the rows, so each proxy laid over it is taken
    // off first, however many are stacked.
    while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(model))
        model = proxy->sourceModel();
    // Once a list's rows never came, the program's lists are known not to end their reads: every later wait
    // gives up at once rather than hold each test for its minute.
    static bool neverCame = false;
    // A wait of 0 still tests the condition once, so after one failure a list that already has its
    // rows is passed.
    const bool came = QTest::qWaitFor([model] { return !ListPages::readingRows(model); }, neverCame ? 0 : 60000);
    neverCame = neverCame || !came;
    return came;
}

// Remembers the highest connection id at this moment; ids() later reports only higher ones. The
// connection is kept by name and looked up again at each use.
TestSupport::NewConnections::NewConnections(const QSqlDatabase& db)
    : m_connection(db.connectionName())
{
    QSqlQuery q(db);
    // Every connection of the server, not only this database's: one opened later may select the database later.
    if (q.exec(QStringLiteral("SELECT MAX(`ID`) FROM information_schema.PROCESSLIST")) && q.next())
        m_above = q.value(0).toLongLong();
}

TestSupport::NewConnections::NewConnections()
    : NewConnections(QSqlDatabase::database())
{
}

// A list holding only -1 stands for a failure, of the mark or of the query, so that it cannot be
// taken for "no new connection", which is an empty list. With the mark at 40, connection 41 on
// another database and 42 on this one, the result is 42 alone.
QList<qlonglong> TestSupport::NewConnections::ids() const
{
    if (m_above < 0)
        return { -1 };
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT `ID` FROM information_schema.PROCESSLIST WHERE `DB` = DATABASE() AND `ID` > ? "
                             "AND `ID` <> CONNECTION_ID() ORDER BY `ID`"));
    q.addBindValue(m_above);
    if (!q.exec())
        return { -1 };
    QList<qlonglong> out;
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

// Server ids are not negative, so the failure mark cannot be mistaken for a list of one real
// connection.
int TestSupport::NewConnections::count() const
{
    const QList<qlonglong> found = ids();
    return found == QList<qlonglong> { -1 } ? -1 : int(found.size());
}

// A further session on the test database, as a second workstation would have. SessionSettings are
// not applied here as setUp() does, and the result of open() is not reported: the caller checks
// isOpen().
QSqlDatabase TestSupport::openStation(const QString& name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setHostName(TestDb::host());
    db.setPort(TestDb::port());
    db.setUserName(TestDb::user());
    db.setPassword(TestDb::password());
    db.setDatabaseName(TestDb::database());
    db.open();
    return db;
}

// A statement counts as waiting once it has run for 300 ms: at 120 ms the result is -1, at 450 ms
// its query id. Returning the id lets a caller tell, over two calls, whether the same statement is
// still held.
qlonglong TestSupport::waitingStatement(const QSqlDatabase& db, qlonglong connection)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT `QUERY_ID` FROM information_schema.PROCESSLIST WHERE `ID` = ? AND `COMMAND` IN "
                             "('Query', 'Execute') AND `TIME_MS` >= 300"));
    q.addBindValue(connection);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

// QWidget::style() falls back to the application's style, so equality with it means the window has
// none of its own. The QPointer turns null when the style is destroyed, which shows whether it
// went with the window. The reason is written without a check, so why must not be null.
bool TestSupport::ownStyleGoesWithTheWindow(const std::function<QWidget*()>& make, QString* why)
{
    QWidget* window = make();
    QPointer<QStyle> style = window->style();
    if (!style || style == QApplication::style()) {
        delete window;
        *why = QStringLiteral("the window draws with the program's style, not one of its own");
        return false;
    }
    delete window;
    if (!style.isNull()) {
        *why = QStringLiteral("the window's style stayed after the window went");
        return false;
    }
    return true;
}

// QVERIFY2 returns from this function only: on a failed insert the test is marked as failed, but
// the caller goes on with its next line.
void TestSupport::storeParameter(const QString& name, const QVariant& value)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO parameter (pname, pvalue) VALUES (?, ?)"));
    q.addBindValue(name);
    q.addBindValue(value);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

DbConfig TestSupport::testDbConfig()
{
    DbConfig config;
    config.ip = TestDb::host();
    config.port = TestDb::port();
    config.database = TestDb::database();
    config.dbuser = TestDb::user();
    config.dbpwd = TestDb::password();
    return config;
}

// Each workstation is this same test program started again without arguments; the role variable
// tells it what to act as, and the database name and port reach it through the environment for
// openWorkstationDb(). The caller's values are inserted last, so they win over the ones set here.
// The processes belong to parent and may still be starting on return.
QList<QProcess*> TestSupport::startWorkstations(int count, const QString& role,
    const QList<std::pair<QString, QString>>& values, QObject* parent, QProcess::ProcessChannelMode channels)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(role, QStringLiteral("1"));
    env.insert(QStringLiteral("WORKSTATION_DB"), TestDb::database());
    env.insert(QStringLiteral("WORKSTATION_PORT"), QString::number(TestDb::port()));
    for (const auto& [name, value] : values)
        env.insert(name, value);
    QList<QProcess*> workstations;
    for (int w = 0; w < count; ++w) {
        auto* p = new QProcess(parent);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(channels);
        p->start(QCoreApplication::applicationFilePath(), {});
        workstations << p;
    }
    return workstations;
}

// QCoreApplication keeps a reference to the argc it is given, so the variable has to outlive the
// application; a static one does.
int& TestSupport::workstationArgc()
{
    static int argc = 0;
    return argc;
}

// The workstation's side of startWorkstations(): it joins the database of the program that started
// it instead of creating one, and opens it as its own default connection.
bool TestSupport::openWorkstationDb()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"));
    db.setHostName(TestDb::host());
    db.setPort(qEnvironmentVariableIntValue("WORKSTATION_PORT"));
    db.setUserName(TestDb::user());
    db.setPassword(TestDb::password());
    db.setDatabaseName(qEnvironmentVariable("WORKSTATION_DB"));
    return db.open();
}

bool TestSupport::alive(qint64 pid)
{
    // Signal 0 only asks whether the process exists. Zero and negative numbers are refused first
    // because kill() would address process groups with them.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The state letter follows the program's name, which stands in parentheses and may hold blanks
    // and parentheses itself; hence the search for the last one. In "4711 (a (b) c) S 1" the
    // letter lies two places after it. A zombie, "Z", has ended and only waits to be collected, so
    // it counts as not alive.
    const QByteArray stat = f.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2, 1) != "Z";
}

namespace {
// Modal windows and popup menus wait for an answer; a progress dialog closes by itself.
bool needsAnswer(QWidget* w)
{
    if (!w->isWindow())
        return false;
    // Popups are asked about before modality: menus are answered, while other popups, such as the
    // list of a combo box, are left alone.
    if (w->windowType() == Qt::Popup)
        return qobject_cast<QMenu*>(w) != nullptr;
    return w->isModal() && !qobject_cast<QProgressDialog*>(w);
}

// reject() ends a dialog's exec() with the rejected result; menus and other windows have no such
// result and are just closed.
void closeDialog(QWidget* w)
{
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->reject();
    else
        w->close();
}

QString describe(QWidget* w)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
}
}

// The newest script goes to the end of the list and alone answers from now on; when it is
// destroyed, the one before it takes over again.
DialogScript::DialogScript(int timeoutMs)
    : timeout(timeoutMs)
{
    g_scripts.append(this);
    qApp->installEventFilter(this);
}

// A script that was never finished still fails its test here, for problems not yet reported and
// for steps whose dialog did not come. After finish() nothing is left to report, so a failure is
// not given twice. Without an application there is nothing to remove the filter from, and no
// verdict is given.
DialogScript::~DialogScript()
{
    g_scripts.removeAll(this);
    if (!qApp)
        return;
    qApp->removeEventFilter(this);
    const QStringList failures = report();
    if (!failures.isEmpty())
        QTest::qFail(qPrintable(failures.join(QStringLiteral("; "))), __FILE__, __LINE__);
}

// Queues a step that looks for the text among a menu's enabled entries or a dialog's visible
// buttons. If it is missing, the step records a problem and closes the window, so the code waiting
// for an answer goes on.
DialogScript& DialogScript::press(const QString& buttonText)
{
    return then([this, buttonText](QWidget* w) {
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            for (QAction* a : menu->actions()) {
                if (stripMnemonic(a->text()) == buttonText && a->isEnabled()) {
                    // Closed before the entry is triggered: its action may open a dialog and
                    // return only when that has ended, and the menu would stay open meanwhile.
                    menu->close();
                    a->trigger();
                    return;
                }
            }
            problem(QStringLiteral("no entry \"%1\"").arg(buttonText), w);
            return;
        }
        QStringList offered;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            if (!b->isVisible())
                continue;
            if (stripMnemonic(b->text()) == buttonText) {
                b->click();
                return;
            }
            offered << b->text();
        }
        problem(QStringLiteral("no button \"%1\" (offered: %2)").arg(buttonText, offered.join(QLatin1Char(','))), w);
    });
}

// A window without a visible default button is closed instead, which is not recorded as a problem;
// that includes menus.
DialogScript& DialogScript::pressDefault()
{
    return then([](QWidget* w) {
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            if (b->isVisible() && b->isDefault()) {
                b->click();
                return;
            }
        }
        closeDialog(w);
    });
}

// Without an accepts check the step takes whichever dialog comes next.
DialogScript& DialogScript::then(Handler handler)
{
    return addStep(QString(), QString(), nullptr, std::move(handler));
}

// Steps are used up in the order they were added, one per dialog. The type only serves the
// messages; accepts decides whether the dialog fits, and objectName is compared only if accepts is
// given.
DialogScript& DialogScript::addStep(
    const QString& type, const QString& objectName, std::function<bool(QWidget*)> accepts, Handler run)
{
    steps.push_back(Step { type, objectName, std::move(accepts), std::move(run) });
    return *this;
}

// A step leaves the queue when its dialog shows but runs later, so an empty queue alone does not
// mean its answer was given.
bool DialogScript::done() const
{
    return steps.empty() && running == 0;
}

bool DialogScript::finish()
{
    // Asked from inside a step (a dialog's answer that reads the dialog it opened), the steps running below this
    // call can only end once it has returned: it waits for the others.
    const int below = executing;
    // Running counts steps from their dialog's arrival, executing only those whose handler has
    // begun. Called from within one step, below is 1, and the wait ends when the queue is empty
    // and running is back at 1; called from the test itself, it waits for 0.
    if (!QTest::qWaitFor([this, below] { return steps.empty() && running == below; }, timeout))
        qWarning("expected dialogs still missing after %d ms", timeout);
    const QStringList failures = report();
    for (const QString& f : failures)
        qWarning("%s", qPrintable(f));
    return failures.isEmpty();
}

// Hands out each failure once: with three problems recorded and one already reported, it returns
// the last two and marks all three. Steps that never met a dialog become one message and are
// cleared, which keeps the destructor from repeating them.
QStringList DialogScript::report() const
{
    QStringList failures = problems.mid(reported);
    const_cast<DialogScript*>(this)->reported = problems.size();
    if (!steps.empty()) {
        failures << QStringLiteral("%1 expected dialog(s) never came (first: %2)")
                        .arg(steps.size())
                        .arg(steps.front().type.isEmpty() ? QStringLiteral("any dialog") : steps.front().type);
        const_cast<DialogScript*>(this)->steps.clear();
    }
    return failures;
}

bool DialogScript::eventFilter(QObject* watched, QEvent* event)
{
    // The event's type first: every object's events pass here, the web engine's own (built without type
    // information, which the undefined-behaviour checker cannot tell from a broken object) among them.
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Hide) {
        // Forgotten when hidden, so that the same dialog object shown a second time counts as a
        // new arrival.
        open.removeAll(w);
        return false;
    }
    open.removeAll(nullptr);
    // Spontaneous show events come from the window system, for instance when a window is restored,
    // and are no new question to the user.
    if (event->spontaneous() || !needsAnswer(w) || open.contains(w))
        return false;
    // Noted even when this script is not the one answering, so that a repeated show event does not
    // make an old window look newly arrived.
    open.append(w);
    if (answering())
        arrived(w);
    return false;
}

bool DialogScript::answering() const
{
    if (g_scripts.isEmpty() || g_scripts.last() != this)
        return false;
    // The short form answers what its own test expects, and leaves other dialogs alone.
    return owner.isEmpty() || (owner == currentTest() && !steps.empty());
}

// Drops the steps and marks the problems as reported, so the destructor finds nothing to fail a
// test with.
void DialogScript::discard()
{
    steps.clear();
    reported = problems.size();
}

void DialogScript::arrived(QWidget* w)
{
    seen << QString::fromLatin1(w->metaObject()->className());
    if (steps.empty()) {
        ++unexpectedCount;
        problems << QStringLiteral("unexpected dialog %1").arg(describe(w));
        // Deferred, because the show event arrives before the dialog's own event loop has started.
        // With the window as context the timer's call is dropped if the window is destroyed first.
        QTimer::singleShot(0, w, [w] { closeDialog(w); });
        return;
    }
    // Taken off the queue before it runs: a dialog that this step's answer opens then meets the
    // step after it.
    Step step = std::move(steps.front());
    steps.pop_front();
    ++running;
    // The step runs from the dialog's own event loop, once exec() or popup() has started it.
    QPointer<DialogScript> self(this);
    QPointer<QWidget> dialog(w);
    // The answer may destroy the dialog, and even the script, so both are held by guarded pointers
    // and the script is looked at again before each counter is lowered. The step is captured as a
    // copy, since it is no longer in the queue.
    QTimer::singleShot(0, w, [self, dialog, step] {
        if (self && dialog) {
            ++self->executing;
            self->runStep(dialog, step);
            if (self)
                --self->executing;
        }
        if (self)
            --self->running;
    });
}

// Title and texts are kept before anything is checked or pressed, so lastTitle() and lastText()
// still work when the dialog is gone. The text holds the non-empty labels first, then the text
// edits, one per line.
void DialogScript::runStep(QWidget* w, const Step& step)
{
    title = w->windowTitle();
    QStringList texts;
    for (QLabel* label : w->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    for (QTextEdit* edit : w->findChildren<QTextEdit*>())
        if (!edit->toPlainText().isEmpty())
            texts << edit->toPlainText();
    text = texts.join(QLatin1Char('\n'));
    if (step.accepts && (!step.accepts(w) || (!step.objectName.isEmpty() && w->objectName() != step.objectName))) {
        problem(QStringLiteral("expected %1 %2").arg(step.type, step.objectName), w);
        return;
    }
    QPointer<QWidget> dialog(w);
    step.run(w);
    // A step that failed a check must not leave its dialog waiting for an answer.
    if (dialog && dialog->isVisible() && QTest::currentTestFailed())
        closeDialog(dialog);
}

// Closing the window after noting the problem lets the code that opened it return, so the test
// runs on and can report it.
void DialogScript::problem(const QString& what, QWidget* w)
{
    problems << QStringLiteral("%1 on dialog %2").arg(what, describe(w));
    closeDialog(w);
}

namespace {
// The one script behind DialogAnswer; the pointer turns null by itself when the application, its
// parent, deletes it.
QPointer<DialogScript> g_shortForm;
}

namespace {
// How long a dialog no script answered may stay open: far longer than any test's own answer takes.
constexpr int kUnansweredMs = 60000;

// A dialog that no script answers waits for an answer no one gives: a step that opened a dialog its test did not
// expect would hold the test there until the suite's limit. Such a dialog still open a minute after it showed
// fails the running test and is closed, so that the test goes on to its end and says why; once one did, the
// program is known to open dialogs unasked, and every later one is failed and closed at once.
class UnansweredDialogs : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!needsAnswer(w))
            return false;
        const QPointer<QWidget> dialog(w);
        // Started for scripted dialogs as well; those have normally been closed or destroyed by
        // the time it fires, and the check inside then does nothing. The window is the timer's
        // context, so the wait ends with it.
        QTimer::singleShot(metOne ? 0 : kUnansweredMs, w, [this, dialog] {
            if (!dialog || !dialog->isVisible())
                return;
            metOne = true;
            const QString what = QStringLiteral("a dialog no test answered was left open: %1").arg(describe(dialog));
            qWarning("%s", qPrintable(what));
            QTest::qFail(qPrintable(what), __FILE__, __LINE__);
            closeDialog(dialog);
        });
        return false;
    }

private:
    bool metOne = false;
};

void watchUnansweredDialogs()
{
    // Programs without widgets run this too: qApp would take their application for a widget one.
    auto* watch = new UnansweredDialogs;
    watch->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}
// Qt calls the function when the application object is constructed, so the watch is in place
// without any call from the test.
Q_COREAPP_STARTUP_FUNCTION(watchUnansweredDialogs)
}

// One script serves all DialogAnswer calls of a test and is replaced at the first call of another
// test or data row, so expectations do not leak from one to the next.
DialogScript& DialogAnswer::script(int timeoutMs)
{
    const QString test = currentTest();
    if (g_shortForm && g_shortForm->owner != test) {
        if (!g_shortForm->done())
            qWarning("dialogs expected by %s were dropped unanswered", qPrintable(g_shortForm->owner));
        // Its own test's cleanup() judged it; it must not fail the test running now.
        g_shortForm->discard();
        // The guarded pointer is null after this, which leads into the creation below.
        delete g_shortForm;
    }
    if (!g_shortForm) {
        // Owned by the application, so that it goes before the application does.
        g_shortForm = new DialogScript(timeoutMs);
        g_shortForm->setParent(qApp);
        g_shortForm->owner = test;
    }
    // The longest wait asked for holds for the whole script: after calls with 5000 and 60000,
    // finish() waits up to 60000 ms, and a later, shorter request does not lower it.
    g_shortForm->timeout = qMax(g_shortForm->timeout, timeoutMs);
    return *g_shortForm;
}

// Only queues the answer and returns at once; it has to stand before the call that opens the
// dialog, since that call may not return until the dialog is answered.
void DialogAnswer::press(const QString& buttonText, int timeoutMs)
{
    script(timeoutMs).press(buttonText);
}

void DialogAnswer::pressDefault(int timeoutMs)
{
    script(timeoutMs).pressDefault();
}

// A test that queued no answers is settled at once; otherwise this waits until they have been
// given and says whether all went as expected.
bool DialogAnswer::settled()
{
    if (!g_shortForm || g_shortForm->owner != currentTest())
        return true;
    return g_shortForm->finish();
}

// Waits for the queued answers first, so the title is that of the last dialog a step met. A
// failure marks the test, yet the title known so far is still returned.
QString DialogAnswer::lastTitle()
{
    if (!settled())
        QTest::qFail("an expected dialog never came or was answered wrongly", __FILE__, __LINE__);
    return g_shortForm ? g_shortForm->lastTitle() : QString();
}

QString DialogAnswer::lastText()
{
    if (!settled())
        QTest::qFail("an expected dialog never came or was answered wrongly", __FILE__, __LINE__);
    return g_shortForm ? g_shortForm->lastText() : QString();
}

namespace {
// Keeps the text painted on it, and nothing else.
class TextEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating the missing ones by other means, so text
    // arrives at drawTextItem() as text.
    TextEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    QString text;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
    void drawPath(const QPainterPath&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    // Pieces are joined with nothing between them, in the order they are painted: two items "ab"
    // and "cd" give "abcd".
    void drawTextItem(const QPointF&, const QTextItem& item) override { text += item.text(); }
    Type type() const override { return QPaintEngine::User; }
};

class TextDevice : public QPaintDevice {
public:
    // Mutable because paintEngine() is const but has to hand out a pointer through which the
    // painter changes the engine.
    mutable TextEngine engine;

    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    // The sizes agree with each other: 4000 pixels at 96 dots per inch are 4000 / 96 * 25.4, about
    // 1058 mm. The scaled pixel ratio is returned as 1 times Qt's scale, so the device has a ratio
    // of exactly 1.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 4000;
        case PdmHeight:
            return 4000;
        case PdmWidthMM:
            return 1058;
        case PdmHeightMM:
            return 1058;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};
}

TestSupport::EventCounter::EventCounter(QObject* watched, QEvent::Type type)
    : type(type)
{
    watched->installEventFilter(this);
}

bool TestSupport::EventCounter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == type)
        ++count;
    return QObject::eventFilter(watched, event);
}

bool TestSupport::dueWorkDone()
{
    // A timer started now is due after every timer due at once, which were started before it.
    bool ran = false;
    QTimer due;
    due.setSingleShot(true);
    QObject::connect(&due, &QTimer::timeout, [&ran] { ran = true; });
    due.start(0);
    if (!QTest::qWaitFor([&ran] { return ran; }))
        return false;
    // Slots of the timers that just ran may have posted events; these are delivered before the
    // caller looks at the result.
    QCoreApplication::sendPostedEvents();
    return true;
}

bool TestSupport::wholeOnScreen(const QTableView& view, QString* why)
{
    const QAbstractItemModel* model = view.model();
    const int top = view.rowAt(0);
    int bottom = view.rowAt(view.viewport()->height() - 1);
    // rowAt() gives -1 where the rows end above the lower edge of the viewport; the last row is
    // then the last one visible. In an empty table this leaves -1, the loop does not run and the
    // result is true.
    if (bottom < 0)
        bottom = model->rowCount() - 1;
    for (int row = qMax(top, 0); row <= bottom; ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            if (view.isColumnHidden(column))
                continue;
            const QModelIndex index = model->index(row, column);
            // The delegate's size hint is the width the cell wants for its content: a column
            // exactly as wide passes, one pixel less fails with the cell named in why.
            const int needed = view.sizeHintForIndex(index).width();
            if (view.columnWidth(column) < needed) {
                *why = QStringLiteral("row %1, column %2 (%3) needs %4, is %5 wide")
                           .arg(QString::number(row), QString::number(column), index.data().toString(),
                               QString::number(needed), QString::number(view.columnWidth(column)));
                return false;
            }
        }
    return true;
}

QList<QPair<QString, QString>> TestSupport::programSources(const QStringList& nameFilters)
{
    QList<QPair<QString, QString>> sources;
    const QDir root(QStringLiteral(QUARN_SOURCE_DIR));
    QDirIterator it(root.path(), nameFilters, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Paths relative to the source root make the exclusions below apply to the top level only.
        // "build" is compared without a slash, so a folder like build-debug is left out too.
        const QString relative = root.relativeFilePath(path);
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1String("tests/"))
            || relative.startsWith(QLatin1String("bench/")) || relative.startsWith(QLatin1Char('.')))
            continue;
        QFile file(path);
        // Ends the program, because a source silently left out would let a check over all sources
        // pass without having seen it.
        if (!file.open(QIODevice::ReadOnly))
            qFatal("source not read: %s", qPrintable(path));
        sources << qMakePair(relative, QString::fromUtf8(file.readAll()));
    }
    // The directory iterator promises no order; sorting by path gives the same list on each run.
    std::sort(sources.begin(), sources.end());
    return sources;
}

QStringList TestSupport::pendingProgressDialogs()
{
    QStringList pending;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* dialog = qobject_cast<QProgressDialog*>(widget);
        if (!dialog)
            continue;
        // The dialog's show delay is a timer of its own.
        bool armed = dialog->isVisible();
        // Only the dialog's own timers are asked, so a dialog still hidden but about to show is
        // listed, while one with no timer running is at rest and left out.
        for (const QTimer* timer : dialog->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
            armed = armed || timer->isActive();
        if (armed)
            pending << dialog->labelText();
    }
    return pending;
}

// The click runs its slots before this returns. If it opens a modal dialog, the answer has to be
// queued beforehand.
bool TestSupport::clickButton(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && stripMnemonic(button->text()) == text) {
            button->click();
            return true;
        }
    }
    return false;
}

// Lets the view's own delegate paint the cell on a device that only collects text, so the result
// is what a user would see, not the model's raw data.
QString TestSupport::shownText(const QAbstractItemView* view, const QModelIndex& index)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    // The wide cell, together with the elide mode below, keeps long texts from being shortened
    // with dots.
    option.rect = QRect(0, 0, 3000, 100);
    option.state |= QStyle::State_Enabled;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.decorationSize = QSize(16, 16);
    option.textElideMode = Qt::ElideNone;
    TextDevice device;
    {
        // The block ends the painter before the text is read and before the device under it goes.
        QPainter painter(&device);
        view->itemDelegateForIndex(index)->paint(&painter, option, index);
    }
    return device.engine.text;
}

namespace {
// The output of a git command on the sources; empty when it failed.
QString git(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral("git"), QStringList { QStringLiteral("-C"), QStringLiteral(QUARN_SOURCE_DIR) } + arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The blobs of those object names, read through one process.
QHash<QString, QString> gitBlobs(const QStringList& names)
{
    QHash<QString, QString> out;
    QProcess p;
    p.start(QStringLiteral("git"),
        QStringList { QStringLiteral("-C"), QStringLiteral(QUARN_SOURCE_DIR), QStringLiteral("cat-file"),
            QStringLiteral("--batch") });
    if (!p.waitForStarted(60000))
        return out;
    p.write(names.join(QLatin1Char('\n')).toLatin1() + '\n');
    // The end of input tells git that no more names follow; without it the process would keep
    // waiting and never finish.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return out;
    // Each object as "<name> blob <size>", its bytes and a line end.
    const QByteArray all = p.readAllStandardOutput();
    qsizetype at = 0;
    while (at < all.size()) {
        const qsizetype lineEnd = all.indexOf('\n', at);
        if (lineEnd < 0)
            break;
        const QList<QByteArray> header = all.mid(at, lineEnd - at).split(' ');
        // An object git does not know is answered with two words, "<name> missing"; reading stops
        // there, as no size is given to step over.
        if (header.size() != 3)
            break;
        const qsizetype size = header.at(2).toLongLong();
        out.insert(QString::fromLatin1(header.at(0)), QString::fromUtf8(all.mid(lineEnd + 1, size)));
        // The size counts bytes, so the text is cut from the raw output before it is decoded. With
        // the header's line end at 50 and a size of 200, the content covers 51 to 250, its closing
        // line end is 251 and the next header starts at 252.
        at = lineEnd + 1 + size + 1;
    }
    return out;
}

// Gives one pair per commit that touched the schema folder, newest first as git log lists them:
// the short commit name and all its scripts joined into one text.
QList<QPair<QString, QString>> readShippedSchemaHistory()
{
    const QStringList commits = git({ "log", "--format=%h", "--", "data/schema" }).split('\n', Qt::SkipEmptyParts);
    // Each commit's scripts in name order, as object names.
    QList<QStringList> scripts;
    QStringList blobs;
    for (const QString& commit : commits) {
        QStringList lines = git({ "ls-tree", commit, "data/schema/" }).split('\n', Qt::SkipEmptyParts);
        // "<mode> blob <name>\t<path>", sorted by the path.
        std::sort(lines.begin(), lines.end(),
            [](const QString& a, const QString& b) { return a.section('\t', 1) < b.section('\t', 1); });
        // From "100644 blob abc123", a tab and "data/schema/a.sql", the part before the tab is
        // split at blanks and its third word, abc123, is kept.
        QStringList names;
        for (const QString& line : std::as_const(lines))
            if (line.section('\t', 1).endsWith(QLatin1String(".sql")))
                names << line.section('\t', 0, 0).section(' ', 2, 2);
        scripts << names;
        blobs << names;
    }
    // A script unchanged between commits has the same object name in each, so its text is read
    // once and used for all of them.
    blobs.removeDuplicates();
    const QHash<QString, QString> texts = blobs.isEmpty() ? QHash<QString, QString>() : gitBlobs(blobs);
    QList<QPair<QString, QString>> out;
    for (qsizetype i = 0; i < commits.size(); ++i) {
        QString script;
        for (const QString& name : scripts.at(i))
            script += texts.value(name) + QLatin1Char('\n');
        out.append({ commits.at(i), script });
    }
    return out;
}
}

QList<QPair<QString, QString>> TestSupport::shippedSchemaHistory()
{
    // The history does not change while a test program runs: it is read once.
    static const QList<QPair<QString, QString>> history = readShippedSchemaHistory();
    return history;
}

// Tries to log in as a user who does not exist and returns the title of the message that answers
// it. The press is queued before the click, since the message may hold the click until it is
// closed.
QString TestSupport::loginTitle(LoginDlg& dlg)
{
    dlg.findChild<QLineEdit*>(QStringLiteral("leUserName"))->setText(QStringLiteral("nobody_at_all"));
    dlg.findChild<QLineEdit*>(QStringLiteral("lePassWord"))->setText(QStringLiteral("x"));
    DialogAnswer::press(QStringLiteral("确定"), 60000);
    dlg.findChild<QPushButton*>(QStringLiteral("pbLogin"))->click();
    return DialogAnswer::lastTitle();
}

QString TestSupport::shippedSchemaOfVersion(int version)
{
    // The closing quote belongs to the search: version 12 looks for '12' and does not match '120'.
    // The history runs from the newest commit back, so the latest schema that records the version
    // is returned, or an empty text if none does.
    const QString recorded = QStringLiteral("'upgrade_database_v', '%1'").arg(version);
    for (const auto& shipped : shippedSchemaHistory())
        if (shipped.second.contains(recorded))
            return shipped.second;
    return QString();
}

namespace {
// The entries of a part's list: test functions, or rows of one ("function:row"), apart by '|'.
QStringList partEntries(const char* variable)
{
    return qEnvironmentVariable(variable).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// "saves:empty list" gives "saves"; an entry without a colon is the function itself.
QString functionOf(const QString& entry)
{
    return entry.section(QLatin1Char(':'), 0, 0);
}

// The data rows of each test function of this program, as QtTest lists them (-datatags) to a copy of it run
// without parts; false when the copy could not list them.
bool dataRows(QHash<QString, QStringList>* rows)
{
    QProcess listing;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the variables still set, the copy would come to this listing again through execPart()
    // and start a further copy of itself.
    environment.remove(QStringLiteral("QUARN_TEST_ONLY"));
    environment.remove(QStringLiteral("QUARN_TEST_SKIP"));
    listing.setProcessEnvironment(environment);
    listing.start(QCoreApplication::applicationFilePath(), { QStringLiteral("-datatags") });
    if (!listing.waitForFinished(120000) || listing.exitStatus() != QProcess::NormalExit || listing.exitCode() != 0)
        return false;
    // Each line: the class, the function and the row's name (which may hold blanks).
    for (const QString& line : QString::fromUtf8(listing.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString function = line.section(QLatin1Char(' '), 1, 1);
        // Everything after the second blank belongs to the row: "TestList saves two words" gives
        // function "saves" and row "two words". Functions without data rows leave this empty and
        // are passed over.
        const QString row = line.section(QLatin1Char(' '), 2);
        if (!function.isEmpty() && !row.isEmpty())
            (*rows)[function] << row;
    }
    return true;
}
}

// Turns the two lists in the environment into function names on QtTest's command line. Entries
// that name nothing real, or a selection that leaves nothing to run, give 1 instead of a run that
// passes without having tested anything.
int TestSupport::execPart(QObject* test, int argc, char** argv)
{
    const QStringList only = partEntries("QUARN_TEST_ONLY");
    const QStringList skip = partEntries("QUARN_TEST_SKIP");
    bool named = false;
    // An argument without a leading dash is taken as a test function named by hand, and then the
    // lists are ignored; the value that follows an option counts as one too.
    for (int i = 1; i < argc; ++i)
        named = named || argv[i][0] != '-';
    if ((only.isEmpty() && skip.isEmpty()) || named)
        return QTest::qExec(test, argc, argv);
    // The test functions: private slots without arguments, other than the fixture's and the data tables.
    static const QStringList fixture { QStringLiteral("initTestCase"), QStringLiteral("cleanupTestCase"),
        QStringLiteral("init"), QStringLiteral("cleanup") };
    QStringList functions;
    const QMetaObject* meta = test->metaObject();
    // Starting at the offset leaves out the slots inherited from QObject and other base classes.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0 || fixture.contains(name) || name.endsWith(QLatin1String("_data")))
            continue;
        functions << name;
    }
    for (const QString& entry : only + skip)
        if (!functions.contains(functionOf(entry))) {
            qWarning("a part names %s, which is no test function of %s", qPrintable(entry), meta->className());
            return 1;
        }
    // Rows named are checked against the rows there are: QtTest would run none of a row misnamed.
    const auto namesRows = [](const QString& entry) { return entry.contains(QLatin1Char(':')); };
    QHash<QString, QStringList> rows;
    // Listing the rows means running a copy of the program, so it is done only if an entry names a
    // row.
    if (std::any_of(only.cbegin(), only.cend(), namesRows) || std::any_of(skip.cbegin(), skip.cend(), namesRows)) {
        if (!dataRows(&rows)) {
            qWarning("the data rows of %s could not be listed", meta->className());
            return 1;
        }
        for (const QString& entry : only + skip)
            if (namesRows(entry) && !rows.value(functionOf(entry)).contains(entry.section(QLatin1Char(':'), 1))) {
                qWarning("a part names %s, which is no data row of %s", qPrintable(entry), meta->className());
                return 1;
            }
    }
    // A list of what to run is taken as it stands, and the skip list is then only checked for its
    // names. Otherwise the run is all functions less the skipped ones.
    QStringList run = only;
    if (only.isEmpty()) {
        for (const QString& function : std::as_const(functions)) {
            if (skip.contains(function))
                continue;
            // A function skipped only in some rows has to be named row by row: with rows a and b
            // and "saves:a" skipped, the run gets "saves:b".
            const bool split = std::any_of(skip.cbegin(), skip.cend(),
                [&](const QString& entry) { return namesRows(entry) && functionOf(entry) == function; });
            if (!split) {
                run << function;
                continue;
            }
            // The rows no part runs, rows added later among them.
            for (const QString& row : rows.value(function))
                if (!skip.contains(function + QLatin1Char(':') + row))
                    run << function + QLatin1Char(':') + row;
        }
    }
    if (run.isEmpty()) {
        qWarning("the part leaves no test function of %s", meta->className());
        return 1;
    }
    QList<QByteArray> words;
    for (int i = 0; i < argc; ++i)
        words << QByteArray(argv[i]);
    for (const QString& entry : std::as_const(run))
        words << entry.toUtf8();
    // The pointers lead into the byte arrays of words, so they are taken only once that list is
    // complete, and it has to live until qExec() returns.
    QList<char*> pointers;
    for (QByteArray& word : words)
        pointers << word.data();
    return QTest::qExec(test, int(pointers.size()), pointers.data());
}
