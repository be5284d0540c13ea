/*
 * Saves customer records through CustomerModel, reads them back, and runs the conditions built by
 * SqlFilter as list filters. TestDb sets up the database before the first test and takes it down
 * after the last; the customer table is emptied before each test function and each data row, so
 * row counts don't depend on test order. The usual path is to fill a record with id -1, save it,
 * and read it through a freshly built object, so that the compared values come from the table. The
 * same class acts as a single record when built from an id or a name, and as a list model when
 * built from a parent object.
 */
#include "customermodel.h"
#include "sqlfilter.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QtTest>

// Customer records: stored and read back by id and by name, with the columns that views and
// pickers read by position; and the filter conditions built from typed keywords and names.
class TestCustomerModel : public QObject {
    Q_OBJECT

private:
    // Gives -1 when the query yields no row, a value that none of the expected counts can equal,
    // so a failed query can't pass for an empty table.
    static int countRows()
    {
        QSqlQuery q("SELECT COUNT(*) FROM customer");
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Gives each text field a value of its own, so that two columns swapped on the way in or out
    // show up as a mismatch. The address carries quotes and a backslash and the note a line break,
    // to put awkward characters through both save and load. The id is left as it was, so the
    // caller decides between insert and update.
    static void fill(CustomerModel& c, const QString& name)
    {
        c.name = name;
        c.code = "zs";
        c.telephone = "0571-1234";
        c.fax = "0571-5678";
        c.address = "杭州 'west' \\ lake";
        c.salesman = "李四";
        c.region = "华东";
        c.category = "金牌";
        c.shop = "一店";
        c.delivery = "顺丰";
        c.linkman = "王五";
        c.phone = "13800001111";
        c.email = "a@b.cn";
        c.qq = "12345";
        c.website = "http://x.cn";
        c.discount = 0.85;
        c.note = "备注\n第二行";
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // A QSqlQuery built from a statement runs it at once, so the unnamed object is enough.
    void init() { QSqlQuery("DELETE FROM customer"); }

    void saveLoadByIdAndName_data()
    {
        // The names hold characters that mean something inside an SQL literal or a LIKE pattern;
        // each has to come back unchanged and still find its row.
        QTest::addColumn<QString>("name");
        QTest::newRow("chinese") << "张三门窗";
        QTest::newRow("quote") << "O'Brien's \"doors\"";
        QTest::newRow("backslash") << "C:\\doors\\";
        QTest::newRow("percent") << "100% 门_窗";
    }
    void saveLoadByIdAndName()
    {
        QFETCH(QString, name);
        CustomerModel c(-1);
        fill(c, name);
        QVERIFY(c.save());
        // The record starts at -1, and a successful insert puts the new row's id into it; the
        // lookups below depend on that.
        QVERIFY(c.id > 0);

        const CustomerModel byId(c.id);
        QCOMPARE(byId.name, name);
        QCOMPARE(byId.address, c.address);
        QCOMPARE(byId.fax, c.fax);
        QCOMPARE(byId.discount, 0.85);
        QCOMPARE(byId.note, c.note);
        QCOMPARE(byId.website, c.website);

        // The lookup by name has to arrive at the same row as the lookup by id, hence the
        // comparison of ids before the other fields.
        const CustomerModel byName(name);
        QCOMPARE(byName.id, c.id);
        QCOMPARE(byName.name, name);
        QCOMPARE(byName.code, QString("zs"));
        QCOMPARE(byName.qq, QString("12345"));
        QCOMPARE(byName.discount, 0.85);
        QCOMPARE(CustomerModel::getDeliveryByName(name), QString("顺丰"));

        // The list reads name, fax and discount by position.
        CustomerModel list(this);
        QVERIFY(list.select());
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.index(0, 0).data().toInt(), c.id);
        QCOMPARE(list.index(0, 1).data().toString(), name);
        QCOMPARE(list.index(0, 4).data().toString(), QString("0571-5678"));
        QCOMPARE(list.index(0, 16).data().toDouble(), 0.85);
        // Captions belong to the same column numbers as the data above: 1 is the name, 16 the
        // discount, 17 the note.
        QCOMPARE(list.headerData(1, Qt::Horizontal).toString(), QString("名称"));
        QCOMPARE(list.headerData(16, Qt::Horizontal).toString(), QString("折扣"));
        QCOMPARE(list.headerData(17, Qt::Horizontal).toString(), QString("备注"));
    }

    void unknownNameGivesEmptyRecordThatInserts()
    {
        CustomerModel c(QString("无此客户'"));
        // A lookup by name that finds nothing keeps the name asked for and leaves the id at -1, so
        // the record is ready to be saved as a new customer. The quote at the end of the name has
        // to survive both the lookup and the insert.
        QCOMPARE(c.id, -1);
        QCOMPARE(c.name, QString("无此客户'"));
        QVERIFY(c.code.isEmpty() && c.fax.isEmpty() && c.note.isEmpty());
        QCOMPARE(c.discount, 0.0);
        QCOMPARE(CustomerModel::getDeliveryByName("无此客户'"), QString());
        QVERIFY(c.save());
        QVERIFY(c.id > 0);
        QCOMPARE(countRows(), 1);
    }

    // Customers read by name together come out as each read alone: a name asked twice, a name spelt in
    // another case than stored (the database finds it), and a name without a customer.
    void readByNamesAsAlone()
    {
        for (const char* name : { "甲<b>", "Abc" }) {
            CustomerModel c(-1);
            fill(c, name);
            QVERIFY(c.save());
        }
        // Four names are asked but one comes twice, so the hash has three keys. Each key is the
        // spelling asked for: "abc" is a key although the row is stored as "Abc".
        const QStringList names { "甲<b>", "abc", "无此客户", "甲<b>" };
        const QHash<QString, std::shared_ptr<CustomerModel>> read = CustomerModel::loadByNames(names);
        QCOMPARE(read.size(), 3);
        for (const QString& name : names) {
            const CustomerModel alone(name);
            const std::shared_ptr<CustomerModel> together = read.value(name);
            QVERIFY(together);
            QCOMPARE(together->id, alone.id);
            // Compared with the record read alone and not with the name asked for, since the two
            // spellings may differ in case.
            QCOMPARE(together->name, alone.name);
            QCOMPARE(together->telephone, alone.telephone);
            QCOMPARE(together->address, alone.address);
            QCOMPARE(together->discount, alone.discount);
        }
        // Comparing ids alone would also hold if both lookups had missed with -1; this makes sure
        // that "abc" found a row.
        QVERIFY(read.value("abc")->id > 0);
        QCOMPARE(read.value("无此客户")->id, -1);
        QCOMPARE(read.value("无此客户")->name, QString("无此客户"));
        QVERIFY(CustomerModel::loadByNames({}).isEmpty());
    }

    void secondSaveUpdatesSameRow()
    {
        CustomerModel c(-1);
        fill(c, "甲");
        QVERIFY(c.save());
        const int id = c.id;
        c.fax = "999";
        c.discount = 1;
        QVERIFY(c.save());
        QCOMPARE(c.id, id);
        QCOMPARE(countRows(), 1);
        // Read through a new object, so the fax has to come from the table and not from c.
        QCOMPARE(CustomerModel(id).fax, QString("999"));
        // an unchanged row is still a successful save
        QVERIFY(c.save());
        QCOMPARE(c.saveError(), Record::NoError);

        // setNew() cuts the tie to the stored row, so the next save inserts. The name is changed
        // first because a second customer of the same name would be refused.
        c.setNew();
        c.name = "乙";
        QVERIFY(c.save());
        QVERIFY(c.id != id);
        QCOMPARE(countRows(), 2);
    }

    void duplicateNameRefused()
    {
        CustomerModel a(-1);
        fill(a, "张三");
        QVERIFY(a.save());
        CustomerModel b(-1);
        fill(b, "张三");
        QVERIFY(!b.save());
        QCOMPARE(b.saveError(), Record::Duplicate);
        // A refused insert leaves the id at -1, so the record doesn't pass for a stored one.
        QCOMPARE(b.id, -1);
        // renaming another customer onto the name is refused too
        CustomerModel c(-1);
        fill(c, "李四");
        QVERIFY(c.save());
        c.name = "张三";
        QVERIFY(!c.save());
        QCOMPARE(c.saveError(), Record::Duplicate);
        QCOMPARE(countRows(), 2);
    }

    void saveOfDeletedRowFails()
    {
        CustomerModel c(-1);
        fill(c, "丙");
        QVERIFY(c.save());
        // Read while the row still exists, so it holds a valid id when the row is deleted behind
        // its back.
        CustomerModel stale(c.id);
        QVERIFY(CustomerModel::remove(c.id));
        stale.note = "changed";
        QVERIFY(!stale.save());
        QCOMPARE(stale.saveError(), Record::RowMissing);
        // The failed update must not bring the row back as a new one.
        QCOMPARE(countRows(), 0);
    }

    void loadOfMissingIdKeepsId()
    {
        CustomerModel none(-1);
        QCOMPARE(none.id, -1);
        CustomerModel missing(987654);
        // A lookup by id keeps the id asked for even when nothing is found, unlike the lookup by
        // name, which gives -1. A caller therefore can't tell from the id alone that the row
        // exists.
        QCOMPARE(missing.id, 987654);
        QVERIFY(missing.name.isEmpty());
        // Removing a row that isn't there counts as success.
        QVERIFY(CustomerModel::remove(987654));
    }

    void nameAndFaxByOrderId()
    {
        CustomerModel c(-1);
        fill(c, "丁");
        QVERIFY(c.save());
        QSqlQuery q;
        // The order refers to its customer by name, not by id. The table name needs backticks
        // because ORDER is a reserved word in SQL.
        QVERIFY(q.prepare("INSERT INTO `order` (customer) VALUES (?)"));
        q.addBindValue("丁");
        QVERIFY(q.exec());
        const int orderId = q.lastInsertId().toInt();
        QVERIFY(q.prepare("INSERT INTO `order` (customer) VALUES (?)"));
        q.addBindValue("nobody");
        QVERIFY(q.exec());
        const int orphanId = q.lastInsertId().toInt();

        QString fax, name;
        CustomerModel::getNameAndFaxByOrderId(fax, name, orderId);
        QCOMPARE(fax, QString("0571-5678"));
        QCOMPARE(name, QString("丁"));
        // Emptied so that values from the first call can't be mistaken for a result of the second.
        fax.clear();
        name.clear();
        CustomerModel::getNameAndFaxByOrderId(fax, name, orphanId);
        QVERIFY(fax.isEmpty() && name.isEmpty());
    }

    void keywordFilterTakesTextLiterally_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("expected");
        // The expected names are in sorted order, because the result is sorted before the
        // comparison. Taken as a wildcard, "%" would match all nine stored names; taken as text it
        // matches two.
        QTest::newRow("percent") << "%" << QStringList { "100%", "wow!%" };
        QTest::newRow("underscore") << "_" << QStringList { "a_b" };
        QTest::newRow("quote") << "'" << QStringList { "O'Neil" };
        QTest::newRow("backslash") << "\\" << QStringList { "back\\slash" };
        // Both characters have to be matched as they stand: "wow!%" contains "!%", while "100%"
        // has the percent sign without the exclamation mark and must stay out.
        QTest::newRow("escape char") << "!%" << QStringList { "wow!%" };
        QTest::newRow("chinese") << "门窗" << QStringList { "张三门窗" };
        QTest::newRow("injection") << "' OR '1'='1" << QStringList {};
        QTest::newRow("plain") << "a" << QStringList { "a_b", "axb", "back\\slash" };
    }
    void keywordFilterTakesTextLiterally()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, expected);
        // Some names are near misses: "axb" would answer to "a_b" if the underscore stood for any
        // character, and "100x" has no percent sign to match.
        for (const QString n : { "100%", "100x", "a_b", "axb", "O'Neil", "back\\slash", "wow!%", "张三门窗", "李四" }) {
            CustomerModel c(-1);
            c.name = n;
            QVERIFY(c.save());
        }
        CustomerModel list(this);
        list.setFilter(SqlFilter::contains({ "name", "code", "fax" }, keyword));
        QVERIFY2(list.select(), qPrintable(list.filter()));
        QStringList names;
        for (int r = 0; r < list.rowCount(); ++r)
            names << list.index(r, 1).data().toString();
        names.sort();
        QCOMPARE(names, expected);
    }

    void equalsFilter()
    {
        // "金牌2" is stored but never asked for: it begins with "金牌", so a filter that matched part
        // of the text would give two rows where one is expected.
        for (const QString cat : { "it's", "a\\b", "金牌", "金牌2" }) {
            CustomerModel c(-1);
            c.name = "c-" + cat;
            c.category = cat;
            QVERIFY(c.save());
        }
        for (const QString cat : { "it's", "a\\b", "金牌" }) {
            CustomerModel list(this);
            list.setFilter(SqlFilter::equals("category", cat));
            QVERIFY2(list.select(), qPrintable(list.filter()));
            QCOMPARE(list.rowCount(), 1);
            QCOMPARE(list.index(0, 8).data().toString(), cat);
        }
    }
};

QTEST_MAIN(TestCustomerModel)
#include "tst_customermodel.moc"
