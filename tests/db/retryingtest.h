#pragma once

// What the tests of the one transaction road share: their tables, a record on one of them, and another workstation
// on a connection and thread of its own.

#include "lockholder.h"
#include "record.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "sessionsettings.h"
#include "testsupport.h"
#include "transactionguard.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace RetryingTest {
class Note : public Record {
public:
    bool save() { return saveRecord(); }
    int id = -1;
    QString text;

protected:
    QString recordTable() const override { return QStringLiteral("road_note"); }
    void describeColumns(RecordColumns& c) override { c("text", text); }
    int& recordId() override { return id; }
};

// Another workstation on a connection of its own, in a thread of its own: runs its statements in one
// transaction, step by step as the test lets it.
class Other : public QThread {
public:
    std::function<void(QSqlDatabase&)> steps;
    QString failure;

protected:
    void run() override
    {
        const QString name = QStringLiteral("other");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            db.setHostName(TestDb::host());
            db.setPort(TestDb::port());
            db.setDatabaseName(TestDb::database());
            db.setUserName(TestDb::user());
            db.setPassword(TestDb::password());
            if (!db.open())
                failure = db.lastError().text();
            else
                steps(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

inline bool run(QSqlDatabase& db, const QString& sql, QString* failure)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *failure = sql + QStringLiteral(": ") + q.lastError().text();
    return false;
}

// One transaction of the other connection that makes the try of this one a deadlock victim: heavier with
// changed rows, it holds row 2 (which this try wants last) and, once this try holds row 1, wants row 1.
inline void deadlockThis(QSqlDatabase& db, QSemaphore& otherHolds, QSemaphore& thisHolds, QString* failure)
{
    db.transaction();
    const bool ok = run(db, "UPDATE `road_weight` SET `n` = `n` + 1", failure)
        && run(db, "SELECT `n` FROM `road_sample` WHERE `id` = 2 FOR UPDATE", failure);
    otherHolds.release();
    thisHolds.acquire();
    if (ok && run(db, "UPDATE `road_sample` SET `n` = `n` + 10 WHERE `id` = 1", failure))
        db.commit();
    else
        db.rollback();
}

inline int notes()
{
    return RecordSql::value(QStringLiteral("SELECT COUNT(*) FROM `road_note`")).toInt();
}

// Makes the test program's database, with the tables the cases work on.
inline void makeTables()
{
    QString error;
    QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    QVERIFY(RecordSql::exec("CREATE TABLE `road_sample` (`id` int PRIMARY KEY, `n` int) ENGINE=InnoDB"));
    QVERIFY(RecordSql::exec("CREATE TABLE `road_weight` (`id` int PRIMARY KEY, `n` int) ENGINE=InnoDB"));
    QVERIFY(RecordSql::exec("CREATE TABLE `road_note` (`id` int NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                            "`text` varchar(8) UNIQUE) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));
    QVERIFY(RecordSql::exec("INSERT INTO `road_sample` VALUES (1, 0), (2, 0)"));
    QVERIFY(RecordSql::exec("INSERT INTO `road_weight` SELECT `seq`, 0 FROM `seq_1_to_200`"));
    QVERIFY(RecordSql::exec(
        "CREATE TABLE `road_counted` (`id` int NOT NULL AUTO_INCREMENT PRIMARY KEY, `n` int) ENGINE=InnoDB"));
}

// The tables as each case finds them.
inline void resetTables()
{
    QVERIFY(RecordSql::exec("DELETE FROM `road_note`"));
    QVERIFY(RecordSql::exec("UPDATE `road_sample` SET `n` = 0"));
}
} // namespace RetryingTest
