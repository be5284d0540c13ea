/*
 * Runs the connection, backup and restore code against a real database server. The test database
 * is set up once before the first case and torn down after the last, while cases that change data
 * make databases of their own. The default connection is shared by the cases and also carries
 * their administrative statements, so a case that points it elsewhere has to point it back.
 * Failures are judged by the returned false and the error text, and a restore by comparing rows or
 * checksums with those from before the backup.
 */
#include "dbconfig.h"
#include "dbconnection.h"
#include "dbtools.h"
#include "filelimit.h"
#include "progressjob.h"
#include "restoretest.h"
#include "testsupport.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>

using namespace RestoreTest;

// Connecting to the database and what a failure says; backup and restore of a database as the window runs them.
class TestDbConnection : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each case and data row, so an unsettled dialog answer is charged to
    // the case that left it.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    // When this fails Qt Test runs none of the cases, so a server that cannot be reached gives one
    // clear message instead of a failure in each of them.
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // The connection is built without a record, so the database name it reports must have come
    // from the file saved just before.
    void defaultConnectionFromTheSettingsFile()
    {
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        DbConfig c = testConfig(TestDb::database());
        QVERIFY(c.save());
        DbConnection connection;
        QCOMPARE(connection.config()->database, TestDb::database());
        QVERIFY(connection.connect());
        QVERIFY(QSqlDatabase::database().isOpen());
        // A query without a connection argument uses the default connection, which proves that
        // connect registered it there and that the tables can be read.
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM parameter")));
        // A second call registers the default connection anew.
        QVERIFY(connection.connect(QString()));
        QVERIFY(QSqlDatabase::database().isOpen());
        QCOMPARE(QSqlDatabase::database().databaseName(), TestDb::database());
    }

    // A name that is already registered is accepted without being opened or checked. After the
    // close and the wrong password connect still returns true, yet the connection stays closed.
    // New settings take effect under such a name only after it has been removed.
    void namedConnectionAlreadyRegisteredIsTakenAsItIs()
    {
        DbConfig c = testConfig(TestDb::database());
        DbConnection connection(&c);
        QVERIFY(connection.connect(QStringLiteral("report_conn")));
        QVERIFY(QSqlDatabase::database(QStringLiteral("report_conn"), false).isOpen());
        QSqlDatabase::database(QStringLiteral("report_conn"), false).close();
        c.dbpwd = QStringLiteral("wrong");
        QVERIFY(connection.connect(QStringLiteral("report_conn")));
        QVERIFY(!QSqlDatabase::database(QStringLiteral("report_conn"), false).isOpen());
        // Removing the name keeps the closed connection from being accepted by a later connect.
        QSqlDatabase::removeDatabase(QStringLiteral("report_conn"));
    }

    // A failure is returned, not shown: a Chinese sentence that says what failed, then the driver's words.
    void connectFailuresSayWhy_data()
    {
        // An empty database column stands for the test database. The title is empty when the
        // driver cannot be loaded and filled when the server refuses or cannot be reached.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("no driver") << ""
                                   << "root"
                                   << ""
                                   << "" << false << ""
                                   << "加载数据库驱动失败.";
        QTest::newRow("unknown driver") << "QNODRIVER"
                                        << "root"
                                        << ""
                                        << "" << false << ""
                                        << "加载数据库驱动失败.";
        QTest::newRow("wrong password")
            << "QMYSQL"
            << "nobody_here"
            << "nicht"
            << "" << false << "数据库错误"
            << "数据库服务器拒绝了账号“nobody_here”的登录：数据库用户名或数据库密码不正确。";
        QTest::newRow("nobody listening") << "QMYSQL"
                                          << "root"
                                          << ""
                                          << "" << true << "数据库错误"
                                          << "无法连接到数据库服务器 127.0.0.1 的端口 1：服务器没有运行";
        QTest::newRow("no such database") << "QMYSQL"
                                          << "root"
                                          << ""
                                          << "quarn_not_there" << false << "数据库错误"
                                          << "数据库服务器上没有名为“quarn_not_there”的数据库。";
    }
    void connectFailuresSayWhy()
    {
        QFETCH(QString, driver);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(bool, closedPort);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // Rows that are not about the database name use the real one, so the failure comes from
        // the setting under test.
        DbConfig c = testConfig(database.isEmpty() ? TestDb::database() : database);
        c.dbdriver = driver;
        c.dbuser = user;
        c.dbpwd = password;
        // Nothing listens on port 1.
        if (closedPort)
            c.port = 1;
        DbConnection connection(&c);
        QVERIFY(!connection.connect(QStringLiteral("failing_conn")));
        // A message box opened by connect would be the active modal widget here.
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(connection.errorTitle(), title);
        // Only the beginning is compared, since the driver's own words follow and are not the same
        // on all systems.
        QVERIFY2(connection.errorText().startsWith(text), qPrintable(connection.errorText()));
        if (driver == "QMYSQL")
            QVERIFY2(connection.errorText().contains("详细信息："), qPrintable(connection.errorText()));
        // What the user can put right says where, and sends nobody to support.
        if (driver == "QMYSQL") {
            // The two driver failures are left out: they are not settings the user is pointed to
            // here.
            QVERIFY2(connection.errorText().contains("登录选项"), qPrintable(connection.errorText()));
            QVERIFY2(!connection.errorText().contains("技术支持"), qPrintable(connection.errorText()));
        }
        // Testing the same settings says the same.
        QVERIFY(!connection.test());
        QVERIFY2(connection.errorText().startsWith(text), qPrintable(connection.errorText()));
        // A failed connection is not left behind to be taken for an open one next time.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("failing_conn")));
        // A busy cursor set while connecting has to be taken back on the failing path as well.
        QVERIFY(!QApplication::overrideCursor());
    }

    // The workstations' account may use the business database only: a database name typed wrong is
    // refused as a privilege, and still reads as the wrong name it is.
    void mistypedDatabaseForTheWorkstationsAccount()
    {
        QSqlDatabase db = QSqlDatabase::database();
        // An account belongs to the server, not to the test database, so one left by an
        // interrupted run would make CREATE USER fail.
        QVERIFY(run(db, QStringLiteral("DROP USER IF EXISTS 'quarn_ws'@'%'")));
        QVERIFY(run(db, QStringLiteral("CREATE USER 'quarn_ws'@'%' IDENTIFIED BY 'pw'")));
        for (const QString& grant : accountGrants(TestDb::database(), QStringLiteral("'quarn_ws'@'%'")))
            QVERIFY(run(db, grant));
        DbConfig c = testConfig(TestDb::database() + QStringLiteral("x"));
        c.dbuser = QStringLiteral("quarn_ws");
        c.dbpwd = QStringLiteral("pw");
        DbConnection connection(&c);
        QVERIFY(!connection.test());
        QVERIFY2(
            connection.errorText().startsWith(QStringLiteral("数据库服务器上没有名为“%1”的数据库").arg(c.database)),
            qPrintable(connection.errorText()));
        QVERIFY2(connection.errorText().contains("登录选项"), qPrintable(connection.errorText()));
        // The connection keeps a pointer to c, so the corrected name is used by the same object.
        // Success with an unchanged account and password shows that only the name was wrong.
        c.database = TestDb::database();
        QVERIFY(connection.test());
        QVERIFY(run(db, QStringLiteral("DROP USER 'quarn_ws'@'%'")));
    }

    // Goes through good settings, a refused login and an empty driver name, and relies on the
    // return value alone to tell them apart.
    void testOpensAndShowsNothing()
    {
        DbConfig c = testConfig(TestDb::database());
        QVERIFY(DbConnection(&c).test());
        c.dbuser = QStringLiteral("nobody_here");
        c.dbpwd = QStringLiteral("x");
        QVERIFY(!DbConnection(&c).test());
        c.dbdriver.clear();
        QVERIFY(!DbConnection(&c).test());
        QVERIFY(!QApplication::activeModalWidget());
        // Leave the default connection as the other cases expect it.
        DbConfig good = testConfig(TestDb::database());
        QVERIFY(DbConnection(&good).connect());
    }

    // repairTables takes no connection, so the case switches the default one to an empty database
    // to show that having no tables still counts as success. It switches back at the end because
    // later cases run their statements there.
    void repairRunsOverEveryTable()
    {
        QVERIFY(DbConnection::repairTables());
        QVERIFY(QSqlDatabase::database().isOpen());

        const QString empty = TestDb::createEmptyDatabase(QStringLiteral("norows"));
        DbConfig c = testConfig(empty);
        QVERIFY(DbConnection(&c).connect());
        QVERIFY(DbConnection::repairTables());
        DbConfig back = testConfig(TestDb::database());
        QVERIFY(DbConnection(&back).connect());
    }

    // Takes a backup, damages the data in several ways, restores and compares the rows with those
    // read before. The same file then goes into a second database to show that the target comes
    // from the settings.
    void backupRestoresIdenticalRows()
    {
        const QString name = businessDatabase(QStringLiteral("backup"));
        QVERIFY(!name.isEmpty());
        QSqlDatabase db = adminOn(name);
        QVERIFY(db.isOpen());
        fillChineseTables(db);
        const QStringList customers = rowsOf(db, QStringLiteral("customer"));
        const QStringList orders = rowsOf(db, QStringLiteral("order_delete"));
        // Guards against an empty table, with which the comparison after the restore would prove
        // nothing.
        QCOMPARE(customers.size(), 5);

        QTemporaryDir dir;
        // The space and the Chinese characters check that the path arrives intact wherever it is
        // handed on.
        const QString file = dir.filePath(QStringLiteral("备份 2026.sql"));
        DbConfig c = testConfig(name);
        DbConnection connection(&c);
        QList<int> reports;
        const ProgressReport report = [&reports](int percent) { reports << percent; };
        QVERIFY2(connection.backup(file, report), qPrintable(connection.errorText()));
        QVERIFY(QFile(file).size() > 0);
        // The name ending in .part must not remain beside a finished backup.
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
        QVERIFY(DbConnection::checkBackupFile(file));
        // With no reports at all, value(-1) gives 0 instead of reading out of bounds, so the
        // comparison fails cleanly.
        QCOMPARE(reports.value(reports.size() - 1), 100);
        // Progress may repeat a number but must not go back: 10, 10, 40 passes and 40, 10 does
        // not.
        QVERIFY(std::is_sorted(reports.begin(), reports.end()));

        // Removed rows, changed rows, a missing table and an extra table each need something
        // different from the restore; merely inserting the saved rows again would not put them all
        // right.
        QVERIFY(run(db, QStringLiteral("DELETE FROM `customer` WHERE id > 2")));
        QVERIFY(run(db, QStringLiteral("UPDATE `customer` SET name = CONCAT('changed', id)")));
        QVERIFY(run(db, QStringLiteral("DROP TABLE `order_delete`")));
        QVERIFY(run(db, QStringLiteral("CREATE TABLE added_since (id INT)")));
        // The callback appends to this same list, so the restore's reports are judged without the
        // 100 left by the backup.
        reports.clear();
        QVERIFY2(connection.recover(file, report), qPrintable(connection.errorText()));
        QCOMPARE(rowsOf(db, QStringLiteral("customer")), customers);
        QCOMPARE(rowsOf(db, QStringLiteral("order_delete")), orders);
        // The database is the backup's, not a mixture: a table made since the backup is gone.
        QVERIFY(!db.tables().contains(QStringLiteral("added_since")));
        QCOMPARE(reports.value(reports.size() - 1), 100);
        QVERIFY(std::is_sorted(reports.begin(), reports.end()));
        // Checked after a restore that worked here, and after a refused one in
        // accountWithAnAwkwardPassword.
        QVERIFY(leftoverDatabases(name).isEmpty());

        // A backup goes into the database the settings name, whatever database it was taken from.
        const QString other = TestDb::createEmptyDatabase(QStringLiteral("other"));
        DbConfig otherConfig = testConfig(other);
        QVERIFY2(DbConnection(&otherConfig).recover(file), qPrintable(connection.errorText()));
        QCOMPARE(rowsOf(adminOn(other), QStringLiteral("customer")), customers);
    }

    // The password travels in an option file, so any character in it must come through.
    void accountWithAnAwkwardPassword()
    {
        const QString name = TestDb::createEmptyDatabase(QStringLiteral("account"));
        QSqlDatabase db = adminOn(name);
        QVERIFY(run(db, QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(20)) DEFAULT CHARSET=utf8mb4")));
        QVERIFY(run(db, QStringLiteral("INSERT INTO t VALUES (1, '门窗')")));
        // Quotes, the hash sign, the space and the backslash have a meaning in an option file: an
        // unquoted hash, for example, starts a comment and would cut the password short. The last
        // character lies outside ASCII.
        const QString password = QStringLiteral("p\"w'd #1 \\x 密");
        QSqlQuery q(db);
        // The result is ignored, as this only clears away an account from an earlier run.
        run(db, QStringLiteral("DROP USER IF EXISTS 'quarn_bk'@'%'"));
        q.prepare(QStringLiteral("CREATE USER 'quarn_bk'@'%' IDENTIFIED BY ?"));
        // Bound as a value, so the quotes and the backslash need no escaping in the statement.
        q.addBindValue(password);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // The program's own account has exactly these privileges.
        for (const QString& grant : accountGrants(name, QStringLiteral("'quarn_bk'@'%'")))
            QVERIFY(run(db, grant));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("account.sql"));
        DbConfig c = testConfig(name);
        c.dbuser = QStringLiteral("quarn_bk");
        c.dbpwd = password;
        DbConnection connection(&c);
        QVERIFY(connection.backup(file));
        // Makes the table differ from the backup. After the refused restore the row must still
        // read x; the old text would mean that part of the backup had been applied.
        QVERIFY(run(db, QStringLiteral("UPDATE t SET v = 'x'")));
        // The workstations' account may not drop or create tables: its restore is refused, with
        // where it can be done, and changes nothing.
        QVERIFY(!connection.recover(file));
        QVERIFY2(connection.errorText().contains("数据库服务器所在的电脑"), qPrintable(connection.errorText()));
        QVERIFY(connection.errorText().contains("数据库保持原样"));
        QCOMPARE(rowsOf(db, QStringLiteral("t")), QStringList { "1|x" });
        QVERIFY(leftoverDatabases(name).isEmpty());
        run(db, QStringLiteral("DROP USER 'quarn_bk'@'%'"));
    }

    // Backup and restore run beside the window: it keeps answering and shows how far the job is.
    void longJobsRunOffTheWindowThread()
    {
        // The timer runs on the window's thread and the job on another. The job returns true only
        // after the timer has seen its report in the dialog, so both threads must be running at
        // the same time.
        QWidget window;
        window.show();
        // Written by the window's thread and read by the worker, hence atomic.
        std::atomic<bool> windowAnswered { false };
        std::atomic<bool> dialogShown { false };
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            windowAnswered = true;
            auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("progressJob"));
            // The value 40 is what the job reports, so finding it in the visible dialog shows that
            // the report crossed from the worker to the window.
            if (dialog && dialog->isVisible() && dialog->value() == 40)
                dialogShown = true;
        });
        tick.start(10);
        // A plain pointer is enough: the job sets it, and it is read only after runWithProgress
        // has returned.
        QThread* worker = nullptr;
        const bool result
            = runWithProgress(&window, QStringLiteral("正在还原数据..."), [&](const ProgressReport& report) {
                  worker = QThread::currentThread();
                  report(40);
                  // Waits until the window's thread has run its timer and seen the reported value; a
                  // window thread blocked by the job would never get there.
                  QDeadlineTimer deadline(60000);
                  // The deadline of 60 seconds turns a blocked window into a failed test instead
                  // of one that hangs.
                  while (!(windowAnswered && dialogShown) && !deadline.hasExpired())
                      QThread::msleep(5);
                  // This value comes back as the result of runWithProgress.
                  return windowAnswered && dialogShown;
              });
        QVERIFY(result);
        QVERIFY(worker && worker != QThread::currentThread());
        // The dialog is a child of the window, so it would still be found if it were only hidden.
        QVERIFY(!window.findChild<QProgressDialog*>(QStringLiteral("progressJob")));
    }

    void failuresAreReportedAsFailures()
    {
        const QString name = TestDb::createEmptyDatabase(QStringLiteral("fails"));
        QSqlDatabase db = adminOn(name);
        QVERIFY(run(db, QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY)")));
        QTemporaryDir dir;
        const QString earlier = dir.filePath(QStringLiteral("earlier.sql"));
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("-- an earlier backup\n");
        // Closing writes out the buffered 21 bytes, so the size compared after the failed backup
        // is the real one.
        f.close();

        DbConfig wrong = testConfig(name);
        wrong.dbuser = QStringLiteral("nobody_here");
        wrong.dbpwd = QStringLiteral("nope");
        QVERIFY(!DbConnection(&wrong).backup(earlier));
        // A failed backup must leave an existing file of that name alone; 21 is the length of the
        // line written above with its newline.
        QCOMPARE(QFile(earlier).size(), qint64(21));

        DbConfig missingDb = testConfig(name + QStringLiteral("_gone"));
        QVERIFY(!DbConnection(&missingDb).backup(dir.filePath(QStringLiteral("gone.sql"))));
        // Nor may a failed backup leave a new file that could be mistaken for a good one.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone.sql"))));

        DbConfig otherPort = testConfig(name);
        otherPort.port = 1;
        QVERIFY(!DbConnection(&otherPort).backup(dir.filePath(QStringLiteral("port.sql"))));

        DbConfig good = testConfig(name);
        const QString damaged = dir.filePath(QStringLiteral("damaged.sql"));
        QFile d(damaged);
        QVERIFY(d.open(QIODevice::WriteOnly));
        // Valid statements come before the broken one, so the restore cannot report success just
        // because the file begins well.
        d.write(QStringLiteral("USE `%1`;\nINSERT INTO t VALUES (1);\nTHIS IS NO SQL;\n").arg(name).toUtf8());
        d.close();
        QVERIFY(!DbConnection(&good).recover(damaged));
        // A missing file and a refused login must come back as false too, like the damaged
        // content.
        QVERIFY(!DbConnection(&good).recover(dir.filePath(QStringLiteral("missing.sql"))));
        QVERIFY(!DbConnection(&wrong).recover(earlier));
    }

    // The largest pictures the program stores come back whole, on a server whose packet limit is smaller than
    // the statement of their row: the restore gives the server the program's own limit.
    void largePicturesRestoreByteForByte()
    {
        const QString live = businessDatabase(QStringLiteral("large"));
        QVERIFY(!live.isEmpty());
        // This limit holds for the whole server, so the value found is kept and the guard puts it
        // back even when a check ends the case early.
        const QString packet = globalSetting(QStringLiteral("max_allowed_packet"));
        const auto restorePacket = qScopeGuard(
            [&] { run(QSqlDatabase::database(), QStringLiteral("SET GLOBAL max_allowed_packet = %1").arg(packet)); });
        // Raised first so that the pictures can be stored at all; it is lowered again before the
        // restore.
        QVERIFY(run(QSqlDatabase::database(),
            QStringLiteral("SET GLOBAL max_allowed_packet = %1").arg(FileLimit::PacketBytes)));
        // A session takes the server's limit when it logs in.
        const QString name = QStringLiteral("tst_large_pictures");
        // Runs after the inner block has destroyed its connection and query objects, as Qt wants
        // none in use when a connection is removed.
        const auto closeConnection = qScopeGuard([&] { QSqlDatabase::removeDatabase(name); });
        QByteArray sums[2];
        {
            // A clone copies the settings but is not open, so open() logs in anew and gets the
            // raised limit.
            QSqlDatabase db = QSqlDatabase::cloneDatabase(adminOn(live), name);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // The first picture is 278016 bytes short of the 16777216 set before the restore. It
            // would fit by itself, but a statement only two percent longer is already over. The
            // second is far above the limit in any form.
            const int sizes[] = { 16499200, 60 * 1000 * 1000 };
            for (int i = 0; i < 2; ++i) {
                // Left uninitialised because the loop sets each byte. Multiplying by 131 steps
                // through the byte values and j / 251 shifts the pattern: positions 0, 1 and 2
                // give 0, 131 and 6, and position 251 gives 114 instead of 113. When the product
                // wraps, its low eight bits stay right.
                QByteArray picture(sizes[i], Qt::Uninitialized);
                // Every byte value, the ones a dump escapes among them (unsigned: 60 million times 131 passes an int).
                for (int j = 0; j < picture.size(); ++j)
                    picture[j] = char((quint32(j) * 131u + quint32(j) / 251u) & 0xffu);
                // Lower-case hexadecimal, the form in which the server's MD5() returns its sum.
                sums[i] = QCryptographicHash::hash(picture, QCryptographicHash::Md5).toHex();
                q.prepare(i == 0
                        ? QStringLiteral("INSERT INTO `pic_list` (`id`, `name`, `pic_data`) VALUES (1, '大图', ?)")
                        : QStringLiteral(
                            "INSERT INTO `manufacturer` (`id`, `name`, `logo_data`) VALUES (1, '本厂', ?)"));
                q.addBindValue(picture);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("large.bkz"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        QVERIFY2(connection.backup(file), qPrintable(connection.errorText()));
        // With both columns emptied, the pictures found later can only have come from the backup.
        QVERIFY(run(adminOn(live), QStringLiteral("UPDATE `pic_list` SET `pic_data` = NULL")));
        QVERIFY(run(adminOn(live), QStringLiteral("UPDATE `manufacturer` SET `logo_data` = NULL")));
        // The server as a workstation's own one was configured before the program had a limit of its own.
        QVERIFY(run(QSqlDatabase::database(), QStringLiteral("SET GLOBAL max_allowed_packet = 16777216")));

        QVERIFY2(connection.recover(file), qPrintable(connection.errorText()));
        // The server's own limit is back for every session after the restore's.
        QCOMPARE(globalSetting(QStringLiteral("max_allowed_packet")), QStringLiteral("16777216"));
        // The server works out length and checksum itself, so a 60 MB value need not travel back
        // through the small limit. Each %1 is replaced by the column name, giving for the first
        // picture 16499200, a space and its sum.
        const QString check = QStringLiteral("SELECT CONCAT(LENGTH(`%1`), ' ', MD5(`%1`)) FROM `%2` WHERE `id` = 1");
        QCOMPARE(valueOf(adminOn(live), check.arg("pic_data", "pic_list")),
            QStringLiteral("16499200 ") + QString::fromLatin1(sums[0]));
        QCOMPARE(valueOf(adminOn(live), check.arg("logo_data", "manufacturer")),
            QStringLiteral("60000000 ") + QString::fromLatin1(sums[1]));
    }
};

// Makes a full QApplication, which the window, the progress dialog and the cursor checks need.
QTEST_MAIN(TestDbConnection)
#include "tst_dbconnection.moc"
