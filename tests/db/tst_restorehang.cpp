#include "adminconnection.h"
#include "dbconfig.h"
#include "dbconnection.h"
#include "dbserverprocess.h"
#include "localsetting.h"
#include "logindlg.h"
#include "programdir.h"
#include "progressjob.h"
#include "restorecleanup.h"
#include "testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {
qint64 serverPid()
{
    QFile f(DbServerProcess::pidFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

QStringList adminStrings(const QString& sql, const QString& database = QStringLiteral("quarn"))
{
    AdminConnection admin(database);
    QSqlQuery q(admin.database());
    QStringList out;
    if (!admin.isOpen() || !q.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return { QStringLiteral("<failed>") };
    }
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    return out;
}

// Each table of the live database with its checksum: what a restore that did not happen leaves as it was.
QStringList checksums()
{
    AdminConnection admin(QStringLiteral("quarn"));
    QSqlQuery q(admin.database());
    QStringList tables;
    if (!admin.isOpen()
        || !q.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'quarn' "
                                  "ORDER BY TABLE_NAME")))
        return { QStringLiteral("<failed>") };
    while (q.next())
        tables << q.value(0).toString();
    QStringList out;
    for (const QString& table : tables) {
        QSqlQuery sum(admin.database());
        if (!sum.exec(QStringLiteral("CHECKSUM TABLE `%1`").arg(table)) || !sum.next())
            return { QStringLiteral("<failed>") };
        out << table + QLatin1Char('=') + sum.value(1).toString();
    }
    return out;
}

// What a restore of the live database makes beside it: its loading and old-table databases, its account.
QStringList restoreLeftovers()
{
    return adminStrings(QStringLiteral("SELECT SCHEMA_NAME, '' FROM information_schema.SCHEMATA WHERE SCHEMA_NAME IN "
                                       "('quarn_restore', 'quarn_previous') UNION ALL SELECT User, Host FROM "
                                       "mysql.user WHERE User = 'quarn_load_quarn'"));
}

// Whether the thread waits in the system for a socket of the server (its client library waits in poll).
bool waitsOnTheServer(pid_t thread)
{
    QFile f(QStringLiteral("/proc/self/task/%1/syscall").arg(thread));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const int call = f.readAll().split(' ').value(0).toInt();
    if (QSysInfo::currentCpuArchitecture() == QLatin1String("arm64"))
        return call == 73;
    return call == 7 || call == 271;
}

// Stops the server (the process, not killed) once a restore reports the progress at, or more; at below 0 is
// never reached by a report. stopped tells whether it is stopped.
void stopAtProgress(pid_t server, int at, int percent, std::atomic<bool>& stopped)
{
    if (!stopped && at >= 0 && percent >= at)
        stopped = ::kill(server, SIGSTOP) == 0;
}

// The test program run again as a program of its own: restores the backup into the folder's database, stops the
// server when the restore reports the progress given, presses 取消 once the restore waits for the server, and ends
// as soon as the restore has returned, whatever its cleanup still waits for. Says how it went on its output.
constexpr const char* kProgramVariable = "QUARN_RESTOREHANG_PROGRAM";

int runProgram(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    const int at = args.at(4).toInt();
    setProgramDir(args.at(1));
    const pid_t server = pid_t(args.at(3).toLongLong());
    DbConfig settings;
    settings.load();
    DbConnection connection(&settings);
    std::atomic<pid_t> worker { pid_t(::syscall(SYS_gettid)) };
    std::atomic<bool> stopped { false };
    std::atomic<bool> returned { false };
    QElapsedTimer sincePressed;
    std::thread presser([&] {
        while (!returned && (!stopped || !waitsOnTheServer(worker)))
            ::usleep(20000);
        if (returned)
            return;
        sincePressed.start();
        connection.cancelRecover();
    });
    const bool restored
        = connection.recover(args.at(2), [&](int percent) { stopAtProgress(server, at, percent, stopped); });
    returned = true;
    presser.join();
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 2;
    out.write(QByteArray::number(sincePressed.elapsed()) + "\n" + (restored ? "restored\n" : "")
        + connection.errorText().toUtf8() + "\n");
    return 0;
}

}

// A restore whose server stops answering (the process stopped, not killed) at any point: 取消 gives the window back
// within the program's own limits, the data is as it was once the server answers again, and nothing of the restore
// is left. And a restore that runs is left alone by a login's cleanup.
class TstRestoreHang : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void cancelWhileTheServerHangs_data();
    void cancelWhileTheServerHangs();
    void programEndedBeforeTheServerAnswers_data();
    void programEndedBeforeTheServerAnswers();
    void loginDuringARestoreLeavesItAlone();

