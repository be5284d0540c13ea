#include "dbconfig.h"
#include "dbserverprocess.h"
#include "dbtools.h"
#include "passwordhash.h"
#include "programdir.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

qint64 serverPid()
{
    return readFile(DbServerProcess::pidFilePath()).trimmed().toLongLong();
}

// A process that ended but was not reaped (its parent is gone) counts as ended.
bool alive(qint64 pid)
{
    if (pid <= 0 || ::kill(pid, 0) != 0)
        return false;
    const QString stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    return !stat.mid(stat.lastIndexOf(')') + 2, 1).startsWith('Z');
}

// Settings that choose only the listen port of this workstation's server.
bool saveListenPort(int port)
{
    DbConfig config;
    config.setupPort = port;
    return config.save();
}

// A server on the program folder's data that no DbServerProcess owns, as a crashed run leaves it.
bool startServerDetached(const QString& dir, int port, qint64* pid)
{
    return QProcess::startDetached(
        findDatabaseTool("mariadbd"), DbServerProcess::serverArguments(port), dir + "/server", pid);
}

bool copyFolder(const QString& from, const QString& to)
{
    return QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), from, to }) == 0;
}

// A program folder as a first start leaves it before the rename, listening on port: the spare server folder
// and the connection settings that go with it. Making them (initialising a data folder, starting a server,
// the shipped schema) is what most of a first start costs, so it is done once for this test program and
// copied into the folders of the tests that look at something else.
QString programDirWithSpare(int port)
{
    static QTemporaryDir kept;
    const QString dir = TestSupport::makeProgramDir();
    if (dir.isEmpty() || !kept.isValid())
        return QString();
    const QString settings = QStringLiteral("/server.cfg.dll");
    if (!QFileInfo::exists(kept.path() + QStringLiteral("/server_b"))) {
        if (!DbServerProcess::prepareSpareFolder() || !copyFolder(dir + QStringLiteral("/server_b"), kept.path())
            || !QFile::copy(dir + settings, kept.path() + settings))
            return QString();
    } else if (!copyFolder(kept.path() + QStringLiteral("/server_b"), dir)
        || !QFile::copy(kept.path() + settings, dir + settings)) {
        return QString();
    }
    DbConfig config;
    if (!config.load())
        return QString();
    config.setupPort = port;
    config.port = port;
    return config.save() ? dir : QString();
}

// Opens a connection with the settings of the connection settings file.
QSqlDatabase openFromSettings(const QString& name)
{
    DbConfig config;
    config.load();
    QSqlDatabase db = QSqlDatabase::addDatabase(config.dbdriver, name);
    db.setHostName(config.ip);
    db.setPort(config.port);
    db.setUserName(config.dbuser);
    db.setPassword(config.dbpwd);
    db.setDatabaseName(config.database);
    db.open();
    return db;
}
}

class TstDbServer : public QObject {
    Q_OBJECT
private slots:
    void listenPort_data();
    void listenPort();
    void lanAddress();
    void folderRestore_data();
    void folderRestore();
    void myIniFromTemplate();
    void missingTemplateKeepsMyIni();
    void firstStart();
    void restartAndCrashKeepTheData();
    void firstStartNeverLeavesTheAccountWithoutPassword();
    void firstStartKeepsConnectionPort();
    void leftoverServerIsStopped();
    void leftoverShuttingDownIsWaitedFor();
    void runningCopyIsShared();
    void stopRightAfterStart();
};

void TstDbServer::listenPort_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("used");
    QTest::newRow("zero") << 0 << 3306;
    QTest::newRow("negative") << -7 << 3306;
    QTest::newRow("3305") << 3305 << 3306;
    QTest::newRow("3306") << 3306 << 3306;
    QTest::newRow("3307") << 3307 << 3307;
}

void TstDbServer::listenPort()
{
    QFETCH(int, requested);
    QFETCH(int, used);
    QCOMPARE(DbServerProcess::listenPort(requested), used);
    QVERIFY(DbServerProcess::serverArguments(requested).contains(QStringLiteral("--port=%1").arg(used)));
}

