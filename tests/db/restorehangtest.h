#pragma once

#include "adminconnection.h"
#include "dbconfig.h"
#include "dbconnection.h"
#include "dbserverprocess.h"
#include "dbtools.h"
#include "dbupgrade.h"
#include "localsetting.h"
#include "logindlg.h"
#include "programdir.h"
#include "progressjob.h"
#include "recordsql.h"
#include "restorecleanup.h"
#include "testsupport.h"
#include "transactionguard.h"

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
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace RestoreHangTest {
inline qint64 serverPid()
{
    QFile f(DbServerProcess::pidFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

inline QStringList adminStrings(const QString& sql, const QString& database = QStringLiteral("quarn"))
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
inline QStringList checksums()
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
inline QStringList restoreLeftovers()
{
    return adminStrings(QStringLiteral("SELECT SCHEMA_NAME, '' FROM information_schema.SCHEMATA WHERE SCHEMA_NAME IN "
                                       "('quarn_restore', 'quarn_previous') UNION ALL SELECT User, Host FROM "
                                       "mysql.user WHERE User = 'quarn_load_quarn'"));
}

// Another workstation saves a customer of that name, through the road of every save: false while a restore's session
// runs (its save is refused then) or the server does not answer.
inline bool saveAsAnotherStation(const QString& name)
{
    AdminConnection station(QStringLiteral("quarn"));
    TransactionGuard guard(station.database());
    return station.isOpen() && guard.isActive()
        && RecordSql::exec(station.database(), QStringLiteral("INSERT INTO `customer` (`name`) VALUES (?)"), { name })
        && guard.commit();
}

// How many customers have that name; -1 when it can't be asked.
inline int customersNamed(const QString& name)
{
    AdminConnection admin(QStringLiteral("quarn"));
    QSqlQuery q(admin.database());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM `customer` WHERE `name` = ?"));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

inline bool removeCustomer(const QString& name)
{
    AdminConnection admin(QStringLiteral("quarn"));
    QSqlQuery q(admin.database());
    q.prepare(QStringLiteral("DELETE FROM `customer` WHERE `name` = ?"));
    q.addBindValue(name);
    return q.exec();
}

// Whether the thread waits in the system for a socket of the server (its client library waits in poll).
inline bool waitsOnTheServer(pid_t thread)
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
inline void stopAtProgress(pid_t server, int at, int percent, std::atomic<bool>& stopped)
{
    if (!stopped && at >= 0 && percent >= at)
        stopped = ::kill(server, SIGSTOP) == 0;
}

// The test program run again as a program of its own: restores the backup into the folder's database, stops the
// server when the restore reports the progress given, presses 取消 once the restore waits for the server, and ends
// as soon as the restore has returned, whatever its cleanup still waits for. Says how it went on its output.
inline constexpr const char* kProgramVariable = "QUARN_RESTOREHANG_PROGRAM";

// Given a phase as a fifth argument, the program stops the server as the restore enters that phase instead, and ends
// outright (kill -9) once the restore waits for the server there: nothing of it runs after that moment.
inline int runProgram(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    const int at = args.at(4).toInt();
    const int endAt = args.size() > 5 ? args.at(5).toInt() : -1;
    setProgramDir(args.at(1));
    const pid_t server = pid_t(args.at(3).toLongLong());
    DbConfig settings;
    settings.load();
    DbConnection connection(&settings);
    std::atomic<pid_t> worker { pid_t(::syscall(SYS_gettid)) };
    std::atomic<bool> stopped { false };
    std::atomic<bool> returned { false };
    connection.setPhaseReport([&](DbConnection::RestorePhase phase) {
        if (int(phase) == endAt)
            stopped = ::kill(server, SIGSTOP) == 0;
    });
    QElapsedTimer sincePressed;
    std::thread presser([&] {
        while (!returned && (!stopped || !waitsOnTheServer(worker)))
            ::usleep(20000);
        if (returned)
            return;
        if (endAt >= 0)
            ::raise(SIGKILL);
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

} // namespace RestoreHangTest

using namespace RestoreHangTest;

// The fixture of the tests of a restore whose server stops answering, is killed, or whose program ends: a program
// folder with its own server, backups of its database, and the rows of each case.
class RestoreHangFixture {
public:
    // The program folder with its server, the backups and what their restores leave; the server stopped.
    void prepare();
    void cancelWhileTheServerHangs_data();
    void cancelWhileTheServerHangs();
    void cancelWhileTheFileIsRead();
    void programEndedBeforeTheServerAnswers_data();
    void programEndedBeforeTheServerAnswers();
    void loginDuringARestoreLeavesItAlone();
    void saveDuringALoginsCleanupGoesThrough();
    void swapSentToAStoppedServer_data();
    void swapSentToAStoppedServer();
    // The rows of every phase left in those ways.
    void everyPhaseEveryWayOut_data(const QStringList& ways);
    void everyPhaseEveryWayOut();

protected:
    // The folder's server, started with nothing of a restore on it, with the tables' checksums and its process,
    // which a test stops at a point of a restore: let go on when the test ends, however it ends.
    static inline int marks = 0;
    struct Server {
        DbServerProcess process;
        QStringList before;
        const QString mark = QStringLiteral("之前 %1").arg(++marks);
        pid_t pid = 0;
        std::atomic<bool> stopped { false };
        ~Server()
        {
            if (pid > 0)
                ::kill(pid, SIGCONT);
        }
    };
    void startServer(Server& server);
    void settle(Server& server, const QStringList& restored, bool* old);

    DbConfig m_settings;
    QString m_backup;
    // The same backup with the schema version before today's: its restore runs the upgrade.
    QString m_older;
    // The tables' checksums once m_older is restored, and once m_backup is.
    QStringList m_restored;
    QStringList m_restoredBackup;
    QTemporaryDir m_dir;
};

inline void RestoreHangFixture::prepare()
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
    {
        QFile file(m_backup);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        const QByteArray row = "'upgrade_database_v','" + QByteArray::number(CurrentSchemaVersion) + "'";
        QCOMPARE(text.count(row), 1);
        text.replace(row, "'upgrade_database_v','" + QByteArray::number(CurrentSchemaVersion - 1) + "'");
        m_older = m_dir.filePath(QStringLiteral("older.bkz"));
        QFile older(m_older);
        QVERIFY(older.open(QIODevice::WriteOnly) && older.write(text) == text.size());
    }
    QVERIFY2(connection.recover(m_backup), qPrintable(connection.errorText()));
    m_restoredBackup = checksums();
    QVERIFY2(connection.recover(m_older), qPrintable(connection.errorText()));
    m_restored = checksums();
    // What a restore would change: a customer the backup does not have.
    AdminConnection admin(QStringLiteral("quarn"));
    QSqlQuery q(admin.database());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO `customer` (`name`) VALUES ('备份之后')")));
    server.stop();
}

inline void RestoreHangFixture::startServer(Server& server)
{
    QCOMPARE(server.process.start(m_settings.setupPort()), DbServerProcess::StartResult::Started);
    QVERIFY(server.process.waitForReady(TestSupport::kServerStartMs));
    // A customer of this test alone: the old data differs from any restored data, whatever an earlier test left.
    QVERIFY(saveAsAnotherStation(server.mark));
    server.before = checksums();
    QVERIFY(!server.before.contains(QStringLiteral("<failed>")));
    QCOMPARE(restoreLeftovers(), QStringList());
    server.pid = pid_t(serverPid());
    QVERIFY(server.pid > 0);
}

// Once the server answers again after a restore left it: another workstation saves as soon as the restore's session
// has ended (until then its save is refused, saying that a restore runs), then the program's own cleanup and the next
// login's run. The data is then the old (old set) or the restored (whose checksums are given), whole, with what was
// saved in it.
inline void RestoreHangFixture::settle(Server& server, const QStringList& restored, bool* old)
{
    const QString saved = QStringLiteral("之后 ") + server.mark;
    bool done = false;
    QTRY_VERIFY_WITH_TIMEOUT(done || (done = saveAsAnotherStation(saved)), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(!RestoreCleanup::pending(), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(DbConnection::cleanUpRestore(m_settings.database), 60000);
    QCOMPARE(restoreLeftovers(), QStringList());
    QCOMPARE(customersNamed(saved), 1);
    *old = customersNamed(server.mark) == 1;
    qInfo("%s: ends with the %s data", QTest::currentDataTag(), *old ? "old" : "restored");
    QVERIFY(removeCustomer(saved));
    QCOMPARE(checksums(), *old ? server.before : restored);
}

inline void RestoreHangFixture::cancelWhileTheServerHangs_data()
{
    // Where the server stops: before the restore begins, or at the progress the restore reports when it reaches the
    // step (the file read once; a table's rows half sent; all sent, the tables to be checked; about to swap).
    QTest::addColumn<int>("at");
    QTest::newRow("at the start") << -1;
    QTest::newRow("after the first reading") << 10;
    QTest::newRow("during the rows of a large table") << 40;
    QTest::newRow("while the tables are checked") << 90;
}

inline void RestoreHangFixture::cancelWhileTheServerHangs()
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

// The server stops while the restore reads the file's first statements (it sends the server nothing then), and 取消
// is pressed there: the window comes back while the server still does not answer, saying that the data stayed as it
// was. Once the server answers again, the restore's lock is free (another workstation saves), nothing of the restore
// is left and the data is the old.
inline void RestoreHangFixture::cancelWhileTheFileIsRead()
{
    Server server;
    startServer(server);
    if (QTest::currentTestFailed())
        return;
    const pid_t pid = server.pid;
    QWidget window;
    window.show();
    DbConnection connection(&m_settings);
    std::atomic<int> phase { -1 };
    connection.setPhaseReport([&](DbConnection::RestorePhase now) { phase = int(now); });
    bool pressed = false;
    int pressedIn = -1;
    QElapsedTimer sincePressed;
    const auto work = [&](const ProgressReport& report) {
        return connection.recover(m_backup, [&](int percent) {
            report(percent);
            if (pressed || server.stopped)
                return;
            // The first report comes as the first statements of the file have been read.
            pressedIn = phase;
            server.stopped = ::kill(pid, SIGSTOP) == 0;
            QMetaObject::invokeMethod(
                &window,
                [&] {
                    auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("progressJob"));
                    QPushButton* button = dialog ? dialog->findChild<QPushButton*>() : nullptr;
                    if (!button)
                        return;
                    sincePressed.start();
                    button->click();
                    pressed = true;
                },
                Qt::BlockingQueuedConnection);
        });
    };
    // A window that is not back in time lets the server go on, so that the test ends (and fails) rather than wait
    // for the connection's own limit.
    const int bound = 60000;
    std::mutex lock;
    std::condition_variable ended;
    bool returned = false;
    bool resumed = false;
    std::thread guard([&] {
        std::unique_lock<std::mutex> hold(lock);
        if (!ended.wait_for(hold, std::chrono::milliseconds(bound), [&] { return returned; }))
            resumed = ::kill(pid, SIGCONT) == 0;
    });
    const bool restored = runWithProgress(&window, QStringLiteral("正在还原数据..."), work, Qt::ApplicationModal,
        [&connection] { connection.cancelRecover(); });
    const qint64 waited = sincePressed.isValid() ? sincePressed.elapsed() : -1;
    {
        std::lock_guard<std::mutex> hold(lock);
        returned = true;
    }
    ended.notify_all();
    guard.join();
    qInfo("取消 while the file is read: the window was back %lld ms after the press", waited);
    QVERIFY(server.stopped);
    QVERIFY(pressed);
    QCOMPARE(pressedIn, int(DbConnection::RestorePhase::Judge));
    QVERIFY2(!resumed && waited < bound,
        qPrintable(QStringLiteral("the window came back %1 ms after 取消, once the server went on").arg(waited)));
    QVERIFY(!restored);
    QVERIFY2(connection.recoverCancelled(), qPrintable(connection.errorText()));
    QCOMPARE(connection.errorText(), QStringLiteral("还原已取消，数据库保持原样。"));

    QCOMPARE(::kill(pid, SIGCONT), 0);
    server.stopped = false;
    bool old = false;
    settle(server, m_restoredBackup, &old);
    QVERIFY(old);
    server.process.stop();
}

// The program ends after 取消 while the server still does not answer: it ends at once, and the next login on the
// server's computer takes away what the restore left once the server answers again, and puts the old tables back
// when the server made the swap it had been sent after all.
inline void RestoreHangFixture::programEndedBeforeTheServerAnswers_data()
{
    QTest::addColumn<int>("at");
    QTest::newRow("during the rows of a large table") << 40;
}

inline void RestoreHangFixture::programEndedBeforeTheServerAnswers()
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
inline void RestoreHangFixture::loginDuringARestoreLeavesItAlone()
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

// A login on the server's computer takes away what a killed restore left, holding the restore's lock while it works:
// it replaces no data, so what another workstation saves meanwhile, in a transaction or alone, goes through.
inline void RestoreHangFixture::saveDuringALoginsCleanupGoesThrough()
{
    Server server;
    startServer(server);
    if (QTest::currentTestFailed())
        return;
    // What a killed restore left: its loading database, with a table another session holds, which the cleanup's
    // drop waits for while it holds the restore's lock.
    AdminConnection holder(QStringLiteral("quarn"));
    QSqlQuery hold(holder.database());
    const QString staging = RestoreCleanup::stagingDatabase(QStringLiteral("quarn"));
    QVERIFY(hold.exec(QStringLiteral("CREATE DATABASE `%1`").arg(staging)));
    QVERIFY(hold.exec(QStringLiteral("CREATE TABLE `%1`.`left` (`id` INT)").arg(staging)));
    QVERIFY(hold.exec(QStringLiteral("LOCK TABLES `%1`.`left` READ").arg(staging)));
    std::atomic<bool> cleaned { false };
    std::thread login([&cleaned, this] { cleaned = DbConnection::cleanUpRestore(m_settings.database); });
    const auto joinLogin = qScopeGuard([&] {
        hold.exec(QStringLiteral("UNLOCK TABLES"));
        login.join();
    });
    const QString lockHeld
        = QStringLiteral("SELECT IS_USED_LOCK('%1') IS NOT NULL, 0").arg(restoreLockName(QStringLiteral("quarn")));
    QTRY_COMPARE_WITH_TIMEOUT(adminStrings(lockHeld), QStringList { QStringLiteral("1|0") }, 60000);
    QVERIFY(saveAsAnotherStation(QStringLiteral("清理时")));
    {
        AdminConnection station(QStringLiteral("quarn"));
        QVERIFY(RecordSql::exec(station.database(), QStringLiteral("UPDATE `customer` SET `note` = ? WHERE `name` = ?"),
            { QStringLiteral("单独"), server.mark }));
    }
    // Both saves came while the cleanup held the lock.
    QCOMPARE(adminStrings(lockHeld), QStringList { QStringLiteral("1|0") });
    QCOMPARE(customersNamed(QStringLiteral("清理时")), 1);
    QCOMPARE(adminStrings(QStringLiteral("SELECT `note`, 0 FROM `customer` WHERE `name` = '%1'").arg(server.mark)),
        QStringList { QStringLiteral("单独|0") });
    QVERIFY(hold.exec(QStringLiteral("UNLOCK TABLES")));
    QTRY_VERIFY_WITH_TIMEOUT(cleaned, 60000);
    QCOMPARE(restoreLeftovers(), QStringList());
    removeCustomer(QStringLiteral("清理时"));
    server.process.stop();
}

// The server stops exactly as the swap is sent, and 取消 is pressed: the program can't know whether the server made
// the swap, and says so, not that the data stayed as it was. The server goes on: whatever it did stands, and what
// another workstation saves from then on is kept, by the program's own cleanup and by the next login's, whether the
// program goes on or ends after 取消.
inline void RestoreHangFixture::swapSentToAStoppedServer_data()
{
    QTest::addColumn<bool>("programEnds");
    QTest::newRow("the program goes on") << false;
    QTest::newRow("the program ends after 取消") << true;
}

inline void RestoreHangFixture::swapSentToAStoppedServer()
{
    QFETCH(bool, programEnds);
    Server server;
    startServer(server);
    if (QTest::currentTestFailed())
        return;
    const pid_t pid = server.pid;
    // The last report before the swap is sent.
    const int at = 95;
    QString text;
    bool cancelled = false;
    if (programEnds) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kProgramVariable), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(),
            { programDir(), m_backup, QString::number(pid), QString::number(at) });
        QVERIFY(program.waitForFinished(240000));
        QCOMPARE(program.exitCode(), 0);
        text = QString::fromUtf8(program.readAllStandardOutput()).section(QLatin1Char('\n'), 1);
    } else {
        std::atomic<bool>& stopped = server.stopped;
        std::atomic<pid_t> worker { 0 };
        DbConnection connection(&m_settings);
        std::thread presser([&] {
            while (!stopped || worker == 0 || !waitsOnTheServer(worker))
                ::usleep(20000);
            connection.cancelRecover();
        });
        worker = pid_t(::syscall(SYS_gettid));
        QVERIFY(!connection.recover(m_backup, [&](int percent) { stopAtProgress(pid, at, percent, stopped); }));
        presser.join();
        text = connection.errorText();
        cancelled = connection.recoverCancelled();
    }
    QVERIFY2(text.startsWith(QStringLiteral("还原的结果现在还不知道")), qPrintable(text));
    QVERIFY(!cancelled);

    QCOMPARE(::kill(pid, SIGCONT), 0);
    server.stopped = false;
    bool old = false;
    settle(server, m_restoredBackup, &old);
    server.process.stop();
}

// Every phase of a restore, and every way it can be left there: 取消; the server stopped (its process, not killed)
// and 取消 once the restore waits for it; the server killed; the program killed outright (kill -9) while the restore
// waits for a stopped server. Each ends in the state the row names: the old data, the restored data, or (once the swap
// was sent and never answered) one of the two, whole; it never changes after that, and a workstation that saves once
// the restore's session has ended keeps what it saved. What the restore says tells the truth about it.
inline void RestoreHangFixture::everyPhaseEveryWayOut_data(const QStringList& ways)
{
    QTest::addColumn<int>("phase");
    QTest::addColumn<QString>("way");
    // "old", "restored", or "either".
    QTest::addColumn<QString>("ends");
    // What the restore says: "cancelled", "lost", "unknown", "too late", "restored", or "ended" (no program left).
    QTest::addColumn<QString>("says");
    using Phase = DbConnection::RestorePhase;
    const QList<QPair<Phase, const char*>> phases { { Phase::Judge, "judge" }, { Phase::Load, "load" },
        { Phase::Check, "check" }, { Phase::Upgrade, "upgrade" }, { Phase::Swap, "swap" },
        { Phase::Cleanup, "cleanup" } };
    for (const auto& [phase, name] : phases) {
        const bool before = phase < Phase::Swap;
        const bool swap = phase == Phase::Swap;
        const QString ends = before ? "old" : swap ? "either" : "restored";
        if (ways.contains(QLatin1String("cancel")))
            QTest::addRow("%s, 取消", name)
                << int(phase) << "cancel" << (swap ? "old" : ends) << (before || swap ? "cancelled" : "too late");
        if (ways.contains(QLatin1String("stopped")))
            QTest::addRow("%s, server stopped", name) << int(phase) << "stopped" << ends
                                                      << (before        ? "cancelled"
                                                                 : swap ? "unknown"
                                                                        : "too late");
        if (ways.contains(QLatin1String("killed")))
            QTest::addRow("%s, server killed", name) << int(phase) << "killed" << ends
                                                     << (before        ? "lost"
                                                                : swap ? "unknown"
                                                                       : "restored");
        if (ways.contains(QLatin1String("ended")))
            QTest::addRow("%s, program ended", name) << int(phase) << "ended" << ends << "ended";
    }
}

inline void RestoreHangFixture::everyPhaseEveryWayOut()
{
    QFETCH(int, phase);
    QFETCH(QString, way);
    QFETCH(QString, ends);
    QFETCH(QString, says);
    Server server;
    startServer(server);
    if (QTest::currentTestFailed())
        return;
    const pid_t pid = server.pid;
    std::atomic<bool>& stopped = server.stopped;

    bool restored = false;
    QString text;
    if (way == QLatin1String("ended")) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kProgramVariable), QStringLiteral("1"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(),
            { programDir(), m_older, QString::number(pid), QStringLiteral("-1"), QString::number(phase) });
        QVERIFY(program.waitForFinished(240000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        stopped = true;
    } else {
        QWidget window;
        window.show();
        DbConnection connection(&m_settings);
        std::atomic<pid_t> worker { 0 };
        const auto cancel = [&window] {
            auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("progressJob"));
            QPushButton* button = dialog ? dialog->findChild<QPushButton*>() : nullptr;
            if (!button)
                return false;
            button->click();
            return true;
        };
        bool pressed = false;
        connection.setPhaseReport([&](DbConnection::RestorePhase now) {
            if (int(now) != phase)
                return;
            if (way == QLatin1String("cancel"))
                QMetaObject::invokeMethod(
                    &window, [&] { pressed = cancel(); }, Qt::BlockingQueuedConnection);
            else if (way == QLatin1String("stopped"))
                stopped = ::kill(pid, SIGSTOP) == 0;
            else if (way == QLatin1String("killed"))
                pressed = ::kill(pid, SIGKILL) == 0;
        });
        const auto work = [&](const ProgressReport& report) {
            worker = pid_t(::syscall(SYS_gettid));
            return connection.recover(m_older, report);
        };
        // With the server stopped, 取消 is pressed once the job waits for it.
        QTimer press;
        press.setInterval(20);
        QObject::connect(&press, &QTimer::timeout, &window, [&] {
            if (!stopped || worker == 0 || !waitsOnTheServer(worker) || !cancel())
                return;
            press.stop();
            pressed = true;
        });
        press.start();
        restored = runWithProgress(&window, QStringLiteral("正在还原数据..."), work, Qt::ApplicationModal,
            [&connection] { connection.cancelRecover(); });
        QVERIFY(pressed);
        text = connection.errorText();
        if (says == QLatin1String("cancelled")) {
            QVERIFY2(!restored && connection.recoverCancelled(), qPrintable(text));
            QCOMPARE(text, QStringLiteral("还原已取消，数据库保持原样。"));
        } else if (says == QLatin1String("lost")) {
            QVERIFY2(!restored && !connection.recoverCancelled(), qPrintable(text));
            QVERIFY2(text.startsWith(QStringLiteral("还原时和数据库服务器的连接断了")), qPrintable(text));
        } else if (says == QLatin1String("unknown")) {
            QVERIFY2(
                !restored && connection.recoverOutcomeUnknown() && !connection.recoverCancelled(), qPrintable(text));
            QVERIFY2(text.startsWith(QStringLiteral("还原的结果现在还不知道")), qPrintable(text));
        } else {
            QVERIFY2(restored, qPrintable(text));
            QCOMPARE(connection.recoverCancelTooLate(), says == QLatin1String("too late"));
        }
    }

    if (way == QLatin1String("killed")) {
        server.pid = 0;
        QCOMPARE(server.process.start(m_settings.setupPort()), DbServerProcess::StartResult::Started);
        QVERIFY(server.process.waitForReady(TestSupport::kServerStartMs));
    } else if (stopped) {
        QCOMPARE(::kill(pid, SIGCONT), 0);
        stopped = false;
    }
    bool old = false;
    settle(server, m_restored, &old);
    if (QTest::currentTestFailed())
        return;
    if (ends != QLatin1String("either"))
        QCOMPARE(old ? QStringLiteral("old") : QStringLiteral("restored"), ends);
    server.process.stop();
}
