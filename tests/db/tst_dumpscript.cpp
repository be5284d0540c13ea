#include "dumpscript.h"

#include <QBuffer>
#include <QtTest>

// What the backup reader lets through to the server, statement by statement, and what stops it.
class TestDumpScript : public QObject {
    Q_OBJECT
private slots:
    void readsStatements_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("refusal");

        QTest::newRow("texts holding semicolons, quotes and comment marks")
            << QByteArray("INSERT INTO `t` VALUES (1,'a;b\\'c -- d /* e',\"f\"\"g;\"),\n(2,NULL,-1.5e-3);\n")
            << QStringList { "INSERT INTO `t` VALUES (1,'a;b\\'c -- d /* e',\"f\"\"g;\"),\n(2,NULL,-1.5e-3)" } << "";
        QTest::newRow("comments between statements are not sent")
            << QByteArray("-- a comment\n# another\n/* a third */\nUNLOCK TABLES;;\n")
            << QStringList { "UNLOCK TABLES" } << "";
        QTest::newRow("text the server runs inside a comment")
            << QByteArray("/*!40000 ALTER TABLE `t` DISABLE KEYS */;\n")
            << QStringList { "/*!40000 ALTER TABLE `t` DISABLE KEYS */" } << "";
        QTest::newRow("a backslash inside a text is data")
            << QByteArray("INSERT INTO `t` VALUES ('\\\\! touch x',_binary 'y',0x00FF,X'41');\n")
            << QStringList { "INSERT INTO `t` VALUES ('\\\\! touch x',_binary 'y',0x00FF,X'41')" } << "";
        QTest::newRow("the dump's own database lines are passed over")
            << QByteArray("/*!40000 DROP DATABASE IF EXISTS `q`*/;\nCREATE DATABASE /*!32312 IF NOT EXISTS*/ `q` "
                          "/*!40100 DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci */;\nUSE `q`;\nCOMMIT;\n")
            << QStringList { "COMMIT" } << "";
        QTest::newRow("settings saved and put back")
            << QByteArray("/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
                          "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\nSET NAMES utf8mb4;\n")
            << QStringList { "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */",
                   "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */", "SET NAMES utf8mb4" }
            << "";
        QTest::newRow("sandbox line first") << QByteArray("/*M!999999\\- enable the sandbox mode */ \nUNLOCK TABLES;\n")
                                            << QStringList { "UNLOCK TABLES" } << "";

        const QString foreign = QStringLiteral("不是本系统的备份里会有的");
        QTest::newRow("sandbox line later") << QByteArray("UNLOCK TABLES;\n/*M!999999\\- enable the sandbox mode */\n")
                                            << QStringList { "UNLOCK TABLES" } << "客户程序的命令";
        QTest::newRow("client command in a comment")
            << QByteArray("-- \\! touch x\nUNLOCK TABLES;\n") << QStringList {} << "客户程序的命令";
        QTest::newRow("second database") << QByteArray("USE `a`;\nUSE `b`;\n") << QStringList {} << "不止一个数据库";
        QTest::newRow("statement after a semicolon inside a comment")
            << QByteArray("/*!40101 SET NAMES utf8mb4; DROP TABLE `t` */;\n") << QStringList {} << "注释里藏着";
        QTest::newRow("setting put back from another one")
            << QByteArray("SET @a=@@TIME_ZONE;\nSET SQL_MODE=@a;\n") << QStringList { "SET @a=@@TIME_ZONE" } << foreign;
        QTest::newRow("global setting") << QByteArray("SET @@global.sql_mode='';\n") << QStringList {} << foreign;
        QTest::newRow("character set that hides backslashes")
            << QByteArray("SET NAMES gbk;\n") << QStringList {} << foreign;
        QTest::newRow("function among the values")
            << QByteArray("INSERT INTO `t` VALUES (SLEEP(5));\n") << QStringList {} << foreign;
        QTest::newRow("rows read from elsewhere")
            << QByteArray("INSERT INTO `t` SELECT * FROM `u`;\n") << QStringList {} << foreign;
        QTest::newRow("table in a folder of its own")
            << QByteArray("CREATE TABLE `t` (id INT) ENGINE=InnoDB DATA DIRECTORY='/tmp';\n") << QStringList {}
            << foreign;
        QTest::newRow("table pointing into another database")
            << QByteArray("CREATE TABLE `t` (`u` CHAR(80), FOREIGN KEY (`u`) REFERENCES `mysql`.`user` (`User`));\n")
            << QStringList {} << foreign;
        QTest::newRow("table on another engine")
            << QByteArray("CREATE TABLE `t` (id INT) ENGINE=CONNECT;\n") << QStringList {} << foreign;
        QTest::newRow("text cut short") << QByteArray("INSERT INTO `t` VALUES ('abc);\n") << QStringList {}
                                        << "中间结束";
        QTest::newRow("last statement without its end")
            << QByteArray("UNLOCK TABLES;\nUNLOCK TABLES\n") << QStringList { "UNLOCK TABLES" } << "中间结束";
    }
    void readsStatements()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, statements);
        QFETCH(QString, refusal);
        QBuffer in(&script);
        QVERIFY(in.open(QIODevice::ReadOnly));
        DumpScript reader(&in);
        QStringList seen;
        QByteArray statement;
        DumpScript::Step step;
        while ((step = reader.next(&statement)) == DumpScript::Statement)
            seen << QString::fromUtf8(statement);
        QCOMPARE(seen, statements);
        QCOMPARE(step, refusal.isEmpty() ? DumpScript::End : DumpScript::Refused);
        QVERIFY2(reader.refusal().contains(refusal), qPrintable(reader.refusal()));
        if (refusal.isEmpty())
            QCOMPARE(reader.position(), qint64(script.size()));
    }
};

QTEST_MAIN(TestDumpScript)
#include "tst_dumpscript.moc"
