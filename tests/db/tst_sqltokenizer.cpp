/*
 * Checks SqlTokenizer and RecordSql against a running server, so the expected values in the data
 * rows are themselves put to the test. A text first goes to the server, whose answer must match
 * the row, and then through the tokenizer, whose cuts or tokens must agree with it. The later
 * tests do the same for RecordSql: whether it knows a statement that changes data, and where it
 * fills in placeholders. They all share the default connection that initTestCase opens.
 */
#include "recordsql.h"
#include "sqltokenizer.h"
#include "testsupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {
// The statements of a text as the tokenizer cuts it: each from its first token to the ; that ends it.
template <typename View> QStringList statementsOf(View text, int version)
{
    // The view is UTF-16 text or UTF-8 bytes. Positions and lengths count units of that view, so
    // they may only be used on the view they came from.
    QStringList out;
    SqlTokenizer tokenizer(version);
    SqlToken token;
    // A start of -1 means that no statement is open. The end moves only past tokens that are
    // neither blank nor comment, which keeps trailing ones out of the piece.
    qsizetype start = -1;
    qsizetype end = -1;
    const auto piece = [&] {
        // With no token since the last ; there is nothing to add, so an empty statement or a text
        // of comments gives no piece.
        if (start >= 0) {
            // The choice is made at compile time because a QByteArrayView has no toString() and
            // its bytes have to be decoded from UTF-8.
            if constexpr (std::is_same_v<View, QStringView>)
                out << text.mid(start, end - start).toString();
            else
                out << QString::fromUtf8(text.sliced(start, end - start));
        }
        start = -1;
    };
    // One tokenizer reads the text from front to back, since inExecutable() depends on the tokens
    // before. Each step moves on by the token's length, so a token of length zero would never let
    // the loop end.
    for (qsizetype at = 0; at < text.size(); at += token.length) {
        tokenizer.next(text, at, &token);
        // A ; inside an executable comment does not cut the statement here.
        if (token.isSymbol(';', text) && !tokenizer.inExecutable()) {
            piece();
        } else if (token.kind != SqlToken::Space && token.kind != SqlToken::Comment) {
            if (start < 0)
                start = token.position;
            end = token.position + token.length;
        }
    }
    // The last statement may have no ; after it.
    piece();
    return out;
}

// The first value of every result the server sends for q's statements; "error" for one it refused.
QStringList resultsOf(QSqlQuery& q, bool ok)
{
    QStringList out;
    // A refused statement gives one entry with the server's message, so the comparison that fails
    // shows why.
    if (!ok)
        return { QStringLiteral("error: ") + q.lastError().text() };
    // After exec() the query already stands on the first result, so nextResult() comes last.
    // Statements without rows add nothing: "SET @a := 5; SELECT @a" gives one entry, not two.
    do {
        if (q.isSelect() && q.next())
            out << q.value(0).toString();
    } while (q.nextResult());
    return out;
}
}

