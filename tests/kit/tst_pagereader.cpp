#include "pagereader.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QtTest>

#include <new>

// A list's reader left to end on its own keeps its connection until its thread is done; the next reader must never
// meet that connection, even where it is made at the very address of the one that went.
class TestPageReader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QSqlQuery q;
        QVERIFY(q.exec("CREATE TABLE `reader_rows` (`id` INT PRIMARY KEY)"));
        QVERIFY(q.exec("INSERT INTO `reader_rows` VALUES (1), (2), (3)"));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void readerMadeWhereTheLastOneWent()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to the calling thread|still in use")));
        alignas(PageReader) unsigned char place[sizeof(PageReader)];
        for (int round = 0; round < 10; ++round) {
            // The one that goes is in the middle of a statement: its thread outlives it with its connection.
            auto* going = new (place) PageReader;
            going->read(
                QStringLiteral("SELECT SLEEP(30) FROM `reader_rows` ORDER BY `id`"), [](XSqlTabelModel::FirstPage&) {});
            QTRY_VERIFY(sleeping());
            going->~PageReader();
            auto* reader = new (place) PageReader;
            bool done = false;
            XSqlTabelModel::FirstPage got;
            reader->read(
                QStringLiteral("SELECT `id` FROM `reader_rows` ORDER BY `id`"), [&](XSqlTabelModel::FirstPage& page) {
                    got = std::move(page);
                    done = true;
                });
            QTRY_VERIFY2(done, qPrintable(QStringLiteral("round %1: no page").arg(round)));
            QVERIFY2(got.ok, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(got.error.text())));
            QCOMPARE(got.rows, 3);
            reader->~PageReader();
        }
    }

private:
    static bool sleeping()
    {
        QSqlDatabase watch = QSqlDatabase::database(QStringLiteral("watch"), false);
        if (!watch.isValid()) {
            watch = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("watch"));
            watch.setHostName(TestDb::host());
            watch.setPort(TestDb::port());
            watch.setUserName(TestDb::user());
            watch.setPassword(TestDb::password());
        }
        if (!watch.isOpen() && !watch.open())
            return false;
        QSqlQuery q(watch);
        return q.exec("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE `INFO` LIKE 'SELECT SLEEP(30)%'")
            && q.next() && q.value(0).toInt() > 0;
    }
};

QTEST_MAIN(TestPageReader)
#include "tst_pagereader.moc"
