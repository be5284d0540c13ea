/*
 * Checks how the database settings record is written to and read from its file in the program
 * folder. Before each case init deletes the current and the older settings file, so a case sees
 * only what it puts there itself. Some cases save a filled record and look at the bytes or load
 * them back; others write raw bytes and look at what load makes of them. The folder from
 * programDir() is the state they share.
 */
#include "dbconfig.h"
#include "programdir.h"
#include "testsupport.h"

#include <QFile>
#include <QtTest>

namespace {
// Worked out anew at each call, because the program folder can change while the tests run.
QString configPath()
{
    return programDir() + QStringLiteral("/server.cfg.dll");
}

// QVERIFY returns from this helper only: a failed open is recorded as a failure, but the calling
// case runs on.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A file that cannot be opened reads like an empty one, so callers compare content rather than
// rely on an error.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

DbConfig sample()
{
    DbConfig c;
    c.port = 3307;
    c.ip = QStringLiteral("192.168.1.20");
    c.database = QStringLiteral("门窗");
    c.dbuser = QStringLiteral("office");
    // The XML special characters must be escaped. The tab and newline are harder: XML turns them
    // into spaces in an attribute value unless they are written as character references.
    c.dbpwd = QStringLiteral("a&b\"c<d>'e\tf\ng");
    c.dbdriver = QStringLiteral("QMYSQL");
    c.serverName = QStringLiteral("总部 server");
    c.setupPort = 3310;
    return c;
}

void compareConfigs(const DbConfig& a, const DbConfig& b)
{
    QCOMPARE(a.port, b.port);
    QCOMPARE(a.ip, b.ip);
    QCOMPARE(a.database, b.database);
    QCOMPARE(a.dbuser, b.dbuser);
    QCOMPARE(a.dbpwd, b.dbpwd);
    QCOMPARE(a.dbdriver, b.dbdriver);
    QCOMPARE(a.serverName, b.serverName);
    // The cast reads the stored number. Calling setupPort() instead would raise a low value and
    // hide a difference.
    QCOMPARE(int(a.setupPort), int(b.setupPort));
}
}

