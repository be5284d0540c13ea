#include "adminconnection.h"
#include "connectionnotice.h"
#include "connectionwatch.h"
#include "dbconfig.h"
#include "dbconnection.h"
#include "dbserverprocess.h"
#include "dbupgrade.h"
#include "filelimit.h"
#include "localsetting.h"
#include "logindlg.h"
#include "programdir.h"
#include "record.h"
#include "testsupport.h"
#include "xinfodlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
// A second copy of the program, run by the test as a process of its own on the test's program folder.
constexpr const char* kCopyVariable = "QUARN_OWNSERVER_COPY";
constexpr const char* kFolderVariable = "QUARN_OWNSERVER_FOLDER";
constexpr const char* kPortVariable = "QUARN_OWNSERVER_PORT";

// Says "ready", starts the folder's server when told "go" on its input, says how the start went, and
// stops when its input closes.
int runCopy(const QString& programFolder, int port)
{
    setProgramDir(programFolder);
    QFile in, out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 2;
    DbServerProcess server;
    out.write("ready\n");
    out.flush();
    in.readLine();
    const int result = int(server.start(port));
    server.waitForReady(TestSupport::kServerStartMs);
    out.write(QByteArray::number(result) + "\n");
    out.flush();
    in.readAll();
    server.stop();
    return 0;
}

// The database servers that run on the folder's data.
int serversOn(const QString& folder)
{
    int n = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = cmdline.readAll();
        if (line.contains("mariadbd") && line.contains(folder.toUtf8() + "/my.ini"))
            ++n;
    }
    return n;
}