private:
    // The folder's server, started with nothing of a restore on it, with the tables' checksums and its process,
    // which a test stops at a point of a restore: let go on when the test ends, however it ends.
    struct Server {
        DbServerProcess process;
        QStringList before;
        pid_t pid = 0;
        std::atomic<bool> stopped { false };
        ~Server()
        {
            if (pid > 0)
                ::kill(pid, SIGCONT);
        }
    };
    void startServer(Server& server);

    DbConfig m_settings;
    QString m_backup;
    QTemporaryDir m_dir;
};

void TstRestoreHang::initTestCase()
{
    QVERIFY(TestSupport::makeOwnServerProgramDir(&m_settings));
    DbServerProcess server;
    QCOMPARE(server.start(m_settings.setupPort()), DbServerProcess::StartResult::Started);
    QVERIFY(server.waitForReady(TestSupport::kServerStartMs));
    QVERIFY(server.repairAccount(m_settings));
    // Customers enough for the dump to send their rows in several statements, each of a megabyte: a restore
    // stopped in the middle of them has statements still to send.
    {
        AdminConnection admin(QStringLiteral("quarn"));
        QVERIFY(admin.isOpen());
        QSqlQuery q(admin.database());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO `customer` (`name`, `note`) SELECT CONCAT('客户', seq), "
                                      "REPEAT('备注', 400) FROM seq_1_to_2000")));
    }
    m_backup = m_dir.filePath(QStringLiteral("hang.bkz"));
    DbConnection connection(&m_settings);
    QVERIFY2(connection.backup(m_backup), qPrintable(connection.errorText()));
    // What a restore would change: a customer the backup does not have.
    AdminConnection admin(QStringLiteral("quarn"));
    QSqlQuery q(admin.database());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO `customer` (`name`) VALUES ('备份之后')")));
    server.stop();
}

void TstRestoreHang::startServer(Server& server)
{
    QCOMPARE(server.process.start(m_settings.setupPort()), DbServerProcess::StartResult::Started);
    QVERIFY(server.process.waitForReady(TestSupport::kServerStartMs));
    server.before = checksums();
    QVERIFY(!server.before.contains(QStringLiteral("<failed>")));
    QCOMPARE(restoreLeftovers(), QStringList());
    server.pid = pid_t(serverPid());
    QVERIFY(server.pid > 0);
}

void TstRestoreHang::cancelWhileTheServerHangs_data()
{
    // Where the server stops: before the restore begins, or at the progress the restore reports when it reaches the
    // step (the file read once; a table's rows half sent; all sent, the tables to be checked; about to swap).
    QTest::addColumn<int>("at");
    QTest::newRow("at the start") << -1;
    QTest::newRow("after the first reading") << 10;
    QTest::newRow("during the rows of a large table") << 40;
    QTest::newRow("while the tables are checked") << 90;
    QTest::newRow("at the swap") << 95;
}

void TstRestoreHang::cancelWhileTheServerHangs()
{
    QFETCH(int, at);
    Server server;
    startServer(server);
    if (QTest::currentTestFailed())
        return;
    const pid_t pid = server.pid;
    std::atomic<bool>& stopped = server.stopped;
    std::atomic<pid_t> worker { 0 };
    if (at < 0) {
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        stopped = true;
    }

    QWidget window;
    window.show();
    DbConnection connection(&m_settings);
    const auto work = [&](const ProgressReport& report) {
        worker = pid_t(::syscall(SYS_gettid));
        return connection.recover(m_backup, [&](int percent) {
            report(percent);
            stopAtProgress(pid, at, percent, stopped);
        });
    };
    // 取消 is pressed once the job waits for the stopped server.
    QElapsedTimer sincePressed;
    QTimer press;
    press.setInterval(20);
    QObject::connect(&press, &QTimer::timeout, &window, [&] {
        if (!stopped || worker == 0 || !waitsOnTheServer(worker))
            return;
        auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("progressJob"));
        QPushButton* button = dialog ? dialog->findChild<QPushButton*>() : nullptr;
        if (!button)
            return;
        press.stop();
        sincePressed.start();
        button->click();
    });
    press.start();
    const bool restored = runWithProgress(&window, QStringLiteral("正在还原数据..."), work, Qt::ApplicationModal,
        [&connection] { connection.cancelRecover(); });
    const qint64 waited = sincePressed.isValid() ? sincePressed.elapsed() : -1;
    qInfo("取消 %s: the window was back %lld ms after the press", QTest::currentDataTag(), waited);
    QVERIFY(sincePressed.isValid());
    QVERIFY(!restored);
    QVERIFY2(connection.recoverCancelled(), qPrintable(connection.errorText()));
    QVERIFY2(connection.errorText().contains("数据库保持原样"), qPrintable(connection.errorText()));
    QVERIFY(!window.findChild<QProgressDialog*>(QStringLiteral("progressJob")));

    QCOMPARE(::kill(pid, SIGCONT), 0);
    stopped = false;
    // Once the server answers again, the restore's cleanup takes away what it made, and the data is as it was.
    QTRY_VERIFY_WITH_TIMEOUT(!RestoreCleanup::pending(), 120000);
    QCOMPARE(checksums(), server.before);
    QCOMPARE(restoreLeftovers(), QStringList());
    // The next login finds nothing to take away, and a restore after it works.
    QVERIFY(DbConnection::cleanUpRestore(m_settings.database));
    QCOMPARE(checksums(), server.before);
    QCOMPARE(restoreLeftovers(), QStringList());
    server.process.stop();
}

