#include "shippedschema.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QtTest>

class TestShippedSchema : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void splitsOnlyOutsideQuotesAndComments_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("plain") << "a;b;" << QStringList { "a", "b" };
        QTest::newRow("quoted semicolon") << "insert 'x;y';z" << QStringList { "insert 'x;y'", "z" };
        QTest::newRow("escaped quote") << R"(a 'it\'s;';b)" << QStringList { R"(a 'it\'s;')", "b" };
        QTest::newRow("doubled quote") << "a 'it''s;';b" << QStringList { "a 'it''s;'", "b" };
        QTest::newRow("line comment") << "-- x;y\na;" << QStringList { "a" };
        QTest::newRow("block comment") << "/* ; */a;" << QStringList { "a" };
        QTest::newRow("backquoted") << "select `a;b`;" << QStringList { "select `a;b`" };
        QTest::newRow("chinese") << "insert '型材；';" << QStringList { "insert '型材；'" };
        QTest::newRow("executable comment")
            << "/*!40101 SET NAMES utf8mb4 */;a;" << QStringList { "/*!40101 SET NAMES utf8mb4 */", "a" };
        QTest::newRow("comment for a later server") << "/*!99999 b; */a;" << QStringList { "a" };
        QTest::newRow("dashes without a blank") << "select 1--1;b;" << QStringList { "select 1--1", "b" };
        QTest::newRow("hash comment") << "# x;y\na;" << QStringList { "a" };
    }
    void splitsOnlyOutsideQuotesAndComments()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(ShippedSchema::splitStatements(script), statements);
    }

    void superUserIsAddedWithHashedPassword()
    {
        QSqlQuery q;
        QVERIFY(q.exec("SELECT `password` FROM `user` WHERE `username` = 'tramb'"));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toString().startsWith("$argon2"));
        QVERIFY(!q.next());
    }
};

QTEST_GUILESS_MAIN(TestShippedSchema)
#include "tst_shippedschema.moc"