qint64 serverPid()
{
    QFile f(DbServerProcess::pidFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

bool exec(const QString& sql)
{
    QSqlQuery q;
    if (q.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// Tables are made by the server's administrator: the program's account may not.
bool adminExec(const QString& sql)
{
    AdminConnection admin(QStringLiteral("quarn"));
    QSqlQuery q(admin.database());
    if (admin.isOpen() && q.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

int count(const QString& table)
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table)) && q.next() ? q.value(0).toInt() : -1;
}

// A row of the scratch table as a record, saved as every record is.
class ScratchRow : public Record {
public:
    int id = -1;
    QString v;
    bool load(int rowId) { return loadRecord(rowId); }
    bool save() { return saveRecord(); }

protected:
    QString recordTable() const override { return QStringLiteral("kill_test"); }
    void describeColumns(RecordColumns& c) override { c("v", v); }
    int& recordId() override { return id; }
};

void writeRaw(const QByteArray& text)
{
    QFile f(programDir() + QStringLiteral("/server.cfg.dll"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

}

// The program's own database server: it is the one the program uses, it comes back when it dies,
// and settings that would lock everybody out are put right.
class TstOwnServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void killedServerComesBack();
    void secondCopyOnTheSameFolder();
    void twoCopiesStartingTogether();
    void schemaWorkRunsAsTheAdministrator();
    void killedRestoreIsCleanedUpAtTheNextStart();
    void portHeldBySomeoneElse();
    void emptySettingsKeepTheRunningPort();
    void settingsPutRight_data();
    void settingsPutRight();
    void listenPortKeyChecksThePort_data();
    void listenPortKeyChecksThePort();

private:
    // Settings for this folder's server with the program's own account.
    DbConfig m_settings;
};

void TstOwnServer::initTestCase()
{
    QVERIFY(TestSupport::makeOwnServerProgramDir(&m_settings));
    QCOMPARE(m_settings.dbuser, QStringLiteral("quarn"));
}

void TstOwnServer::cleanup()
{
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
    QVERIFY(m_settings.save());
}

void TstOwnServer::killedServerComesBack()
{
    DbServerProcess server;
    QCOMPARE(server.start(m_settings.setupPort()), DbServerProcess::StartResult::Started);
    QVERIFY(server.waitForReady(TestSupport::kServerStartMs));
    QVERIFY(server.repairAccount(m_settings));
    DbConnection connection;
    QVERIFY2(connection.connect(), qPrintable(connection.errorText()));
    QVERIFY(adminExec("CREATE TABLE IF NOT EXISTS kill_test (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB"));
    QVERIFY(exec("DELETE FROM kill_test"));
    QVERIFY(exec("INSERT INTO kill_test (id) VALUES (1)"));
    ScratchRow row;
    QVERIFY(row.load(1));

    QWidget window;
    auto* list = new QSqlTableModel(&window);
    list->setTable(QStringLiteral("kill_test"));
    QVERIFY(list->select());
    list->setHeaderData(0, Qt::Horizontal, QStringLiteral("编号"));
    // A list that was never read (the lines while no order is chosen) stays so.
    auto* unread = new QSqlTableModel(&window);
    unread->setTable(QStringLiteral("kill_test"));
    list->setFilter(QStringLiteral("id < 100"));
    ConnectionWatch watch(&server);
    watch.setInterval(50);
    // A list the user opens while the server is away reads nothing, and must not stay empty; a save
    // meanwhile says that the server can't be reached and what to do.
    bool readDuringOutage = true;
    bool savedDuringOutage = true;
    QString saveMessage;
    Record::SaveError saveError = Record::NoError;
    connect(&watch, &ConnectionWatch::connectionLost, list, [&] {
        readDuringOutage = list->select();
        row.v = QStringLiteral("断线时");
        savedDuringOutage = row.save();
        saveError = row.saveError();
        saveMessage = row.saveErrorText();
    });
    ConnectionNotice notice(&watch, &window);
    // The list's view hides a column, as the lists hide their ids.
    auto* view = new QTableView(&window);
    view->setModel(list);
    view->hideColumn(1);
    window.show();
    watch.check();
    // The user works in a modal form when the server goes.
    QDialog form(&window);
    form.setModal(true);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy lost(&watch, &ConnectionWatch::connectionLost);
    QSignalSpy restored(&watch, &ConnectionWatch::connectionRestored);

    const qint64 pid = serverPid();
    QVERIFY(pid > 0);
    ::kill(pid_t(pid), SIGKILL);

    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 30000);
    QVERIFY2(lost.at(0).at(0).toString().contains("连接中断"), qPrintable(lost.at(0).at(0).toString()));
    QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 90000);
    // The user was told, without a modal dialog in the way and over the form, and the lists read their
    // rows again.
    QVERIFY(notice.dialog() && notice.dialog()->isVisible() && !notice.dialog()->isModal());
    QCOMPARE(notice.dialog()->parentWidget(), &form);
    QVERIFY(!savedDuringOutage);
    QCOMPARE(saveError, Record::DatabaseError);
    QVERIFY2(saveMessage.contains("无法连接到办公室的数据库服务器") && saveMessage.contains("在那台电脑上启动本程序"),
        qPrintable(saveMessage));
    QVERIFY(notice.dialog()->findChildren<QLabel*>().size() > 0);
    QVERIFY(!readDuringOutage);
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->data(list->index(0, 0)).toInt(), 1);
    QCOMPARE(list->headerData(0, Qt::Horizontal).toString(), QStringLiteral("编号"));
    QCOMPARE(list->headerData(1, Qt::Horizontal).toString(), QStringLiteral("v"));
    QVERIFY(view->isColumnHidden(1));
    QVERIFY(!view->isColumnHidden(0));
    QCOMPARE(list->filter(), QStringLiteral("id < 100"));
    QCOMPARE(unread->rowCount(), 0);
    QVERIFY(server.isRunning());
    QVERIFY(serverPid() != pid);
    // The next action works and nothing committed was lost.
    QVERIFY(exec("INSERT INTO kill_test (id) VALUES (2)"));
    QCOMPARE(count("kill_test"), 2);
    QCOMPARE(lost.count(), 1);
    server.stop();
}

void TstOwnServer::secondCopyOnTheSameFolder()
{
    DbServerProcess first;
    QCOMPARE(first.start(m_settings.setupPort()), DbServerProcess::StartResult::Started);
    QVERIFY(first.waitForReady(TestSupport::kServerStartMs));
    {
        // A second copy of the program says that it shares the first one's server.
        LoginDlg dlg;
        QVERIFY(dlg.server()->isShared());
        QVERIFY2(dlg.findChild<QLabel*>("lInfo")->text().contains("另一个副本"),
            qPrintable(dlg.findChild<QLabel*>("lInfo")->text()));
    }
    QVERIFY(first.waitForReady(5000));

    DbServerProcess second;
    QCOMPARE(second.start(m_settings.setupPort()), DbServerProcess::StartResult::Shared);
    QVERIFY(second.waitForReady(5000));
    QVERIFY(second.repairAccount(m_settings));
    DbConnection connection;
    QVERIFY2(connection.connect(), qPrintable(connection.errorText()));
    QVERIFY(adminExec("CREATE TABLE IF NOT EXISTS shared_test (id INT PRIMARY KEY) ENGINE=InnoDB"));
    QVERIFY(exec("DELETE FROM shared_test"));
    QVERIFY(exec("INSERT INTO shared_test VALUES (1)"));
    ConnectionWatch watch(&second);
    watch.setInterval(50);
    QSignalSpy restored(&watch, &ConnectionWatch::connectionRestored);

    // The first copy quits: the second one survives it with a server of its own on the same data.
    first.stop();
    QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 90000);
    QVERIFY(second.isRunning());
    QVERIFY(exec("INSERT INTO shared_test VALUES (2)"));
    QCOMPARE(count("shared_test"), 2);
    second.stop();
}