// Statement texts cut as the server cuts them: for each text the server runs whole (the connection takes
// several statements a request), the tokenizer's statements, each sent alone, give the same results.
class TestSqlTokenizer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void cutsAsTheServer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("results");
        // The server is newer than 40101, so it runs the body and computes 1 + 1.
        QTest::newRow("executable comment for this server")
            << "SELECT 1 /*!40101 + 1 */; SELECT 3" << QStringList { "2", "3" };
        QTest::newRow("comment of MySQL 5.7 is skipped")
            << "SELECT 1 /*!50700 + 1 */; SELECT 3" << QStringList { "1", "3" };
        QTest::newRow("comment for a later MariaDB is skipped") << "SELECT 1 /*M!999999 + 1 */" << QStringList { "1" };
        QTest::newRow("MariaDB comment for this server") << "SELECT 1 /*M!100100 + 1 */" << QStringList { "2" };
        // The quote in the skipped comment opens no text. If it did, the text would run to the
        // quote at the very end and hide both ; on the way.
        QTest::newRow("skipped comment hiding a quote")
            << "SELECT 1 /*!99999 '*/; SELECT 2; -- '" << QStringList { "1", "2" };
        QTest::newRow("skipped comment holding a comment")
            << "SELECT 1 /*!99999 /* inner */ + 5 */ + 1; SELECT 7" << QStringList { "2", "7" };
        QTest::newRow("executable comment without a version") << "SELECT 1 /*! + 1 */" << QStringList { "2" };
        // A version takes at least five digits. With four they belong to the statement, which
        // computes 1234 + 5.
        QTest::newRow("four digits are no version") << "SELECT /*!1234 + */ 5" << QStringList { "1239" };
        QTest::newRow("two dashes before a digit") << "SELECT 5--1; SELECT 2" << QStringList { "6", "2" };
        // The comment runs to the line's end and hides the first ; together with SELECT 9. The ;
        // on the next line ends the statement.
        QTest::newRow("two dashes before a tab") << "SELECT 5 --\t; SELECT 9\n; SELECT 2" << QStringList { "5", "2" };
        QTest::newRow("two dashes before a control character")
            << "SELECT 5 --\x01; SELECT 9\n; SELECT 2" << QStringList { "5", "2" };
        QTest::newRow("two dashes at the end") << "SELECT 5 --" << QStringList { "5" };
        QTest::newRow("hash") << "SELECT 5 # ; SELECT 9\n; SELECT 2" << QStringList { "5", "2" };
        // The server gets 'a\';b', which is the four characters a, ', ; and b.
        QTest::newRow("backslash escape") << "SELECT LENGTH('a\\';b'); SELECT 2" << QStringList { "4", "2" };
        QTest::newRow("doubled quotes") << "SELECT LENGTH('a'';b'); SELECT LENGTH(\"c\"\";d\")"
                                        << QStringList { "4", "4" };
        QTest::newRow("quoted name with ; and backquotes")
            << "SELECT 3 AS `a;``b`; SELECT 4" << QStringList { "3", "4" };
        // A backslash escapes nothing inside backquotes, so the name ends at the next backquote
        // and the ; after it cuts.
        QTest::newRow("backslash at the end of a quoted name")
            << "SELECT 3 AS `a\\`; SELECT 4" << QStringList { "3", "4" };
        // Without digits after the e, 1e is a name, and the "-- " behind it starts a comment up to
        // the line's end. One statement is left, which reads the column `1e`.
        QTest::newRow("digits and an e before a comment")
            << "SELECT 1e-- ; SELECT 9\nFROM (SELECT 5 AS `1e`) AS t" << QStringList { "5" };
        QTest::newRow("number glued to a word") << "SELECT 1.5FROM dual; SELECT 2" << QStringList { "1.5", "2" };
        QTest::newRow("exponent glued to a word") << "SELECT 1e1FROM dual; SELECT 2" << QStringList { "10", "2" };
        QTest::newRow("block comment holding ;") << "SELECT 1 /* ; SELECT 9 */; SELECT 2" << QStringList { "1", "2" };
        QTest::newRow("comment end inside a text") << "SELECT LENGTH('*/;'); SELECT 2" << QStringList { "3", "2" };
        QTest::newRow("question mark and ; in a text") << "SELECT LENGTH('?;?')" << QStringList { "3" };
        // The result is 5 plus the server's increment, 6 where that is 1. The variable belongs to
        // the session, so it is still set when the two statements are sent one by one on the same
        // connection.
        QTest::newRow("variables") << "SET @a := 5; SELECT @a + @@auto_increment_increment" << QStringList { "6" };
        // In UTF-8 each of these characters takes several bytes, so offsets differ between the two
        // views while the pieces must be the same.
        QTest::newRow("chinese text and names")
            << "SELECT '门;窗' AS `名;称`; SELECT CHAR_LENGTH('门;窗')" << QStringList { "门;窗", "3" };
    }
    void cutsAsTheServer()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, results);
        QSqlQuery q;
        QVERIFY(q.exec(QStringLiteral("SELECT VERSION()")) && q.next());
        const int version = SqlTokenizer::versionNumber(q.value(0).toString());
        // Version numbers here have the form used in version comments, where 100000 stands for
        // 10.0.0. The rows on MariaDB comments do not hold for an older server.
        QVERIFY(version >= 100000);

        QSqlQuery whole;
        // The server's reading of the whole text is checked first, so a wrong expectation fails
        // here and is not blamed on the tokenizer. The error is read inside resultsOf, after
        // exec() has run.
        QCOMPARE(resultsOf(whole, whole.exec(text)), results);

        const QStringList statements = statementsOf(QStringView(text), version);
        const QByteArray bytes = text.toUtf8();
        // The same text as UTF-8 bytes must be cut in the same places as the UTF-16 text.
        QCOMPARE(statementsOf(QByteArrayView(bytes), version), statements);
        QStringList alone;
        for (const QString& statement : statements) {
            QSqlQuery one;
            const QStringList got = resultsOf(one, one.exec(statement));
            // A piece the server reads as several statements was cut too late.
            QVERIFY2(got.size() <= 1, qPrintable(statement));
            // Appending a list adds its entries, so a statement without a result leaves no gap.
            alone << got;
        }
        QCOMPARE(alone, results);
    }

    // Numbers end where the server ends them, and digits that run on into letters are a name: the tokens of
    // each text, checked against what the server makes of it.
    void readsNumbersAsTheServer_data()
    {
        QTest::addColumn<QString>("text");
        // A token is written with w: for a word and n: for a number. Others stand as they are, and
        // blanks are left out.
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<QString>("result");
        QTest::newRow("decimal before a word")
            << "SELECT 1.5FROM dual" << QStringList { "w:SELECT", "n:1.5", "w:FROM", "w:dual" } << "1.5";
        QTest::newRow("exponent before a word")
            << "SELECT 1e1FROM dual" << QStringList { "w:SELECT", "n:1e1", "w:FROM", "w:dual" } << "10";
        QTest::newRow("decimals only before a word")
            << "SELECT .5FROM dual" << QStringList { "w:SELECT", "n:.5", "w:FROM", "w:dual" } << "0.5";
        // After an e the sign belongs to the number if digits follow, so this is one token and not
        // a sum.
        QTest::newRow("signed exponent") << "SELECT 1e+1" << QStringList { "w:SELECT", "n:1e+1" } << "10";
        // The G ends the hex digits and turns the whole run into a name. The inner SELECT offers a
        // column of just that name, so the answer 7 proves that the server reads it so.
        QTest::newRow("hex digits running into a word")
            << "SELECT 0x1GSELECT FROM (SELECT 7 AS `0x1GSELECT`) AS t"
            << QStringList { "w:SELECT", "w:0x1GSELECT", "w:FROM", "(", "w:SELECT", "n:7", "w:AS", "`0x1GSELECT`", ")",
                   "w:AS", "w:t" }
            << "7";
        // The server treats a hex number as a string of bytes here, and 0x41 is the letter A.
        QTest::newRow("hex number") << "SELECT 0x41" << QStringList { "w:SELECT", "n:0x41" } << "A";
        // 1e is a column holding 3 and SLEEP(0) returns 0, so the server computes 3 - 0.
        QTest::newRow("e without digits ends a name")
            << "SELECT 1e-SLEEP(0) FROM (SELECT 3 AS `1e`) AS t"
            << QStringList { "w:SELECT", "w:1e", "-", "w:SLEEP", "(", "n:0", ")", "w:FROM", "(", "w:SELECT", "n:3",
                   "w:AS", "`1e`", ")", "w:AS", "w:t" }
            << "3";
        QTest::newRow("name led by digits") << "SELECT 123abc FROM (SELECT 4 AS `123abc`) AS t"
                                            << QStringList { "w:SELECT", "w:123abc", "w:FROM", "(", "w:SELECT", "n:4",
                                                   "w:AS", "`123abc`", ")", "w:AS", "w:t" }
                                            << "4";
        // After a dot comes a column name, so 1e5 is a word here although it would be a number
        // elsewhere.
        QTest::newRow("name after a dot") << "SELECT t.1e5 FROM (SELECT 6 AS `1e5`) AS t"
                                          << QStringList { "w:SELECT", "w:t", ".", "w:1e5", "w:FROM", "(", "w:SELECT",
                                                 "n:6", "w:AS", "`1e5`", ")", "w:AS", "w:t" }
                                          << "6";
    }
    void readsNumbersAsTheServer()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        QFETCH(QString, result);
        QSqlQuery q;
        QVERIFY2(q.exec(text) && q.next(), qPrintable(q.lastError().text()));
        QCOMPARE(q.value(0).toString(), result);

        const QByteArray bytes = text.toUtf8();
        // The first round gives the tokenizer all bytes at once, the second lets the text grow
        // byte by byte. Both must yield the same tokens.
        for (const bool parts : { false, true }) {
            QStringList read;
            // No version is given, as none of these texts holds a comment that depends on one.
            SqlTokenizer tokenizer;
            SqlToken token;
            // Read in parts as a file is: a token at the end of a part is read again with more.
            for (qsizetype at = 0, given = 1; at < bytes.size(); at += token.length) {
                // The last argument tells whether more text will follow. While next() returns
                // false, the part grows by one byte and the same position is read again: "1" alone
                // could still become "1.5". With the whole text given, next() has to return true,
                // or the part would grow past the end.
                while (parts && !tokenizer.next(QByteArrayView(bytes).first(given), at, &token, given < bytes.size()))
                    ++given;
                if (!parts)
                    tokenizer.next(QByteArrayView(bytes), at, &token);
                const QString piece = QString::fromUtf8(bytes.mid(token.position, token.length));
                if (token.kind == SqlToken::Number)
                    read << QStringLiteral("n:") + piece;
                else if (token.kind == SqlToken::Word)
                    read << QStringLiteral("w:") + piece;
                else if (token.kind != SqlToken::Space)
                    read << piece;
            }
            QCOMPARE(read, tokens);
        }
    }

    // The door every change goes out through knows a change as the server counts one, whatever comes before its
    // first word; each statement runs in a transaction rolled back.
    void changesAsTheServerCountsThem_data()
    {
        // The rows carry no expected answer, because the server's own counters supply it.
        QTest::addColumn<QString>("text");
        QTest::newRow("insert") << "INSERT INTO `customer` (`name`) VALUES ('x')";
        QTest::newRow("lower case after spaces") << " \n\tupdate `customer` SET `note` = 'x'";
        // The counters count statements, not rows, so a DELETE that finds nothing is still a
        // change.
        QTest::newRow("after a comment") << "/* note */ DELETE FROM `customer` WHERE `id` = -1";
        QTest::newRow("after a line comment") << "-- why\nREPLACE INTO `customer` (`id`, `name`) VALUES (-5, 'y')";
        QTest::newRow("after a hash comment") << "# why\nINSERT INTO `customer` (`name`) SELECT 'z'";
        QTest::newRow("a multi-table update")
            << "UPDATE `customer` c JOIN `customer` d ON d.`id` = c.`id` SET c.`note` = 'n'";
        // FOR UPDATE takes locks but changes no data, so the word UPDATE in it must not count.
        QTest::newRow("a locking read") << "SELECT `id` FROM `customer` WHERE `id` = 1 FOR UPDATE";
        QTest::newRow("a read in parentheses") << "(SELECT 1)";
        QTest::newRow("a word that starts like one") << "SELECT 1 AS `inserted`";
        QTest::newRow("a variable") << "SET @updated = 1";
        QTest::newRow("a function") << "DO RELEASE_LOCK('x')";
    }
    void changesAsTheServerCountsThem()
    {
        QFETCH(QString, text);
        // Adds up this session's counters of changing statements, or gives -1 if they can't be
        // read. The SELECT that reads them raises none of them, so it does not disturb the
        // difference.
        const auto changes = [] {
            QSqlQuery q;
            return q.exec("SELECT SUM(`VARIABLE_VALUE`) FROM information_schema.`SESSION_STATUS` WHERE `VARIABLE_NAME` "
                          "IN ('COM_INSERT', 'COM_INSERT_SELECT', 'COM_UPDATE', 'COM_UPDATE_MULTI', 'COM_DELETE', "
                          "'COM_DELETE_MULTI', 'COM_REPLACE', 'COM_REPLACE_SELECT')")
                    && q.next()
                ? q.value(0).toLongLong()
                : -1;
        };
        QSqlQuery q;
        QVERIFY(q.exec("START TRANSACTION"));
        const qlonglong before = changes();
        QVERIFY2(q.exec(text), qPrintable(q.lastError().text()));
        const qlonglong counted = changes() - before;
        // The rollback comes before the comparison, since a failed QCOMPARE leaves the function at
        // once and would keep the transaction open for the next row.
        QVERIFY(q.exec("ROLLBACK"));
        QCOMPARE(RecordSql::changesData(text), counted > 0);
    }

    // The statement helper puts its values only where the server reads a placeholder.
    void placeholdersOnlyOutsideTextsAndComments()
    {
        // Of the five question marks only the second is a placeholder, and one value is given for
        // it. The server then joins ?, v, ? and the column's - into ?v?-.
        const QVariant value = RecordSql::value(
            "SELECT CONCAT('?', ?, \"?\", `x`) FROM (SELECT '-' AS `x`) AS t -- ?\n/* ? */", { QStringLiteral("v") });
        QCOMPARE(value.toString(), QString("?v?-"));
        // No blank follows the two dashes, so this is no comment and the ? is a real placeholder:
        // 5 minus -1 gives 6.
        QCOMPARE(RecordSql::value("SELECT 5--?", { 1 }).toInt(), 6);
    }
};

QTEST_MAIN(TestSqlTokenizer)
#include "tst_sqltokenizer.moc"
