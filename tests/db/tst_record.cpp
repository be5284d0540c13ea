/*
 * Exercises Record's load, save and remove, and RecordSql's way of putting values into statements
 * and reading them back, against a live MySQL server. Sample maps one object to a row of a scratch
 * table, and the tests check the outcome with plain SQL as well as through the object. A second
 * connection named "other" stands in for another user, holding locks and showing what is really
 * committed. The scratch table and both connections last for the whole run, while the rows are
 * cleared before each test. Tests that need a differently shaped table create and drop it
 * themselves.
 */
#include "record.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "testsupport.h"
#include "transactionguard.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QtTest>

#include <limits>

namespace {
// A record over a scratch table with a column of each kind the records use.
class Sample : public Record {
public:
    // The load has to start in this body: while Record's own constructor runs, virtual calls do
    // not reach the overrides below, and the members are not yet initialised.
    explicit Sample(int id = -1)
    {
        // The argument hides the member of the same name here. A negative one leaves the record
        // new, with the defaults below.
        if (id >= 0)
            loadRecord(id);
    }
    bool save() { return saveRecord(); }
    bool load(int rowId) { return loadRecord(rowId); }
    // The name travels as a value for the ?, not as part of the condition text, so quotes in it
    // cannot change the condition.
    bool loadByName(const QString& n) { return loadRecordWhere(QStringLiteral("`name` = ?"), { n }); }
    bool remove() { return removeRecord(); }
    // Cuts the tie to the stored row but keeps the field values, so the next save inserts a second
    // row.
    void makeCopy() { forgetStoredRow(); }

    // -1 marks a record with no row. A successful insert replaces it with the new row's id; a
    // failed one leaves it at -1.
    int id = -1;
    QString name;
    QString phone;
    double amount = 0;
    int quantity = 0;
    // A default QDate is null, and is stored as NULL rather than as some made-up day.
    QDate day;
    QByteArray picture;
    bool flag = false;

protected:
    QString recordTable() const override { return QStringLiteral("record_sample"); }
    void describeColumns(RecordColumns& c) override
    {
        // These pairs are the one link between column names and members, for loading and saving
        // alike. The names must match the columns created in initTestCase, so a new field needs a
        // change in both places.
        c("name", name)("phone", phone)("amount", amount)("quantity", quantity)("day", day)("picture", picture)(
            "flag", flag);
    }
    // Returned by reference so that Record can write the id of a freshly inserted row straight
    // into the member.
    int& recordId() override { return id; }
    QString columnCaption(const QString& column) const override
    {
        // Only phone has a caption of its own, which lets failureSaysWhatHappened tell a caption
        // in the message from a bare column name.
        return column == QLatin1String("phone") ? QStringLiteral("电话") : column;
    }
};

// Reads one field by plain SQL, past Record, so a test sees what the server holds and not what an
// object remembers. The column is pasted into the text because a placeholder can stand only for a
// value; the id goes in through the ?.
QVariant stored(int id, const char* column)
{
    return RecordSql::value(QStringLiteral("SELECT `%1` FROM `record_sample` WHERE `id` = ?").arg(column), { id });
}
}

