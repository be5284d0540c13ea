#pragma once

// What the tests of backup and restore share: databases of this system on the test server, filled with awkward
// texts, and reads of what a restore leaves behind.

#include "dbconfig.h"
#include "dbconnection.h"
#include "dbtools.h"
#include "dbupgrade.h"
#include "shippedschema.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace RestoreTest {
inline DbConfig testConfig(const QString& database)
{
    DbConfig c;
    c.ip = TestDb::host();
    c.port = TestDb::port();
    c.database = database;
    c.dbuser = TestDb::user();
    c.dbpwd = TestDb::password();
    return c;
}

inline QSqlDatabase adminOn(const QString& database)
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

inline bool run(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Every row of the table in id order, every column (or those listed) as text (NULL shown apart).
inline QStringList rowsOf(QSqlDatabase db, const QString& table, const QString& columns = QStringLiteral("*"))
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
inline QStringList leftoverDatabases(const QString& name)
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
inline QString businessDatabase(const QString& suffix)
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
inline void fillChineseTables(QSqlDatabase db)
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
inline QString databaseWithALargeTable(const QString& suffix)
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
inline QStringList checksums(const QString& database)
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
inline QStringList accountsNamed(const QStringList& users)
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

inline QString globalSetting(const QString& name)
{
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT @@global.%1").arg(name));
    return q.next() ? q.value(0).toString() : QString();
}

// Dumps database with the dump tool's own options, as somebody could have made a backup by hand.
inline bool dumpWith(const QString& database, const QStringList& options, const QString& file)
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
inline QString valueOf(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toString() : q.lastError().text();
}

inline QByteArray readAll(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

inline bool writeAll(const QString& file, const QByteArray& text)
{
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
}

// Changes the first text from after the start of a table's rows in a backup file to to; false when the file
// has no such rows or text.
inline bool changeRows(const QString& file, const QString& table, const QString& from, const QString& to)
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
inline bool loaderLeft(const QString& database)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = ?"));
    q.addBindValue(QStringLiteral("quarn_load_") + database);
    return !q.exec() || !q.next() || q.value(0).toInt() != 0;
}

// Sessions of the account a restore of that database loads through.
inline int loaderSessions(const QString& database)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = ?"));
    q.addBindValue(QStringLiteral("quarn_load_") + database);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// Each base table of the database with its definition as the server writes it, without the counter of its
// next id (which follows the rows).
inline QStringList definitions(const QString& database)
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
inline QStringList sameTables(const QString& database)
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
inline QString olderBackup(const QString& suffix)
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

} // namespace RestoreTest