// The program ends after 取消 while the server still does not answer: it ends at once, and the next login on the
// server's computer takes away what the restore left once the server answers again, and puts the old tables back
// when the server made the swap it had been sent after all.
void TstRestoreHang::programEndedBeforeTheServerAnswers_data()
{
    QTest::addColumn<int>("at");
    QTest::newRow("during the rows of a large table") << 40;
    QTest::newRow("at the swap") << 95;
}

void TstRestoreHang::programEndedBeforeTheServerAnswers()
{
    QFETCH(int, at);
    Server server;
    startServer(server);
    if (QTest::currentTestFailed())
        return;
    const pid_t pid = server.pid;

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kProgramVariable), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(
        QCoreApplication::applicationFilePath(), { programDir(), m_backup, QString::number(pid), QString::number(at) });
    QVERIFY(program.waitForFinished(240000));
    QCOMPARE(program.exitCode(), 0);
    const QStringList said = QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'));
    qInfo("取消 %s, the program ending after it: the restore returned %s ms after the press", QTest::currentDataTag(),
        qPrintable(said.value(0)));
    QVERIFY2(said.value(1).contains(QStringLiteral("还原已取消")), qPrintable(said.join(QLatin1Char('\n'))));

    QCOMPARE(::kill(pid, SIGCONT), 0);
    // The restore's sessions end once the server answers; until they have, a login finds a restore running.
    QTRY_VERIFY_WITH_TIMEOUT(DbConnection::cleanUpRestore(m_settings.database), 60000);
    QCOMPARE(restoreLeftovers(), QStringList());
    QCOMPARE(checksums(), server.before);
    server.process.stop();
}

// A login on the server's computer while a restore runs: its cleanup leaves the restore's loading database and
// account alone, and the login is refused saying that a restore runs. Once the restore has ended, a login works.
void TstRestoreHang::loginDuringARestoreLeavesItAlone()
{
    LoginDlg dlg;
    QVERIFY(dlg.server()->waitForReady(TestSupport::kServerStartMs));
    QWidget window;
    window.show();
    DbConnection connection(&m_settings);
    bool asked = false;
    bool cleaned = true;
    QString title;
    QString text;
    QStringList during;
    const auto work = [&](const ProgressReport& report) {
        return connection.recover(m_backup, [&](int percent) {
            report(percent);
            if (asked || percent < 40)
                return;
            asked = true;
            cleaned = DbConnection::cleanUpRestore(m_settings.database);
            QMetaObject::invokeMethod(
                &dlg,
                [&] {
                    title = TestSupport::loginTitle(dlg);
                    text = DialogAnswer::lastText();
                },
                Qt::BlockingQueuedConnection);
            during = restoreLeftovers();
        });
    };
    const bool restored = runWithProgress(&window, QStringLiteral("正在还原数据..."), work, Qt::ApplicationModal);
    QVERIFY(asked);
    QVERIFY(!cleaned);
    QCOMPARE(title, QStringLiteral("提示"));
    QVERIFY2(text.contains(QStringLiteral("正在还原数据")), qPrintable(text));
    QCOMPARE(during, (QStringList { QStringLiteral("quarn_restore|"), QStringLiteral("quarn_load_quarn|localhost") }));
    QVERIFY2(restored, qPrintable(connection.errorText()));
    QCOMPARE(restoreLeftovers(), QStringList());
    // The restore has ended: the login goes on to the account (which does not exist).
    QCOMPARE(TestSupport::loginTitle(dlg), QStringLiteral("登录错误"));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kProgramVariable))
        return runProgram(argc, argv);
    QApplication app(argc, argv);
    TstRestoreHang test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_restorehang.moc"
