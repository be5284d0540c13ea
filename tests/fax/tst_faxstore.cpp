/*
 * Files faxes into a test database and a program folder made for the run, then reads back the
 * message row, the shared copy and the local file, which the stored base name ties together. The
 * source picture, the customers and the installed phone book are made once and serve all tests.
 * init() empties message and fax_share before each test row, so a test counts its own rows from
 * zero. Customers and local files are not cleared: a test that adds customers has to remove them
 * again, because others count on exactly three.
 */
#include "customermodelfax.h"
#include "faxconfig.h"
#include "faxfile.h"
#include "faxsharemodel.h"
#include "faxtest.h"
#include "messagemodel.h"
#include "phonebookmodel.h"
#include "programdir.h"
#include "testsupport.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace FaxTest;
using namespace TestSupport;

// The message store, the shared fax files, the phone book and the modem settings file.
class TestFaxStore : public QObject {
    Q_OBJECT

private:
    // QTemporaryDir deletes the folder with its files when the test object goes, so the source
    // pictures made here need no cleanup.
    QTemporaryDir work;
    // Path of the one good fax that the filings copy from. The stored copies are compared with its
    // bytes, so no test may write to it.
    QString fax;
    // Owned by the test object through its QObject parent. It is installed as the default phone
    // book as well, so a test that changes its filter or the default has to put both back.
    CustomerModelFax* phoneBook = nullptr;