void TstDbServer::lanAddress()
{
    const QList<QHostAddress> three { QHostAddress(QStringLiteral("10.0.0.5")),
        QHostAddress(QStringLiteral("192.168.1.20")), QHostAddress(QStringLiteral("192.168.56.1")) };
    QCOMPARE(DbServerProcess::pickLanAddress(three), QStringLiteral("192.168.56.1"));
    QCOMPARE(DbServerProcess::pickLanAddress({ QHostAddress(QStringLiteral("10.0.0.5")), QHostAddress::LocalHost }),
        QString());
}

void TstDbServer::folderRestore_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("spare");
    QTest::newRow("spare only") << false << true;
    QTest::newRow("both") << true << true;
    QTest::newRow("server only") << true << false;
}

void TstDbServer::folderRestore()
{
    QFETCH(bool, server);
    QFETCH(bool, spare);
    const QString dir = TestSupport::makeProgramDir();
    QVERIFY(!dir.isEmpty());
    if (server)
        QVERIFY(QDir().mkpath(dir + "/server/old"));
    if (spare)
        QVERIFY(QDir().mkpath(dir + "/server_b/spare"));
    DbServerProcess process;
    process.restoreServerFolder();
    QVERIFY(QFileInfo::exists(dir + "/server"));
    // The spare copy becomes the server folder only when there is none; an existing one is kept as it is.
    QCOMPARE(QFileInfo::exists(dir + "/server/spare"), !server);
    QCOMPARE(QFileInfo::exists(dir + "/server/old"), server);
    QCOMPARE(QFileInfo::exists(dir + "/server_b"), server && spare);
    process.restoreServerFolder();
    QCOMPARE(QFileInfo::exists(dir + "/server_b"), server && spare);
}

void TstDbServer::myIniFromTemplate()
{
    const QString dir = TestSupport::makeProgramDir();
    QVERIFY(QDir().mkpath(dir + "/server"));
    writeFile(dir + "/myconf.dll", "[mysqld]\ndatadir=$APP/server/data\nlog-error=$app/server/e.log\nport=1\n");
    DbServerProcess process;
    process.writeMyIni();
    QCOMPARE(readFile(dir + "/server/my.ini"),
        QStringLiteral("[mysqld]\ndatadir=%1/server/data\nlog-error=%1/server/e.log\nport=1\n").arg(programDir()));
}

void TstDbServer::missingTemplateKeepsMyIni()
{
    const QString dir = TestSupport::makeProgramDir();
    QVERIFY(QDir().mkpath(dir + "/server"));
    QFile::remove(dir + "/myconf.dll");
    writeFile(dir + "/server/my.ini", "[mysqld]\nold=1\n");
    DbServerProcess process;
    process.writeMyIni();
    QCOMPARE(readFile(dir + "/server/my.ini"), QStringLiteral("[mysqld]\nold=1\n"));
}

void TstDbServer::firstStartNeverLeavesTheAccountWithoutPassword()
{
    const QString dir = TestSupport::makeProgramDir();
    QVERIFY(!dir.isEmpty());
    {
        DbConfig config;
        config.setupPort = TestSupport::freePort();
        config.dbuser = QStringLiteral("clerk");
        QVERIFY(config.save());
    }
    DbServerProcess process;
    process.restoreServerFolder();
    QVERIFY(QFileInfo::exists(dir + "/server/data/mysql"));
    DbConfig config;
    QVERIFY(config.load());
    QCOMPARE(config.dbuser, QStringLiteral("clerk"));
    QVERIFY(config.dbpwd.size() >= 16);

    process.start(config.setupPort());
    QVERIFY2(process.waitForReady(TestSupport::kServerStartMs), qPrintable(readFile(dir + "/server/error.log")));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("clerk_check"));
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(config.setupPort());
    db.setUserName(config.dbuser);
    db.setPassword(config.dbpwd);
    db.setDatabaseName(config.database);
    QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("clerk_check"));
    process.stop();
}

