#include "dbconfig.h"
#include "dbconnection.h"
#include "programdir.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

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

// Every row of the table in id order, every column as text (NULL shown apart).
QStringList rowsOf(QSqlDatabase db, const QString& table)
{
    QStringList rows;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT * FROM `%1` ORDER BY id").arg(table));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<NULL>") : q.value(i).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

void fillChineseTables(QSqlDatabase db)
{
    QVERIFY(run(db,
        QStringLiteral("CREATE TABLE customer (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(64), "
                       "note TEXT, money DECIMAL(12,2)) DEFAULT CHARSET=utf8mb4")));
    QVERIFY(run(db,
        QStringLiteral("CREATE TABLE `order` (id INT AUTO_INCREMENT PRIMARY KEY, code VARCHAR(32), "
                       "customer_id INT, made DATETIME) DEFAULT CHARSET=utf8mb4")));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO customer (name, note, money) VALUES (?, ?, ?)"));
    const QStringList names { "北京门窗厂", "上海铝合金'有限公司", "𠀀生僻字", "tab\there", "王二" };
    const QStringList notes { "塑钢窗，推拉门\n第二行", "引号 \" 和 \\ 反斜杠", QString(), "😀 emoji", "" };
    for (int i = 0; i < names.size(); ++i) {
        q.addBindValue(names.at(i));
        q.addBindValue(notes.at(i).isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(notes.at(i)));
        q.addBindValue(1234.5 * (i + 1));
        QVERIFY(q.exec());
    }
    QVERIFY(run(db,
        QStringLiteral("INSERT INTO `order` (code, customer_id, made) VALUES "
                       "('DD-2026-001', 1, '2026-12-14 08:30:00'), ('订单二', 2, NULL)")));
}
}

class TestDbConnection : public QObject {
    Q_OBJECT
private slots:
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

    void connectFailuresSayWhy_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("portShift");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("no driver") << "" << 0 << ""
                                   << ""
                                   << "加载数据库驱动失败.";
        QTest::newRow("unknown driver") << "QNODRIVER" << 0 << ""
                                        << ""
                                        << "加载数据库驱动失败.";
        QTest::newRow("wrong password") << "QMYSQL" << 0 << "nicht"
                                        << "数据库错误"
                                        << "请联系Vantrel获取技术支持";
        QTest::newRow("nobody listening") << "QMYSQL" << 1 << ""
                                          << "数据库错误"
                                          << "请联系Vantrel获取技术支持";
    }
    void connectFailuresSayWhy()
    {
        QFETCH(QString, driver);
        QFETCH(int, portShift);
        QFETCH(QString, password);
        QFETCH(QString, title);
        QFETCH(QString, text);
        DbConfig c = testConfig(TestDb::database());
        c.dbdriver = driver;
        c.dbpwd = password;
        // Nothing listens on port 1.
        if (portShift)
            c.port = 1;
        if (!password.isEmpty())
            c.dbuser = QStringLiteral("nobody_here");
        DbConnection connection(&c);
        DialogAnswer::press(QStringLiteral("确定"), 20000);
        QVERIFY(!connection.connect(QStringLiteral("failing_conn")));
        QCOMPARE(DialogAnswer::lastTitle(), title);
        QVERIFY2(DialogAnswer::lastText().contains(text), qPrintable(DialogAnswer::lastText()));
        // A failed connection is not left behind to be taken for an open one next time.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("failing_conn")));
        QVERIFY(!QApplication::overrideCursor());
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
        const QString name = TestDb::createEmptyDatabase(QStringLiteral("backup"));
        QVERIFY(!name.isEmpty());
        QSqlDatabase db = adminOn(name);
        QVERIFY(db.isOpen());
        fillChineseTables(db);
        const QStringList customers = rowsOf(db, QStringLiteral("customer"));
        const QStringList orders = rowsOf(db, QStringLiteral("order"));
        QCOMPARE(customers.size(), 5);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("备份 2026.sql"));
        DbConfig c = testConfig(name);
        DbConnection connection(&c);
        QVERIFY(connection.backup(file));
        QVERIFY(QFile(file).size() > 0);
        QVERIFY(!QFile::exists(file + QStringLiteral(".part")));

        QVERIFY(run(db, QStringLiteral("DELETE FROM customer WHERE id > 2")));
        QVERIFY(run(db, QStringLiteral("UPDATE customer SET name = 'changed'")));
        QVERIFY(run(db, QStringLiteral("DROP TABLE `order`")));
        QVERIFY(connection.recover(file));
        QCOMPARE(rowsOf(db, QStringLiteral("customer")), customers);
        QCOMPARE(rowsOf(db, QStringLiteral("order")), orders);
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
        QVERIFY(run(db, QStringLiteral("GRANT ALL ON `%1`.* TO 'quarn_bk'@'%'").arg(name)));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("account.sql"));
        DbConfig c = testConfig(name);
        c.dbuser = QStringLiteral("quarn_bk");
        c.dbpwd = password;
        DbConnection connection(&c);
        QVERIFY(connection.backup(file));
        QVERIFY(run(db, QStringLiteral("UPDATE t SET v = 'x'")));
        QVERIFY(connection.recover(file));
        QCOMPARE(rowsOf(db, QStringLiteral("t")), QStringList { "1|门窗" });
        run(db, QStringLiteral("DROP USER 'quarn_bk'@'%'"));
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