// Qt Test runs initTestCase once, then init before each test function and each of its data rows,
// and cleanupTestCase at the end. A failed QVERIFY or QCOMPARE returns from its function at once,
// so whatever must be undone has to come before the checks that may fail.
class TstRecord : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QString error;
        // Must come first: the second connection below takes its host, port, database and login
        // from TestDb.
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        // The tests lean on this definition: UNIQUE on name gives the Duplicate error, varchar(32)
        // the length limit in the message, decimal(10,2) the rounding, and InnoDB the row locks
        // and transactions.
        QVERIFY(RecordSql::exec("CREATE TABLE `record_sample` (`id` int NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                                "`name` varchar(64) UNIQUE, `phone` varchar(32), `amount` decimal(10,2), "
                                "`quantity` int, `day` date, `picture` mediumblob, `flag` tinyint(1)) "
                                "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));
        // A connection with its own name is a separate server session, with its own transactions
        // and locks, which is what makes it act like another user.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("other"));
        other.setHostName(TestDb::host());
        other.setPort(TestDb::port());
        other.setDatabaseName(TestDb::database());
        other.setUserName(TestDb::user());
        other.setPassword(TestDb::password());
        QVERIFY(other.open());
    }
    void cleanupTestCase()
    {
        // Closed through a temporary handle that is gone by the end of the statement, because
        // removeDatabase must find no handle to the connection still in use.
        QSqlDatabase::database(QStringLiteral("other")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        TestDb::tearDown();
    }
    // DELETE leaves the AUTO_INCREMENT counter alone, so ids keep growing from test to test. Tests
    // must use the id a save gave them, never assume 1.
    void init() { QVERIFY(RecordSql::exec("DELETE FROM `record_sample`")); }

    void roundTrip()
    {
        Sample a;
        // Holds characters with a meaning in SQL texts, in LIKE patterns or as a placeholder; each
        // must come back as plain text.
        a.name = QStringLiteral("甲'\\%_\"?");
        // The leading zero would be lost if the number were handled as a number anywhere on the
        // way.
        a.phone = QStringLiteral("013800138000");
        a.amount = 12.5;
        a.quantity = 3;
        a.day = QDate(2026, 12, 14);
        // The length is given because the first byte is NUL; without it the array would end there
        // and be empty.
        a.picture = QByteArray("\x00\x01\xff\x00", 4);
        a.flag = true;
        QVERIFY(a.save());
        QVERIFY(a.id > 0);
        Sample b(a.id);
        QCOMPARE(b.name, a.name);
        QCOMPARE(b.phone, a.phone);
        QCOMPARE(b.amount, 12.5);
        QCOMPARE(b.quantity, 3);
        QCOMPARE(b.day, a.day);
        QCOMPARE(b.picture, a.picture);
        QCOMPARE(b.flag, true);
        Sample byName;
        QVERIFY(byName.loadByName(a.name));
        QCOMPARE(byName.id, a.id);
        QVERIFY(!byName.loadByName(QStringLiteral("没有")));
    }

    // Covers both ways to an empty date: a row inserted without one, and a stored date cleared by
    // an update.
    void unsetDateIsNull()
    {
        Sample a;
        a.name = QStringLiteral("无日期");
        QVERIFY(a.save());
        QVERIFY(stored(a.id, "day").isNull());
        a.day = QDate(2027, 1, 1);
        QVERIFY(a.save());
        a.day = QDate();
        QVERIFY(a.save());
        QVERIFY(stored(a.id, "day").isNull());
    }

    // Two users edit one row: different fields both stay; the same field refuses the later save.
    void concurrentEdits()
    {
        Sample seed;
        seed.name = QStringLiteral("客户");
        seed.phone = QStringLiteral("111");
        seed.amount = 1;
        QVERIFY(seed.save());

        // Both are loaded before either saves, so each remembers phone 111 and amount 1.
        Sample a(seed.id), b(seed.id);
        a.phone = QStringLiteral("222");
        QVERIFY(a.save());
        b.amount = 9.25;
        // b still holds phone 111 but never changed it. Its save may write only the amount;
        // writing every field would put 111 back over a's 222.
        QVERIFY2(b.save(), qPrintable(b.saveErrorText()));
        QCOMPARE(stored(seed.id, "phone").toString(), QStringLiteral("222"));
        QCOMPARE(stored(seed.id, "amount").toDouble(), 9.25);

        Sample c(seed.id);
        // b last knew phone 111, the row now holds 222, and b wants 333. Its earlier save of the
        // amount must not have made it take 222 as seen, or this save would silently overwrite a's
        // change.
        b.phone = QStringLiteral("333");
        QVERIFY(!b.save());
        QCOMPARE(b.saveError(), Record::Conflict);
        QCOMPARE(b.conflictColumns(), QStringList { "phone" });
        QCOMPARE(b.conflictValues().value(0).toString(), QStringLiteral("222"));
        // The message quotes the other user's value, so the person can see what stands in the row.
        QVERIFY(b.saveErrorText().contains(QStringLiteral("222")));
        QCOMPARE(stored(seed.id, "phone").toString(), QStringLiteral("222"));

        // the same change made by both is no conflict
        c.phone = QStringLiteral("222");
        c.quantity = 5;
        QVERIFY(c.save());
        QCOMPARE(stored(seed.id, "quantity").toInt(), 5);

        // a change through another connection counts like another user's
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("other")));
        QVERIFY(q.exec(QStringLiteral("UPDATE `record_sample` SET `quantity` = 7 WHERE `id` = %1").arg(seed.id)));
        // c last saved 5, the row now holds 7, and c wants 6, so the save is refused and 7 stays.
        c.quantity = 6;
        QVERIFY(!c.save());
        QCOMPARE(c.saveError(), Record::Conflict);
        QCOMPARE(stored(seed.id, "quantity").toInt(), 7);
    }

    // A value the database rounds is not taken for another user's change at the next save.
    void roundedValueIsNoConflict()
    {
        Sample a;
        a.name = QStringLiteral("舍入");
        // The column keeps two decimals, so the row holds 1.00 or 1.01 but never 1.005. If the
        // next save compared the row with the 1.005 the object was given, it would report a
        // conflict although nobody else touched the row.
        a.amount = 1.005;
        QVERIFY(a.save());
        a.amount = 2;
        QVERIFY2(a.save(), qPrintable(a.saveErrorText()));
        QCOMPARE(stored(a.id, "amount").toDouble(), 2.0);
    }

    void failures()
    {
        Sample a;
        a.name = QStringLiteral("重名");
        QVERIFY(a.save());
        Sample dup;
        dup.name = a.name;
        QVERIFY(!dup.save());
        QCOMPARE(dup.saveError(), Record::Duplicate);
        // A failed insert must not leave an id behind, or the record would look stored.
        QCOMPARE(dup.id, -1);

        Sample gone(a.id);
        // Deletes the row behind the back of the already loaded object, as another user might.
        QVERIFY(Record::removeRow("record_sample", a.id));
        // A changed field gives the save something to write. It must then report the missing row,
        // neither claiming success nor inserting the row again.
        gone.phone = QStringLiteral("1");
        QVERIFY(!gone.save());
        QCOMPARE(gone.saveError(), Record::RowMissing);
        QVERIFY(!gone.saveErrorText().isEmpty());

        Sample never;
        QVERIFY(!never.remove());
        QCOMPARE(never.saveError(), Record::NotStored);
        // An id far above those this run hands out; a load that finds no row reports the same
        // error as removing a record that was never stored.
        QVERIFY(!never.load(987654));
        QCOMPARE(never.saveError(), Record::NotStored);
    }

    // What a failed save says: a value too long names its field; a row another connection holds locked
    // is busy, not deleted.
    void failureSaysWhatHappened_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("insert") << false;
        QTest::newRow("update") << true;
    }
    void failureSaysWhatHappened()
    {
        // This flag hides the stored() helper within the function.
        QFETCH(bool, stored);
        Sample a;
        a.name = QStringLiteral("长");
        if (stored)
            QVERIFY(a.save());
        // 40 characters against the column's 32. The expected message gives the field's caption
        // and that limit, for an insert and an update alike.
        a.phone = QString(40, QLatin1Char('1'));
        QVERIFY(!a.save());
        QCOMPARE(a.saveError(), Record::TooLong);
        QCOMPARE(a.saveErrorText(), QStringLiteral("保存失败:“电话”太长，最多32个字，请缩短后再保存。"));
        // The rest needs a row to lock, which the insert case does not have.
        if (!stored)
            return;
        QSqlDatabase other = QSqlDatabase::database(QStringLiteral("other"));
        // The row lock lasts only as long as this transaction; without it, the lock would be
        // released as soon as the SELECT ended.
        QVERIFY(other.transaction());
        QSqlQuery hold(other);
        QVERIFY(hold.exec(QStringLiteral("SELECT * FROM `record_sample` WHERE `id` = %1 FOR UPDATE").arg(a.id)));
        // Shortens this session's lock wait to one second, so the blocked save fails soon.
        QVERIFY(RecordSql::exec("SET SESSION innodb_lock_wait_timeout = 1"));
        a.phone = QStringLiteral("2");
        // The result is kept and checked only after the lock wait is reset and the lock released.
        // A check here would return on failure and leave both in place for the tests that follow.
        const bool saved = a.save();
        QVERIFY(RecordSql::exec("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
        QVERIFY(other.rollback());
        QVERIFY(!saved);
        QCOMPARE(a.saveError(), Record::Busy);
        QCOMPARE(a.saveErrorText(), QStringLiteral("其他用户正在修改同一内容，请稍后再试"));
        // With the lock gone, the same object saves the same change: a busy failure must not spoil
        // the record or lose the edit.
        QVERIFY2(a.save(), qPrintable(a.saveErrorText()));
    }

    void copyInsertsANewRow()
    {
        Sample a;
        a.name = QStringLiteral("原");
        QVERIFY(a.save());
        const int first = a.id;
        a.makeCopy();
        // The name column is unique, so the copy needs a name of its own before it can be
        // inserted.
        a.name = QStringLiteral("副本");
        QVERIFY(a.save());
        QVERIFY(a.id != first);
        QCOMPARE(RecordSql::value("SELECT COUNT(*) FROM `record_sample`").toInt(), 2);
    }

    void nestedTransactions()
    {
        {
            TransactionGuard outer;
            QVERIFY(outer.isActive());
            Sample a;
            a.name = QStringLiteral("外");
            QVERIFY(a.save());
            {
                // Leaves its block without commit, which dooms the whole transaction: the outer
                // commit below returns false and row 外, saved before the inner part began, goes
                // too.
                TransactionGuard inner;
                Sample b;
                b.name = QStringLiteral("内");
                QVERIFY(b.save());
                // the inner part gives up: nothing of the whole is kept
            }
            QVERIFY(!outer.commit());
        }
        QCOMPARE(RecordSql::value("SELECT COUNT(*) FROM `record_sample`").toInt(), 0);
        // Both guards have ended, so no open transaction may be left for the next piece of work to
        // join by accident.
        QVERIFY(!TransactionGuard::inTransaction());

        {
            TransactionGuard outer;
            Sample a;
            a.name = QStringLiteral("一");
            QVERIFY(a.save());
            {
                TransactionGuard inner;
                Sample b;
                b.name = QStringLiteral("二");
                QVERIFY(b.save());
                // Returns true, yet only says that the inner part agrees; the outer commit is what
                // stores both rows.
                QVERIFY(inner.commit());
            }
            // an inner commit stores nothing yet: another connection sees no row
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("other")));
            // Asked on the second connection because this session would see its own two
            // uncommitted rows.
            QVERIFY(q.exec("SELECT COUNT(*) FROM `record_sample`") && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
            QVERIFY(outer.commit());
        }
        QCOMPARE(RecordSql::value("SELECT COUNT(*) FROM `record_sample`").toInt(), 2);
    }

    // Values go into the statement text quoted by the client library: each comes back from the server as
    // it went in, whatever characters it holds, and a ? inside the statement's own quotes stays text.
    void valuesInPlace_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("quotes and backslashes") << "varchar(64)" << QVariant(QString("O'Brien \\' \" `x` \\"));
        QTest::newRow("an injection attempt") << "varchar(64)" << QVariant(QString("x'); DROP TABLE `v`; -- "));
        QTest::newRow("a placeholder and a comment") << "varchar(64)" << QVariant(QString("? /* ? */ -- ? # ?"));
        QTest::newRow("rare characters") << "varchar(64)" << QVariant(QString::fromUtf8("𠀀门窗 ﹖"));
        // Built in a loop to hold all 256 byte values, among them NUL, the quotes and the
        // backslash.
        QTest::newRow("bytes of every value") << "blob" << QVariant([] {
            QByteArray b;
            for (int i = 0; i < 256; ++i)
                b.append(char(i));
            return b;
        }());
        // The sum is 0.30000000000000004, which needs 17 significant digits; written with fewer it
        // would come back as a different double.
        QTest::newRow("a double to its last bit") << "double" << QVariant(0.1 + 0.2);
        QTest::newRow("a tiny double") << "double" << QVariant(-1.2345678901234567e-300);
        QTest::newRow("the smallest double") << "double" << QVariant(5e-324);
        QTest::newRow("a large double") << "double" << QVariant(1.7976931348623157e308);
        QTest::newRow("a whole double") << "double" << QVariant(6.0);
        // One step beyond 2 to the power of 53, so a detour through double would change it to
        // -9007199254740992.
        QTest::newRow("a large whole number") << "bigint" << QVariant(qlonglong(-9007199254740993LL));
        // Its digits without the sign are one too large for a signed 64-bit number, so sign and
        // digits cannot be handled apart in that type.
        QTest::newRow("the smallest whole number") << "bigint" << QVariant(std::numeric_limits<qlonglong>::min());
        QTest::newRow("the largest unsigned") << "bigint unsigned" << QVariant(std::numeric_limits<qulonglong>::max());
        QTest::newRow("an unsigned int") << "int unsigned" << QVariant(4294967295U);
        QTest::newRow("null") << "varchar(64)" << QVariant(QMetaType(QMetaType::QString));
        // A variant holding a null QString is not itself null in Qt 6, unlike the typed null
        // above. Such texts, byte arrays and dates must still be stored as NULL.
        QTest::newRow("a null text") << "varchar(64)" << QVariant(QString());
        QTest::newRow("an empty text") << "varchar(64)" << QVariant(QString(""));
        QTest::newRow("null bytes") << "blob" << QVariant(QByteArray());
        QTest::newRow("a null date") << "date" << QVariant(QDate());
        QTest::newRow("a date") << "date" << QVariant(QDate(2026, 2, 28));
        QTest::newRow("a time stamp") << "datetime(3)" << QVariant(QDateTime(QDate(2026, 12, 1), QTime(8, 5, 9, 123)));
        QTest::newRow("yes") << "tinyint(1)" << QVariant(true);
    }
    void valuesInPlace()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        // Clears what an earlier data row left behind if it failed before its own DROP.
        QVERIFY(RecordSql::exec("DROP TABLE IF EXISTS `v`"));
        QVERIFY(RecordSql::exec(QString("CREATE TABLE `v` (`id` int NOT NULL AUTO_INCREMENT PRIMARY KEY, `x` %1, "
                                        "`note` varchar(8)) DEFAULT CHARSET=utf8mb4")
                                    .arg(type)));
        // The quoted '?' is the text of the note, so only one value is given for the two question
        // marks.
        QVERIFY(RecordSql::exec("INSERT INTO `v` (`x`, `note`) VALUES (?, '?')", { value }));
        // The operator <=> also holds between two NULLs, where = would yield NULL and the count
        // would be 0.
        QCOMPARE(RecordSql::value("SELECT COUNT(*) FROM `v` WHERE `note` = '?' AND `x` <=> ?", { value }).toInt(), 1);
        const QVariant back = RecordSql::value("SELECT `x` FROM `v`");
        // The variant's own isNull misses a null text, byte array or date wrapped in it, so each
        // of these types is asked separately.
        const bool null = value.isNull() || (value.metaType().id() == QMetaType::QString && value.toString().isNull())
            || (value.metaType().id() == QMetaType::QByteArray && value.toByteArray().isNull())
            || (value.metaType().id() == QMetaType::QDate && value.toDate().isNull());
        // Doubles are compared with == below because QCOMPARE allows a small relative difference
        // and would accept 0.3 for 0.30000000000000004.
        if (null)
            QVERIFY(back.isNull());
        else if (value.metaType().id() == QMetaType::Bool)
            QCOMPARE(back.toBool(), value.toBool());
        else if (value.metaType().id() == QMetaType::Double)
            QVERIFY2(back.toDouble() == value.toDouble(), qPrintable(QString::number(back.toDouble(), 'g', 17)));
        else if (value.metaType().id() == QMetaType::QByteArray)
            QCOMPARE(back.toByteArray(), value.toByteArray());
        else
            QCOMPARE(back.toString(), value.toString());
        QVERIFY(RecordSql::exec("DROP TABLE `v`"));
    }
    // A text goes into the statement exactly as the driver quotes it, whatever characters it holds.
    void textsQuotedAsTheDriverQuotes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QString::fromUtf8("基准型材0");
        QTest::newRow("empty") << QString("");
        QTest::newRow("a quote") << QString("O'Brien");
        QTest::newRow("a backslash at the end") << QString("x\\");
        QTest::newRow("an escaped quote") << QString("\\'");
        QTest::newRow("double quotes and a backtick") << QString("\"60\" `x`");
        QTest::newRow("line breaks and a tab") << QString("a\r\nb\tc");
        // The length of 4 counts a, NUL, b and Ctrl-Z; without it the text would end at the NUL.
        QTest::newRow("a NUL and Ctrl-Z") << QStringView(u"a\0b\x1a", 4).toString();
        QTest::newRow("rare characters") << QString::fromUtf8("𠀀门窗 ﹖");
        // Half of a surrogate pair has no valid UTF-8 form, so the result must match whatever the
        // driver makes of it.
        QTest::newRow("a lone surrogate") << QString(QChar(0xd800));
        QTest::newRow("spaces around") << QString("  60  ");
    }
    void textsQuotedAsTheDriverQuotes()
    {
        QFETCH(QString, text);
        const QSqlDriver* driver = QSqlDatabase::database().driver();
        QSqlField field(QString(), QMetaType(QMetaType::QString));
        field.setValue(text);
        // The expected text comes from the driver itself, so the test follows its quoting rules
        // instead of repeating them. The second question mark is a column name and stays.
        QCOMPARE(RecordSql::withLiterals(driver, "SELECT ? AS `?`", { text }),
            "SELECT " + driver->formatValue(field) + " AS `?`");
    }

    // A double column read as text comes back as the very double the driver reads from the column.
    void numbersReadAsText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("a sum off by its last bit") << QVariant(0.1 + 0.2);
        QTest::newRow("a length") << QVariant(1.57);
        QTest::newRow("a length taken") << QVariant(6.0 - 1.57 * 3);
        QTest::newRow("negative") << QVariant(-0.3);
        QTest::newRow("tiny") << QVariant(-1.2345678901234567e-300);
        QTest::newRow("the smallest") << QVariant(5e-324);
        QTest::newRow("huge") << QVariant(1.7976931348623157e308);
        QTest::newRow("whole") << QVariant(6.0);
        QTest::newRow("zero") << QVariant(0.0);
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::Double));
    }
    void numbersReadAsText()
    {
        QFETCH(QVariant, value);
        QVERIFY(RecordSql::exec("DROP TABLE IF EXISTS `n`"));
        QVERIFY(RecordSql::exec("CREATE TABLE `n` (`x` double)"));
        QVERIFY(RecordSql::exec("INSERT INTO `n` (`x`) VALUES (?)", { value }));
        QVariantList row;
        // Fetches the same stored number both ways in one row: as the driver's double and as the
        // server's text.
        QVERIFY(RecordSql::loadRow("SELECT `x`, CAST(`x` AS CHAR) FROM `n`", {}, &row));
        const double asText = RecordSql::number(row.at(1));
        QVERIFY2(asText == row.at(0).toDouble(),
            qPrintable(row.at(1).toString() + " read as " + QString::number(asText, 'g', 17)));
        QVERIFY(value.isNull() || asText == value.toDouble());
        QVERIFY(RecordSql::exec("DROP TABLE `n`"));
    }
    // Numbers gathered by the server into one text read as each read alone; a list the server cut at its
    // length limit ("1.5,2.25,3.125," is 15 characters) never passes, neither short of a number nor with
    // its last number cut to a smaller one.
    void numberListsReadAsText_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole list") << 1024 << true;
        QTest::newRow("exactly long enough") << 15 << true;
        // At 14 characters the list ends in 3.125 without its comma. The number happens to be
        // complete, but nothing shows that, so the list is refused.
        QTest::newRow("last comma cut") << 14 << false;
        // At 12 characters the list is "1.5,2.25,3.1", whose end would pass for a valid 3.1 if the
        // closing comma were not required.
        QTest::newRow("last number cut short") << 12 << false;
        // At 9 characters the list is "1.5,2.25,", which ends cleanly; only the count of 3 shows
        // that a number is gone.
        QTest::newRow("a number missing") << 9 << false;
        QTest::newRow("cut in the first") << 4 << false;
    }
    void numberListsReadAsText()
    {
        QFETCH(int, limit);
        QFETCH(bool, whole);
        QVERIFY(RecordSql::exec("DROP TABLE IF EXISTS `n`"));
        QVERIFY(RecordSql::exec("CREATE TABLE `n` (`id` int PRIMARY KEY, `x` double)"));
        QVERIFY(RecordSql::exec("INSERT INTO `n` VALUES (1, 1.5), (2, 2.25), (3, 3.125)"));
        const QVariant before = RecordSql::value("SELECT @@SESSION.group_concat_max_len");
        QVERIFY(RecordSql::exec(QString("SET SESSION group_concat_max_len = %1").arg(limit)));
        QVariantList row;
        // The comma is part of each item and the separator is empty, so the last number has a
        // comma too, as proof that it is whole. A cut list raises only a warning, so the read
        // itself succeeds.
        const bool read = RecordSql::loadRow(
            "SELECT COUNT(*), GROUP_CONCAT(CAST(`x` AS CHAR), ',' SEPARATOR '') FROM `n` ORDER BY NULL", {}, &row);
        // Put back before the read is checked, so that a failure does not leave the short limit to
        // later tests.
        QVERIFY(RecordSql::exec("SET SESSION group_concat_max_len = ?", { before }));
        QVERIFY(read);
        // Starts with a leftover number to show that the list is replaced on success and emptied
        // on refusal, not added to.
        QList<double> numbers { 9.0 };
        QCOMPARE(RecordSql::numbers(row.at(1), row.at(0).toLongLong(), &numbers), whole);
        QCOMPARE(numbers, whole ? (QList<double> { 1.5, 2.25, 3.125 }) : QList<double>());
        QVERIFY(RecordSql::exec("DROP TABLE `n`"));
    }
    void numberListEdges_data()
    {
        QTest::addColumn<QVariant>("list");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QList<double>>("expected");
        // GROUP_CONCAT over no rows gives NULL, so NULL with a count of 0 is a complete, empty
        // list, while the next case refuses it for a count of 1.
        QTest::newRow("none: NULL") << QVariant(QMetaType(QMetaType::QString)) << 0 << true << QList<double> {};
        QTest::newRow("NULL where one was counted")
            << QVariant(QMetaType(QMetaType::QString)) << 1 << false << QList<double> {};
        // Too many numbers are refused as well, rather than cut down to the count.
        QTest::newRow("one more than counted") << QVariant("1,2,") << 1 << false << QList<double> {};
        QTest::newRow("to the last bit") << QVariant("0.30000000000000004,-1.2345678901234567e-300,") << 2 << true
                                         << QList<double> { 0.1 + 0.2, -1.2345678901234567e-300 };
        QTest::newRow("ids") << QVariant("2147483647,1,") << 2 << true << QList<double> { 2147483647.0, 1.0 };
    }
    void numberListEdges()
    {
        QFETCH(QVariant, list);
        QFETCH(int, count);
        QFETCH(bool, whole);
        QFETCH(QList<double>, expected);
        QList<double> numbers;
        QCOMPARE(RecordSql::numbers(list, count, &numbers), whole);
        QCOMPARE(numbers, expected);
    }
    // A value goes where the server reads a placeholder, never into a text, a name or a comment, whatever
    // else the statement holds; an unterminated text takes no value.
    void placeholdersWhereTheServerReadsThem_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "SELECT `a` FROM `t` WHERE `b` = ? AND `c` IN (?, ?)"
                               << "SELECT `a` FROM `t` WHERE `b` = 1 AND `c` IN (2, 3)";
        QTest::newRow("texts and names") << "SELECT '?', \"?\", `?`, ?, ?, ?"
                                         << "SELECT '?', \"?\", `?`, 1, 2, 3";
        QTest::newRow("doubled quotes") << "SELECT 'a''?', `b``?`, \"c\"\"?\", ?, ?, ?"
                                        << "SELECT 'a''?', `b``?`, \"c\"\"?\", 1, 2, 3";
        QTest::newRow("escaped quote") << "SELECT 'a\\'?', ?, ?, ?"
                                       << "SELECT 'a\\'?', 1, 2, 3";
        // Inside backquotes a backslash is an ordinary character, so the name ends at the next
        // backquote. Taken as an escape, it would leave the name open to the end.
        QTest::newRow("backslash in a name") << "SELECT `a\\`, ?, ?, ?"
                                             << "SELECT `a\\`, 1, 2, 3";
        QTest::newRow("comments") << "SELECT ?, ? -- ?\n, ? # ?\n/* ? */"
                                  << "SELECT 1, 2 -- ?\n, 3 # ?\n/* ? */";
        // Two minus signs open a comment only when white space or a control character follows;
        // here they are arithmetic and the ? after them takes a value.
        QTest::newRow("two minus signs") << "SELECT 1--?, ?, ?"
                                         << "SELECT 1--1, 2, 3";
        // The server runs the body of such a comment if its version is at least the number given,
        // so the ? inside counts as a placeholder and takes the second value.
        QTest::newRow("a comment run by the server") << "SELECT ? /*!100000 + ? */ + ?"
                                                     << "SELECT 1 /*!100000 + 2 */ + 3";
        // Here the number is above the server's version, so the body remains a comment and its ?
        // uses up no value.
        QTest::newRow("a comment for a later server") << "SELECT ?, ?, ? /*!999999 ? */"
                                                      << "SELECT 1, 2, 3 /*!999999 ? */";
        QTest::newRow("variables") << "SELECT @a, ?, @@b, ?, ?"
                                   << "SELECT @a, 1, @@b, 2, 3";
        QTest::newRow("a client command") << "SELECT \\?, ?, ?, ?"
                                          << "SELECT \\?, 1, 2, 3";
        // The ? on the DELIMITER line is the new delimiter itself; values start on the next line.
        QTest::newRow("a new delimiter") << "DELIMITER ?\nSELECT ?, ?, ?"
                                         << "DELIMITER ?\nSELECT 1, 2, 3";
        QTest::newRow("a name that starts like one") << "SELECT ? AS delimiters, ?, ?"
                                                     << "SELECT 1 AS delimiters, 2, 3";
        QTest::newRow("unterminated text") << "SELECT ?, ?, ? '?" << QString();
        // The doubled backquote stands for one within the name, so the name is still open at the
        // end and the statement is refused.
        QTest::newRow("unterminated name") << "SELECT ?, ?, ? `a``" << QString();
        QTest::newRow("backslash at the end") << "SELECT ?, ?, ? 'a\\" << QString();
        QTest::newRow("too few placeholders") << "SELECT ?, ?" << QString();
    }
    void placeholdersWhereTheServerReadsThem()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // The same three values serve every case, so each accepted statement has exactly three
        // real placeholders, and the digits in the expected text show the order in which they were
        // filled.
        QCOMPARE(RecordSql::withLiterals(QSqlDatabase::database().driver(), sql, { 1, 2, 3 }), expected);
    }
    // Too few and too many values both make exec fail, rather than leaving a ? in the statement or
    // dropping a value.
    void valuesThatDoNotMatchThePlaceholders()
    {
        QVERIFY(!RecordSql::exec("SELECT ? + ?", { 1 }));
        QVERIFY(!RecordSql::exec("SELECT ?", { 1, 2 }));
    }

    void filterTexts_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("quote") << "a'b" << QStringList { "a'b" };
        QTest::newRow("backslash") << "a\\b" << QStringList { "a\\b" };
        // As a wildcard the percent sign would let this keyword find 500 too.
        QTest::newRow("percent") << "50%" << QStringList { "50%" };
        QTest::newRow("underscore") << "x_y" << QStringList { "x_y" };
        QTest::newRow("escape char") << "!" << QStringList { "!" };
        // The only keyword here that is just part of a name: contains finds it, while equals and
        // inList must find nothing.
        QTest::newRow("chinese") << "铝合金" << QStringList { "铝合金门" };
        // If the quote ended the text early, the condition would be true for every row; as plain
        // text it matches none.
        QTest::newRow("injection") << "' OR '1'='1" << QStringList {};
    }
    void filterTexts()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, expected);
        // 500 and xzy are decoys, found only if % or _ in a keyword acts as a wildcard.
        for (const char* n : { "a'b", "a\\b", "50%", "500", "x_y", "xzy", "!", "铝合金门" }) {
            Sample s;
            s.name = QString::fromUtf8(n);
            QVERIFY(s.save());
        }
        QStringList names = RecordSql::column(
            "SELECT `name` FROM `record_sample` WHERE " + SqlFilter::contains({ "name" }, keyword) + " ORDER BY `id`");
        QCOMPARE(names, expected);
        names = RecordSql::column(
            "SELECT `name` FROM `record_sample` WHERE " + SqlFilter::equals("name", keyword) + " ORDER BY `id`");
        QCOMPARE(names, expected.contains(keyword) ? QStringList { keyword } : QStringList {});
        // An empty list must become a condition that no row meets, since IN () is not valid in
        // MySQL.
        QCOMPARE(RecordSql::column("SELECT `name` FROM `record_sample` WHERE " + SqlFilter::inList("name", {})),
            QStringList {});
        QCOMPARE(
            RecordSql::column("SELECT `name` FROM `record_sample` WHERE " + SqlFilter::inList("name", { keyword })),
            expected.contains(keyword) ? QStringList { keyword } : QStringList {});
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so its generated
// moc code has to be included after it.
QTEST_MAIN(TstRecord)
#include "tst_record.moc"