void TstDbServer::firstStart()
{
    const QString dir = TestSupport::makeProgramDir();
    QVERIFY(QFileInfo::exists(dir + "/myconf.dll"));
    QVERIFY(!QFileInfo::exists(dir + "/server.cfg.dll"));
    const int port = TestSupport::freePort();
    // Only the listen port is chosen here; everything else comes from the first start.
    QVERIFY(saveListenPort(port));

    // First start on a machine that has nothing: the spare copy is made and becomes the server folder.
    DbServerProcess process;
    process.restoreServerFolder();
    QVERIFY(QFileInfo::exists(dir + "/server/data/mysql"));
    QVERIFY(!QFileInfo::exists(dir + "/server_b"));
    QVERIFY(!QFileInfo::exists(dir + "/server_b.tmp"));

    DbConfig config;
    QVERIFY(config.load());
    QCOMPARE(config.ip, QStringLiteral("127.0.0.1"));
    QCOMPARE(config.port, port);
    QCOMPARE(config.database, QStringLiteral("quarn"));
    QCOMPARE(config.dbuser, QStringLiteral("quarn"));
    QVERIFY(config.dbpwd.size() >= 16);
    QVERIFY(!readFile(dir + "/server.cfg.dll").isEmpty());

    process.start(config.setupPort());
    QVERIFY2(process.waitForReady(TestSupport::kServerStartMs), qPrintable(readFile(dir + "/server/error.log")));
    QVERIFY(readFile(dir + "/server/my.ini").contains(dir + "/server/data"));
    {
        QSqlDatabase db = openFromSettings("first");
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT `password` FROM `user` WHERE `username` = 'tramb'"));
        QVERIFY(q.next());
        QVERIFY(PasswordHash::verify(q.value(0).toString(), "tramb"));
        QVERIFY(q.exec("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'quarn'"));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toInt() > 20);
        // The program's account works with rows; tables are its administrator's.
        QVERIFY(!q.exec("CREATE TABLE keep_me (id int) ENGINE=InnoDB"));
        QVERIFY(q.exec("INSERT INTO `region` (`id`, `name`) VALUES (42, 'keep_me')"));
        // The server answers on the loopback address only.
        QVERIFY(q.exec("SELECT @@bind_address"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("127.0.0.1"));
        db.close();
    }
    QSqlDatabase::removeDatabase("first");
    {
        // The database's root is not reachable over the network without a password.
        QSqlDatabase root = QSqlDatabase::addDatabase("QMYSQL", "root");
        root.setHostName("127.0.0.1");
        root.setPort(port);
        root.setUserName("root");
        QVERIFY(!root.open());
    }
    QSqlDatabase::removeDatabase("root");
    process.stop();
}