    // A file that cannot be opened reads as an empty array, just like an empty file. A comparison
    // proves something only where one side is known to have content, as the source fax does.
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns the first column of the first row, or -1 when the query fails or finds no row, so a
    // broken statement cannot pass for a count of zero.
    static int count(const QString& sql)
    {
        QSqlQuery q(sql);
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!makeProgramDir().isEmpty());
        fax = work.filePath("fax.tiff");
        QVERIFY(makeFaxTiff(fax, 2));
        // SQL doubles a quote inside a text, so the last customer is stored as O'Brien with the
        // number 021-0'1. The percent sign, the underscore and the quote are there for the filter
        // and name tests, which must find them as plain characters.
        QVERIFY(exec("INSERT INTO customer (name, fax) VALUES ('金华门业', '0579-1234'), "
                     "('百分 100% 店', '0571_55'), ('O''Brien', '021-0''1')"));
        phoneBook = new CustomerModelFax(this);
        PhoneBookModel::setDefaultModel(phoneBook);
    }
    void cleanupTestCase()
    {
        // The default goes before the database does, so that no lookup through it can reach a
        // closed connection.
        PhoneBookModel::setDefaultModel(nullptr);
        TestDb::tearDown();
    }
    void init()
    {
        QVERIFY(exec("DELETE FROM message"));
        QVERIFY(exec("DELETE FROM fax_share"));
    }

    void filing_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("storedNumber");
        // A null variant asks for a NULL customer column, which is not the same as an empty name.
        QTest::addColumn<QVariant>("customer");
        QTest::newRow("known") << "0579-1234"
                               << "0579-1234" << QVariant("金华门业");
        QTest::newRow("unknown") << "0000"
                                 << "0000" << QVariant();
        QTest::newRow("quote in number") << "021-0'1"
                                         << "021-0'1" << QVariant("O'Brien");
        // Stored exactly as typed and known to no customer. Pasted unquoted into the lookup, this
        // text would match every customer and the fax would get a name.
        QTest::newRow("injection") << "' OR '1'='1"
                                   << "' OR '1'='1" << QVariant();
        // Forty digits come back as 32: an overlong number is cut to that length and the fax is
        // still filed.
        QTest::newRow("too long") << QString(40, '9') << QString(32, '9') << QVariant();
    }
    // A fax is filed as its row, its shared copy and its local file together.
    void filing()
    {
        QFETCH(QString, number);
        QFETCH(QString, storedNumber);
        QFETCH(QVariant, customer);
        QString error;
        QVERIFY2(MessageModel::addMessage(number, fax, MessageModel::outboxType(), &error), qPrintable(error));
        // No condition is needed: init() emptied the table, so the row just filed is the only one.
        QSqlQuery q("SELECT fax_num, customer, message_type, fax_file, is_trash, state, finish_time FROM message");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), storedNumber);
        // Whether the column is NULL is compared apart, because NULL and an empty name both read
        // as an empty string.
        QCOMPARE(q.value(1).isNull(), customer.isNull());
        if (!customer.isNull())
            QCOMPARE(q.value(1).toString(), customer.toString());
        QCOMPARE(q.value(2).toString(), QString("发件"));
        // The column holds a bare base name. faxFilePath() turns it into the local path and
        // FaxShareModel finds the shared copy by the same name.
        const QString name = q.value(3).toString();
        QVERIFY(isFaxBaseName(name));
        // A fax filed this way has neither trash mark nor state: both columns are NULL, not empty
        // texts.
        QVERIFY(q.value(4).isNull());
        QVERIFY(q.value(5).isNull());
        // The filing sets the time itself. The absolute difference allows a minute either way for
        // a slow run or a clock slightly off.
        QVERIFY(qAbs(q.value(6).toDateTime().secsTo(QDateTime::currentDateTime())) < 60);
        QCOMPARE(bytesOf(faxFilePath(name)), bytesOf(fax));
        QByteArray shared;
        QVERIFY(FaxShareModel::fetch(name, &shared));
        QCOMPARE(shared, bytesOf(fax));
        // A number nobody has must not create a customer, so the three from initTestCase() are
        // still all there.
        QCOMPARE(count("SELECT count(*) FROM customer"), 3);
    }

    // Two faxes filed at once never share a name, and neither file is overwritten.
    void namesNeverReused()
    {
        // The five filings share number, box and source file, so their names have to differ by
        // something other than these.
        for (int i = 0; i < 5; ++i)
            QVERIFY(MessageModel::addMessage("1", fax, MessageModel::inboxType()));
        QCOMPARE(count("SELECT count(DISTINCT fax_file) FROM message"), 5);
        QCOMPARE(count("SELECT count(DISTINCT file_name) FROM fax_share"), 5);
    }

    void failedFiling_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("not a fax") << "garbage";
        QTest::newRow("database refuses") << "db";
    }
    // A failed filing stores nothing: no row, no shared copy, no local file.
    void failedFiling()
    {
        QFETCH(QString, kind);
        QString file = fax;
        if (kind == "missing")
            file = work.filePath("none.tiff");
        if (kind == "garbage") {
            file = work.filePath("garbage.tiff");
            QVERIFY(writeFile(file, "garbage"));
        }
        // The constraint admits only a file named never, so the shared copy is refused while the
        // message table would still take its row. The case shows that neither is kept without the
        // other.
        if (kind == "db")
            QVERIFY(exec("ALTER TABLE fax_share ADD CONSTRAINT no_rows CHECK (file_name = 'never')"));
        // Earlier tests leave their files in this folder, so the listing afterwards is compared
        // with this one and not with an empty folder.
        const QStringList before = QDir(faxFolder()).entryList(QDir::Files);
        QString error;
        // The result is kept and checked only after the constraint is dropped. A failing QVERIFY
        // leaves the function at once, and the constraint would then make the filings of later
        // tests fail too.
        const bool ok = MessageModel::addMessage("1", file, MessageModel::inboxType(), &error);
        if (kind == "db")
            QVERIFY(exec("ALTER TABLE fax_share DROP CONSTRAINT no_rows"));
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        QCOMPARE(rowCount("message"), 0);
        QCOMPARE(rowCount("fax_share"), 0);
        QCOMPARE(QDir(faxFolder()).entryList(QDir::Files), before);
    }

    // Box counts with the trash: trashed rows count for the trash only, restored ones for their box again,
    // deleted ones for nothing; their shared copies stay.
    void countsAndTrash()
    {
        // Starting at -1 shows that the call really writes all four counts; untouched variables
        // could not pass for zeros.
        int r = -1, s = -1, d = -1, t = -1;
        MessageModel::countMessages(r, s, d, t);
        QCOMPARE(QList<int>({ r, s, d, t }), QList<int>({ 0, 0, 0, 0 }));
        QVERIFY(MessageModel::addMessage("1", fax, MessageModel::inboxType()));
        QVERIFY(MessageModel::addMessage("2", fax, MessageModel::inboxType()));
        QVERIFY(MessageModel::addMessage("3", fax, MessageModel::outboxType()));
        QVERIFY(MessageModel::addMessage("4", fax, MessageModel::draftType()));
        MessageModel::countMessages(r, s, d, t);
        // The order is inbox, outbox, drafts, trash: two received, one sent, one draft and nothing
        // thrown away.
        QCOMPARE(QList<int>({ r, s, d, t }), QList<int>({ 2, 1, 1, 0 }));

        QSqlQuery q("SELECT id FROM message WHERE fax_num = '4'");
        QVERIFY(q.next());
        const int id = q.value(0).toInt();
        MessageModel draft(id);
        // Loading the record by id, changing one field and saving moves the draft from the third
        // count to the fourth: 2, 1, 1, 0 becomes 2, 1, 0, 1.
        draft.is_trash = MessageModel::trashMark();
        QVERIFY(draft.save());
        MessageModel::countMessages(r, s, d, t);
        QCOMPARE(QList<int>({ r, s, d, t }), QList<int>({ 2, 1, 0, 1 }));
        MessageModel restored(id);
        // A restored fax carries the text no, while a newly filed one has NULL. Both have to count
        // for their box.
        restored.is_trash = "no";
        QVERIFY(restored.save());
        MessageModel::countMessages(r, s, d, t);
        QCOMPARE(QList<int>({ r, s, d, t }), QList<int>({ 2, 1, 1, 0 }));
        QVERIFY(MessageModel::remove(id));
        MessageModel::countMessages(r, s, d, t);
        QCOMPARE(QList<int>({ r, s, d, t }), QList<int>({ 2, 1, 0, 0 }));
        QCOMPARE(rowCount("fax_share"), 4);
    }

    // A workstation that lacks a fax file fetches it from the shared copy into its own fax folder, once.
    void sharedCopyFetched()
    {
        QVERIFY(MessageModel::addMessage("1", fax, MessageModel::inboxType()));
        QSqlQuery q("SELECT id, fax_file FROM message");
        QVERIFY(q.next());
        const int id = q.value(0).toInt();
        const QString name = q.value(1).toString();
        // The second workstation: another program folder without the file.
        const QString first = programDir();
        // The program folder changes while the database stays, so the row and the shared copy
        // exist but the local file does not. The new folder remains in use for the tests that
        // follow.
        QVERIFY(!makeProgramDir().isEmpty());
        QVERIFY(programDir() != first);
        QVERIFY(!QFileInfo::exists(faxFilePath(name)));
        QString number, path;
        // Fills in number and path, and on the way fetches the missing file, as the comparison of
        // the bytes below shows.
        MessageModel::getFaxFileAndNum(number, path, id);
        QCOMPARE(number, QString("1"));
        QCOMPARE(path, faxFilePath(name));
        QCOMPARE(bytesOf(path), bytesOf(fax));
        // From then on the local file serves, the table is not read again.
        QVERIFY(exec("DELETE FROM fax_share"));
        QVERIFY(FaxShareModel::fetchToFaxFolder(name));
        QCOMPARE(bytesOf(path), bytesOf(fax));
    }

    void hostileStoredNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../server.cfg";
        QTest::newRow("absolute") << "/tmp/evil";
        QTest::newRow("quote") << "a' OR '1'='1";
        // The test makes a folder named a beforehand. Without it a write to a/b would fail for
        // want of the folder, and the check would pass for the wrong reason.
        QTest::newRow("folder") << "a/b";
        QTest::newRow("backslash") << "a\\b";
    }
    // A stored name that is no base name never reaches a path: nothing is written anywhere.
    void hostileStoredNames()
    {
        QFETCH(QString, name);
        // An id of -1 stands for a record not stored yet. It is saved directly, because a filing
        // would choose a proper name itself.
        FaxShareModel share(-1);
        share.file_name = name;
        share.file_data = "evil";
        QVERIFY(share.save());
        // A folder the name could lead into.
        QVERIFY(QDir(faxFolder()).mkpath("a"));
        QVERIFY(!FaxShareModel::fetchToFaxFolder(name));
        // The places looked at follow the rows: the joined path itself, the program folder for the
        // parent name, and /tmp for the absolute one.
        QVERIFY(!QFileInfo::exists(faxFolder() + "/" + name + ".tiff"));
        QVERIFY(!QFileInfo::exists(programDir() + "/server.cfg.tiff"));
        QVERIFY(!QFileInfo::exists("/tmp/evil.tiff"));
        QByteArray data;
        // As a search text the name does no harm: the lookup still finds its row, and only the
        // step to a file path refuses it.
        QVERIFY(FaxShareModel::fetch(name, &data));
        QCOMPARE(data, QByteArray("evil"));
    }

    // The shared record by name updates its row instead of adding a second one.
    void shareRecord()
    {
        FaxShareModel a(-1);
        a.file_name = "20261412000000-00000001";
        a.file_data = "one";
        QVERIFY(a.save());
        FaxShareModel byName(QString("20261412000000-00000001"));
        QCOMPARE(byName.id, a.id);
        QCOMPARE(byName.file_data, QByteArray("one"));
        // The name lookup has taken over the id of the first record, so this save changes that row
        // and the count stays at one.
        byName.file_name = a.file_name;
        byName.file_data = "two";
        QVERIFY(byName.save());
        QCOMPARE(rowCount("fax_share"), 1);
        QCOMPARE(FaxShareModel(a.id).file_data, QByteArray("two"));
        // A name without a row leaves the id at -1, the mark of a record not stored yet.
        FaxShareModel none(QString("nobody"));
        QCOMPARE(none.id, -1);
    }

    void rowColours_data()
    {
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<QVariant>("colour");
        QTest::newRow("sent") << QVariant("发送成功!") << QVariant(QColor(255, 170, 127, 255));
        QTest::newRow("received") << QVariant("接收成功!") << QVariant(QColor(255, 170, 127, 255));
        QTest::newRow("send failed") << QVariant("发送失败!") << QVariant(QColor(210, 230, 210, 128));
        QTest::newRow("receive failed") << QVariant("接收失败!") << QVariant(QColor(210, 230, 210, 128));
        // A state that is neither a success nor a failure gives an invalid variant, which leaves
        // the row in the view's own background.
        QTest::newRow("progress") << QVariant("已发送 ~50") << QVariant();
        QTest::newRow("null") << QVariant() << QVariant();
    }
    void rowColours()
    {
        QFETCH(QVariant, state);
        QFETCH(QVariant, colour);
        MessageModel m(-1);
        m.fax_num = "1";
        m.state = state.toString();
        QVERIFY(m.save());
        // The same class serves as a record when built from an id and as a list when built from a
        // parent.
        MessageModel list(nullptr);
        list.select();
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.index(0, MessageModel::FaxNumColumn).data(Qt::BackgroundRole), colour);
    }

    void phoneBookFilter_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("rows");
        QTest::newRow("all") << "" << 3;
        QTest::newRow("name") << "金华" << 1;
        QTest::newRow("percent literal") << "100%" << 1;
        // One row, the shop with 100% in its name. Taken as a wildcard the sign would match all
        // three.
        QTest::newRow("percent alone") << "%" << 1;
        // Only the number 0571_55 holds an underscore, so this row also shows that the filter
        // searches fax numbers besides names.
        QTest::newRow("underscore literal") << "_" << 1;
        QTest::newRow("quote") << "O'B" << 1;
        QTest::newRow("injection") << "' OR '1'='1" << 0;
    }
    void phoneBookFilter()
    {
        QFETCH(QString, keyword);
        QFETCH(int, rows);
        // The model reads the rows it holds again itself as its filter is set: one reading, not two.
        const qlonglong before = TestSupport::statementsSent();
        phoneBook->keywordFilter(keyword);
        QCOMPARE(TestSupport::statementsSent() - before, 1);
        QCOMPARE(phoneBook->rowCount(), rows);
        // The model is shared, so the filter is cleared again for the tests that need its rows,
        // such as phoneBookNames().
        phoneBook->keywordFilter(QString());
    }

    void phoneBookNames_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("known") << "0579-1234"
                               << "金华门业";
        QTest::newRow("quote") << "021-0'1"
                               << "O'Brien";
        QTest::newRow("injection") << "' OR '1'='1"
                                   << "";
        // The number lookup is exact: a wildcard pattern names nobody.
        QTest::newRow("wildcard") << "%"
                                  << "";
    }
    void phoneBookNames()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QCOMPARE(phoneBook->nameByFax(number), name);
        QCOMPARE(PhoneBookModel::nameFor(number), name);
        // Holds for every number, found or not: a lookup must leave the rows of the list in place.
        QCOMPARE(phoneBook->index(0, phoneBook->faxColumn()).data().isValid(), true);
    }

    // Every column of the customer table but its id carries its caption in the phone book.
    void phoneBookCaptions()
    {
        const QList<QPair<QString, QString>> captions { { "name", "名称" }, { "code", "助记码(如拼音)" },
            { "telephone", "电话" }, { "fax", "传真" }, { "address", "地址" }, { "salesman", "销售员" },
            { "region", "区域" }, { "category", "品牌" }, { "shop", "门店" }, { "delivery", "物流注明" },
            { "linkman", "联系人" }, { "phone", "手机" }, { "email", "Email" }, { "qq", "QQ" }, { "website", "网址" },
            { "discount", "折扣" }, { "note", "备注" } };
        // The cast picks the constructor that takes a parent and makes a list, not the one that
        // takes an id.
        CustomerModelFax list(static_cast<QObject*>(nullptr));
        for (const auto& c : captions) {
            const int column = list.fieldIndex(c.first);
            // fieldIndex() gives -1 for a column it does not know, and 0 would be the id, which
            // has no caption here.
            QVERIFY2(column > 0, qPrintable(c.first));
            QCOMPARE(list.headerData(column, Qt::Horizontal).toString(), c.second);
        }
        QCOMPARE(list.fieldIndex("name"), list.nameColumn());
        QCOMPARE(list.fieldIndex("fax"), list.faxColumn());
    }

    // The record form: a customer stored, loaded, changed and removed through the phone book's record.
    void phoneBookRecord()
    {
        CustomerModelFax entry(-1);
        QCOMPARE(entry.id, -1);
        entry.name = "O'Neil 门窗";
        entry.fax = "0571-8888";
        entry.qq = "12345";
        entry.discount = 0.85;
        entry.note = "备注\n";
        QVERIFY(entry.save());
        QVERIFY(entry.id > 0);
        const int id = entry.id;

        // A second object is loaded by id, so the values compared come from the database and not
        // from the fields just set.
        CustomerModelFax loaded(id);
        QCOMPARE(loaded.name, QString("O'Neil 门窗"));
        QCOMPARE(loaded.fax, QString("0571-8888"));
        QCOMPARE(loaded.qq, QString("12345"));
        QCOMPARE(loaded.discount, 0.85);
        QCOMPARE(loaded.note, QString("备注\n"));
        QCOMPARE(phoneBook->nameByFax("0571-8888"), QString("O'Neil 门窗"));

        loaded.telephone = "110";
        QVERIFY(loaded.save());
        QCOMPARE(CustomerModelFax(id).telephone, QString("110"));
        QCOMPARE(CustomerModelFax(id).id, id);

        // Customers are found by name: the phone book refuses a second customer of a name, as the customer
        // records do, for a new entry and for a changed one.
        CustomerModelFax twin(-1);
        twin.name = "O'Neil 门窗";
        twin.fax = "0571-9999";
        QVERIFY(!twin.save());
        QCOMPARE(twin.saveError(), Record::Duplicate);
        // The refused save has given no id, so the same object can be stored under another name
        // next.
        QCOMPARE(twin.id, -1);
        twin.name = "另一家";
        QVERIFY(twin.save());
        twin.name = "O'Neil 门窗";
        QVERIFY(!twin.save());
        QCOMPARE(twin.saveError(), Record::Duplicate);
        // The refused name is still in the object's field, so the stored one is read through a new
        // record.
        QCOMPARE(CustomerModelFax(twin.id).name, QString("另一家"));
        // Both added customers are removed before the test ends, which brings the table back to
        // the three that other tests count on.
        QVERIFY(twin.remove());

        // An id without a row keeps the fields as they were.
        CustomerModelFax missing(id + 1000);
        QCOMPARE(missing.id, id + 1000);
        QVERIFY(missing.name.isEmpty());

        QVERIFY(loaded.remove());
        QVERIFY(CustomerModelFax(id).name.isEmpty());
        QVERIFY(phoneBook->nameByFax("0571-8888").isEmpty());
    }

    // Without an installed phone book every number is named by the notice, and the fallback lists nothing.
    void fallbackPhoneBook()
    {
        PhoneBookModel::setDefaultModel(nullptr);
        QVERIFY(MessageModel::addMessage("0579-1234", fax, MessageModel::inboxType()));
        PhoneBookModel* fallback = PhoneBookModel::defaultModel();
        // The real phone book is back before the fallback is examined. The fallback pointer stays
        // usable although it is no longer the default.
        PhoneBookModel::setDefaultModel(phoneBook);
        QCOMPARE(fallback->nameByFax("0579-1234"), QString("客户表不存在,程序为正确设置"));
        QCOMPARE(fallback->rowCount(), 0);
        QCOMPARE(fallback->faxColumn(), 0);
        QSqlQuery q("SELECT customer FROM message");
        QVERIFY(q.next());
        // The number belongs to a customer in the table, yet the notice is stored as the name: the
        // name comes from the installed model alone.
        QCOMPARE(q.value(0).toString(), QString("客户表不存在,程序为正确设置"));
    }

    // The settings file: the legacy name is taken over, a typed port kept, a failed save reported.
    void settingsFile()
    {
        QFile::remove(FaxConfig::filePath());
        QVERIFY(writeFile(FaxConfig::legacyFilePath(),
            "<!DOCTYPE faxconfig>\n<faxconfig>\n <faxconfig port=\"COM1\" initString=\"AT\" faxClass=\"class1\"/>\n"
            " <faxconfig port=\"COM12\" faxClass=\"class10\"/>\n</faxconfig>\n"));
        // Constructing the object is what reads the settings, and with only the legacy file there
        // it also moves it to the new name.
        FaxConfig c;
        QVERIFY(QFileInfo::exists(FaxConfig::filePath()));
        QVERIFY(!QFileInfo::exists(FaxConfig::legacyFilePath()));
        QCOMPARE(c.port, QString("COM12")); // the last element wins
        // The last element replaces the first as a whole: its missing initString reads as empty
        // and not as the AT given before.
        QCOMPARE(c.initString, QString());
        QCOMPARE(c.faxClass, QString("class10"));
        c.port = "COM123456";
        QVERIFY(c.save());
        FaxConfig again;
        QCOMPARE(again.port, QString("COM123456"));
        // The settings keep the port as typed, while the engine gets no more than five characters:
        // COM123456 becomes COM12.
        QCOMPARE(again.enginePort(), QString("COM12"));
        again.port = "../x";
        // Text that is no port name gives an empty port, so the engine never sees the path in it.
        QCOMPARE(again.enginePort(), QString());
        // A save that cannot write keeps the old file.
        QFile::remove(FaxConfig::filePath());
        // A folder in the place of the settings file makes every attempt to write that file fail.
        QVERIFY(QDir().mkpath(FaxConfig::filePath()));
        FaxConfig blocked;
        blocked.port = "COM2";
        QVERIFY(!blocked.save());
        // rmdir() removes only an empty folder, so this also shows that the failed save left
        // nothing inside.
        QVERIFY(QDir().rmdir(FaxConfig::filePath()));
    }
};

QTEST_MAIN(TestFaxStore)
#include "tst_faxstore.moc"