// Two copies of the program started on one folder at the same moment: one runs the server, the other
// shares it and says so; there is never a second server on the same data.
void TstOwnServer::twoCopiesStartingTogether()
{
    const int port = m_settings.setupPort();
    // It talks with this copy over its input and output.
    QProcess& copy = *TestSupport::startWorkstations(1, QLatin1String(kCopyVariable),
        { { QLatin1String(kFolderVariable), programDir() }, { QLatin1String(kPortVariable), QString::number(port) } },
        this, QProcess::ForwardedErrorChannel)
                          .constFirst();
    QVERIFY(copy.waitForReadyRead(60000));
    QCOMPARE(copy.readLine().trimmed(), QByteArray("ready"));

    DbServerProcess here;
    copy.write("go\n");
    QVERIFY(copy.waitForBytesWritten(10000));
    const DbServerProcess::StartResult mine = here.start(port);
    QVERIFY(here.waitForReady(TestSupport::kServerStartMs));
    QTRY_VERIFY_WITH_TIMEOUT(copy.canReadLine(), TestSupport::kServerStartMs);
    const auto theirs = DbServerProcess::StartResult(copy.readLine().trimmed().toInt());
    QVERIFY2((mine == DbServerProcess::StartResult::Started && theirs == DbServerProcess::StartResult::Shared)
            || (mine == DbServerProcess::StartResult::Shared && theirs == DbServerProcess::StartResult::Started),
        qPrintable(QStringLiteral("this copy %1, the other %2").arg(int(mine)).arg(int(theirs))));
    QCOMPARE(here.isShared(), mine == DbServerProcess::StartResult::Shared);
    QCOMPARE(serversOn(programDir() + QStringLiteral("/server")), 1);

    copy.closeWriteChannel();
    QVERIFY(copy.waitForFinished(60000));
    QCOMPARE(copy.exitCode(), 0);
    here.stop();
    QTRY_COMPARE_WITH_TIMEOUT(serversOn(programDir() + QStringLiteral("/server")), 0, 60000);
}

// The program's account can't change a table; restores and upgrades on the server's workstation
// still work, as its administrator.
void TstOwnServer::schemaWorkRunsAsTheAdministrator()
{
    DbServerProcess server;
    QCOMPARE(server.start(m_settings.setupPort()), DbServerProcess::StartResult::Started);
    QVERIFY(server.waitForReady(TestSupport::kServerStartMs));
    QVERIFY(server.repairAccount(m_settings));
    DbConnection connection;
    QVERIFY2(connection.connect(), qPrintable(connection.errorText()));
    QVERIFY(!exec("ALTER TABLE `customer` ADD `x` INT"));
    QVERIFY(!exec("DROP TABLE `door_ext`"));

    // The server takes a backup's statement of the largest row the program stores in one packet.
    QSqlQuery packet;
    QVERIFY(packet.exec("SELECT @@global.max_allowed_packet") && packet.next());
    QCOMPARE(packet.value(0).toLongLong(), FileLimit::PacketBytes);

    // A restore takes only the program's own tables: what other cases here made for themselves goes first.
    QVERIFY(adminExec("DROP TABLE IF EXISTS `kill_test`, `shared_test`"));
    QVERIFY(exec("DELETE FROM `customer` WHERE `name` = '还原前'"));
    QVERIFY(exec("INSERT INTO `customer` (`name`) VALUES ('还原前')"));
    QTemporaryDir dir;
    const QString file = dir.filePath("before.sql");
    QVERIFY2(connection.backup(file), qPrintable(connection.errorText()));
    QVERIFY(exec("UPDATE `customer` SET `name` = '还原后' WHERE `name` = '还原前'"));
    QVERIFY2(connection.recover(file), qPrintable(connection.errorText()));
    QSqlQuery q;
    QVERIFY(q.exec("SELECT COUNT(*) FROM `customer` WHERE `name` = '还原前'") && q.next());
    QCOMPARE(q.value(0).toInt(), 1);

    // An older database: the upgrade adds what is missing, though the account could not.
    QVERIFY(adminExec("ALTER TABLE `door_ext` DROP COLUMN `color`"));
    QVERIFY(exec("DELETE FROM `parameter` WHERE `pname` = 'upgrade_database_v'"));
    QVERIFY(upgradeDatabaseIfOld());
    QCOMPARE(databaseSchemaVersion(), CurrentSchemaVersion);
    QVERIFY(q.exec("SELECT `color` FROM `door_ext` LIMIT 1"));
    server.stop();
}

