#include "dbconfig.h"
#include "dbconnection.h"
#include "dbupgrade.h"
#include "restoretest.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace RestoreTest;

// Backups of every kind this system meets restore: of every schema it ever shipped (brought to today's), with
// columns in another order, made with any option of the dump tool.
class TstBackupKinds : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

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
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TstBackupKinds test;
    return TestSupport::execPart(&test, argc, argv);
}
#include "tst_backupkinds.moc"
