#include "dbconfig.h"
#include "dbconnection.h"
#include "progressjob.h"
#include "recordsql.h"
#include "restorecleanup.h"
#include "restoretest.h"
#include "testsupport.h"
#include "transactionguard.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace RestoreTest;

// A restore ended on its way (取消, a lost session, a failing statement) or met by other workstations (their saves,
// a second restore): the data is as it was or as restored, whole, and nothing of the restore is left.
class TstRestoreCancel : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // A restore that ends inside a table's lock block (the program's backups wrap each table's rows in one)
    // ends its loader's session before it drops what it loaded, so it returns at once, leaves the data and
    // no session behind.
    void endedRestoreLeavesNoSession_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("cancelled after a large table's rows") << "cancel"
                                                              << "还原已取消";
        QTest::newRow("second table's rows fail") << "failing rows"
                                                  << "没有能完整地读入";
        QTest::newRow("loader's session lost after a large table's rows") << "lost"
                                                                          << "和数据库服务器的连接断了";
    }
    void endedRestoreLeavesNoSession()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        const QString live = databaseWithALargeTable(QStringLiteral("ended"));
        QVERIFY(!live.isEmpty());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ended.bkz"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        QVERIFY(connection.backup(file));
        if (kind == "failing rows") {
            QByteArray text = readAll(file);
            const qsizetype first = text.indexOf("LOCK TABLES `");
            const qsizetype second = text.indexOf("LOCK TABLES `", first + 1);
            QVERIFY(first > 0 && second > first);
            const qsizetype name = second + qstrlen("LOCK TABLES `");
            const QByteArray table = text.mid(name, text.indexOf('`', name) - name);
            const qsizetype line = text.indexOf('\n', second) + 1;
            text.insert(line, "INSERT INTO `" + table + "` (`no_such_column`) VALUES (1);\n");
            QVERIFY(writeAll(file, text));
        }
        const QStringList tables = checksums(live);

        bool cancelled = false;
        const auto progress = [&](int percent) {
            if (kind == "failing rows" || cancelled || percent < 50)
                return;
            cancelled = true;
            if (kind == "cancel") {
                connection.cancelRecover();
                return;
            }
            // The server loses the loader's session, as when it is ended from outside.
            QSqlQuery kill;
            kill.prepare(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = ?"));
            kill.addBindValue(QStringLiteral("quarn_load_") + live);
            QVERIFY(kill.exec() && kill.next());
            QVERIFY(
                run(QSqlDatabase::database(), QStringLiteral("KILL CONNECTION %1").arg(kill.value(0).toLongLong())));
        };
        QVERIFY(!connection.recover(file, progress));
        QVERIFY(kind == "failing rows" || cancelled);
        const QString error = connection.errorText();
        QVERIFY2(error.contains(why), qPrintable(error));
        QVERIFY2(error.contains("数据库保持原样"), qPrintable(error));
        QCOMPARE(connection.recoverCancelled(), kind == "cancel");
        QCOMPARE(checksums(live), tables);
        QVERIFY(leftoverDatabases(live).isEmpty());
        QVERIFY(!loaderLeft(live));
        QTRY_COMPARE(loaderSessions(live), 0);
    }

    // 取消 in the restore's dialog, pressed while the loader holds a table's lock, ends the restore: the dialog
    // goes, and the data is as it was.
    void cancelInTheDialogEndsTheRestore()
    {
        const QString live = databaseWithALargeTable(QStringLiteral("dialog"));
        QVERIFY(!live.isEmpty());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("dialog.bkz"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        QVERIFY(connection.backup(file));
        const QStringList tables = checksums(live);

        QWidget window;
        window.show();
        // The job waits until the button has been pressed, so that the press comes inside the lock block.
        QSemaphore pressed;
        bool asked = false;
        const auto work = [&](const ProgressReport& report) {
            return connection.recover(file, [&](int percent) {
                report(percent);
                if (asked || percent < 50)
                    return;
                asked = true;
                QMetaObject::invokeMethod(
                    &window,
                    [&] {
                        auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("progressJob"));
                        QPushButton* button = dialog ? dialog->findChild<QPushButton*>() : nullptr;
                        if (button)
                            button->click();
                        pressed.release();
                    },
                    Qt::QueuedConnection);
                pressed.acquire();
            });
        };
        const bool restored = runWithProgress(&window, QStringLiteral("正在还原数据..."), work, Qt::ApplicationModal,
            [&connection] { connection.cancelRecover(); });
        QVERIFY(asked);
        QVERIFY(!restored);
        QVERIFY2(connection.recoverCancelled(), qPrintable(connection.errorText()));
        QVERIFY(!window.findChild<QProgressDialog*>(QStringLiteral("progressJob")));
        QCOMPARE(checksums(live), tables);
        QVERIFY(leftoverDatabases(live).isEmpty());
        QTRY_COMPARE(loaderSessions(live), 0);
    }

    // A cancel that comes after everything was loaded and checked, as the loaded tables are about to take the place
    // of the old ones, still stops the restore: the old data stays, and nothing of the restore is left.
    void cancelJustBeforeTheSwapStopsIt()
    {
        const QString live = businessDatabase(QStringLiteral("lastmoment"));
        QVERIFY(!live.isEmpty());
        fillChineseTables(adminOn(live));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lastmoment.bkz"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        QVERIFY(connection.backup(file));
        QVERIFY(run(adminOn(live), QStringLiteral("DELETE FROM `customer` WHERE id > 2")));
        const QStringList tables = checksums(live);
        int last = 0;
        const auto progress = [&](int percent) {
            // The last report before the swap.
            if (percent == 95)
                connection.cancelRecover();
            last = percent;
        };
        QVERIFY(!connection.recover(file, progress));
        QCOMPARE(last, 95);
        QVERIFY2(connection.recoverCancelled(), qPrintable(connection.errorText()));
        QVERIFY(!connection.recoverCancelTooLate());
        QCOMPARE(checksums(live), tables);
        QVERIFY(leftoverDatabases(live).isEmpty());
        QVERIFY(!loaderLeft(live));
    }

    // A cancel that comes once the data has been replaced cannot stop the restore: it is told as too late, not
    // taken for a cancel and not left unsaid.
    void cancelAfterTheDataIsReplacedIsTooLate()
    {
        const QString live = businessDatabase(QStringLiteral("late"));
        QVERIFY(!live.isEmpty());
        fillChineseTables(adminOn(live));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("late.bkz"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        QVERIFY(connection.backup(file));
        const QStringList customers = rowsOf(adminOn(live), QStringLiteral("customer"));
        QVERIFY(run(adminOn(live), QStringLiteral("DELETE FROM `customer` WHERE id > 2")));
        const auto progress = [&](int percent) {
            if (percent == 100)
                connection.cancelRecover();
        };
        QVERIFY2(connection.recover(file, progress), qPrintable(connection.errorText()));
        QVERIFY(connection.recoverCancelTooLate());
        QVERIFY(!connection.recoverCancelled());
        QCOMPARE(rowsOf(adminOn(live), QStringLiteral("customer")), customers);
    }

    // A cancel, or the end of the restore's session, while an older backup is brought to today's version: the
    // restore says what ended it, not that the backup can't be brought to this version, and the data stays as it
    // was. The upgrade is held where it stands by a lock on the loaded tables, taken once everything is loaded.
    void upgradeEndedByCancelOrLostSession_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("said");
        QTest::newRow("取消") << true << "还原已取消，数据库保持原样。";
        QTest::newRow("the restore's session ended") << false << "还原时和数据库服务器的连接断了";
    }
    void upgradeEndedByCancelOrLostSession()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, said);
        const QString file = olderBackup(QStringLiteral("upgradeend%1").arg(cancel));
        QVERIFY(!file.isEmpty());
        const QString live = businessDatabase(QStringLiteral("upgradelive"));
        QVERIFY(!live.isEmpty());
        fillChineseTables(adminOn(live));
        const QStringList tables = checksums(live);
        const QString staging = live + QStringLiteral("_restore");
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        std::atomic<bool> returned { false };
        std::atomic<bool> ended { false };
        QSemaphore locked;
        std::thread holder;
        const auto progress = [&](int percent) {
            // Everything is loaded: the loaded tables are checked, then upgraded.
            if (percent != 90 || holder.joinable())
                return;
            holder = std::thread([&] {
                const QString name = QStringLiteral("upgrade_holder");
                {
                    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
                    db.setHostName(c.ip);
                    db.setPort(c.port);
                    db.setUserName(c.dbuser);
                    db.setPassword(c.dbpwd);
                    db.setDatabaseName(staging);
                    QSqlQuery q(db);
                    QStringList locks;
                    if (db.open()
                        && q.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                                 "TABLE_SCHEMA = DATABASE()")))
                        while (q.next())
                            locks << QStringLiteral("`%1` READ").arg(q.value(0).toString());
                    const bool held = !locks.isEmpty() && q.exec(QStringLiteral("LOCK TABLES ") + locks.join(", "));
                    locked.release();
                    // The restore's session waits for a loaded table the upgrade changes.
                    qlonglong waiting = 0;
                    while (held && !returned && waiting == 0) {
                        QSqlQuery w(db);
                        w.prepare(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = ? AND "
                                                 "STATE LIKE 'Waiting for table metadata lock'"));
                        w.addBindValue(staging);
                        if (w.exec() && w.next())
                            waiting = w.value(0).toLongLong();
                        else
                            QThread::msleep(20);
                    }
                    if (waiting != 0) {
                        if (cancel)
                            connection.cancelRecover();
                        else
                            QSqlQuery(db).exec(QStringLiteral("KILL CONNECTION %1").arg(waiting));
                        ended = true;
                    }
                    while (!returned)
                        QThread::msleep(20);
                    q.exec(QStringLiteral("UNLOCK TABLES"));
                    db.close();
                }
                QSqlDatabase::removeDatabase(name);
            });
            locked.acquire();
        };
        const bool restored = connection.recover(file, progress);
        returned = true;
        if (holder.joinable())
            holder.join();
        QVERIFY(ended);
        QVERIFY(!restored);
        QVERIFY2(connection.errorText().contains(said), qPrintable(connection.errorText()));
        QCOMPARE(connection.recoverCancelled(), cancel);
        QTRY_VERIFY_WITH_TIMEOUT(!RestoreCleanup::pending(), 60000);
        QCOMPARE(checksums(live), tables);
        QVERIFY(leftoverDatabases(live).isEmpty());
        QVERIFY(!loaderLeft(live));
    }

    // A workstation that saves while a restore runs is refused, told that the restore would replace what it saves;
    // the same save goes through before and after the restore.
    void savesWhileARestoreRunsAreRefused()
    {
        const QString live = businessDatabase(QStringLiteral("savesduring"));
        QVERIFY(!live.isEmpty());
        fillChineseTables(adminOn(live));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("savesduring.bkz"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        QVERIFY(connection.backup(file));
        // The other workstation's connection, and a save of one customer through the one road of every save.
        QSqlDatabase station = adminOn(live);
        const auto save = [&station](const QString& name) {
            TransactionGuard guard(station);
            return guard.isActive()
                && RecordSql::exec(station, QStringLiteral("INSERT INTO `customer` (`name`) VALUES (?)"), { name })
                && guard.commit();
        };
        QVERIFY(save(QStringLiteral("还原之前")));
        // At every step the restore reports, from reading the file to the swap's end.
        QMap<int, QString> refused;
        const auto progress = [&](int percent) {
            // Run on the restore's thread: the station's connection belongs to the test's.
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    if (save(QStringLiteral("还原之中")))
                        refused.insert(percent, QStringLiteral("<saved>"));
                    else
                        refused.insert(percent, RecordSql::lastError());
                },
                Qt::BlockingQueuedConnection);
        };
        QThread worker;
        bool restored = false;
        QObject context;
        context.moveToThread(&worker);
        QObject::connect(&worker, &QThread::started, &context, [&] {
            restored = connection.recover(file, progress);
            worker.quit();
        });
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 120000);
        QVERIFY2(restored, qPrintable(connection.errorText()));
        QVERIFY(refused.contains(10) && refused.contains(95) && refused.contains(100));
        for (auto it = refused.cbegin(); it != refused.cend(); ++it)
            QVERIFY2(it.value().contains(QStringLiteral("数据库服务器上正在还原数据")),
                qPrintable(QStringLiteral("at %1 %: %2").arg(it.key()).arg(it.value())));
        QCOMPARE(valueOf(station, QStringLiteral("SELECT COUNT(*) FROM `customer` WHERE `name` LIKE '还原%'")),
            QStringLiteral("0"));
        QVERIFY(save(QStringLiteral("还原之后")));
        QCOMPARE(valueOf(station, QStringLiteral("SELECT COUNT(*) FROM `customer` WHERE `name` LIKE '还原%'")),
            QStringLiteral("1"));
    }

    // Two restores of one database at once: the second is refused, saying that a restore runs, and leaves the first
    // alone, which restores.
    void secondRestoreWaitsForTheFirst()
    {
        const QString live = businessDatabase(QStringLiteral("twice"));
        QVERIFY(!live.isEmpty());
        fillChineseTables(adminOn(live));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("twice.bkz"));
        DbConfig c = testConfig(live);
        DbConnection first(&c);
        QVERIFY(first.backup(file));
        const QStringList rows = checksums(live);
        QVERIFY(run(adminOn(live), QStringLiteral("DELETE FROM `customer` WHERE id > 2")));

        DbConnection second(&c);
        bool secondRan = false;
        bool secondRestored = true;
        QStringList loading;
        const auto progress = [&](int percent) {
            if (secondRan || percent < 50)
                return;
            secondRan = true;
            secondRestored = second.recover(file);
            loading = leftoverDatabases(live);
        };
        QVERIFY2(first.recover(file, progress), qPrintable(first.errorText()));
        QVERIFY(secondRan);
        QVERIFY(!secondRestored);
        QVERIFY2(second.errorText().contains("另一个还原正在替换这个数据库的数据"), qPrintable(second.errorText()));
        QVERIFY2(second.errorText().contains("数据库保持原样"), qPrintable(second.errorText()));
        // The first one's loading database was still there after the second had been refused.
        QCOMPARE(loading, QStringList { live + QStringLiteral("_restore") });
        QCOMPARE(checksums(live), rows);
        QVERIFY(leftoverDatabases(live).isEmpty());
    }
};

QTEST_MAIN(TstRestoreCancel)
#include "tst_restorecancel.moc"
