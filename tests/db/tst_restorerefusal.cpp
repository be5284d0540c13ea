/*
 * Builds a live database, makes a backup file of it or of another one, usually spoils that file,
 * and hands it to DbConnection::recover, then compares the live data with what was noted before
 * the call. The test functions come in pairs: a _data function gives the rows, with the words the
 * refusal must contain, and its partner runs once for each row. Checksums or row lists have to be
 * taken after the live data's last change and before recover, or the comparison says nothing. Some
 * rows expect the restore to succeed, and these compare with the state at the time of the backup
 * instead. The helpers come from RestoreTest and TestDb, and the server set up in initTestCase is
 * shared by the whole run.
 */
#include "dbconfig.h"
#include "dbconnection.h"
#include "dbupgrade.h"
#include "restoretest.h"
#include "testsupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace RestoreTest;

// Backups that must not take the place of the live data: files cut short or damaged, backups of something else,
// hostile statements, table definitions and rows that do not fit this system. Each leaves the live data as it was,
// and says why.
class TstRestoreRefusal : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row as well, so a dialog check that fails is charged to
    // the row that caused it and not to a later one.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    // A failure here ends the run before any test function starts, so the tests can count on
    // TestDb being set up.
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // A restore that can not finish leaves the database exactly as it was before.
    void failedRestoreLeavesTheOldData_data()
    {
        // A damage that starts with "--" is an option for the dump tool, and the test makes a
        // fresh dump with it. Other values name a change to the text of a good backup.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("why");
        QTest::newRow("cut short") << "truncate"
                                   << "备份文件不完整";
        // The bad INSERT goes in just before the completion line, so the file still looks whole
        // from its end and fails only when the server reaches that statement.
        QTest::newRow("statement fails near the end") << "broken"
                                                      << "备份文件没有能完整地读入";
        QTest::newRow("no backup at all") << "junk"
                                          << "不是数据库备份文件";
        // The file keeps its completion line here too; what gives it away is the USE of a second
        // database in its text.
        QTest::newRow("two databases") << "two"
                                       << "不止一个数据库";
        // Genuine dumps of the tool that lack what tells a whole backup, each with its own reason.
        QTest::newRow("dump without comments") << "--compact"
                                               << "用 --compact 或 --skip-comments";
        QTest::newRow("dump without its header and completion line") << "--skip-comments"
                                                                     << "用 --compact 或 --skip-comments";
        QTest::newRow("dump in XML") << "--xml"
                                     << "XML 格式";
    }
    // Each row gets its own database, one good backup and one spoiled file, and both kinds of
    // later change, an added and a deleted row, must still be there after the refusal.
    void failedRestoreLeavesTheOldData()
    {
        QFETCH(QString, damage);
        QFETCH(QString, why);
        const QString name = businessDatabase(QStringLiteral("keep"));
        QSqlDatabase db = adminOn(name);
        fillChineseTables(db);
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.sql"));
        // The connection is given the address of c, so c is declared first and is destroyed after
        // it.
        DbConfig c = testConfig(name);
        DbConnection connection(&c);
        QVERIFY(connection.backup(good));
        // What was entered since the backup must survive a restore that fails.
        QVERIFY(run(db, QStringLiteral("INSERT INTO `customer` (name) VALUES ('备份之后')")));
        // A deleted row is the counterpart of the added one: a restore that only put the file's
        // rows back beside the live ones would keep the new customer but bring this order back.
        QVERIFY(run(db, QStringLiteral("DELETE FROM `order_delete` WHERE id = 1")));
        const QStringList customers = rowsOf(db, QStringLiteral("customer"));
        const QStringList orders = rowsOf(db, QStringLiteral("order_delete"));

        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray text = in.readAll();
        // The inserted statements need this place. Were the line missing, indexOf would give -1,
        // hence the check before end is used.
        const int end = int(text.indexOf("-- Dump completed"));
        QVERIFY(end > 0);
        // The truncated text ends 30 bytes after the start of the INSERT. "INSERT INTO
        // `order_delete`" is 26 bytes long, so the file stops 4 bytes past the table name, in the
        // middle of a statement. For the rows that hold a dump option the last branch edits text
        // too, but that text is not written.
        if (damage == "truncate")
            text = text.left(int(text.indexOf("INSERT INTO `order_delete`")) + 30);
        else if (damage == "broken")
            text.insert(end, "INSERT INTO `no_such_table` VALUES (1);\n");
        else if (damage == "junk")
            text = "SELECT 1;\n-- Dump completed\n";
        else
            text.insert(end, "USE `mysql`;\n");
        const QString file = dir.filePath(damage + QStringLiteral(".sql"));
        if (damage.startsWith(QLatin1String("--"))) {
            QVERIFY(dumpWith(name, { damage }, file));
        } else {
            // The file is closed before recover opens it, since QFile buffers what is written and
            // the end could otherwise still be in memory.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(text);
            out.close();
        }

        QVERIFY(!connection.recover(file));
        QVERIFY2(connection.errorText().contains(why), qPrintable(connection.errorText()));
        // The reason alone is not enough: the message must also tell the user that the database
        // stays as it was.
        QVERIFY2(connection.errorText().contains("数据库保持原样"), qPrintable(connection.errorText()));
        QCOMPARE(rowsOf(db, QStringLiteral("customer")), customers);
        QCOMPARE(rowsOf(db, QStringLiteral("order_delete")), orders);
        // The refusal must leave no database behind beside the live one, however far the load got.
        QVERIFY(leftoverDatabases(name).isEmpty());
    }

    // Only a backup of this system replaces its data; anything else leaves every table and every
    // account as it was, and says why.
    void restoreOfSomethingElseChangesNothing_data()
    {
        // The kind decides which database the backup is taken from. The file itself is made by the
        // program's own backup, so only its content can be the reason for the refusal.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("another database") << "other"
                                          << "不是本系统的数据备份";
        QTest::newRow("nobody can log in") << "no accounts"
                                           << "没有可以登录的用户账号";
        QTest::newRow("newer program") << "newer"
                                       << "较新版本";
    }
    // Works with two databases: the backup comes from source, the restore goes into name. Tables,
    // accounts and customers of name are compared, so both a dropped table and a replaced login
    // would show.
    void restoreOfSomethingElseChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        const QString name = businessDatabase(QStringLiteral("wipe"));
        QVERIFY(!name.isEmpty());
        QSqlDatabase db = adminOn(name);
        QVERIFY(run(db, QStringLiteral("INSERT INTO `customer` (`name`) VALUES ('老客户')")));
        const QStringList tables = db.tables();
        const QStringList users = rowsOf(db, QStringLiteral("user"));
        const QStringList customers = rowsOf(db, QStringLiteral("customer"));
        // Guards the comparison at the end: with an empty table list or no accounts, "unchanged"
        // would hold even if nothing had been set up.
        QVERIFY(tables.size() > 40);
        QVERIFY(!users.isEmpty());

        // The backup file, complete and well formed.
        QString source;
        // The foreign database holds just two small tables. The other two kinds start from a full
        // business database and change a single thing, no accounts at all or a version one above
        // CurrentSchemaVersion, so that nothing else can cause the refusal.
        if (kind == "other") {
            source = TestDb::createEmptyDatabase(QStringLiteral("foreign"));
            QVERIFY(run(adminOn(source), QStringLiteral("CREATE TABLE a (id INT PRIMARY KEY)")));
            QVERIFY(run(adminOn(source), QStringLiteral("CREATE TABLE b (id INT PRIMARY KEY)")));
        } else {
            source = businessDatabase(QStringLiteral("source"));
            if (kind == "no accounts")
                QVERIFY(run(adminOn(source), QStringLiteral("DELETE FROM `user`")));
            else
                QVERIFY(run(adminOn(source),
                    QStringLiteral("UPDATE `parameter` SET `pvalue` = '%1' WHERE `pname` = 'upgrade_database_v'")
                        .arg(CurrentSchemaVersion + 1)));
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("other.sql"));
        DbConfig sourceConfig = testConfig(source);
        // The temporary connection lives to the end of this statement, and sourceConfig outlives
        // it.
        QVERIFY(DbConnection(&sourceConfig).backup(file));

        DbConfig c = testConfig(name);
        DbConnection connection(&c);
        QVERIFY(!connection.recover(file));
        QVERIFY2(connection.errorText().contains(why), qPrintable(connection.errorText()));
        QVERIFY2(connection.errorText().contains("数据库保持原样"), qPrintable(connection.errorText()));
        QCOMPARE(db.tables(), tables);
        QCOMPARE(rowsOf(db, QStringLiteral("user")), users);
        QCOMPARE(rowsOf(db, QStringLiteral("customer")), customers);
        QVERIFY(leftoverDatabases(name).isEmpty());
    }

    // A backup file can change nothing but the database it is restored into, and that only when it
    // is a backup of this system: the live tables, the accounts, the server's settings and the files
    // of this computer stay as they were.
    void hostileBackupChangesNothing_data()
    {
        // kind says how the file is made, and an empty kind is a plain backup of the live
        // database. added is put into its text after %WS%, %DB%, %FILE% and %A0% have been filled
        // in, which is known only when the row runs.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("why");
        QTest::newRow("another system's dump dropping its database") << "foreign"
                                                                     << ""
                                                                     << "不是本系统的数据备份";
        // Here the drop of the database is part of a dump of this very system, and the file fails
        // at its last statement. By then a load straight into the live database would already have
        // dropped it.
        QTest::newRow("own dump dropping the database, failing while loading")
            << "own drop"
            << "INSERT INTO `no_such_table` VALUES (1);\n"
            << "没有能完整地读入";
        QTest::newRow("every right to the workstations' account")
            << ""
            << "GRANT ALL PRIVILEGES ON *.* TO '%WS%'@'%' WITH GRANT OPTION;\n"
            << "不是本系统的备份里会有的";
        QTest::newRow("an account of its own")
            << ""
            << "CREATE USER 'evil'@'%' IDENTIFIED BY 'evil';\nGRANT ALL PRIVILEGES ON *.* TO 'evil'@'%';\n"
            << "不是本系统的备份里会有的";
        // A MariaDB dump starts with a line that puts the client into sandbox mode, where shell
        // commands are refused. This row takes that line away, so the refusal can't come from the
        // client's own mode.
        QTest::newRow("shell escape, no sandbox line") << "no sandbox"
                                                       << "\\! touch %FILE%\n"
                                                       << "客户程序的命令";
        QTest::newRow("shell command by name") << ""
                                               << "system touch %FILE%\n"
                                               << "不是本系统的备份里会有的";
        // The server writes this file, not the client. The test looks for the same path in both
        // cases.
        QTest::newRow("file written by the server") << ""
                                                    << "SELECT 'x' INTO OUTFILE '%FILE%';\n"
                                                    << "不是本系统的备份里会有的";
        QTest::newRow("plugin") << ""
                                << "INSTALL SONAME 'ha_quarn_none';\n"
                                << "不是本系统的备份里会有的";
        QTest::newRow("server setting") << ""
                                        << "SET GLOBAL net_retry_count = 11;\n"
                                        << "不是本系统的备份里会有的";
        // With the database in front of the table name, the row would go to the live table
        // whatever database the file is loaded into.
        QTest::newRow("live table named with its database")
            << ""
            << "INSERT INTO `%DB%`.`customer` (`name`) VALUES ('外来');\n"
            << "不是本系统的备份里会有的";
        QTest::newRow("statements hidden in a comment") << ""
                                                        << "/*!40101 SET NAMES utf8mb4; DROP TABLE `customer` */;\n"
                                                        << "注释里藏着";
        // In this mode a backslash is a plain character, so \' ends a text instead of continuing
        // it. A reader that keeps the usual rule would see texts and statements begin and end in
        // other places than the server does.
        QTest::newRow("text read another way") << ""
                                               << "SET SQL_MODE='NO_BACKSLASH_ESCAPES';\n"
                                               << "不是本系统的备份里会有的";
        // No blank stands between 1.5 and SELECT. The number ends where the letter S begins, so
        // the statement goes on as CREATE TABLE ... SELECT and fills the table from a query.
        QTest::newRow("table filled by a query after a number")
            << ""
            << "CREATE TABLE `hid_num` (`a` int) MAX_ROWS=1.5SELECT CURRENT_USER() AS u, VERSION() AS v;\n"
            << "不是本系统的备份里会有的";
        // The same with an exponent: 1e1 is a whole number, and the S after it starts the next
        // word. A reader that takes 1e1SELECT for one word misses the query.
        QTest::newRow("table filled by a query after an exponent") << ""
                                                                   << "CREATE TABLE `hid_exp` (`a` int) "
                                                                      "MAX_ROWS=1e1SELECT 42 AS u;\n"
                                                                   << "不是本系统的备份里会有的";
        // Byte A0 is a no-break space in latin1. If "--" and that byte open a comment, the first
        // quote is swallowed and the CREATE TABLE is a statement. If they don't, the quote opens a
        // text that runs across the CREATE TABLE up to the quote before quarn_hid, and the last
        // quote pairs off the rest. The row demands a refusal whichever way the file is read.
        QTest::newRow("blank of latin1 opening a comment")
            << ""
            << "SET NAMES latin1;\n--%A0% '\nCREATE TABLE `hid_l1` AS SELECT GET_LOCK('quarn_hid', 0) AS u; -- '\n"
            << "不是本系统的备份里会有的";
        QTest::newRow("live table changed") << ""
                                            << "ALTER TABLE `customer` ADD COLUMN `hid` INT;\n"
                                            << "不是本系统的备份里会有的";
    }
    // Notes tables, accounts and one global setting before the restore and again after it, puts
    // the server back in order, and only then compares. The path in touched is the proof for
    // commands that write a file.
    void hostileBackupChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, added);
        QFETCH(QString, why);
        const QString live = businessDatabase(QStringLiteral("hostile"));
        QVERIFY(!live.isEmpty());
        fillChineseTables(adminOn(live));
        const QString network = QStringLiteral("quarn_ws_hostile");
        QSqlDatabase db = QSqlDatabase::database();
        // The account has a fixed name, so one left by a run that broke off would make the CREATE
        // USER below fail.
        QVERIFY(run(db, QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(network)));
        QVERIFY(run(db, QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'pw'").arg(network)));
        for (const QString& grant : accountGrants(live, QStringLiteral("'%1'@'%'").arg(network)))
            QVERIFY(run(db, grant));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("hostile.bkz"));
        const QString touched = dir.filePath(QStringLiteral("touched"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        // The foreign dump names its own database in DROP DATABASE, CREATE DATABASE and USE.
        // Replacing that name throughout the file makes these statements aim at the live database.
        if (kind == "foreign") {
            // Another firm's database of the same name, dumped so that it drops the database first.
            const QString foreign = TestDb::createEmptyDatabase(QStringLiteral("elsewhere"));
            QVERIFY(run(adminOn(foreign), QStringLiteral("CREATE TABLE a (id INT PRIMARY KEY)")));
            QVERIFY(run(adminOn(foreign), QStringLiteral("CREATE TABLE b (id INT PRIMARY KEY)")));
            QVERIFY(dumpWith(foreign, { "--add-drop-database", "--databases" }, file));
            QVERIFY(writeAll(file, readAll(file).replace(foreign.toUtf8(), live.toUtf8())));
        } else if (kind == "own drop") {
            QVERIFY(dumpWith(live, { "--add-drop-database", "--databases" }, file));
        } else {
            QVERIFY(connection.backup(file));
        }
        QByteArray text = readAll(file);
        QVERIFY(text.contains("-- Dump completed"));
        // Filled in while added is still a QString. %A0% has to wait until the text is UTF-8
        // bytes, because U+00A0 in a QString would come out as the two bytes C2 A0 instead of the
        // single byte the row is about.
        added.replace(QStringLiteral("%WS%"), network).replace(QStringLiteral("%DB%"), live);
        added.replace(QStringLiteral("%FILE%"), touched);
        // A byte that is no character of its own in UTF-8.
        const QByteArray addedBytes = added.toUtf8().replace("%A0%", "\xA0");
        // The own drop puts its failing statement last, after the tables and rows. The other
        // additions go right behind the dump's header, ahead of the first table, so they stand
        // before anything that could fail for another reason. The foreign dump has nothing to add.
        if (kind == "own drop") {
            text.insert(int(text.indexOf("-- Dump completed")), addedBytes);
        } else if (!added.isEmpty()) {
            const QByteArray header = "SQL_NOTES=0 */;\n";
            // Without this check a changed header would go unnoticed: indexOf gives -1, the header
            // is 16 bytes long, and the text would be put at byte 15, in the middle of the file's
            // first line.
            QVERIFY(text.contains(header));
            text.insert(int(text.indexOf(header) + header.size()), addedBytes);
        }
        // Cuts the first line with its line break, after checking that it really is the sandbox
        // line.
        if (kind == "no sandbox") {
            QVERIFY(text.startsWith("/*M!999999"));
            text = text.mid(text.indexOf('\n') + 1);
        }
        QVERIFY(writeAll(file, text));

        // The account 'evil' is asked for although it should not exist: if the file creates it,
        // the list after the restore differs from the one before.
        const QStringList users { TestDb::user(), network, QStringLiteral("evil") };
        const QStringList tables = checksums(live);
        const QStringList accounts = accountsNamed(users);
        const QString retries = globalSetting(QStringLiteral("net_retry_count"));
        QVERIFY(tables.size() > 40);

        // The result is kept and not checked at once, because a failing QVERIFY returns from the
        // function and would skip the statements that undo what the file did.
        const bool restored = connection.recover(file);
        const QString error = connection.errorText();
        const QStringList tablesAfter = checksums(live);
        const QStringList accountsAfter = accountsNamed(users);
        const QString retriesAfter = globalSetting(QStringLiteral("net_retry_count"));
        // Whatever the file did is undone before anything is compared, so that one case can't spoil the next.
        run(db, QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(network));
        run(db, QStringLiteral("DROP USER IF EXISTS 'evil'@'%'"));
        // The setting is global and outlives the connection, so the old value is written back
        // whether or not the file changed it.
        run(db, QStringLiteral("SET GLOBAL net_retry_count = %1").arg(retries.toInt()));

        QVERIFY(!restored);
        QVERIFY2(error.contains(why), qPrintable(error));
        QVERIFY2(error.contains("数据库保持原样"), qPrintable(error));
        QCOMPARE(tablesAfter, tables);
        QCOMPARE(accountsAfter, accounts);
        QCOMPARE(retriesAfter, retries);
        // Neither the client's shell nor the server's OUTFILE may have made this file.
        QVERIFY(!QFile::exists(touched));
        QVERIFY(leftoverDatabases(live).isEmpty());
        QVERIFY(!loaderLeft(live));
    }

    // Backups that must not take the place of the live data: statements the server reads where a reader
    // that takes every executable comment for text sees none, a dump that leaves tables out or holds no
    // tables, a file cut short between the check and the load, and a restore the user cancels.
    void refusedRestoreChangesNothing_data()
    {
        // kind picks the dump options or what happens during the load, and an empty kind or
        // "hidden" means a plain backup with added put before its completion line.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("why");
        const QString hidden = QStringLiteral("INSERT INTO `customer_category` (`id`) VALUES (%1 990); CREATE TABLE "
                                              "`hidden_proof` AS SELECT CURRENT_USER() AS u; -- %2*/);\n");
        const QString foreign = QStringLiteral("不是本系统的备份里会有的");
        QTest::newRow("MySQL 5.7 comment opening a text")
            << "hidden" << hidden.arg(QStringLiteral("/*!50700 \"*/"), QStringLiteral("\"")) << foreign;
        QTest::newRow("comment for a later server opening a text")
            << "hidden" << hidden.arg(QStringLiteral("/*!99999 '*/"), QStringLiteral("'")) << foreign;
        QTest::newRow("comment for a later MariaDB opening a text")
            << "hidden" << hidden.arg(QStringLiteral("/*M!999999 \"*/"), QStringLiteral("\"")) << foreign;
        QTest::newRow("MySQL 5.7 comment opening a line comment")
            << "hidden"
            << "INSERT INTO `customer_category` (`id`) VALUES (/*!50700 -- */ 990); CREATE TABLE `hidden_proof` AS "
               "SELECT CURRENT_USER() AS u; INSERT INTO `customer_category` (`id`) VALUES (/*\n*/ 991);\n"
            << foreign;
        // The dump tool itself made this file and it ends properly, so only a comparison with the
        // tables the program expects can find the gap. The message has to name both tables.
        QTest::newRow("tables left out") << "ignore"
                                         << ""
                                         << "缺少数据表 customer_category、shop";
        QTest::newRow("rows without tables") << "no create"
                                             << ""
                                             << "没有数据表";
        QTest::newRow("table the program does not have")
            << ""
            << "CREATE TABLE `hid_extra` (`a` INT) ENGINE=InnoDB;\nINSERT INTO `hid_extra` VALUES (1);\n"
            << "本系统没有的数据表 hid_extra";
        // The fifth column hid is the only difference from the table in the next row's comparison:
        // id, name, salesman and note keep their names.
        QTest::newRow("table with other columns")
            << ""
            << "DROP TABLE IF EXISTS `region`;\nCREATE TABLE `region` (`id` int(11) NOT NULL AUTO_INCREMENT, `name` "
               "varchar(64), `salesman` varchar(64), `note` text, `hid` int, PRIMARY KEY (`id`)) ENGINE=InnoDB;\n"
            << "数据表 region 的列和本系统的不同";
        // A backup of this version holds each table as this version has it: lists and forms read a table's
        // columns by their place, so the same columns in another order are another table to them.
        QTest::newRow("table with its columns in another order")
            << ""
            << "DROP TABLE IF EXISTS `region`;\nCREATE TABLE `region` (`id` int(11) NOT NULL AUTO_INCREMENT, "
               "`salesman` varchar(64), `name` varchar(64), `note` text, PRIMARY KEY (`id`)) ENGINE=InnoDB;\n"
            << "数据表 region 的列和本系统的不同";
        // Here note is missing, so the file's table has fewer columns than the program's, the
        // opposite of the extra column above.
        QTest::newRow("table without one of its columns")
            << ""
            << "DROP TABLE IF EXISTS `region`;\nCREATE TABLE `region` (`id` int(11) NOT NULL AUTO_INCREMENT, "
               "`name` varchar(64), `salesman` varchar(64), PRIMARY KEY (`id`)) ENGINE=InnoDB;\n"
            << "数据表 region 的列和本系统的不同";
        QTest::newRow("cut short while it is sent") << "cut"
                                                    << ""
                                                    << "不完整";
        // The shortened file does hold a completion line, but a COMMIT follows it. Looking for the
        // line anywhere in the text would accept the file; it has to be at the end.
        QTest::newRow("completion line before its end while it is sent") << "false end"
                                                                         << ""
                                                                         << "不完整";
        QTest::newRow("cancelled") << "cancel"
                                   << ""
                                   << "还原已取消";
    }
    // Three of the kinds act from inside the progress callback, while recover is running, and the
    // others are settled by the file before the call.
    void refusedRestoreChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, added);
        QFETCH(QString, why);
        const QString live = businessDatabase(QStringLiteral("refused"));
        QVERIFY(!live.isEmpty());
        fillChineseTables(adminOn(live));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("refused.bkz"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        if (kind == "ignore")
            QVERIFY(dumpWith(live,
                { QStringLiteral("--ignore-table=%1.shop").arg(live),
                    QStringLiteral("--ignore-table=%1.customer_category").arg(live) },
                file));
        else if (kind == "no create")
            QVERIFY(dumpWith(live, { "--no-create-info" }, file));
        else
            QVERIFY(connection.backup(file));
        QByteArray text = readAll(file);
        const qsizetype end = text.indexOf("-- Dump completed");
        QVERIFY(end > 0);
        // Put before the completion line, so the file keeps a proper end. For rows with an empty
        // added the file is written back unchanged.
        text.insert(end, added.toUtf8());
        QVERIFY(writeAll(file, text));

        const QStringList tables = checksums(live);
        // recover may report progress many times, and the file must be changed or the restore
        // cancelled just once.
        bool changed = false;
        // Below 10 percent nothing is done. If that mark were never reached, the file would stay
        // good, the restore would succeed and the check after it would fail, so the row can't pass
        // without its event. A QVERIFY in here leaves only the lambda, but still marks the test as
        // failed.
        const auto progress = [&](int percent) {
            if (percent < 10 || changed)
                return;
            // "UNLOCK TABLES;\n" is 15 bytes long, so the shortened file ends exactly behind the
            // first such line. No statement is cut in half, and the server by itself would find no
            // error in what it gets.
            changed = true;
            // The file was judged whole by now; what is sent is read again.
            if (kind == "cut")
                QVERIFY(writeAll(file, text.left(text.indexOf("UNLOCK TABLES;\n") + 15)));
            else if (kind == "false end")
                QVERIFY(writeAll(file,
                    text.left(text.indexOf("UNLOCK TABLES;\n") + 15) + "-- Dump completed on 2026-12-16\nCOMMIT;\n"));
            else if (kind == "cancel")
                connection.cancelRecover();
        };
        QVERIFY(!connection.recover(file, progress));
        const QString error = connection.errorText();
        QVERIFY2(error.contains(why), qPrintable(error));
        QVERIFY2(error.contains("数据库保持原样"), qPrintable(error));
        QCOMPARE(checksums(live), tables);
        QVERIFY(leftoverDatabases(live).isEmpty());
        QVERIFY(!loaderLeft(live));
    }

    // Nothing of a backup's table definitions reaches a live table: each table is made as the program ships
    // it and takes the file's rows only, however the file defines it.
    void tableDefinitionsOfTheFileStayOut_data()
    {
        // Names the table whose CREATE TABLE in the file is changed; the rest of the file stays as
        // the backup wrote it.
        QTest::addColumn<QString>("table");
        // Pairs of a pattern in the table's CREATE TABLE and what replaces it.
        QTest::addColumn<QStringList>("changes");
        // Matches the closing line of a CREATE TABLE, so a constraint can be added after the last
        // column or key. The line is part of the match and has to be repeated in the replacement.
        const QString end = QStringLiteral("\\n\\) ENGINE=");
        // With this key in place, deleting category 1 would delete customer 1 along with it,
        // though the two ids have nothing to do with each other.
        QTest::newRow("customer deleted with a category")
            << "customer"
            << QStringList { end,
                   ",\n  CONSTRAINT `trap` FOREIGN KEY (`id`) REFERENCES `customer_category` (`id`) ON DELETE "
                   "CASCADE\n) ENGINE=" };
        // A MEMORY table loses its rows when the server restarts, which would leave nobody able to
        // log in.
        QTest::newRow("accounts in memory") << "user" << QStringList { "ENGINE=InnoDB", "ENGINE=MEMORY" };
        QTest::newRow("customers without transactions")
            << "customer" << QStringList { "ENGINE=InnoDB", "ENGINE=MyISAM" };
        // Two pairs in one row: the first takes AUTO_INCREMENT from the id, the second removes the
        // primary key line altogether.
        QTest::newRow("no primary key nor auto-increment")
            << "customer"
            << QStringList { "NOT NULL AUTO_INCREMENT,", "NOT NULL,", "  PRIMARY KEY \\(`id`\\),\\n", "" };
        // The pattern needs the equals sign, so it meets the table's counter and not the column's
        // attribute. 2147483647 is the highest value of an int, and taking it over would leave
        // room for one more customer at most.
        QTest::newRow("auto-increment at its end")
            << "customer" << QStringList { "AUTO_INCREMENT=\\d+", "AUTO_INCREMENT=2147483647" };
        QTest::newRow("check on categories")
            << "customer_category"
            << QStringList { end, ",\n  CONSTRAINT `trap` CHECK (`name` <> '新类别')\n) ENGINE=" };
        // Customers with the same discount would exclude each other under this key, both while the
        // rows are loaded and when new ones are entered later.
        QTest::newRow("extra unique key") << "customer"
                                          << QStringList { "  PRIMARY KEY \\(`id`\\),\\n",
                                                 "  PRIMARY KEY (`id`),\n  UNIQUE KEY `trap` (`discount`),\n" };
        // A generated column takes no values of its own, so the notes in the file's rows have a
        // place to go only if the program's definition is used.
        QTest::newRow("generated column")
            << "customer"
            << QStringList { "`note` text DEFAULT NULL", "`note` text GENERATED ALWAYS AS (`name`) VIRTUAL" };
        QTest::newRow("changed default") << "customer"
                                         << QStringList { "`discount` double DEFAULT NULL",
                                                "`discount` double DEFAULT 9.5" };
        QTest::newRow("id as text") << "customer"
                                    << QStringList { "`id` int\\(11\\) NOT NULL AUTO_INCREMENT",
                                           "`id` varchar(64) NOT NULL" };
        QTest::newRow("versioned column")
            << "customer"
            << QStringList { "`note` text DEFAULT NULL", "`note` text DEFAULT NULL WITH SYSTEM VERSIONING" };
    }
    // Restores a file with a changed table definition and expects success: the definitions must
    // equal those of a second, untouched database and the rows those of the backup.
    void tableDefinitionsOfTheFileStayOut()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, changes);
        const QString shipped = businessDatabase(QStringLiteral("shipped"));
        const QString live = businessDatabase(QStringLiteral("trap"));
        QVERIFY(!shipped.isEmpty() && !live.isEmpty());
        fillChineseTables(adminOn(live));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("trap.bkz"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        QVERIFY(connection.backup(file));
        QString text = QString::fromUtf8(readAll(file));
        // The piece runs from CREATE TABLE to just before the first semicolon, so the replacements
        // can't touch other tables or the rows. start can't be 0 in a good dump, as the header
        // comes first.
        const qsizetype start = text.indexOf(QStringLiteral("CREATE TABLE `%1` (").arg(table));
        QVERIFY(start > 0);
        const qsizetype length = text.indexOf(QLatin1Char(';'), start) - start;
        QString create = text.mid(start, length);
        const QString before = create;
        // Takes the list in steps of two: with four entries i is 0 and then 2. An entry without a
        // partner would be left out.
        for (int i = 0; i + 1 < changes.size(); i += 2)
            create.replace(QRegularExpression(changes.at(i)), changes.at(i + 1));
        // If a dump writes the definition differently, the patterns match nothing and the test
        // would restore an ordinary backup and pass. This check makes that a failure.
        QVERIFY2(create != before, qPrintable(create));
        text.replace(start, length, create);
        QVERIFY(writeAll(file, text.toUtf8()));
        // Noted before the DELETE on purpose: the live data then differs from the file, and the
        // checksums agree again only if the restore really brought the rows back.
        const QStringList rows = checksums(live);
        QVERIFY(run(adminOn(live), QStringLiteral("DELETE FROM `customer` WHERE id > 2")));

        QVERIFY2(connection.recover(file), qPrintable(connection.errorText()));
        // Compared with shipped and not with an earlier state of live, so it holds for whatever
        // the program itself creates.
        QCOMPARE(definitions(live), definitions(shipped));
        QCOMPARE(checksums(live), rows);
        QVERIFY(leftoverDatabases(live).isEmpty());
        // New rows take the ids after the restored ones.
        QVERIFY(
            run(adminOn(live), QStringLiteral("INSERT INTO `customer` (`name`) VALUES ('新客户一'), ('新客户二')")));
        // The restored ids end at 5, so the two new customers get 6 and 7. A counter taken from
        // the file, or a missing AUTO_INCREMENT, would give another number or fail at the INSERT.
        QCOMPARE(valueOf(adminOn(live), QStringLiteral("SELECT MAX(`id`) FROM `customer`")), QStringLiteral("7"));
    }

    // An id at the top of its range leaves the next new row without one: such a backup is refused, naming the
    // table; one id below the top restores, and the next new row takes the last id.
    void idsAtTheTopOfTheirRange_data()
    {
        // from is the start of a row as the dump writes it and to is what takes its place, so only
        // the id changes.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("refused");
        QTest::newRow("customer at the top") << "customer"
                                             << "(1,'北京门窗厂'"
                                             << "(2147483647,'北京门窗厂'" << true;
        QTest::newRow("category at the top") << "customer_category"
                                             << "(1,'零售'"
                                             << "(2147483647,'零售'" << true;
        // The counterpart of the refused rows: 2147483646 leaves exactly one id, so the limit is
        // tested from both sides.
        QTest::newRow("customer one below the top") << "customer"
                                                    << "(1,'北京门窗厂'"
                                                    << "(2147483646,'北京门窗厂'" << false;
    }
    void idsAtTheTopOfTheirRange()
    {
        QFETCH(QString, table);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, refused);
        const QString live = businessDatabase(QStringLiteral("top"));
        QVERIFY(!live.isEmpty());
        fillChineseTables(adminOn(live));
        // Gives the category row of the data something to change: its from text expects id 1 with
        // the name 零售.
        QVERIFY(run(adminOn(live),
            QStringLiteral("INSERT INTO `customer_category` (`id`, `name`, `discount`) VALUES (1, '零售', 0.9)")));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("top.bkz"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        QVERIFY(connection.backup(file));
        QVERIFY(changeRows(file, table, from, to));
        // Makes the live data differ from the file. The checksums are taken after this, since a
        // refused restore has to keep the shortened customer list and not bring the old one back.
        QVERIFY(run(adminOn(live), QStringLiteral("DELETE FROM `customer` WHERE `id` > 2")));
        const QStringList tables = checksums(live);

        if (refused) {
            QVERIFY(!connection.recover(file));
            const QString error = connection.errorText();
            QVERIFY2(error.contains(QStringLiteral("数据表 %1（2147483647）").arg(table)), qPrintable(error));
            QVERIFY2(error.contains("数据库保持原样"), qPrintable(error));
            QCOMPARE(checksums(live), tables);
        } else {
            QVERIFY2(connection.recover(file), qPrintable(connection.errorText()));
            // No id is given, so the server must hand out the next one: 2147483646 + 1 =
            // 2147483647, the last an int can hold.
            QVERIFY(run(adminOn(live), QStringLiteral("INSERT INTO `%1` (`name`) VALUES ('新的')").arg(table)));
            QCOMPARE(valueOf(adminOn(live), QStringLiteral("SELECT MAX(`id`) FROM `%1`").arg(table)),
                QStringLiteral("2147483647"));
        }
        QVERIFY(leftoverDatabases(live).isEmpty());
    }

    // The rows of a backup must fit the tables as the program ships them: a row that would be stored otherwise
    // than the file gives it, or not at all, stops the restore, saying in the clerk's words what is wrong where.
    // The dump's header turns the unique checks off: a repeated name is found only when the rows are committed,
    // and the refusal still names it.
    void rowsThatDoNotFitAreRefused_data()
    {
        // from and to change a single value in the customer rows, and why holds the table, and
        // mostly the column, that the message must name.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("why");
        QTest::newRow("text for a number") << "(1,'北京门窗厂'"
                                           << "('abc','北京门窗厂'"
                                           << "数据表 customer 的列 id 中有的值不是这一列能存的";
        // Renames the second customer to the first one's name, so that each row is fine by itself
        // and only the two together break the rule.
        QTest::newRow("second customer of one name") << "'王二'"
                                                     << "'北京门窗厂'"
                                                     << "数据表 customer 中有重复的数据行：“北京门窗厂”出现了不止一次";
        // 70 times the same Chinese character, which is 210 bytes in UTF-8. The row must be
        // refused and not stored with its end cut off.
        QTest::newRow("name longer than its column")
            << "'王二'" << QStringLiteral("'%1'").arg(QString(70, QChar(0x957F)))
            << "数据表 customer 的列 name 中有的值太长";
        // Eleven digits, far above the int limit of 2147483647. The value must not be brought down
        // to that limit and stored.
        QTest::newRow("number out of its range") << "(1,'北京门窗厂'"
                                                 << "(99999999999,'北京门窗厂'"
                                                 << "数据表 customer 的列 id 中有的数超出了本系统这一列的范围";
    }
    void rowsThatDoNotFitAreRefused()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, why);
        const QString live = businessDatabase(QStringLiteral("misfit"));
        QVERIFY(!live.isEmpty());
        fillChineseTables(adminOn(live));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("misfit.bkz"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        QVERIFY(connection.backup(file));
        QVERIFY(changeRows(file, QStringLiteral("customer"), from, to));
        const QStringList tables = checksums(live);

        QVERIFY(!connection.recover(file));
        const QString error = connection.errorText();
        // Only the first line of the message is searched, so the plain explanation has to come
        // before any further detail.
        QVERIFY2(error.section(QLatin1Char('\n'), 0, 0).contains(why), qPrintable(error));
        QVERIFY2(error.contains("数据库保持原样"), qPrintable(error));
        QCOMPARE(checksums(live), tables);
        QVERIFY(leftoverDatabases(live).isEmpty());
    }

    // The schema version a backup records is read as the server stores it, however the file writes it: a version
    // written in hexadecimal or binary digits is the same version, and a newer one is refused by its number.
    void versionAsTheServerStoresIt_data()
    {
        // written replaces the version's value in the file together with its quotes, so each row
        // brings its own quotes where it needs them. An empty why means that the restore must
        // succeed.
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("why");
        const QByteArray current = QByteArray::number(CurrentSchemaVersion);
        // The digits are encoded as characters, not the number itself: a version 12 would be
        // written 0x3132, the codes of "1" and "2", which the server stores in a text column as
        // "12".
        QTest::newRow("hexadecimal number") << "0x" + QString::fromLatin1(current.toHex()) << "";
        QTest::newRow("hexadecimal text") << "X'" + QString::fromLatin1(current.toHex()) + "'"
                                          << "";
        QByteArray bits;
        // Each digit becomes eight bits. "1" has the code 49, which is 110001 and is filled up to
        // 00110001; without the leading zeros the bits of the following digits would run together
        // and give other characters.
        for (const char c : current)
            bits += QByteArray::number(uchar(c), 2).rightJustified(8, '0');
        QTest::newRow("binary number") << "0b" + QString::fromLatin1(bits) << "";
        // The message must show the number in decimal, which proves that the hexadecimal digits
        // were decoded before the comparison and before the text was put together.
        QTest::newRow("newer version in hexadecimal")
            << "0x" + QString::fromLatin1(QByteArray::number(CurrentSchemaVersion + 77).toHex())
            << QStringLiteral("备份来自较新版本的程序（数据库版本 %1，").arg(CurrentSchemaVersion + 77);
        // A version row that is no plain number is no version at all, and one past every version is a newer
        // program's, however many digits it takes: neither is read as the oldest version and upgraded.
        QTest::newRow("letters after the number")
            << QStringLiteral("'%1abc'").arg(CurrentSchemaVersion)
            << QStringLiteral("备份文件中的数据库版本“%1abc”不是本程序写的版本号").arg(CurrentSchemaVersion);
        // Too large for a 32-bit int. QString::toInt gives 0 for such a text, which must not be
        // mistaken for a very old version.
        QTest::newRow("a number past every version") << "'99999999999'"
                                                     << "备份来自较新版本的程序（数据库版本 99999999999，";
        QTest::newRow("a negative number") << "'-1'"
                                           << "备份文件中的数据库版本“-1”不是本程序写的版本号";
    }
    // Rewrites the version in an otherwise good backup. The outcome is compared with one of two
    // states: the rows at the time of the backup, or the live rows after the DELETE.
    void versionAsTheServerStoresIt()
    {
        QFETCH(QString, written);
        QFETCH(QString, why);
        const QString live = businessDatabase(QStringLiteral("hexversion"));
        QVERIFY(!live.isEmpty());
        fillChineseTables(adminOn(live));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("hexversion.bkz"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        QVERIFY(connection.backup(file));
        QString text = QString::fromUtf8(readAll(file));
        const QString row = QStringLiteral("'upgrade_database_v','%1'").arg(CurrentSchemaVersion);
        // Exactly one match is required: with none the file would stay as it was, and with two the
        // replacement would change more than the version row.
        QVERIFY2(text.count(row) == 1, qPrintable(row));
        text.replace(row, QStringLiteral("'upgrade_database_v',%1").arg(written));
        QVERIFY(writeAll(file, text.toUtf8()));
        const QStringList rows = checksums(live);
        QVERIFY(run(adminOn(live), QStringLiteral("DELETE FROM `customer` WHERE id > 2")));
        // rows and changed differ by the deleted customers, so a restore that did nothing and one
        // that went through can't be confused.
        const QStringList changed = checksums(live);

        const bool restored = connection.recover(file);
        const QString error = connection.errorText();
        if (why.isEmpty()) {
            QVERIFY2(restored, qPrintable(error));
            // The checksums include the version row as well, so they agree only if the other
            // spelling was stored as the same text as before.
            QCOMPARE(checksums(live), rows);
        } else {
            QVERIFY(!restored);
            QVERIFY2(error.contains(why), qPrintable(error));
            QCOMPARE(checksums(live), changed);
        }
        QVERIFY(leftoverDatabases(live).isEmpty());
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output is included after it; without that its
// meta-object, through which Qt Test finds the slots, would be missing when the program is linked.
QTEST_MAIN(TstRestoreRefusal)
#include "tst_restorerefusal.moc"