class TestDbConfig : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        QFile::remove(configPath());
        QFile::remove(programDir() + QStringLiteral("/server.dll"));
    }

    void newRecord()
    {
        DbConfig c;
        QCOMPARE(c.dbdriver, QStringLiteral("QMYSQL"));
        QCOMPARE(c.port, 0);
        QCOMPARE(int(c.setupPort), 0);
        QVERIFY(c.ip.isEmpty() && c.dbpwd.isEmpty() && c.serverName.isEmpty());
        QVERIFY(!c.isLocal());
        c.ip = QStringLiteral("127.0.0.1");
        QVERIFY(c.isLocal());
        c.ip = QStringLiteral("localhost");
        QVERIFY(!c.isLocal());
        // Without a file load reports false and leaves the default driver in place.
        QVERIFY(!c.load());
        QCOMPARE(c.dbdriver, QStringLiteral("QMYSQL"));
    }

    void roundTripKeepsEveryCharacter()
    {
        DbConfig written = sample();
        QVERIFY(written.save());
        DbConfig read;
        QVERIFY(read.load());
        compareConfigs(read, written);
    }

    void fileFormat()
    {
        DbConfig c = sample();
        QVERIFY(c.save());
        const QByteArray text = readFile(configPath());
        QVERIFY(text.endsWith("</serverinfo>\n"));
        const QList<QByteArray> lines = text.split('\n');
        // Four lines give five pieces, as the newline at the end leaves an empty last piece.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QByteArray("<!DOCTYPE server>"));
        QCOMPARE(lines.at(1), QByteArray("<serverinfo>"));
        QVERIFY(lines.at(2).startsWith("    <basicinfo "));
        QVERIFY(lines.at(2).endsWith("/>"));
        QCOMPARE(lines.at(3), QByteArray("</serverinfo>"));
        QVERIFY(lines.at(2).contains("port=\"3307\""));
        QVERIFY(lines.at(2).contains("setupPort=\"3310\""));
        QVERIFY(lines.at(2).contains("&amp;"));
        QVERIFY(lines.at(2).contains("&quot;"));
        QVERIFY(lines.at(2).contains("database=\"门窗\""));
    }

    void onlyTheOwnerMayReadIt()
    {
        DbConfig c = sample();
        QVERIFY(c.save());
        const QFile::Permissions other = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(QFile::permissions(configPath()) & other, QFile::Permissions());
        // Also a file that was left readable by everyone.
        QFile::setPermissions(configPath(), QFile::permissions(configPath()) | QFile::ReadOther | QFile::ReadGroup);
        QVERIFY(c.save());
        QCOMPARE(QFile::permissions(configPath()) & other, QFile::Permissions());
    }

    void malformedAndOddFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("setupPort");
        const QString keep = QStringLiteral("10.0.0.1");
        QTest::newRow("root only keeps the record") << QByteArray("<serverinfo/>") << true << keep << 1 << "QODBC" << 2;
        QTest::newRow("not well-formed") << QByteArray("<serverinfo><basicinfo ip=\"x\"></serverinfo>") << false << keep
                                         << 1 << "QODBC" << 2;
        QTest::newRow("empty file") << QByteArray() << false << keep << 1 << "QODBC" << 2;
        // Both elements are applied in turn, so the later one's b, 2 and 3308 remain.
        QTest::newRow("second element wins")
            << QByteArray("<!DOCTYPE server>\n<serverinfo>\n"
                          "<basicinfo ip=\"a\" port=\"1\" dbdriver=\"QMYSQL\" setupPort=\"3307\"/>\n"
                          "<basicinfo ip=\"b\" port=\"2\" dbdriver=\"QMYSQL\" setupPort=\"3308\"/>\n"
                          "</serverinfo>\n")
            << true << "b" << 2 << "QMYSQL" << 3308;
        // An absent attribute overwrites too: the preset port 1 becomes 0 and the driver QODBC
        // becomes empty.
        QTest::newRow("missing attributes empty the fields")
            << QByteArray("<serverinfo><basicinfo ip=\"c\"/></serverinfo>") << true << "c" << 0 << "" << 0;
        // Element names do not matter, here x and y. The text 33o6 gives 0 rather than 33, while
        // -5 is kept as a negative number.
        QTest::newRow("port that is no number")
            << QByteArray("<x><y ip=\"d\" port=\"33o6\" setupPort=\"-5\"/></x>") << true << "d" << 0 << "" << -5;
        QTest::newRow("comments and text skipped")
            << QByteArray("<serverinfo><!-- note -->text<basicinfo ip=\"e\" port=\"3306\" dbdriver=\"QMYSQL\"/>"
                          "</serverinfo>")
            << true << "e" << 3306 << "QMYSQL" << 0;
    }
    void malformedAndOddFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, loaded);
        QFETCH(QString, ip);
        QFETCH(int, port);
        QFETCH(QString, driver);
        QFETCH(int, setupPort);
        writeFile(configPath(), content);
        DbConfig c;
        // The presets differ from a new record's defaults, so a kept field can be told from a
        // reset one.
        c.ip = QStringLiteral("10.0.0.1");
        c.port = 1;
        c.dbdriver = QStringLiteral("QODBC");
        c.setupPort = 2;
        QCOMPARE(c.load(), loaded);
        QCOMPARE(c.ip, ip);
        QCOMPARE(c.port, port);
        QCOMPARE(c.dbdriver, driver);
        QCOMPARE(int(c.setupPort), setupPort);
    }

    // A low value is saved and loaded unchanged as 100. Only the call setupPort() raises it to
    // 3306, and it stores the result in the field; 3400 is above the floor and stays.
    void setupPortIsRaisedTo3306()
    {
        DbConfig c = sample();
        c.setupPort = 100;
        QVERIFY(c.save());
        QVERIFY(readFile(configPath()).contains("setupPort=\"100\""));
        DbConfig read;
        QVERIFY(read.load());
        QCOMPARE(int(read.setupPort), 100);
        QCOMPARE(read.setupPort(), 3306);
        QCOMPARE(int(read.setupPort), 3306);
        read.setupPort = 3400;
        QCOMPARE(read.setupPort(), 3400);
    }

    // With only the older file present, load reads it and leaves it under the current name,
    // without the read permission for others that it had.
    void olderFileNameIsTakenOver()
    {
        const QString legacy = programDir() + QStringLiteral("/server.dll");
        writeFile(legacy, "<serverinfo><basicinfo ip=\"127.0.0.1\" port=\"3306\" dbdriver=\"QMYSQL\"/></serverinfo>");
        QFile::setPermissions(legacy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        DbConfig c;
        QVERIFY(c.load());
        QVERIFY(c.isLocal());
        QVERIFY(!QFile::exists(legacy));
        QVERIFY(QFile::exists(configPath()));
        QVERIFY(!(QFile::permissions(configPath()) & QFile::ReadOther));
    }

    void unwritableFolderFailsToSave()
    {
        // Saving does not create missing folders, so it returns false, and load then finds nothing
        // to read.
        setProgramDir(programDir() + QStringLiteral("/no/such/folder"));
        DbConfig c = sample();
        QVERIFY(!c.save());
        QVERIFY(!c.load());
    }
};

// A core application is enough here, as no case opens a window.
QTEST_GUILESS_MAIN(TestDbConfig)
#include "tst_dbconfig.moc"
