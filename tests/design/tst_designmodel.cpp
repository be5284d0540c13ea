/*
 * Checks design records against a test database: saving, loading, the id lists, and the text that
 * carries designs from one installation to another. The database and program folder are set up
 * once, and the design table is emptied before each test, so row counts and unique names start
 * from nothing. The export tests follow one path: saved records become INSERT text, which may pass
 * through a file and its decoding, and importSql turns it back into rows under a group the caller
 * names. The refusal tests run that last step with damaged or foreign text and check that the
 * table stays as it was.
 */
#include "designexport.h"
#include "designmodel.h"
#include "designtest.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

using namespace DesignTest;

// Design records, their id lists and the design export file.
class TestDesignModel : public QObject {
    Q_OBJECT

private:
    // Holds the files the export tests write; QTemporaryDir deletes the folder when the test
    // object goes.
    QTemporaryDir tmp;

    // A design with every kind of awkward value the export must carry.
    int addAwkward(const QString& name)
    {
        // An id of -1 marks a design not yet stored; a successful save() puts the real id into the
        // object.
        DesignModel d(-1);
        d.name = name;
        // After C++ unescaping this holds a lone backslash, then a backslash followed by the
        // letter n, then a real CR LF. An export that confuses the two-character \n with a real
        // line break fails in roundTrip.
        d.script = "如果 (宽 > 0) { 输出('框', \"a?b\", '?'); } // _group 'x' \\ \\n\r\nline2\n";
        // The length is given because the text holds a zero byte, where a plain conversion would
        // stop. The visible text is 25 bytes, so 26 also takes in the literal's closing zero;
        // roundTrip compares with the same 26.
        d.script_ext = QString::fromUtf8("nul\0byte and ctrl-z \x1a end", 26);
        d.picture = png(Qt::red);
        d.tag = "<p>标签 ? ' \"</p>";
        d.priority = 2.5;
        d.group = "原组";
        // Null here and the empty string in pic_filename are different values: the first must
        // travel as NULL, the second as ''. roundTrip checks both.
        d.note = QString(); // stays NULL
        d.pic_filename = "";
        if (!d.save())
            return -1;
        return d.id;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Qt Test calls init before every test function and every data row, so the rows of idLists can
    // add the same unique names again and again.
    void init() { clear("design"); }

    void saveLoadAndUniqueNames()
    {
        DesignModel a(-1);
        a.name = "平开门";
        a.group = "门";
        a.priority = 3;
        a.script = "x";
        QVERIFY(a.save());
        QVERIFY(a.id > 0);
        const int id = a.id;

        DesignModel loaded(id);
        QCOMPARE(loaded.name, QString("平开门"));
        QCOMPARE(loaded.group, QString("门"));
        QCOMPARE(loaded.priority, 3.0);
        // Fields never set come back null, not merely empty.
        QVERIFY(loaded.note.isNull());
        QVERIFY(loaded.picture.isNull());

        loaded.tag = "改";
        QVERIFY(loaded.save());
        // A fresh object reads the row again, so this checks what was stored and not what the
        // first object remembers.
        QCOMPARE(DesignModel(id).tag, QString("改"));

        // A repeated name is refused, and the refused record stays new.
        DesignModel b(-1);
        b.name = "平开门";
        QVERIFY(!b.save());
        QCOMPARE(b.lastError(), DesignModel::Error::Duplicate);
        QCOMPARE(b.lastErrorText(), QString("保存失败，该名称已经存在"));
        QCOMPARE(b.id, -1);
        b.name = "推拉门";
        // The object refused a moment ago can be saved once its name is free; it needs no
        // rebuilding.
        QVERIFY(b.save());
        QCOMPARE(rowCount("design"), 2);

        // Renaming onto an existing name fails too.
        b.name = "平开门";
        QVERIFY(!b.save());
        // After the refusal b still holds the new name in memory, so the row is loaded anew to
        // show that it kept the old one.
        QCOMPARE(DesignModel(b.id).name, QString("推拉门"));

        // Loading an id that has no row keeps the id and leaves the fields empty, so a positive id
        // does not prove that the design exists. loadWithoutPicture differs: there the id becomes
        // -1.
        DesignModel missing(987654);
        QCOMPARE(missing.id, 987654);
        QVERIFY(missing.name.isEmpty());

        QVERIFY(DesignModel::remove(id));
        QCOMPARE(rowCount("design"), 1);
    }

    void pictureSizeLimit()
    {
        DesignModel d(-1);
        d.name = "大图";
        // One byte over the limit, the smallest picture that must be refused.
        d.picture = QByteArray(DesignModel::maxPictureBytes + 1, 'x');
        QVERIFY(!d.save());
        QCOMPARE(d.lastError(), DesignModel::Error::TooLarge);
        QCOMPARE(rowCount("design"), 0);
    }

    void picturesAndPartialLoads()
    {
        const QByteArray pic = png(Qt::blue);
        const int id = addDesign("图", "G", 1, pic);
        QCOMPARE(DesignModel::loadPicture(id), pic);
        QVERIFY(DesignModel::loadPicture(999999).isEmpty());
        // The pointer returned is the caller's to free, hence the unique_ptr. The design has a
        // picture in the table, yet the light object's picture is empty.
        std::unique_ptr<DesignModel> light(DesignModel::loadWithoutPicture(id));
        QCOMPARE(light->id, id);
        QCOMPARE(light->name, QString("图"));
        QVERIFY(light->picture.isEmpty());
        std::unique_ptr<DesignModel> none(DesignModel::loadWithoutPicture(999999));
        QCOMPARE(none->id, -1);
        QVERIFY(DesignModel::picFilePath(id).endsWith(QString("/design/pic/%1.png").arg(id)));
        // The path is built from the id alone, even for a design not yet saved.
        QCOMPARE(DesignModel::picFilePath(-1), DesignModel::picCacheDir() + "/-1.png");
    }

    void idLists_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected");
        // The order matters: by group, then by priority inside the group. So x%y (group D,
        // priority 1) comes before x_y (group D, priority 2), and group Q' follows D.
        const QStringList all { "A1", "A2", "B1", "门框", "x%y", "x_y", "o'q", "back\\slash" };
        // An empty group is no filter and gives the whole list; it does not mean the designs
        // without a group.
        QTest::newRow("all by empty group") << "group" << QStringList { "" } << all;
        QTest::newRow("one group by priority") << "group" << QStringList { "A" } << QStringList { "A1", "A2" };
        QTest::newRow("group with a quote") << "group" << QStringList { "Q'" } << QStringList { "o'q" };
        QTest::newRow("no such group") << "group" << QStringList { "' OR 1=1 -- " } << QStringList {};
        QTest::newRow("name contains") << "name" << QStringList { "门" } << QStringList { "门框" };
        QTest::newRow("empty name lists all") << "name" << QStringList { "" } << all;
        // In a LIKE pattern a bare % would match all eight names; the search must find only the
        // name that contains the character.
        QTest::newRow("percent is a plain character") << "name" << QStringList { "%" } << QStringList { "x%y" };
        QTest::newRow("underscore is a plain character") << "name" << QStringList { "_" } << QStringList { "x_y" };
        QTest::newRow("quote in name") << "name" << QStringList { "'" } << QStringList { "o'q" };
        // The C++ literal is a single backslash, which is the escape character of both SQL strings
        // and LIKE patterns.
        QTest::newRow("backslash in name") << "name" << QStringList { "\\" } << QStringList { "back\\slash" };
        QTest::newRow("no groups lists all") << "groups" << QStringList {} << all;
        QTest::newRow("one empty group lists all") << "groups" << QStringList { "" } << all;
        QTest::newRow("two groups") << "groups" << QStringList { "B", "A" } << QStringList { "A1", "A2", "B1" };
        // The second entry must count as a group name nobody uses: the result is group A alone,
        // neither an error nor every design.
        QTest::newRow("hostile groups") << "groups" << QStringList { "A", "') OR ('1'='1" }
                                        << QStringList { "A1", "A2" };
    }
    void idLists()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        // A2 is added before A1 on purpose; a list in order of insertion would fail the
        // comparison.
        addDesign("A2", "A", 2);
        addDesign("B1", "B", 1);
        addDesign("A1", "A", 1);
        addDesign("门框", "C", 1);
        addDesign("x%y", "D", 1);
        addDesign("x_y", "D", 2);
        addDesign("o'q", "Q'", 1);
        addDesign("back\\slash", "R", 1);
        QList<int> ids;
        if (how == "group")
            ids = DesignModel::getIdsByGroup(args.value(0));
        else if (how == "name")
            ids = DesignModel::getIdsByName(args.value(0));
        else
            ids = DesignModel::getIdsByGroups(args);
        QStringList names;
        // Ids depend on the table's counter, so they are turned into names before the comparison.
        for (int id : ids)
            names << DesignModel(id).name;
        QCOMPARE(names, expected);
    }

    void groupOfAndMaxPriority()
    {
        const int id = addDesign("a", "G", 4);
        addDesign("b", "G", 1.5);
        QCOMPARE(DesignModel::getGroupById(id), QString("G"));
        QCOMPARE(DesignModel::getGroupById(999999), QString());
        QCOMPARE(DesignModel::maxPriority("G"), 4.0);
        // A group without designs gives 0, so the next priority can be counted up from there.
        QCOMPARE(DesignModel::maxPriority("empty"), 0.0);
        QCOMPARE(DesignModel::maxPriority(""), 0.0);
    }

    void exportText()
    {
        QCOMPARE(DesignModel::toSqlInsert({}), QString());
        DesignModel d(-1);
        d.name = "A";
        d.priority = 3;
        d.group = "任何组";
        QVERIFY(d.save());
        // The stored group is replaced by the word '_group', which the import later swaps for the
        // group chosen there. Unset fields are written as NULL and the priority as a bare number,
        // 3 and not 3.0.
        QCOMPARE(DesignModel::toSqlInsert({ d.id }),
            QString("INSERT INTO  `design` (`name`, `script`, `script_ext`, `picture`, `tag`, `priority`, `group`, "
                    "`note`, `pic_filename`)  VALUES ( 'A' , NULL , NULL , NULL , NULL , 3 , '_group' , NULL , "
                    "NULL ) ;\n"));
        const int withPic = addAwkward("图");
        const QString text = DesignModel::toSqlInsert({ withPic });
        // The picture is written as a hex number, so its bytes never meet quoting or a text
        // encoding.
        QVERIFY(text.contains(" , 0x" + QString::fromLatin1(png(Qt::red).toHex()) + " , "));
        QVERIFY(text.contains("'如果 (宽 > 0) { 输出(\\'框\\', \\\"a?b\\\", \\'?\\'); }"));
        QVERIFY(text.endsWith(") ;\n"));
        // The script holds line breaks of its own. A single newline in the whole text shows that
        // they were escaped and that a record fills exactly one line.
        QCOMPARE(text.count('\n'), 1);
    }

    // Export, then import into another group: every value comes back byte for byte.
    void roundTrip()
    {
        const int a = addAwkward("甲");
        // The null picture must come back null as well, which is checked on y below.
        const int b = addDesign("乙", "别组", 7, QByteArray());
        const QString file = tmp.filePath("two.fmz");
        QString error;
        QVERIFY2(DesignExport::writeFile(file, DesignModel::toSqlInsert({ a, b }), &error), qPrintable(error));
        QString text;
        QVERIFY(DesignExport::readFile(file, &text, &error));
        // Names are unique, so the import would be refused while the exported designs were still
        // stored.
        QVERIFY(DesignModel::remove(a) && DesignModel::remove(b));

        QVERIFY2(DesignModel::importSql(text, "新组", &error), qPrintable(error));
        // The list runs by priority: 2.5 for the first design and 7 for the second, which fixes
        // which id is at(0) and which at(1).
        const QList<int> ids = DesignModel::getIdsByGroup("新组");
        QCOMPARE(ids.size(), 2);
        DesignModel x(ids.at(0));
        QCOMPARE(x.name, QString("甲"));
        QCOMPARE(x.script, QString("如果 (宽 > 0) { 输出('框', \"a?b\", '?'); } // _group 'x' \\ \\n\r\nline2\n"));
        QCOMPARE(x.script_ext, QString::fromUtf8("nul\0byte and ctrl-z \x1a end", 26));
        QCOMPARE(x.picture, png(Qt::red));
        QCOMPARE(x.tag, QString("<p>标签 ? ' \"</p>"));
        QCOMPARE(x.priority, 2.5);
        QCOMPARE(x.group, QString("新组"));
        QVERIFY(x.note.isNull());
        QVERIFY(!x.pic_filename.isNull() && x.pic_filename.isEmpty());
        DesignModel y(ids.at(1));
        QCOMPARE(y.name, QString("乙"));
        QVERIFY(y.picture.isNull());
        QVERIFY(y.script.isNull());
        QCOMPARE(y.priority, 7.0);

        // The second export of the imported designs is the same text.
        QCOMPARE(DesignModel::toSqlInsert(ids), text);

        // Importing again repeats the names: nothing is stored, and the reason names the design.
        QVERIFY(!DesignModel::importSql(text, "第三组", &error));
        QVERIFY2(error.contains("甲"), qPrintable(error));
        QCOMPARE(rowCount("design"), 2);
    }

    // Files written by older installations in the Chinese code page.
    void gbkFile()
    {
        // The doubled backslashes leave the two characters \r and \n in the file text. importSql
        // turns them into real line breaks, as the check of d.script shows.
        const QString text
            = "INSERT INTO  `design` (`name`, `script`, `script_ext`, `picture`, `tag`, `priority`, `group`, `note`, "
              "`pic_filename`)  VALUES ( '塑钢推拉窗' , '宽度=1\\r\\n输出(\\'框\\')' , NULL , 0x0102ff , '铝合金' , 1 "
              ", "
              "'_group' , NULL , NULL ) ;\r\n";
        const QByteArray gbk = QTextCodec::codecForName("GBK")->fromUnicode(text);
        // Guards the test itself: were both encodings the same bytes, the decode checks below
        // would prove nothing.
        QVERIFY(gbk != text.toUtf8());
        // decode() is told no encoding and must find it from the bytes: GBK, UTF-8, and UTF-8 with
        // a byte order mark, which is dropped.
        QCOMPARE(DesignExport::decode(gbk), text);
        QCOMPARE(DesignExport::decode(text.toUtf8()), text);
        QCOMPARE(DesignExport::decode("\xef\xbb\xbf" + text.toUtf8()), text);
        QString error;
        QVERIFY2(DesignModel::importSql(DesignExport::decode(gbk), "窗", &error), qPrintable(error));
        const QList<int> ids = DesignModel::getIdsByName("塑钢");
        QCOMPARE(ids.size(), 1);
        DesignModel d(ids.first());
        QCOMPARE(d.script, QString("宽度=1\r\n输出('框')"));
        // The length is explicit, and 0xff shows that the bytes are taken as they are and not as
        // text.
        QCOMPARE(d.picture, QByteArray("\x01\x02\xff", 3));
        QCOMPARE(d.tag, QString("铝合金"));
        QCOMPARE(d.group, QString("窗"));
    }

    // Anything but design records, or a file cut short, stores nothing.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("text");
        // head stops just after the opening bracket of VALUES, so each row below adds only the
        // values it wants to test.
        const QString head = "INSERT INTO  `design` (`name`, `script`, `script_ext`, `picture`, `tag`, `priority`, "
                             "`group`, `note`, `pic_filename`)  VALUES ( ";
        const QString good = head + "'ok' , NULL , NULL , NULL , NULL , 1 , '_group' , NULL , NULL ) ;\n";
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << QString(" \r\n ");
        // A valid record comes first here, so a reader that stored statements one by one would
        // leave a second design behind.
        QTest::newRow("drop after a record") << good + "DROP TABLE `design`;\n";
        QTest::newRow("update") << "UPDATE `design` SET `name`='x';\n" + good;
        QTest::newRow("another table") << good + "INSERT INTO `user` (`name`) VALUES ('x') ;\n";
        QTest::newRow("semicolon in the placeholder")
            << head + "'a' , NULL , NULL , NULL , NULL , 1 , '_group' , NULL , NULL ) ; DELETE FROM design ;\n";
        QTest::newRow("comment") << good + "-- x\n";
        // The first record is whole and the second breaks off; neither may be stored, or half a
        // file would pass for a complete import.
        QTest::newRow("cut inside a string") << good + head + "'half";
        QTest::newRow("cut inside a picture") << good + head + "'b' , NULL , NULL , 0x0a0";
        QTest::newRow("cut before the semicolon")
            << good + head + "'b' , NULL , NULL , NULL , NULL , 1 , '_group' , NULL , NULL )";
        QTest::newRow("too few values") << head + "'b' , NULL ) ;\n";
        QTest::newRow("too many values") << head
                + "'b' , NULL , NULL , NULL , NULL , 1 , '_group' , NULL , NULL , 9 ) ;\n";
        QTest::newRow("unknown column") << "INSERT INTO `design` (`id`, `name`) VALUES (1, 'x') ;\n";
        QTest::newRow("expression as value")
            << head + "'b' , NULL , NULL , NULL , NULL , 1+1 , '_group' , NULL , NULL ) ;\n";
        QTest::newRow("function as value")
            << head + "(SELECT password FROM user) , NULL , NULL , NULL , NULL , 1 , '_group' , NULL , NULL ) ;\n";
        QTest::newRow("number as text") << head + "5 , NULL , NULL , NULL , NULL , 1 , '_group' , NULL , NULL ) ;\n";
        QTest::newRow("text as picture") << head
                + "'b' , NULL , NULL , 'abc' , NULL , 1 , '_group' , NULL , NULL ) ;\n";
        // Three hex digits are one and a half bytes, so they cannot be a picture.
        QTest::newRow("odd hex digits") << head + "'b' , NULL , NULL , 0xabc , NULL , 1 , '_group' , NULL , NULL ) ;\n";
    }
    void refusedFiles()
    {
        QFETCH(QString, text);
        // One design is stored beforehand. A final count of 1 shows that nothing was added and
        // also that no DELETE or DROP from the text was run.
        addDesign("已有", "G", 1);
        QString error;
        QVERIFY(!DesignModel::importSql(text, "G", &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(rowCount("design"), 1);
    }

    // A hostile group name is stored as the group, not run.
    void hostileGroupName()
    {
        const int id = addDesign("a", "G", 1);
        const QString text = DesignModel::toSqlInsert({ id });
        QVERIFY(DesignModel::remove(id));
        // The name closes a string, starts another statement and contains the placeholder word
        // _group itself, so putting it into the text unescaped would break the record.
        const QString group = "x'); DROP TABLE `design`; -- _group";
        QString error;
        QVERIFY2(DesignModel::importSql(text, group, &error), qPrintable(error));
        // Finding the design under the exact name proves that each character was stored and that
        // the table is still there.
        QCOMPARE(DesignModel::getIdsByGroup(group).size(), 1);
    }

    void writeFailureIsReported()
    {
        QString error;
        // QFile creates a file but not its missing parent folders, so opening this path fails.
        QVERIFY(!DesignExport::writeFile(tmp.filePath("no/such/folder/x.fmz"), "x", &error));
        QVERIFY(!error.isEmpty());
        QString text;
        QVERIFY(!DesignExport::readFile(tmp.filePath("missing.fmz"), &text, &error));
    }

    void listModelFilter()
    {
        const int a = addDesign("a", "G", 1);
        addDesign("b", "G", 2);
        DesignModel list(this);
        list.filterByIds({ a });
        QCOMPARE(list.rowCount(), 1);
        // The model reads the rows it holds again itself as its filter is set: one reading, not two.
        const qlonglong before = TestSupport::statementsSent();
        // An empty id list shows no rows at all, unlike an empty group or name, which list
        // everything.
        list.filterByIds({});
        QCOMPARE(TestSupport::statementsSent() - before, 1);
        QCOMPARE(list.rowCount(), 0);
    }
};

// QTEST_MAIN creates the application object before any test runs. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestDesignModel)
#include "tst_designmodel.moc"
