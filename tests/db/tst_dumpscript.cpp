/*
 * Feeds SQL scripts from memory to DumpScript and checks what comes out: the statements let
 * through and the reason for stopping, then the description of a single statement, then whether
 * the dump ended whole. Qt Test runs a test body once for each row that the matching _data slot
 * adds. A run opens its own QBuffer and its own reader, so rows share no state and can be added or
 * moved freely. The bodies call next() first and ask for the refusal, position, description or
 * completeness afterwards.
 */
#include "dumpscript.h"

#include <QBuffer>
#include <QtTest>

// What the backup reader lets through to the server, statement by statement, and what stops it.
class TestDumpScript : public QObject {
    Q_OBJECT
private slots:
    // A row with a refusal text may still list statements: those are the ones handed out before
    // the reader reached the part it refuses. An empty refusal means the script has to be read to
    // its end.
    void readsStatements_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("refusal");

        // After C++ unescaping the script holds a backslash-quote and a doubled double quote, and
        // neither closes its text. Only the last semicolon ends the statement. It is cut off,
        // while the line break between the two value groups stays.
        QTest::newRow("texts holding semicolons, quotes and comment marks")
            << QByteArray("INSERT INTO `t` VALUES (1,'a;b\\'c -- d /* e',\"f\"\"g;\"),\n(2,NULL,-1.5e-3);\n")
            << QStringList { "INSERT INTO `t` VALUES (1,'a;b\\'c -- d /* e',\"f\"\"g;\"),\n(2,NULL,-1.5e-3)" } << "";
        QTest::newRow("byte-order mark before the sandbox line")
            << QByteArray("\xEF\xBB\xBF/*M!999999\\- enable the sandbox mode */\nSET NAMES utf8mb4;\n")
            << QStringList { "SET NAMES utf8mb4" } << "";
        // A C++ hex escape takes in every hex digit that follows. U is not one, so \xBF ends where
        // it should; a script starting with CREATE or ALTER would need the literal split after the
        // mark.
        QTest::newRow("byte-order mark before the first statement")
            << QByteArray("\xEF\xBB\xBFUNLOCK TABLES;\n") << QStringList { "UNLOCK TABLES" } << "";
        // A comment becomes one blank, and the blanks around it stay: INSERT is followed by three,
        // and (1) by two. The line break that ends the -- comment is not part of it and is kept.
        QTest::newRow("comments inside a statement are sent as blanks")
            << QByteArray("INSERT /* a */ INTO `t` VALUES (1) -- b\n, (2);\n")
            << QStringList { "INSERT   INTO `t` VALUES (1)  \n, (2)" } << "";
        // Statements longer than one read of the file, of many values and of one: the reader's buffer moves on
        // beneath them.
        QByteArray manyValues = "INSERT INTO `t` VALUES (0)";
        // Together with the leading (0) this gives a million value groups, close to 8.9 million
        // bytes.
        for (int i = 1; i < 1000000; ++i)
            manyValues += ",(" + QByteArray::number(i) + ")";
        // Three MiB inside a single text, so there is no gap between values at which the reader
        // could let go of what it has read.
        const QByteArray oneValue = "INSERT INTO `t` VALUES ('" + QByteArray(3 * 1024 * 1024, 'v') + "')";
        // The short statements around the long ones show that the reader finds its place again
        // after its buffer has moved.
        QTest::newRow("statements longer than a read")
            << QByteArray("UNLOCK TABLES;\n" + manyValues + ";\n" + oneValue + ";\nUNLOCK TABLES;\n")
            << QStringList { "UNLOCK TABLES", QString::fromLatin1(manyValues), QString::fromLatin1(oneValue),
                   "UNLOCK TABLES" }
            << "";
        // The second semicolon ends an empty statement, which is not reported.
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
        // Putting SQL_MODE back from a variable is accepted because that same variable was filled
        // from @@SQL_MODE earlier in the script.
        QTest::newRow("settings saved and put back")
            << QByteArray("/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
                          "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\nSET NAMES utf8mb4;\n")
            << QStringList { "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */",
                   "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */", "SET NAMES utf8mb4" }
            << "";
        // DEFAULT (1) nests a bracket in the column list, so the options begin after the matching
        // bracket, not after the first closing one.
        QTest::newRow("table options after the column list")
            << QByteArray("CREATE TABLE `t` (`a` INT(11) NOT NULL DEFAULT (1), PRIMARY KEY (`a`)) ENGINE=InnoDB "
                          "AUTO_INCREMENT=5 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci PAGE_CHECKSUM=1 "
                          "COMMENT='x';\n")
            << QStringList { "CREATE TABLE `t` (`a` INT(11) NOT NULL DEFAULT (1), PRIMARY KEY (`a`)) ENGINE=InnoDB "
                             "AUTO_INCREMENT=5 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci PAGE_CHECKSUM=1 "
                             "COMMENT='x'" }
            << "";
        QTest::newRow("keys switched off and on")
            << QByteArray("ALTER TABLE `t` DISABLE KEYS;\nALTER TABLE `t` ENABLE KEYS;\n")
            << QStringList { "ALTER TABLE `t` DISABLE KEYS", "ALTER TABLE `t` ENABLE KEYS" } << "";
        QTest::newRow("sandbox line first") << QByteArray("/*M!999999\\- enable the sandbox mode */ \nUNLOCK TABLES;\n")
                                            << QStringList { "UNLOCK TABLES" } << "";

