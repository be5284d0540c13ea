/*
 * Tests how ShippedSchema turns the shipped SQL script into statements, tables, keys and seed
 * rows. Small texts go straight to splitStatements and readCreate with the expected pieces beside
 * them in data rows. The whole script is then checked against a live server: each table is rebuilt
 * in a scratch database from what the reader gave, and the server's own definitions of both copies
 * are compared. The database made by initTestCase is shared by the tests that ask the server, so
 * it has to exist before they run.
 */
#include "shippedschema.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
// The definition the server gives of a table, without the counter of its next id.
QString serverDefinition(const QString& database, const QString& table)
{
    // The query runs on the default connection. The database is part of the name, so one
    // connection can describe tables of two databases.
    QSqlQuery q;
    // On failure the server's error text comes back in place of a definition, so the caller's
    // comparison prints the reason.
    if (!q.exec(QStringLiteral("SHOW CREATE TABLE `%1`.`%2`").arg(database, table)) || !q.next())
        return q.lastError().text();
    // Column 0 of the answer is the table's name and column 1 its CREATE statement. The counter
    // depends on the rows inserted so far, which differ between a seeded table and an empty
    // rebuilt one. The pattern needs the = and digits, so the AUTO_INCREMENT attribute of a column
    // stays.
    return q.value(1).toString().remove(QRegularExpression(QStringLiteral(" AUTO_INCREMENT=\\d+")));
}

// A table's keys as "name(columns)", unique ones marked.
QStringList keysOf(const ShippedTable& table)
{
    QStringList out;
    // Spaces are dropped from the column list, so "(`a`, `b`)" and "(`a`,`b`)" compare equal. The
    // list is copied into a new QString first because remove() changes the string it is called on.
    for (const QString& key : table.keys)
        out << (table.uniqueKeys.contains(key) ? QStringLiteral("UNIQUE ") : QString()) + key
                + QString(table.keyColumns.value(key)).remove(QLatin1Char(' '));
    return out;
}
}