// Settings made afresh for an empty file keep the port this folder's server runs on: the other
// workstations connect there.
// A restore whose program was killed leaves its loading account, its loading database and an option file
// with a password; the next start of the server's workstation removes all three.
void TstOwnServer::killedRestoreIsCleanedUpAtTheNextStart()
{
    DbServerProcess server;
    QCOMPARE(server.start(m_settings.setupPort()), DbServerProcess::StartResult::Started);
    QVERIFY(server.waitForReady(TestSupport::kServerStartMs));
    const QString database = m_settings.database;
    const QString loader = QStringLiteral("quarn_load_") + database;
    QVERIFY(adminExec(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'known'").arg(loader)));
    QVERIFY(adminExec(QStringLiteral("CREATE DATABASE `%1_restore`").arg(database)));
    QProcess gone;
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForStarted(30000));
    const qint64 dead = gone.processId();
    QVERIFY(gone.waitForFinished(30000));
    const QString folder = QDir::temp().filePath(QStringLiteral("quarn-client-%1-AbCdEf").arg(dead));
    QVERIFY(QDir().mkpath(folder));
    QFile options(folder + QStringLiteral("/client.cnf"));
    QVERIFY(options.open(QIODevice::WriteOnly));
    options.write("[client]\npassword=known\n");
    options.close();

    DbConnection::cleanUpRestore(database);
    AdminConnection admin(QStringLiteral("quarn"));
    QSqlQuery q(admin.database());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = '%1'").arg(loader)) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QVERIFY(q.exec(QStringLiteral("SHOW DATABASES LIKE '%1\\_restore'").arg(database)));
    QVERIFY(!q.next());
    QVERIFY(!QFileInfo::exists(folder));
    server.stop();
}

void TstOwnServer::emptySettingsKeepTheRunningPort()
{
    DbServerProcess server;
    QCOMPARE(server.start(m_settings.setupPort()), DbServerProcess::StartResult::Started);
    QVERIFY(server.waitForReady(TestSupport::kServerStartMs));
    QVERIFY(server.port() != DbConfig::defaultPort());
    writeRaw(QByteArray());
    DbConfig fresh;
    QString notice;
    QVERIFY(fresh.loadChecked(&notice));
    QVERIFY2(notice.contains("已损坏"), qPrintable(notice));
    QCOMPARE(fresh.setupPort.value, server.port());
    QCOMPARE(fresh.port, server.port());
    server.stop();
}

void TstOwnServer::portHeldBySomeoneElse()
{
    const int port = m_settings.setupPort();
    {
        // Another program listens on our port: nothing is started, and the user is told which port.
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, quint16(port)));
        LoginDlg dlg;
        QVERIFY(!dlg.server()->isServing());
        const QString info = dlg.findChild<QLabel*>("lInfo")->text();
        QVERIFY2(info.contains(QString::number(port)) && info.contains("F11"), qPrintable(info));
        QCOMPARE(TestSupport::loginTitle(dlg), QStringLiteral("数据库错误"));
        QVERIFY(DialogAnswer::lastText().contains(QString::number(port)));
        QVERIFY(!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
    }

    // Whose data a server serves tells ours from another installation's.
    DbServerProcess server;
    QCOMPARE(server.start(port), DbServerProcess::StartResult::Started);
    QVERIFY(server.waitForReady(TestSupport::kServerStartMs));
    QVERIFY(server.repairAccount(m_settings));
    QVERIFY(DbConnection().connect());
    QVERIFY(server.serves(QSqlDatabase::database()));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QMYSQL", "other_installation");
        other.setHostName(TestDb::host());
        other.setPort(TestDb::port());
        other.setUserName(TestDb::user());
        other.setPassword(TestDb::password());
        QVERIFY2(other.open(), qPrintable(other.lastError().text()));
        QVERIFY(!server.serves(other));
        other.close();
    }
    QSqlDatabase::removeDatabase("other_installation");
    server.stop();
}