        // Part of the message shared by many refusals, saying that this is not something a backup
        // of this system would contain. It is matched as a substring, so rewording the reader's
        // message means changing it here too.
        const QString foreign = QStringLiteral("不是本系统的备份里会有的");
        // The sandbox line is accepted only ahead of the first statement. Here it comes second and
        // is refused as a client command, after UNLOCK TABLES was already handed out.
        QTest::newRow("sandbox line later") << QByteArray("UNLOCK TABLES;\n/*M!999999\\- enable the sandbox mode */\n")
                                            << QStringList { "UNLOCK TABLES" } << "客户程序的命令";
        // Plain comments are not sent, yet they are still searched for client commands.
        QTest::newRow("client command in a comment")
            << QByteArray("-- \\! touch x\nUNLOCK TABLES;\n") << QStringList {} << "客户程序的命令";
        QTest::newRow("second database") << QByteArray("USE `a`;\nUSE `b`;\n") << QStringList {} << "不止一个数据库";
        // The whole comment is refused; not even the SET NAMES before the inner semicolon is
        // handed out.
        QTest::newRow("statement after a semicolon inside a comment")
            << QByteArray("/*!40101 SET NAMES utf8mb4; DROP TABLE `t` */;\n") << QStringList {} << "注释里藏着";
        // The variable was saved from TIME_ZONE, so it may not supply SQL_MODE. Saving it is fine
        // by itself and is handed out.
        QTest::newRow("setting put back from another one")
            << QByteArray("SET @a=@@TIME_ZONE;\nSET SQL_MODE=@a;\n") << QStringList { "SET @a=@@TIME_ZONE" } << foreign;
        QTest::newRow("global setting") << QByteArray("SET @@global.sql_mode='';\n") << QStringList {} << foreign;
        // In gbk the second byte of a character can be 0x5C, the backslash, so the reader and the
        // server could disagree on where a text ends.
        QTest::newRow("character set that hides backslashes")
            << QByteArray("SET NAMES gbk;\n") << QStringList {} << foreign;
        // Byte 0xA0 is a no-break space in latin1. If it counts as a blank, the quote after it
        // lies in a comment; if not, the quote opens a text that swallows the CREATE TABLE. The
        // refusal comes at SET NAMES, before this matters.
        QTest::newRow("character set with a blank of its own")
            << QByteArray("SET NAMES latin1;\n--\xA0 '\nCREATE TABLE `t` (`a` INT) SELECT 1 AS `a`; -- '\n")
            << QStringList {} << foreign;
        QTest::newRow("client character set with a blank of its own")
            << QByteArray("SET character_set_client = latin1;\n") << QStringList {} << foreign;
        QTest::newRow("collation of such a character set")
            << QByteArray("SET collation_connection = latin1_swedish_ci;\n") << QStringList {} << foreign;
        QTest::newRow("character set of bytes") << QByteArray("SET NAMES binary;\n") << QStringList {} << foreign;
        QTest::newRow("table filled by a query")
            << QByteArray("CREATE TABLE `t` (`a` INT) SELECT CURRENT_USER() AS `a`;\n") << QStringList {} << foreign;
        QTest::newRow("query in the column list")
            << QByteArray("CREATE TABLE `t` (`a` INT DEFAULT (SELECT 1));\n") << QStringList {} << foreign;
        // No blank parts the number from the word: the number has to end after 1.5 for SELECT to
        // be noticed. The next two rows do the same with an exponent and with a leading point.
        QTest::newRow("query after a number option")
            << QByteArray("CREATE TABLE `t` (`a` INT) MAX_ROWS=1.5SELECT CURRENT_USER() AS u;\n") << QStringList {}
            << foreign;
        QTest::newRow("query after an exponent option")
            << QByteArray("CREATE TABLE `t` (`a` INT) MAX_ROWS=1e1SELECT 42 AS u;\n") << QStringList {} << foreign;
        QTest::newRow("query after a decimal option")
            << QByteArray("CREATE TABLE `t` (`a` INT) MAX_ROWS=.5SELECT 42 AS u;\n") << QStringList {} << foreign;
        QTest::newRow("rows after the options")
            << QByteArray("CREATE TABLE `t` (`a` INT) ENGINE=InnoDB VALUES (1);\n") << QStringList {} << foreign;
        QTest::newRow("word that is no table option")
            << QByteArray("CREATE TABLE `t` (`a` INT) ENGINE=InnoDB IGNORE;\n") << QStringList {} << foreign;
        QTest::newRow("column added to a table")
            << QByteArray("ALTER TABLE `t` ADD COLUMN `b` INT;\n") << QStringList {} << foreign;
        QTest::newRow("table renamed") << QByteArray("ALTER TABLE `t` RENAME TO `u`;\n") << QStringList {} << foreign;
        // Starts like the accepted DISABLE KEYS, so the statement has to be checked through to its
        // end.
        QTest::newRow("keys switched off with more")
            << QByteArray("ALTER TABLE `t` DISABLE KEYS, ENGINE=MEMORY;\n") << QStringList {} << foreign;
        // DELIMITER is an instruction to the command-line client, not SQL that the server knows.
        QTest::newRow("delimiter line") << QByteArray("DELIMITER ;;\nUNLOCK TABLES;;\n") << QStringList {}
                                        << "DELIMITER 行";
        QTest::newRow("null written as in a text export")
            << QByteArray("INSERT INTO `t` VALUES (1,\\N);\n") << QStringList {} << "表示空值";
        QTest::newRow("XML export") << QByteArray("<?xml version=\"1.0\"?>\n<mysqldump>\n") << QStringList {} << "XML";
        QTest::newRow("function among the values")
            << QByteArray("INSERT INTO `t` VALUES (SLEEP(5));\n") << QStringList {} << foreign;
        QTest::newRow("rows read from elsewhere")
            << QByteArray("INSERT INTO `t` SELECT * FROM `u`;\n") << QStringList {} << foreign;
        QTest::newRow("table in a folder of its own")
            << QByteArray("CREATE TABLE `t` (id INT) ENGINE=InnoDB DATA DIRECTORY='/tmp';\n") << QStringList {}
            << foreign;
        // The database name before the table is what counts: a reference to plain `p` is accepted
        // in describesTables_data.
        QTest::newRow("table pointing into another database")
            << QByteArray("CREATE TABLE `t` (`u` CHAR(80), FOREIGN KEY (`u`) REFERENCES `mysql`.`user` (`User`));\n")
            << QStringList {} << foreign;
        QTest::newRow("table on another engine")
            << QByteArray("CREATE TABLE `t` (id INT) ENGINE=CONNECT;\n") << QStringList {} << foreign;
        // The open quote swallows the bracket and the semicolon, so the script ends inside a text.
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
        // Ends on End or Refused, and step keeps which of the two it was for the check below.
        while ((step = reader.next(&statement)) == DumpScript::Statement)
            seen << QString::fromUtf8(statement);
        QCOMPARE(seen, statements);
        QCOMPARE(step, refusal.isEmpty() ? DumpScript::End : DumpScript::Refused);
        QVERIFY2(reader.refusal().contains(refusal), qPrintable(reader.refusal()));
        // The position has to count bytes consumed, including a byte-order mark, skipped comments
        // and the final line break.
        if (refusal.isEmpty())
            QCOMPARE(reader.position(), qint64(script.size()));
    }

    // Which table a statement makes or fills, with its columns and rows: a restore makes its own tables from them.
    void describesTables_data()
    {
        // Expected cells hold the bytes a literal stands for, not its spelling: 0x41 and
        // B'1000001' both give A, and the odd-length 0x3 gives the single byte 3.
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("rows");
        // Seven entries give three columns, as keys and constraints are left out. Commas inside
        // texts do not split an entry. The unquoted name comes back in upper case, while names in
        // backticks keep theirs.
        QTest::newRow("table with keys and a check")
            << QByteArray("CREATE TABLE IF NOT EXISTS `t` (`id` int(11) NOT NULL, name VARCHAR(64) DEFAULT ',', "
                          "`note` text CHECK (`note` <> 'a,b'), PRIMARY KEY (`id`), UNIQUE KEY `u` (`name`), "
                          "CONSTRAINT `c` FOREIGN KEY (`id`) REFERENCES `p` (`id`), KEY `k` (`note`(10))) "
                          "ENGINE=InnoDB;\n")
            << int(DumpScript::CreateTable) << "t" << QStringList { "id", "NAME", "note" } << QStringList {};
        // The doubled quote comes back as one, and the _utf8mb4 prefix is dropped from the value.
        QTest::newRow("rows with their columns")
            << QByteArray("INSERT IGNORE INTO `t` (`a`, `b`) VALUES ('x''y',NULL),(-1,_utf8mb4'z');\n")
            << int(DumpScript::Rows) << "t" << QStringList { "a", "b" } << QStringList { "x'y|<NULL>", "-1|z" };
        QTest::newRow("rows without their columns")
            << QByteArray("REPLACE INTO `t` VALUES (1.5),(0x41);\n") << int(DumpScript::Rows) << "t" << QStringList {}
            << QStringList { "1.5", "A" };
        // Each value as the server stores it in a text column, however the file writes it.
        QTest::newRow("values in hexadecimal and binary digits")
            << QByteArray("INSERT INTO `t` VALUES (X'3232',0b0100000101000010,B'1000001',_binary'A',0x3,'0x41');\n")
            << int(DumpScript::Rows) << "t" << QStringList {} << QStringList { "22|AB|A|A|\x03|0x41" };
        // The table name is reported only for statements that make or fill a table, so it stays
        // empty here although `t` is named.
        QTest::newRow("lock") << QByteArray("LOCK TABLES `t` WRITE;\n") << int(DumpScript::Other) << ""
                              << QStringList {} << QStringList {};
    }
    void describesTables()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, rows);
        QBuffer in(&script);
        QVERIFY(in.open(QIODevice::ReadOnly));
        DumpScript reader(&in);
        QByteArray statement;
        QCOMPARE(reader.next(&statement), DumpScript::Statement);
        QCOMPARE(int(reader.kind()), kind);
        QCOMPARE(reader.table(), table);
        QCOMPARE(reader.columns(), columns);
        QStringList seen;
        for (const QByteArrayList& row : reader.rows()) {
            QStringList cells;
            // Tests isNull() because isEmpty() would also show an empty text as <NULL>.
            for (const QByteArray& value : row)
                cells << (value.isNull() ? QStringLiteral("<NULL>") : QString::fromUtf8(value));
            // A value containing | would blur the cell borders, so keep that character out of the
            // rows' values.
            seen << cells.join(QLatin1Char('|'));
        }
        QCOMPARE(seen, rows);
    }

    // The completion line tells a whole dump only as its last words: a statement or a comment after it
    // means the file goes on past where the dump ended.
    void completionLine_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("complete");
        QTest::newRow("completion line last")
            << QByteArray("UNLOCK TABLES;\n-- Dump completed on 2026-12-16 10:00:00\n") << true;
        QTest::newRow("statement after the completion line")
            << QByteArray("UNLOCK TABLES;\n-- Dump completed on 2026-12-16 10:00:00\nCOMMIT;\n") << false;
        QTest::newRow("comment after the completion line")
            << QByteArray("UNLOCK TABLES;\n-- Dump completed on 2026-12-16 10:00:00\n-- more\n") << false;
        // A missing completion line is no refusal: the script still reads to End, and only
        // complete() tells the difference.
        QTest::newRow("no completion line") << QByteArray("UNLOCK TABLES;\n") << false;
    }
    void completionLine()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, complete);
        QBuffer in(&script);
        QVERIFY(in.open(QIODevice::ReadOnly));
        DumpScript reader(&in);
        QByteArray statement;
        DumpScript::Step step;
        // The statements do not matter here, but the script must be read through, since anything
        // after the completion line changes the answer.
        while ((step = reader.next(&statement)) == DumpScript::Statement) { }
        QCOMPARE(step, DumpScript::End);
        QCOMPARE(reader.complete(), complete);
    }
};

QTEST_MAIN(TestDumpScript)
#include "tst_dumpscript.moc"