void TstDbServer::restartAndCrashKeepTheData()
{
    const int port = TestSupport::freePort();
    const QString dir = programDirWithSpare(port);
    QVERIFY(!dir.isEmpty());
    DbServerProcess process;
    process.restoreServerFolder();
    DbConfig config;
    QVERIFY(config.load());
    process.start(config.setupPort());
    QVERIFY2(process.waitForReady(TestSupport::kServerStartMs), qPrintable(readFile(dir + "/server/error.log")));
    {
        QSqlDatabase db = openFromSettings("first");
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec("INSERT INTO `region` (`id`, `name`) VALUES (42, 'keep_me')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("first");

    // An orderly stop and a restart keep the data.
    const qint64 firstPid = serverPid();
    process.stop();
    QVERIFY(!process.isRunning());
    QVERIFY(!alive(firstPid));
    process.restoreServerFolder();
    process.start(config.setupPort());
    QVERIFY(process.waitForReady(TestSupport::kServerStartMs));
    {
        QSqlDatabase db = openFromSettings("second");
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT id FROM `region` WHERE `name` LIKE 'keep_me%' ORDER BY id"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 42);
        QVERIFY(q.exec("INSERT INTO `region` (`id`, `name`) VALUES (43, 'keep_me 2')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("second");

    // A server that dies hard is followed by a clean start with the committed data.
    const qint64 pid = serverPid();
    QVERIFY(alive(pid));
    ::kill(pid, SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(!process.isRunning(), 10000);
    process.start(config.setupPort());
    QVERIFY2(process.waitForReady(TestSupport::kServerStartMs), qPrintable(readFile(dir + "/server/error.log")));
    {
        QSqlDatabase db = openFromSettings("third");
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT COUNT(*) FROM `region` WHERE `name` LIKE 'keep_me%'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        db.close();
    }
    QSqlDatabase::removeDatabase("third");
    process.stop();
}

void TstDbServer::firstStartKeepsConnectionPort()
{
    const QString dir = TestSupport::makeProgramDir();
    const int port = TestSupport::freePort();
    {
        // Older settings of this workstation's server: a connection port, no listen port.
        DbConfig config;
        config.ip = QStringLiteral("127.0.0.1");
        config.port = port;
        config.database = QStringLiteral("quarn");
        config.dbdriver = QStringLiteral("QMYSQL");
        config.serverName = QStringLiteral("本机");
        QVERIFY(config.save());
    }
    DbServerProcess process;
    process.restoreServerFolder();
    DbConfig config;
    QVERIFY(config.load());
    QCOMPARE(int(config.setupPort), port);
    QCOMPARE(config.port, port);
    process.start(config.setupPort());
    QVERIFY2(process.waitForReady(TestSupport::kServerStartMs), qPrintable(readFile(dir + "/server/error.log")));
    {
        QSqlDatabase db = openFromSettings("older");
        QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase("older");
    process.stop();
}

void TstDbServer::leftoverServerIsStopped()
{
    const int port = TestSupport::freePort();
    const QString dir = programDirWithSpare(port);
    QVERIFY(!dir.isEmpty());
    DbServerProcess process;
    process.restoreServerFolder();
    process.writeMyIni();
    // A server that a crashed run left behind on our data folder.
    qint64 leftover = 0;
    QVERIFY(startServerDetached(dir, port, &leftover));
    QTRY_VERIFY_WITH_TIMEOUT(serverPid() == leftover, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(DbServerProcess::socketPath()), 30000);

    process.start(port);
    QVERIFY(!alive(leftover));
    QVERIFY2(process.waitForReady(TestSupport::kServerStartMs), qPrintable(readFile(dir + "/server/error.log")));
    QVERIFY(serverPid() != leftover);
    process.stop();
}

void TstDbServer::leftoverShuttingDownIsWaitedFor()
{
    const int port = TestSupport::freePort();
    const QString dir = programDirWithSpare(port);
    QVERIFY(!dir.isEmpty());
    DbServerProcess process;
    process.restoreServerFolder();
    process.writeMyIni();
    qint64 leftover = 0;
    QVERIFY(startServerDetached(dir, port, &leftover));
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
            QLocalSocket socket;
            socket.connectToServer(DbServerProcess::socketPath());
            return socket.waitForConnected(200) && socket.waitForReadyRead(1000);
        }(),
        30000);
    // The program that ran it has just died: the server got its signal and is shutting down
    // when the next start comes. That start waits for it to end; nothing is killed.
    ::kill(leftover, SIGTERM);
    QTest::failOnWarning(QRegularExpression("did not stop"));
    process.start(port);
    QVERIFY(!alive(leftover));
    QVERIFY2(process.waitForReady(TestSupport::kServerStartMs), qPrintable(readFile(dir + "/server/error.log")));
    QVERIFY(serverPid() != leftover);
    process.stop();
}

void TstDbServer::runningCopyIsShared()
{
    const int port = TestSupport::freePort();
    QVERIFY(!programDirWithSpare(port).isEmpty());
    DbServerProcess first;
    first.restoreServerFolder();
    first.start(port);
    QVERIFY(first.waitForReady(TestSupport::kServerStartMs));
    const qint64 pid = serverPid();
    {
        // A second copy of the program in the same folder uses the running server.
        DbServerProcess second;
        second.restoreServerFolder();
        second.start(port);
        QVERIFY(!second.isRunning());
        QVERIFY(second.waitForReady(5000));
        QCOMPARE(serverPid(), pid);
    }
    QVERIFY(alive(pid));
    QVERIFY(first.waitForReady(5000));
    first.stop();
    QVERIFY(!alive(pid));
}

void TstDbServer::stopRightAfterStart()
{
    const int port = TestSupport::freePort();
    QVERIFY(!programDirWithSpare(port).isEmpty());
    DbServerProcess process;
    process.restoreServerFolder();
    // A server asked to stop while it is still starting must neither hang the program nor stay behind.
    for (int i = 0; i < 5; ++i) {
        process.start(port);
        process.stop();
        QVERIFY(!process.isRunning());
    }
    process.start(port);
    QVERIFY(process.waitForReady(TestSupport::kServerStartMs));
    process.stop();
}

QTEST_GUILESS_MAIN(TstDbServer)
#include "tst_dbserver.moc"