void TstOwnServer::settingsPutRight_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<bool>("keptAside");
    const QByteArray valid = "<!DOCTYPE server><serverinfo><basicinfo ip=\"127.0.0.1\" port=\"%P\" database=\"quarn\" "
                             "dbuser=\"quarn\" dbpwd=\"no-longer-right\" dbdriver=\"QMYSQL\" serverName=\"本机\" "
                             "setupPort=\"%S\"/></serverinfo>\n";
    QTest::newRow("not XML") << QByteArray("<serverinfo><basicinfo ip=\"127.0.0.1\" port=") << "已损坏" << true;
    QTest::newRow("connection port 70000") << QByteArray(valid).replace("%P", "70000") << "已改用端口" << false;
    QTest::newRow("negative port") << QByteArray(valid).replace("%P", "-5") << "已改用端口" << false;
    QTest::newRow("listen port 70000") << QByteArray(valid).replace("%S", "70000") << "已改用端口" << false;
    // A file that reads well but holds nothing: working defaults, not a blank address.
    QTest::newRow("empty but well formed")
        << QByteArray("<!DOCTYPE server><serverinfo><basicinfo/></serverinfo>\n") << "缺少部分设置" << false;
    // "localhost" is this workstation's own server on its port, not the system's default socket.
    QTest::newRow("localhost") << QByteArray(valid).replace("127.0.0.1", "localhost") << QString() << false;
    // The password no longer matches the program's account: the account is put right at start.
    QTest::newRow("stale password") << QByteArray(valid) << QString() << false;
}

void TstOwnServer::settingsPutRight()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, notice);
    QFETCH(bool, keptAside);
    const QByteArray port = QByteArray::number(m_settings.setupPort());
    writeRaw(file.replace("%P", port).replace("%S", port));
    QFile::remove(programDir() + "/server.cfg.dll.bad");
    {
        LoginDlg dlg;
        const QString info = dlg.findChild<QLabel*>("lInfo")->text();
        if (notice.isEmpty())
            QVERIFY2(info.isEmpty(), qPrintable(info));
        else
            QVERIFY2(info.contains(notice), qPrintable(info));
        QCOMPARE(QFileInfo::exists(programDir() + "/server.cfg.dll.bad"), keptAside);
        DbConfig now;
        QVERIFY(now.load());
        QVERIFY(DbConfig::isValidPort(now.port));
        QVERIFY(DbConfig::isValidPort(now.setupPort.value));
        // The login reaches the database: only the made-up account is refused.
        QVERIFY(dlg.server()->waitForReady(TestSupport::kServerStartMs));
        QCOMPARE(TestSupport::loginTitle(dlg), QStringLiteral("登录错误"));
        QVERIFY(QSqlDatabase::database().isOpen());
        // The program's account holds no privilege on the server as a whole.
        QSqlQuery grants;
        QVERIFY(grants.exec("SHOW GRANTS"));
        while (grants.next()) {
            const QString grant = grants.value(0).toString();
            QVERIFY2(!grant.contains("ON *.*") || grant.startsWith("GRANT USAGE ON *.*"), qPrintable(grant));
        }
    }
}

void TstOwnServer::listenPortKeyChecksThePort_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    // In the words the connection options and the fax server's port use.
    QTest::newRow("out of range") << "70000"
                                  << "“端口”只能是1到65535之间的整数:70000";
    QTest::newRow("no number") << "port"
                               << "“端口”只能是1到65535之间的整数:port";
    QTest::newRow("held") << "held"
                          << "已被其他程序占用";
}

void TstOwnServer::listenPortKeyChecksThePort()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost));
    if (typed == "held")
        typed = QString::number(holder.serverPort());
    LoginDlg dlg;
    QVERIFY(dlg.server()->waitForReady(TestSupport::kServerStartMs));
    const int before = dlg.server()->port();
    DialogAnswer::handleNext([typed](QWidget* input) {
        input->findChild<QLineEdit*>("leValue")->setText(typed);
        DialogAnswer::press(QStringLiteral("确定"));
        input->findChild<QAbstractButton*>("pbOk")->click();
    });
    QTest::keyClick(&dlg, Qt::Key_F11);
    QVERIFY2(DialogAnswer::lastText().contains(refusal), qPrintable(DialogAnswer::lastText()));
    // Nothing changed: the server listens where it did, and the settings say so.
    QCOMPARE(dlg.server()->port(), before);
    QVERIFY(dlg.server()->waitForReady(5000));
    DbConfig saved;
    QVERIFY(saved.load());
    QCOMPARE(int(saved.setupPort), before);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kCopyVariable)) {
        QCoreApplication app(argc, argv);
        return runCopy(qEnvironmentVariable(kFolderVariable), qEnvironmentVariableIntValue(kPortVariable));
    }
    QApplication app(argc, argv);
    TstOwnServer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ownserver.moc"