class TestShippedSchema : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this once before the tests and runs none of them if it fails, so even the tests
    // that only read text depend on the database being set up.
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
        // The closing ; leaves no empty third statement behind it.
        QTest::newRow("plain") << "a;b;" << QStringList { "a", "b" };
        // The last statement counts even with no ; after it.
        QTest::newRow("quoted semicolon") << "insert 'x;y';z" << QStringList { "insert 'x;y'", "z" };
        // The raw literal keeps the backslash. Taking \' for the end of the text would put the
        // next ; outside the quotes and cut the statement in the middle.
        QTest::newRow("escaped quote") << R"(a 'it\'s;';b)" << QStringList { R"(a 'it\'s;')", "b" };
        QTest::newRow("doubled quote") << "a 'it''s;';b" << QStringList { "a 'it''s;'", "b" };
        QTest::newRow("line comment") << "-- x;y\na;" << QStringList { "a" };
        QTest::newRow("block comment") << "/* ; */a;" << QStringList { "a" };
        QTest::newRow("backquoted") << "select `a;b`;" << QStringList { "select `a;b`" };
        // The ； inside the text is another character than the ASCII ; after the quote, which is
        // the one that ends the statement.
        QTest::newRow("chinese") << "insert '型材；';" << QStringList { "insert '型材；'" };
        QTest::newRow("executable comment")
            << "/*!40101 SET NAMES utf8mb4 */;a;" << QStringList { "/*!40101 SET NAMES utf8mb4 */", "a" };
        // A version above the server's makes the whole comment a remark, and the ; inside it goes
        // with it.
        QTest::newRow("comment for a later server") << "/*!99999 b; */a;" << QStringList { "a" };
        // The server takes -- for a comment only when a blank or control character follows. Here
        // it is 1 minus -1, and the ; after it still ends the statement.
        QTest::newRow("dashes without a blank") << "select 1--1;b;" << QStringList { "select 1--1", "b" };
        QTest::newRow("hash comment") << "# x;y\na;" << QStringList { "a" };
    }
    void splitsOnlyOutsideQuotesAndComments()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(ShippedSchema::splitStatements(script), statements);
    }

    // Each entry of a column list is read whole, wherever its text holds what could end it.
    void readsEachEntryOfATable_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("definitions");
        QTest::addColumn<QString>("primaryKey");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("options");
        // Commas and parentheses stand here in a line comment, a block comment, a type, enum
        // values and defaults, where none of them may end an entry. The definitions expected leave
        // out the name and the comments, and a key keeps its prefix length, as in `note`(10).
        QTest::newRow("as the script writes it")
            << "CREATE TABLE IF NOT EXISTS `price` (\n"
               "  `id` int(11) NOT NULL AUTO_INCREMENT, -- the row, (not a, column)\n"
               "  `money` decimal(10,2) DEFAULT NULL,\n"
               "  /* a comment, with ( */ `kind` enum('a,b','c)') DEFAULT 'c)',\n"
               "  `note` varchar(20) DEFAULT ',`x`',\n"
               "  PRIMARY KEY (`id`),\n"
               "  UNIQUE KEY `uq_price_kind` (`kind`,`money`),\n"
               "  KEY `idx_price_note` (`note`(10))\n"
               ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci"
            << "price" << QStringList { "id", "money", "kind", "note" }
            << QStringList { "int(11) NOT NULL AUTO_INCREMENT", "decimal(10,2) DEFAULT NULL",
                   "enum('a,b','c)') DEFAULT 'c)'", "varchar(20) DEFAULT ',`x`'" }
            << "(`id`)" << QStringList { "UNIQUE uq_price_kind(`kind`,`money`)", "idx_price_note(`note`(10))" }
            << "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci";
        // A doubled backquote stands for one, so `a``b` is the name a`b. A column name without
        // quotes is read too, and the counter stays among the options because readCreate does not
        // strip it.
        QTest::newRow("as the server writes it")
            << "CREATE TABLE `a``b` (\n  `ID` int(11) NOT NULL,\n  name varchar(8) DEFAULT NULL,\n"
               "  `c d` text DEFAULT NULL,\n  PRIMARY KEY (`ID`,`c d`(5)),\n  KEY `k``1` (`name`)\n"
               ") ENGINE=InnoDB AUTO_INCREMENT=7 DEFAULT CHARSET=latin1"
            << "a`b" << QStringList { "ID", "name", "c d" }
            << QStringList { "int(11) NOT NULL", "varchar(8) DEFAULT NULL", "text DEFAULT NULL" } << "(`ID`,`c d`(5))"
            << QStringList { "k`1(`name`)" } << "ENGINE=InnoDB AUTO_INCREMENT=7 DEFAULT CHARSET=latin1";
        // A statement that creates no table, or one without a column list as in the next row,
        // gives an invalid table with each part empty.
        QTest::newRow("no table") << "INSERT INTO `price` VALUES (1)" << QString() << QStringList() << QStringList()
                                  << QString() << QStringList() << QString();
        QTest::newRow("no column list") << "CREATE TABLE `t` LIKE `u`" << QString() << QStringList() << QStringList()
                                        << QString() << QStringList() << QString();
    }
    void readsEachEntryOfATable()
    {
        QFETCH(QString, statement);
        QFETCH(QString, name);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, definitions);
        QFETCH(QString, primaryKey);
        QFETCH(QStringList, keys);
        QFETCH(QString, options);
        const ShippedTable table = ShippedSchema::readCreate(statement);
        QCOMPARE(table.name, name);
        // An empty expected name marks the rows in which no table may be read.
        QCOMPARE(table.isValid(), !name.isEmpty());
        QCOMPARE(table.columns, columns);
        QStringList read;
        // Definitions are looked up by column name and gathered in column order, so a definition
        // stored under the wrong column shows up as a difference.
        for (const QString& column : table.columns)
            read << table.definitions.value(column);
        QCOMPARE(read, definitions);
        QCOMPARE(table.primaryKey, primaryKey);
        QCOMPARE(keysOf(table), keys);
        QCOMPARE(table.options, options);
        // The checks below take the first, second and last column, which an empty list does not
        // have.
        if (!table.isValid())
            return;
        // A column is found whatever the case it is asked in, and placed after the one before it.
        QCOMPARE(table.column(columns.last().toUpper()), columns.last());
        QCOMPARE(table.place(columns.first()), QString("FIRST"));
        QCOMPARE(table.place(columns.at(1)), QString("AFTER `%1`").arg(columns.first()));
        // Where the statement holds a -- comment, the CREATE text kept with the table must be free
        // of it. Rows without one pass at once.
        QVERIFY(!statement.contains("--") || !table.create.contains("--"));
    }

    // Seed rows go with the table they fill; other statements are kept in their order, none lost.
    void seedsGoWithTheirTable()
    {
        const ShippedSchema schema("CREATE TABLE IF NOT EXISTS `a` (`id` int(11) NOT NULL, PRIMARY KEY (`id`));\n"
                                   "INSERT IGNORE INTO `a` (`id`) VALUES (1);\n"
                                   "-- a note; with a semicolon\n"
                                   "CREATE TABLE IF NOT EXISTS `b` (`id` int(11) NOT NULL, `a_id` int(11));\n"
                                   "insert ignore into `b` (`id`) VALUES (2);\n"
                                   "INSERT INTO `parameter` (`pname`) SELECT 'v' FROM DUAL;\n");
        QVERIFY(schema.isValid());
        QCOMPARE(schema.tableNames(), (QStringList { "a", "b" }));
        // Two CREATE statements, two seeds and the insert into `parameter` make five. The seeds
        // are counted here as well as under their tables, and the ; inside the note adds nothing.
        QCOMPARE(schema.statements().size(), 5);
        QCOMPARE(schema.table("a").seeds, QStringList { "INSERT IGNORE INTO `a` (`id`) VALUES (1)" });
        QCOMPARE(schema.table("b").seeds, QStringList { "insert ignore into `b` (`id`) VALUES (2)" });
        QVERIFY(schema.table("b").primaryKey.isEmpty());
        // `parameter` is filled but not created by this script, so asking for it gives an invalid
        // table.
        QVERIFY(!schema.table("parameter").isValid());
        QVERIFY(!ShippedSchema(QString()).isValid());
    }

    // Every table of the shipped script, made again from what the reader gives of it (its column entries, primary
    // key, keys and options), is the table a database made from the script holds; and the reader reads the
    // server's own definition of it back to the same columns and keys.
    void shippedTablesAreReadWhole()
    {
        const ShippedSchema schema = ShippedSchema::load();
        QVERIFY(schema.isValid());
        // Counting the CREATE TABLE statements catches a table the reader missed, which the loop
        // below would pass over in silence.
        QCOMPARE(schema.tables().size(),
            schema.statements()
                .filter(QRegularExpression("^CREATE TABLE", QRegularExpression::CaseInsensitiveOption))
                .size());
        const QString scratch = TestDb::createEmptyDatabase(QStringLiteral("rebuilt"));
        QVERIFY(!scratch.isEmpty());
        QSqlQuery q;
        for (const ShippedTable& table : schema.tables()) {
            QStringList entries;
            for (const QString& column : table.columns)
                entries << table.columnEntry(column);
            // A table without a primary key must add no entry here, as "PRIMARY KEY" with no
            // columns is a syntax error.
            if (!table.primaryKey.isEmpty())
                entries << "PRIMARY KEY " + table.primaryKey;
            for (const QString& key : table.keys)
                entries << QString("%1KEY `%2` %3")
                               .arg(table.uniqueKeys.contains(key) ? "UNIQUE " : "", key, table.keyColumns.value(key));
            // The four values are filled in by one arg() call, so a % inside a definition or
            // option is not taken for another place marker.
            QVERIFY2(q.exec(QString("CREATE TABLE `%1`.`%2` (%3) %4")
                                .arg(scratch, table.name, entries.join(", "), table.options)),
                qPrintable(table.name + ": " + q.lastError().text()));
            const QString shipped = serverDefinition(TestDb::database(), table.name);
            // Comparing the server's wording of both tables leaves out differences of spacing and
            // letter case in the script and shows what was really lost.
            QCOMPARE(serverDefinition(scratch, table.name), shipped);
            const ShippedTable server = ShippedSchema::readCreate(shipped);
            QCOMPARE(server.name, table.name);
            QCOMPARE(server.columns, table.columns);
            QCOMPARE(server.primaryColumns, table.primaryColumns);
            // The server writes unique keys before the others.
            QStringList serverKeys = keysOf(server), keys = keysOf(table);
            serverKeys.sort();
            keys.sort();
            QCOMPARE(serverKeys, keys);
            QCOMPARE(server.uniqueKeys, table.uniqueKeys);
        }
    }

    // The shipped schema has one reader: no other source of the program opens the script or reads table
    // definitions out of statement text by a pattern of its own.
    void oneReaderOfTheSchema()
    {
        // The last two branches look for a pattern as it is typed in C++ source: the third finds
        // CREATE\\s+TABLE with both backslashes, the fourth finds CREATE TABLE (?: as plain
        // characters.
        static const QRegularExpression ownReader(R"(schema\.sql|:/schema/|CREATE\\\\s\+TABLE|CREATE TABLE \(\?:)");
        QStringList readers;
        // The prefix ends in a dot, so it exempts the reader's own header and source but not a
        // file whose name merely starts the same. Offenders are gathered first, so one run names
        // them all.
        for (const auto& [path, text] : TestSupport::programSources({ QStringLiteral("*.cpp"), QStringLiteral("*.h") }))
            if (!path.startsWith(QLatin1String("db/shippedschema.")) && text.contains(ownReader))
                readers << path;
        QVERIFY2(readers.isEmpty(), qPrintable(readers.join(", ")));
    }

    // An encoded Argon2 hash starts with $argon2, so a password stored as plain text fails here.
    // The second next() makes sure that exactly one such user exists.
    void superUserIsAddedWithHashedPassword()
    {
        QSqlQuery q;
        QVERIFY(q.exec("SELECT `password` FROM `user` WHERE `username` = 'tramb'"));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toString().startsWith("$argon2"));
        QVERIFY(!q.next());
    }
};

// No test here needs a window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestShippedSchema)
#include "tst_shippedschema.moc"
