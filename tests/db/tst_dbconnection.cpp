#include "dbconfig.h"
#include "dbconnection.h"
#include "dbtools.h"
#include "dbupgrade.h"
#include "filelimit.h"
#include "programdir.h"
#include "progressjob.h"
#include "recordsql.h"
#include "restorecleanup.h"
#include "shippedschema.h"
#include "testsupport.h"
#include "transactionguard.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {
DbConfig testConfig(const QString& database)
{
    DbConfig c;
    c.ip = TestDb::host();
    c.port = TestDb::port();
    c.database = database;
    c.dbuser = TestDb::user();
    c.dbpwd = TestDb::password();
    return c;
}

QSqlDatabase adminOn(const QString& database)
{
    const QString name = QStringLiteral("tst_admin_") + database;
    if (!QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        const DbConfig c = testConfig(database);
        db.setHostName(c.ip);
        db.setPort(c.port);
        db.setUserName(c.dbuser);
        db.setPassword(c.dbpwd);
        db.setDatabaseName(database);
        db.open();
    }
    return QSqlDatabase::database(name);
}

bool run(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Every row of the table in id order, every column (or those listed) as text (NULL shown apart).
QStringList rowsOf(QSqlDatabase db, const QString& table, const QString& columns = QStringLiteral("*"))
{
    QStringList rows;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT %2 FROM `%1` ORDER BY id").arg(table, columns));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<NULL>") : q.value(i).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Databases a restore of name made for itself and left behind.
QStringList leftoverDatabases(const QString& name)
{
    QStringList out;
    QSqlQuery q(adminOn(name));
    q.prepare(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME IN (?, ?)"));
    q.addBindValue(name + QStringLiteral("_restore"));
    q.addBindValue(name + QStringLiteral("_previous"));
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A database of this system (the shipped schema) with tables of awkward texts beside its own.
QString businessDatabase(const QString& suffix)
{
    const QString name = TestDb::createEmptyDatabase(suffix);
    QString error;
    if (name.isEmpty() || !ShippedSchema::create(adminOn(name), QStringLiteral("tramb"), &error)) {
        qWarning("cannot make %s: %s", qPrintable(name), qPrintable(error));
        return QString();
    }
    return name;
}

// Rows of awkward texts in tables of this system (a restore takes no table the program does not have).
void fillChineseTables(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO `customer` (`name`, `note`, `discount`) VALUES (?, ?, ?)"));
    const QStringList names { "北京门窗厂", "上海铝合金'有限公司", "𠀀生僻字", "tab\there", "王二" };
    const QStringList notes { "塑钢窗，推拉门\n第二行", "引号 \" 和 \\ 反斜杠", QString(), "😀 emoji", "" };
    for (int i = 0; i < names.size(); ++i) {
        q.addBindValue(names.at(i));
        q.addBindValue(notes.at(i).isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(notes.at(i)));
        q.addBindValue(1234.5 * (i + 1));
        QVERIFY(q.exec());
    }
    QVERIFY(run(db,
        QStringLiteral("INSERT INTO `order_delete` (`code`, `customer`, `order_date`) VALUES "
                       "('DD-2026-001', '北京门窗厂', '2026-12-14'), ('订单二', '王二', NULL)")));
}

// A database of this system with a picture that makes one table's rows most of its backup: the progress report
// after them comes while the loader still holds that table's lock.
QString databaseWithALargeTable(const QString& suffix)
{
    const QString name = businessDatabase(suffix);
    if (name.isEmpty())
        return name;
    fillChineseTables(adminOn(name));
    QSqlQuery q(adminOn(name));
    q.prepare(QStringLiteral("INSERT INTO `pic_list` (`id`, `name`, `pic_data`) VALUES (1, '大图', ?)"));
    q.addBindValue(QByteArray(4 * 1024 * 1024, 'p'));
    if (q.exec())
        return name;
    qWarning("cannot store the picture: %s", qPrintable(q.lastError().text()));
    return QString();
}

// Each base table of the database with its checksum; empty when the database is gone.
QStringList checksums(const QString& database)
{
    QStringList out;
    QSqlQuery tables;
    tables.prepare(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                                  "AND TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME"));
    tables.addBindValue(database);
    tables.exec();
    while (tables.next()) {
        QSqlQuery sum;
        sum.exec(QStringLiteral("CHECKSUM TABLE `%1`.`%2`").arg(database, tables.value(0).toString()));
        out << tables.value(0).toString() + QLatin1Char('=') + (sum.next() ? sum.value(1).toString() : QString());
    }
    return out;
}

// The accounts of these names as the server keeps them: every right, global and per database.
QStringList accountsNamed(const QStringList& users)
{
    QStringList out;
    for (const QString& table : { QStringLiteral("mysql.user"), QStringLiteral("mysql.db") }) {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE User IN (%2) ORDER BY 1, 2, 3")
                      .arg(table, QStringList(users.size(), QStringLiteral("?")).join(QLatin1Char(','))));
        for (const QString& user : users)
            q.addBindValue(user);
        if (!q.exec())
            out << q.lastError().text();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

QString globalSetting(const QString& name)
{
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT @@global.%1").arg(name));
    return q.next() ? q.value(0).toString() : QString();
}

// Dumps database with the dump tool's own options, as somebody could have made a backup by hand.
bool dumpWith(const QString& database, const QStringList& options, const QString& file)
{
    QProcess dump;
    dump.start(findDatabaseTool(QStringLiteral("mariadb-dump")),
        QStringList { QStringLiteral("--no-defaults"), QStringLiteral("--host=") + TestDb::host(),
            QStringLiteral("--port=%1").arg(TestDb::port()), QStringLiteral("--user=") + TestDb::user() }
            + options + QStringList { QStringLiteral("--result-file=") + file, database });
    if (!dump.waitForFinished(120000) || dump.exitCode() != 0) {
        qWarning("dump failed: %s", dump.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The first value of a statement's first row, as text.
QString valueOf(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toString() : q.lastError().text();
}

QByteArray readAll(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool writeAll(const QString& file, const QByteArray& text)
{
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
}

// Changes the first text from after the start of a table's rows in a backup file to to; false when the file
// has no such rows or text.
bool changeRows(const QString& file, const QString& table, const QString& from, const QString& to)
{
    QString text = QString::fromUtf8(readAll(file));
    const qsizetype rows = text.indexOf(QStringLiteral("INSERT INTO `%1` VALUES").arg(table));
    const qsizetype at = rows < 0 ? -1 : text.indexOf(from, rows);
    if (at < 0)
        return false;
    text.replace(at, from.size(), to);
    return writeAll(file, text.toUtf8());
}

// Whether an account made for a restore of that database is still there.
bool loaderLeft(const QString& database)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = ?"));
    q.addBindValue(QStringLiteral("quarn_load_") + database);
    return !q.exec() || !q.next() || q.value(0).toInt() != 0;
}

// Sessions of the account a restore of that database loads through.
int loaderSessions(const QString& database)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = ?"));
    q.addBindValue(QStringLiteral("quarn_load_") + database);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// Each base table of the database with its definition as the server writes it, without the counter of its
// next id (which follows the rows).
QStringList definitions(const QString& database)
{
    static const QRegularExpression counter(QStringLiteral(" AUTO_INCREMENT=\\d+"));
    QStringList out;
    QSqlQuery tables;
    tables.prepare(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                                  "ORDER BY TABLE_NAME"));
    tables.addBindValue(database);
    tables.exec();
    while (tables.next()) {
        QSqlQuery show;
        show.exec(QStringLiteral("SHOW CREATE TABLE `%1`.`%2`").arg(database, tables.value(0).toString()));
        out << (show.next() ? show.value(1).toString().remove(counter) : show.lastError().text());
    }
    return out;
}
// The definitions of the database's tables with each table's keys in one order: keys an upgrade added come in
// the order it added them, which changes nothing the keys do.
QStringList sameTables(const QString& database)
{
    QStringList out;
    for (const QString& definition : definitions(database)) {
        QStringList lines, keys;
        for (const QString& line : definition.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("  KEY ")) || line.startsWith(QLatin1String("  UNIQUE KEY ")))
                keys << (line.endsWith(QLatin1Char(',')) ? line.chopped(1) : line);
            else
                lines << (line.startsWith(QLatin1String("  PRIMARY KEY ")) && line.endsWith(QLatin1Char(','))
                        ? line.chopped(1)
                        : line);
        }
        keys.sort();
        out << (lines + keys).join(QLatin1Char('\n'));
    }
    return out;
}

// A backup the program made of a database of the version before this one (from the sources' history of the
// shipped schema), with customers 客户1 and 客户2, orders D-1 (id 7) and D-2 (id 9) and two customer categories;
// empty when the history holds no such schema. The file lives as long as the test program.
QString olderBackup(const QString& suffix)
{
    static QTemporaryDir dir;
    const QString script = TestSupport::shippedSchemaOfVersion(CurrentSchemaVersion - 1);
    const QString name = TestDb::createEmptyDatabase(suffix);
    if (script.isEmpty() || name.isEmpty())
        return QString();
    QSqlDatabase db = adminOn(name);
    for (const QString& statement : ShippedSchema::splitStatements(script))
        if (!run(db, statement))
            return QString();
    if (!run(db, QStringLiteral("INSERT INTO `user` (`username`, `password`) VALUES ('老板', 'hash')"))
        || !run(db, QStringLiteral("INSERT INTO `customer` (`id`, `name`) VALUES (1, '客户1'), (2, '客户2')"))
        || !run(db,
            QStringLiteral("INSERT INTO `order` (`id`, `code`, `customer`) VALUES (7, 'D-1', '客户1'), "
                           "(9, 'D-2', '客户2')"))
        || !run(db,
            QStringLiteral("INSERT INTO `customer_category` (`id`, `name`, `discount`) VALUES (1, '零售', "
                           "0.9), (2, '批发', 0.8)")))
        return QString();
    const QString file = dir.filePath(suffix + QStringLiteral(".bkz"));
    DbConfig c = testConfig(name);
    return DbConnection(&c).backup(file) ? file : QString();
}

}

class TestDbConnection : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void defaultConnectionFromTheSettingsFile()
    {
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        DbConfig c = testConfig(TestDb::database());
        QVERIFY(c.save());
        DbConnection connection;
        QCOMPARE(connection.config()->database, TestDb::database());
        QVERIFY(connection.connect());
        QVERIFY(QSqlDatabase::database().isOpen());
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM parameter")));
        // A second call registers the default connection anew.
        QVERIFY(connection.connect(QString()));
        QVERIFY(QSqlDatabase::database().isOpen());
        QCOMPARE(QSqlDatabase::database().databaseName(), TestDb::database());
    }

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
        QSqlDatabase::removeDatabase(QStringLiteral("report_conn"));
    }

    // A failure is returned, not shown: a Chinese sentence that says what failed, then the driver's words.
    void connectFailuresSayWhy_data()
    {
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
        DbConfig c = testConfig(database.isEmpty() ? TestDb::database() : database);
        c.dbdriver = driver;
        c.dbuser = user;
        c.dbpwd = password;
        // Nothing listens on port 1.
        if (closedPort)
            c.port = 1;
        DbConnection connection(&c);
        QVERIFY(!connection.connect(QStringLiteral("failing_conn")));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(connection.errorTitle(), title);
        QVERIFY2(connection.errorText().startsWith(text), qPrintable(connection.errorText()));
        if (driver == "QMYSQL")
            QVERIFY2(connection.errorText().contains("详细信息："), qPrintable(connection.errorText()));
        // What the user can put right says where, and sends nobody to support.
        if (driver == "QMYSQL") {
            QVERIFY2(connection.errorText().contains("登录选项"), qPrintable(connection.errorText()));
            QVERIFY2(!connection.errorText().contains("技术支持"), qPrintable(connection.errorText()));
        }
        // Testing the same settings says the same.
        QVERIFY(!connection.test());
        QVERIFY2(connection.errorText().startsWith(text), qPrintable(connection.errorText()));
        // A failed connection is not left behind to be taken for an open one next time.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("failing_conn")));
        QVERIFY(!QApplication::overrideCursor());
    }

    // The workstations' account may use the business database only: a database name typed wrong is
    // refused as a privilege, and still reads as the wrong name it is.
    void mistypedDatabaseForTheWorkstationsAccount()
    {
        QSqlDatabase db = QSqlDatabase::database();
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
        c.database = TestDb::database();
        QVERIFY(connection.test());
        QVERIFY(run(db, QStringLiteral("DROP USER 'quarn_ws'@'%'")));
    }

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

    void backupRestoresIdenticalRows()
    {
        const QString name = businessDatabase(QStringLiteral("backup"));
        QVERIFY(!name.isEmpty());
        QSqlDatabase db = adminOn(name);
        QVERIFY(db.isOpen());
        fillChineseTables(db);
        const QStringList customers = rowsOf(db, QStringLiteral("customer"));
        const QStringList orders = rowsOf(db, QStringLiteral("order_delete"));
        QCOMPARE(customers.size(), 5);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("备份 2026.sql"));
        DbConfig c = testConfig(name);
        DbConnection connection(&c);
        QList<int> reports;
        const ProgressReport report = [&reports](int percent) { reports << percent; };
        QVERIFY2(connection.backup(file, report), qPrintable(connection.errorText()));
        QVERIFY(QFile(file).size() > 0);
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
        QVERIFY(DbConnection::checkBackupFile(file));
        QCOMPARE(reports.value(reports.size() - 1), 100);
        QVERIFY(std::is_sorted(reports.begin(), reports.end()));

        QVERIFY(run(db, QStringLiteral("DELETE FROM `customer` WHERE id > 2")));
        QVERIFY(run(db, QStringLiteral("UPDATE `customer` SET name = CONCAT('changed', id)")));
        QVERIFY(run(db, QStringLiteral("DROP TABLE `order_delete`")));
        QVERIFY(run(db, QStringLiteral("CREATE TABLE added_since (id INT)")));
        reports.clear();
        QVERIFY2(connection.recover(file, report), qPrintable(connection.errorText()));
        QCOMPARE(rowsOf(db, QStringLiteral("customer")), customers);
        QCOMPARE(rowsOf(db, QStringLiteral("order_delete")), orders);
        // The database is the backup's, not a mixture: a table made since the backup is gone.
        QVERIFY(!db.tables().contains(QStringLiteral("added_since")));
        QCOMPARE(reports.value(reports.size() - 1), 100);
        QVERIFY(std::is_sorted(reports.begin(), reports.end()));
        QVERIFY(leftoverDatabases(name).isEmpty());

        // A backup goes into the database the settings name, whatever database it was taken from.
        const QString other = TestDb::createEmptyDatabase(QStringLiteral("other"));
        DbConfig otherConfig = testConfig(other);
        QVERIFY2(DbConnection(&otherConfig).recover(file), qPrintable(connection.errorText()));
        QCOMPARE(rowsOf(adminOn(other), QStringLiteral("customer")), customers);
    }

    // A restore that can not finish leaves the database exactly as it was before.
    void failedRestoreLeavesTheOldData_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("why");
        QTest::newRow("cut short") << "truncate"
                                   << "备份文件不完整";
        QTest::newRow("statement fails near the end") << "broken"
                                                      << "备份文件没有能完整地读入";
        QTest::newRow("no backup at all") << "junk"
                                          << "不是数据库备份文件";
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
    void failedRestoreLeavesTheOldData()
    {
        QFETCH(QString, damage);
        QFETCH(QString, why);
        const QString name = businessDatabase(QStringLiteral("keep"));
        QSqlDatabase db = adminOn(name);
        fillChineseTables(db);
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.sql"));
        DbConfig c = testConfig(name);
        DbConnection connection(&c);
        QVERIFY(connection.backup(good));
        // What was entered since the backup must survive a restore that fails.
        QVERIFY(run(db, QStringLiteral("INSERT INTO `customer` (name) VALUES ('备份之后')")));
        QVERIFY(run(db, QStringLiteral("DELETE FROM `order_delete` WHERE id = 1")));
        const QStringList customers = rowsOf(db, QStringLiteral("customer"));
        const QStringList orders = rowsOf(db, QStringLiteral("order_delete"));

        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray text = in.readAll();
        const int end = int(text.indexOf("-- Dump completed"));
        QVERIFY(end > 0);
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
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(text);
            out.close();
        }

        QVERIFY(!connection.recover(file));
        QVERIFY2(connection.errorText().contains(why), qPrintable(connection.errorText()));
        QVERIFY2(connection.errorText().contains("数据库保持原样"), qPrintable(connection.errorText()));
        QCOMPARE(rowsOf(db, QStringLiteral("customer")), customers);
        QCOMPARE(rowsOf(db, QStringLiteral("order_delete")), orders);
        QVERIFY(leftoverDatabases(name).isEmpty());
    }

    // Only a backup of this system replaces its data; anything else leaves every table and every
    // account as it was, and says why.
    void restoreOfSomethingElseChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("another database") << "other"
                                          << "不是本系统的数据备份";
        QTest::newRow("nobody can log in") << "no accounts"
                                           << "没有可以登录的用户账号";
        QTest::newRow("newer program") << "newer"
                                       << "较新版本";
    }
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
        QVERIFY(tables.size() > 40);
        QVERIFY(!users.isEmpty());

        // The backup file, complete and well formed.
        QString source;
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
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("why");
        QTest::newRow("another system's dump dropping its database") << "foreign"
                                                                     << ""
                                                                     << "不是本系统的数据备份";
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
        QTest::newRow("shell escape, no sandbox line") << "no sandbox"
                                                       << "\\! touch %FILE%\n"
                                                       << "客户程序的命令";
        QTest::newRow("shell command by name") << ""
                                               << "system touch %FILE%\n"
                                               << "不是本系统的备份里会有的";
        QTest::newRow("file written by the server") << ""
                                                    << "SELECT 'x' INTO OUTFILE '%FILE%';\n"
                                                    << "不是本系统的备份里会有的";
        QTest::newRow("plugin") << ""
                                << "INSTALL SONAME 'ha_quarn_none';\n"
                                << "不是本系统的备份里会有的";
        QTest::newRow("server setting") << ""
                                        << "SET GLOBAL net_retry_count = 11;\n"
                                        << "不是本系统的备份里会有的";
        QTest::newRow("live table named with its database")
            << ""
            << "INSERT INTO `%DB%`.`customer` (`name`) VALUES ('外来');\n"
            << "不是本系统的备份里会有的";
        QTest::newRow("statements hidden in a comment") << ""
                                                        << "/*!40101 SET NAMES utf8mb4; DROP TABLE `customer` */;\n"
                                                        << "注释里藏着";
        QTest::newRow("text read another way") << ""
                                               << "SET SQL_MODE='NO_BACKSLASH_ESCAPES';\n"
                                               << "不是本系统的备份里会有的";
        QTest::newRow("table filled by a query after a number")
            << ""
            << "CREATE TABLE `hid_num` (`a` int) MAX_ROWS=1.5SELECT CURRENT_USER() AS u, VERSION() AS v;\n"
            << "不是本系统的备份里会有的";
        QTest::newRow("table filled by a query after an exponent") << ""
                                                                   << "CREATE TABLE `hid_exp` (`a` int) "
                                                                      "MAX_ROWS=1e1SELECT 42 AS u;\n"
                                                                   << "不是本系统的备份里会有的";
        QTest::newRow("blank of latin1 opening a comment")
            << ""
            << "SET NAMES latin1;\n--%A0% '\nCREATE TABLE `hid_l1` AS SELECT GET_LOCK('quarn_hid', 0) AS u; -- '\n"
            << "不是本系统的备份里会有的";
        QTest::newRow("live table changed") << ""
                                            << "ALTER TABLE `customer` ADD COLUMN `hid` INT;\n"
                                            << "不是本系统的备份里会有的";
    }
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
        QVERIFY(run(db, QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(network)));
        QVERIFY(run(db, QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'pw'").arg(network)));
        for (const QString& grant : accountGrants(live, QStringLiteral("'%1'@'%'").arg(network)))
            QVERIFY(run(db, grant));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("hostile.bkz"));
        const QString touched = dir.filePath(QStringLiteral("touched"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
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
        added.replace(QStringLiteral("%WS%"), network).replace(QStringLiteral("%DB%"), live);
        added.replace(QStringLiteral("%FILE%"), touched);
        // A byte that is no character of its own in UTF-8.
        const QByteArray addedBytes = added.toUtf8().replace("%A0%", "\xA0");
        if (kind == "own drop") {
            text.insert(int(text.indexOf("-- Dump completed")), addedBytes);
        } else if (!added.isEmpty()) {
            const QByteArray header = "SQL_NOTES=0 */;\n";
            QVERIFY(text.contains(header));
            text.insert(int(text.indexOf(header) + header.size()), addedBytes);
        }
        if (kind == "no sandbox") {
            QVERIFY(text.startsWith("/*M!999999"));
            text = text.mid(text.indexOf('\n') + 1);
        }
        QVERIFY(writeAll(file, text));

        const QStringList users { TestDb::user(), network, QStringLiteral("evil") };
        const QStringList tables = checksums(live);
        const QStringList accounts = accountsNamed(users);
        const QString retries = globalSetting(QStringLiteral("net_retry_count"));
        QVERIFY(tables.size() > 40);

        const bool restored = connection.recover(file);
        const QString error = connection.errorText();
        const QStringList tablesAfter = checksums(live);
        const QStringList accountsAfter = accountsNamed(users);
        const QString retriesAfter = globalSetting(QStringLiteral("net_retry_count"));
        // Whatever the file did is undone before anything is compared, so that one case can't spoil the next.
        run(db, QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(network));
        run(db, QStringLiteral("DROP USER IF EXISTS 'evil'@'%'"));
        run(db, QStringLiteral("SET GLOBAL net_retry_count = %1").arg(retries.toInt()));

        QVERIFY(!restored);
        QVERIFY2(error.contains(why), qPrintable(error));
        QVERIFY2(error.contains("数据库保持原样"), qPrintable(error));
        QCOMPARE(tablesAfter, tables);
        QCOMPARE(accountsAfter, accounts);
        QCOMPARE(retriesAfter, retries);
        QVERIFY(!QFile::exists(touched));
        QVERIFY(leftoverDatabases(live).isEmpty());
        QVERIFY(!loaderLeft(live));
    }

    // Backups that must not take the place of the live data: statements the server reads where a reader
    // that takes every executable comment for text sees none, a dump that leaves tables out or holds no
    // tables, a file cut short between the check and the load, and a restore the user cancels.
    void refusedRestoreChangesNothing_data()
    {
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
        QTest::newRow("table without one of its columns")
            << ""
            << "DROP TABLE IF EXISTS `region`;\nCREATE TABLE `region` (`id` int(11) NOT NULL AUTO_INCREMENT, "
               "`name` varchar(64), `salesman` varchar(64), PRIMARY KEY (`id`)) ENGINE=InnoDB;\n"
            << "数据表 region 的列和本系统的不同";
        QTest::newRow("cut short while it is sent") << "cut"
                                                    << ""
                                                    << "不完整";
        QTest::newRow("completion line before its end while it is sent") << "false end"
                                                                         << ""
                                                                         << "不完整";
        QTest::newRow("cancelled") << "cancel"
                                   << ""
                                   << "还原已取消";
    }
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
        text.insert(end, added.toUtf8());
        QVERIFY(writeAll(file, text));

        const QStringList tables = checksums(live);
        bool changed = false;
        const auto progress = [&](int percent) {
            if (percent < 10 || changed)
                return;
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

    // Nothing of a backup's table definitions reaches a live table: each table is made as the program ships
    // it and takes the file's rows only, however the file defines it.
    void tableDefinitionsOfTheFileStayOut_data()
    {
        QTest::addColumn<QString>("table");
        // Pairs of a pattern in the table's CREATE TABLE and what replaces it.
        QTest::addColumn<QStringList>("changes");
        const QString end = QStringLiteral("\\n\\) ENGINE=");
        QTest::newRow("customer deleted with a category")
            << "customer"
            << QStringList { end,
                   ",\n  CONSTRAINT `trap` FOREIGN KEY (`id`) REFERENCES `customer_category` (`id`) ON DELETE "
                   "CASCADE\n) ENGINE=" };
        QTest::newRow("accounts in memory") << "user" << QStringList { "ENGINE=InnoDB", "ENGINE=MEMORY" };
        QTest::newRow("customers without transactions")
            << "customer" << QStringList { "ENGINE=InnoDB", "ENGINE=MyISAM" };
        QTest::newRow("no primary key nor auto-increment")
            << "customer"
            << QStringList { "NOT NULL AUTO_INCREMENT,", "NOT NULL,", "  PRIMARY KEY \\(`id`\\),\\n", "" };
        QTest::newRow("auto-increment at its end")
            << "customer" << QStringList { "AUTO_INCREMENT=\\d+", "AUTO_INCREMENT=2147483647" };
        QTest::newRow("check on categories")
            << "customer_category"
            << QStringList { end, ",\n  CONSTRAINT `trap` CHECK (`name` <> '新类别')\n) ENGINE=" };
        QTest::newRow("extra unique key") << "customer"
                                          << QStringList { "  PRIMARY KEY \\(`id`\\),\\n",
                                                 "  PRIMARY KEY (`id`),\n  UNIQUE KEY `trap` (`discount`),\n" };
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
        const qsizetype start = text.indexOf(QStringLiteral("CREATE TABLE `%1` (").arg(table));
        QVERIFY(start > 0);
        const qsizetype length = text.indexOf(QLatin1Char(';'), start) - start;
        QString create = text.mid(start, length);
        const QString before = create;
        for (int i = 0; i + 1 < changes.size(); i += 2)
            create.replace(QRegularExpression(changes.at(i)), changes.at(i + 1));
        QVERIFY2(create != before, qPrintable(create));
        text.replace(start, length, create);
        QVERIFY(writeAll(file, text.toUtf8()));
        const QStringList rows = checksums(live);
        QVERIFY(run(adminOn(live), QStringLiteral("DELETE FROM `customer` WHERE id > 2")));

        QVERIFY2(connection.recover(file), qPrintable(connection.errorText()));
        QCOMPARE(definitions(live), definitions(shipped));
        QCOMPARE(checksums(live), rows);
        QVERIFY(leftoverDatabases(live).isEmpty());
        // New rows take the ids after the restored ones.
        QVERIFY(
            run(adminOn(live), QStringLiteral("INSERT INTO `customer` (`name`) VALUES ('新客户一'), ('新客户二')")));
        QCOMPARE(valueOf(adminOn(live), QStringLiteral("SELECT MAX(`id`) FROM `customer`")), QStringLiteral("7"));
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

    // The program's backup of a database of any schema it ever shipped restores its rows exactly, into tables made
    // as the program ships them, which the upgrade then brings to today's.
    void backupsOfEveryShippedSchemaRestore_data()
    {
        QTest::addColumn<QString>("script");
        const QList<QPair<QString, QString>> history = TestSupport::shippedSchemaHistory();
        if (history.isEmpty())
            QSKIP("the sources carry no history of the shipped schema");
        // The newest script of each schema version the program recorded, and of the scripts that recorded none.
        static const QRegularExpression recorded(QStringLiteral("'upgrade_database_v', '(\\d+)'"));
        QSet<QString> versions;
        for (const auto& shipped : history) {
            const QString version = recorded.match(shipped.second).captured(1);
            if (versions.contains(version))
                continue;
            versions.insert(version);
            QTest::newRow(
                qPrintable(QStringLiteral("version %1").arg(version.isEmpty() ? QStringLiteral("none") : version)))
                << shipped.second;
        }
    }
    void backupsOfEveryShippedSchemaRestore()
    {
        QFETCH(QString, script);
        const QString today = businessDatabase(QStringLiteral("today"));
        const QString live = TestDb::createEmptyDatabase(QStringLiteral("old"));
        QVERIFY(!live.isEmpty() && !today.isEmpty());
        QSqlDatabase db = adminOn(live);
        for (const QString& statement : ShippedSchema::splitStatements(script))
            QVERIFY2(run(db, statement), qPrintable(statement.left(120)));
        QVERIFY(run(db, QStringLiteral("INSERT INTO `user` (`username`, `password`) VALUES ('老板', 'hash')")));
        QVERIFY(run(db,
            QStringLiteral(
                "INSERT INTO `customer` (`name`, `note`, `discount`) VALUES ('北京门窗厂', '第一\n行', 0.85), "
                "('上海''铝合金', NULL, 1)")));
        // Each table's rows in the columns it has now; the upgrade adds columns, never changes these.
        QMap<QString, QString> columns;
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT TABLE_NAME, GROUP_CONCAT(CONCAT('`', COLUMN_NAME, '`') ORDER BY "
                                      "ORDINAL_POSITION) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                      "DATABASE() GROUP BY TABLE_NAME")));
        while (q.next())
            columns.insert(q.value(0).toString(), q.value(1).toString());
        QMap<QString, QStringList> rows;
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            rows.insert(it.key(), rowsOf(db, it.key(), it.value()));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("old.bkz"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        QVERIFY(connection.backup(file));
        QVERIFY(run(db, QStringLiteral("DELETE FROM `customer`")));

        // Restored, the database is today's at once: its tables, columns in their order, keys and version.
        QVERIFY2(connection.recover(file), qPrintable(connection.errorText()));
        QCOMPARE(sameTables(live), sameTables(today));
        QCOMPARE(valueOf(db, QStringLiteral("SELECT `pvalue` FROM `parameter` WHERE `pname` = 'upgrade_database_v'")),
            QString::number(CurrentSchemaVersion));
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            QStringList restored = rowsOf(db, it.key(), it.value());
            QStringList before = rows.value(it.key());
            // The version row says the version the restore brought the rows to.
            if (it.key() == QLatin1String("parameter")) {
                const auto version
                    = [](const QString& row) { return row.contains(QLatin1String("upgrade_database_v")); };
                restored.removeIf(version);
                before.removeIf(version);
            }
            QCOMPARE(restored, before);
        }
        QVERIFY(leftoverDatabases(live).isEmpty());
    }

    // A backup of an older version is brought to today's version where it was loaded: rows that break a key
    // of today refuse the whole backup before anything live changes, naming the table and the rows.
    void olderBackupBreakingAKeyOfTodayIsRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("named");
        QTest::newRow("two customers of one name") << "customer"
                                                   << "'客户2'"
                                                   << "'客户1'"
                                                   << "数据表 customer 中编号为 1、2 的行的 name 都是“客户1”";
        QTest::newRow("two orders of one code") << "order"
                                                << "'D-2'"
                                                << "'D-1'"
                                                << "数据表 order 中编号为 7、9 的行的 code 都是“D-1”";
    }
    void olderBackupBreakingAKeyOfTodayIsRefused()
    {
        QFETCH(QString, table);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, named);
        const QString file = olderBackup(QStringLiteral("dupkey"));
        if (file.isEmpty())
            QSKIP("the sources carry no schema of the version before this one");
        const QString live = businessDatabase(QStringLiteral("dupkeylive"));
        QVERIFY(!live.isEmpty());
        fillChineseTables(adminOn(live));
        QVERIFY(changeRows(file, table, from, to));
        const QStringList tables = checksums(live);

        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        QVERIFY(!connection.recover(file));
        const QString error = connection.errorText();
        QVERIFY2(error.contains(named), qPrintable(error));
        QVERIFY2(error.contains("数据库保持原样"), qPrintable(error));
        QCOMPARE(checksums(live), tables);
        QVERIFY(leftoverDatabases(live).isEmpty());
    }

    // Today's tables have today's definition whatever path the rows came by: an older backup whose table lists
    // its columns in another order restores into today's order, and what the program backs up afterwards
    // restores again.
    void olderBackupWithColumnsInAnotherOrder()
    {
        const QString file = olderBackup(QStringLiteral("order"));
        if (file.isEmpty())
            QSKIP("the sources carry no schema of the version before this one");
        const QString today = businessDatabase(QStringLiteral("ordertoday"));
        const QString live = businessDatabase(QStringLiteral("orderlive"));
        QVERIFY(!today.isEmpty() && !live.isEmpty());
        QString text = QString::fromUtf8(readAll(file));
        const QString create = QStringLiteral("CREATE TABLE `customer_category` (\n"
                                              "  `id` int(11) NOT NULL AUTO_INCREMENT,\n"
                                              "  `name` varchar(64) DEFAULT NULL,\n");
        QVERIFY2(text.contains(create), "the backup's customer_category is not as expected");
        text.replace(create,
            QStringLiteral("CREATE TABLE `customer_category` (\n"
                           "  `name` varchar(64) DEFAULT NULL,\n"
                           "  `id` int(11) NOT NULL AUTO_INCREMENT,\n"));
        QVERIFY(writeAll(file, text.toUtf8()));
        QVERIFY(changeRows(file, QStringLiteral("customer_category"), "(1,'零售',", "('零售',1,"));
        QVERIFY(changeRows(file, QStringLiteral("customer_category"), "(2,'批发',", "('批发',2,"));

        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        QVERIFY2(connection.recover(file), qPrintable(connection.errorText()));
        QCOMPARE(sameTables(live), sameTables(today));
        QCOMPARE(rowsOf(adminOn(live), QStringLiteral("customer_category"), QStringLiteral("`id`, `name`, `discount`")),
            (QStringList { "1|零售|0.9", "2|批发|0.8" }));
        QTemporaryDir dir;
        const QString again = dir.filePath(QStringLiteral("again.bkz"));
        QVERIFY(connection.backup(again));
        QVERIFY2(connection.recover(again), qPrintable(connection.errorText()));
        QCOMPARE(sameTables(live), sameTables(today));
    }

    // An id at the top of its range leaves the next new row without one: such a backup is refused, naming the
    // table; one id below the top restores, and the next new row takes the last id.
    void idsAtTheTopOfTheirRange_data()
    {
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
        QVERIFY(run(adminOn(live),
            QStringLiteral("INSERT INTO `customer_category` (`id`, `name`, `discount`) VALUES (1, '零售', 0.9)")));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("top.bkz"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        QVERIFY(connection.backup(file));
        QVERIFY(changeRows(file, table, from, to));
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
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("why");
        QTest::newRow("text for a number") << "(1,'北京门窗厂'"
                                           << "('abc','北京门窗厂'"
                                           << "数据表 customer 的列 id 中有的值不是这一列能存的";
        QTest::newRow("second customer of one name") << "'王二'"
                                                     << "'北京门窗厂'"
                                                     << "数据表 customer 中有重复的数据行：“北京门窗厂”出现了不止一次";
        QTest::newRow("name longer than its column")
            << "'王二'" << QStringLiteral("'%1'").arg(QString(70, QChar(0x957F)))
            << "数据表 customer 的列 name 中有的值太长";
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
        QVERIFY2(error.section(QLatin1Char('\n'), 0, 0).contains(why), qPrintable(error));
        QVERIFY2(error.contains("数据库保持原样"), qPrintable(error));
        QCOMPARE(checksums(live), tables);
        QVERIFY(leftoverDatabases(live).isEmpty());
    }

    // The schema version a backup records is read as the server stores it, however the file writes it: a version
    // written in hexadecimal or binary digits is the same version, and a newer one is refused by its number.
    void versionAsTheServerStoresIt_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("why");
        const QByteArray current = QByteArray::number(CurrentSchemaVersion);
        QTest::newRow("hexadecimal number") << "0x" + QString::fromLatin1(current.toHex()) << "";
        QTest::newRow("hexadecimal text") << "X'" + QString::fromLatin1(current.toHex()) + "'"
                                          << "";
        QByteArray bits;
        for (const char c : current)
            bits += QByteArray::number(uchar(c), 2).rightJustified(8, '0');
        QTest::newRow("binary number") << "0b" + QString::fromLatin1(bits) << "";
        QTest::newRow("newer version in hexadecimal")
            << "0x" + QString::fromLatin1(QByteArray::number(CurrentSchemaVersion + 77).toHex())
            << QStringLiteral("备份来自较新版本的程序（数据库版本 %1，").arg(CurrentSchemaVersion + 77);
        // A version row that is no plain number is no version at all, and one past every version is a newer
        // program's, however many digits it takes: neither is read as the oldest version and upgraded.
        QTest::newRow("letters after the number")
            << QStringLiteral("'%1abc'").arg(CurrentSchemaVersion)
            << QStringLiteral("备份文件中的数据库版本“%1abc”不是本程序写的版本号").arg(CurrentSchemaVersion);
        QTest::newRow("a number past every version") << "'99999999999'"
                                                     << "备份来自较新版本的程序（数据库版本 99999999999，";
        QTest::newRow("a negative number") << "'-1'"
                                           << "备份文件中的数据库版本“-1”不是本程序写的版本号";
    }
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
        QVERIFY2(text.count(row) == 1, qPrintable(row));
        text.replace(row, QStringLiteral("'upgrade_database_v',%1").arg(written));
        QVERIFY(writeAll(file, text.toUtf8()));
        const QStringList rows = checksums(live);
        QVERIFY(run(adminOn(live), QStringLiteral("DELETE FROM `customer` WHERE id > 2")));
        const QStringList changed = checksums(live);

        const bool restored = connection.recover(file);
        const QString error = connection.errorText();
        if (why.isEmpty()) {
            QVERIFY2(restored, qPrintable(error));
            QCOMPARE(checksums(live), rows);
        } else {
            QVERIFY(!restored);
            QVERIFY2(error.contains(why), qPrintable(error));
            QCOMPARE(checksums(live), changed);
        }
        QVERIFY(leftoverDatabases(live).isEmpty());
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

    // A backup of this system restores whichever options of the dump tool made it.
    void genuineBackupsRestore_data()
    {
        QTest::addColumn<QStringList>("options");
        // How the file starts: as the dump tool writes it, without its first line, or saved by an editor that put a
        // byte-order mark in front.
        QTest::addColumn<QString>("start");
        QTest::newRow("this program's backup") << QStringList { "program" } << "as written";
        QTest::newRow("tables only") << QStringList {} << "as written";
        QTest::newRow("with its database") << QStringList { "--databases" } << "as written";
        QTest::newRow("dropping its database") << QStringList { "--add-drop-database", "--databases" } << "as written";
        QTest::newRow("no sandbox line") << QStringList { "--add-drop-database", "--databases" } << "no sandbox line";
        QTest::newRow("row by row, hex, column names") << QStringList { "--skip-extended-insert", "--hex-blob",
            "--complete-insert", "--insert-ignore" } << "as written";
        QTest::newRow("replace, no autocommit") << QStringList { "--replace", "--no-autocommit" } << "as written";
        QTest::newRow("byte-order mark") << QStringList { "program" } << "byte-order mark";
        // The mark then stands before the dump's header itself, on the first line.
        QTest::newRow("byte-order mark before the header") << QStringList { "program" } << "mark, no sandbox line";
        QTest::newRow("no dump options") << QStringList { "--skip-opt" } << "as written";
    }
    void genuineBackupsRestore()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, start);
        const QString live = businessDatabase(QStringLiteral("genuine"));
        QVERIFY(!live.isEmpty());
        QSqlDatabase db = adminOn(live);
        fillChineseTables(db);
        // Bytes a reader of the file could take for the end of a text or a statement.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO `pic_list` (`id`, `pic_data`, `note`) VALUES (1, ?, ?)"));
        static const char awkward[] = "\x00\x5c';\"`\n\r\x1a\xff*/ /*!";
        q.addBindValue(QByteArray(awkward, sizeof awkward - 1));
        q.addBindValue(QStringLiteral("a;b -- c /* d */ # e \\! touch x\n'"));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        const QStringList tables = checksums(live);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("genuine.bkz"));
        DbConfig c = testConfig(live);
        DbConnection connection(&c);
        if (options == QStringList { "program" })
            QVERIFY(connection.backup(file));
        else
            QVERIFY(dumpWith(live, options, file));
        const QByteArray text = readAll(file);
        QVERIFY(text.startsWith("/*M!999999"));
        if (start == "no sandbox line")
            QVERIFY(writeAll(file, text.mid(text.indexOf('\n') + 1)));
        else if (start == "byte-order mark")
            QVERIFY(writeAll(file, "\xEF\xBB\xBF" + text));
        else if (start == "mark, no sandbox line")
            QVERIFY(writeAll(file, "\xEF\xBB\xBF" + text.mid(text.indexOf('\n') + 1)));
        QVERIFY(run(db, QStringLiteral("DELETE FROM `customer` WHERE id > 2")));
        QVERIFY(run(db, QStringLiteral("UPDATE `pic_list` SET `pic_data` = NULL")));
        QVERIFY(run(db, QStringLiteral("CREATE TABLE added_since (id INT)")));

        QVERIFY2(connection.recover(file), qPrintable(connection.errorText()));
        QCOMPARE(checksums(live), tables);
        QVERIFY(leftoverDatabases(live).isEmpty());
        QVERIFY(!loaderLeft(live));
    }

    // The largest pictures the program stores come back whole, on a server whose packet limit is smaller than
    // the statement of their row: the restore gives the server the program's own limit.
    void largePicturesRestoreByteForByte()
    {
        const QString live = businessDatabase(QStringLiteral("large"));
        QVERIFY(!live.isEmpty());
        const QString packet = globalSetting(QStringLiteral("max_allowed_packet"));
        const auto restorePacket = qScopeGuard(
            [&] { run(QSqlDatabase::database(), QStringLiteral("SET GLOBAL max_allowed_packet = %1").arg(packet)); });
        QVERIFY(run(QSqlDatabase::database(),
            QStringLiteral("SET GLOBAL max_allowed_packet = %1").arg(FileLimit::PacketBytes)));
        // A session takes the server's limit when it logs in.
        const QString name = QStringLiteral("tst_large_pictures");
        const auto closeConnection = qScopeGuard([&] { QSqlDatabase::removeDatabase(name); });
        QByteArray sums[2];
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(adminOn(live), name);
            QVERIFY(db.open());
            QSqlQuery q(db);
            const int sizes[] = { 16499200, 60 * 1000 * 1000 };
            for (int i = 0; i < 2; ++i) {
                QByteArray picture(sizes[i], Qt::Uninitialized);
                // Every byte value, the ones a dump escapes among them.
                for (int j = 0; j < picture.size(); ++j)
                    picture[j] = char((j * 131 + j / 251) & 0xff);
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
        QVERIFY(run(adminOn(live), QStringLiteral("UPDATE `pic_list` SET `pic_data` = NULL")));
        QVERIFY(run(adminOn(live), QStringLiteral("UPDATE `manufacturer` SET `logo_data` = NULL")));
        // The server as a workstation's own one was configured before the program had a limit of its own.
        QVERIFY(run(QSqlDatabase::database(), QStringLiteral("SET GLOBAL max_allowed_packet = 16777216")));

        QVERIFY2(connection.recover(file), qPrintable(connection.errorText()));
        // The server's own limit is back for every session after the restore's.
        QCOMPARE(globalSetting(QStringLiteral("max_allowed_packet")), QStringLiteral("16777216"));
        const QString check = QStringLiteral("SELECT CONCAT(LENGTH(`%1`), ' ', MD5(`%1`)) FROM `%2` WHERE `id` = 1");
        QCOMPARE(valueOf(adminOn(live), check.arg("pic_data", "pic_list")),
            QStringLiteral("16499200 ") + QString::fromLatin1(sums[0]));
        QCOMPARE(valueOf(adminOn(live), check.arg("logo_data", "manufacturer")),
            QStringLiteral("60000000 ") + QString::fromLatin1(sums[1]));
    }

    // The password travels in an option file, so any character in it must come through.
    void accountWithAnAwkwardPassword()
    {
        const QString name = TestDb::createEmptyDatabase(QStringLiteral("account"));
        QSqlDatabase db = adminOn(name);
        QVERIFY(run(db, QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, v VARCHAR(20)) DEFAULT CHARSET=utf8mb4")));
        QVERIFY(run(db, QStringLiteral("INSERT INTO t VALUES (1, '门窗')")));
        const QString password = QStringLiteral("p\"w'd #1 \\x 密");
        QSqlQuery q(db);
        run(db, QStringLiteral("DROP USER IF EXISTS 'quarn_bk'@'%'"));
        q.prepare(QStringLiteral("CREATE USER 'quarn_bk'@'%' IDENTIFIED BY ?"));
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
        QWidget window;
        window.show();
        std::atomic<bool> windowAnswered { false };
        std::atomic<bool> dialogShown { false };
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            windowAnswered = true;
            auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("progressJob"));
            if (dialog && dialog->isVisible() && dialog->value() == 40)
                dialogShown = true;
        });
        tick.start(10);
        QThread* worker = nullptr;
        const bool result
            = runWithProgress(&window, QStringLiteral("正在还原数据..."), [&](const ProgressReport& report) {
                  worker = QThread::currentThread();
                  report(40);
                  // Waits until the window's thread has run its timer and seen the reported value; a
                  // window thread blocked by the job would never get there.
                  QDeadlineTimer deadline(60000);
                  while (!(windowAnswered && dialogShown) && !deadline.hasExpired())
                      QThread::msleep(5);
                  return windowAnswered && dialogShown;
              });
        QVERIFY(result);
        QVERIFY(worker && worker != QThread::currentThread());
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
        f.close();

        DbConfig wrong = testConfig(name);
        wrong.dbuser = QStringLiteral("nobody_here");
        wrong.dbpwd = QStringLiteral("nope");
        QVERIFY(!DbConnection(&wrong).backup(earlier));
        QCOMPARE(QFile(earlier).size(), qint64(21));

        DbConfig missingDb = testConfig(name + QStringLiteral("_gone"));
        QVERIFY(!DbConnection(&missingDb).backup(dir.filePath(QStringLiteral("gone.sql"))));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone.sql"))));

        DbConfig otherPort = testConfig(name);
        otherPort.port = 1;
        QVERIFY(!DbConnection(&otherPort).backup(dir.filePath(QStringLiteral("port.sql"))));

        DbConfig good = testConfig(name);
        const QString damaged = dir.filePath(QStringLiteral("damaged.sql"));
        QFile d(damaged);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write(QStringLiteral("USE `%1`;\nINSERT INTO t VALUES (1);\nTHIS IS NO SQL;\n").arg(name).toUtf8());
        d.close();
        QVERIFY(!DbConnection(&good).recover(damaged));
        QVERIFY(!DbConnection(&good).recover(dir.filePath(QStringLiteral("missing.sql"))));
        QVERIFY(!DbConnection(&wrong).recover(earlier));
    }
};

QTEST_MAIN(TestDbConnection)
#include "tst_dbconnection.moc"
