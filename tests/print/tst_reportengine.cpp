/*
 * Exercises report templates from the stored row to the finished pages: the rows and files that
 * hold them, the checks that refuse a template, and the engine that turns one into plain text,
 * HTML and PDF. The first slot sets up the default connection, its clone "quarn" and the
 * restricted "reader", and the later slots rely on them. Engine tests build a small template with
 * tpl(), add parameters or item models, run it and search the output. Slots run in declaration
 * order on one database and one reports folder, so what an earlier slot leaves there can reach a
 * later one.
 */
#include "printtest.h"
#include "programdir.h"
#include "reportaccount.h"
#include "reportengine.h"
#include "reportfetch.h"
#include "reportmodel.h"
#include "reportstore.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QStandardItemModel>
#include <QTimer>

using namespace PrintTest;

namespace {
// A file that cannot be opened reads as empty text, the same as an empty file. Tests that need to
// know whether a file exists therefore ask QFile::exists.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// QVERIFY returns from this helper only. When the file cannot be opened the running test is marked
// failed, but its next lines still run.
void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// Gives one string per page with all white space removed, so text searched for in it must have no
// blanks either: "订单号: B-2" on the page is found as "订单号:B-2".
QStringList pdfPages(const QByteArray& pdf)
{
    // The document reads from this buffer for as long as it is used. Declared first, the buffer is
    // destroyed last.
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    QStringList pages;
    for (int i = 0; i < doc.pageCount(); ++i)
        // The text as a reader searches it: the extraction puts breaks between glyphs, and a few ideographs
        // come back as their compatibility radicals (厂 as U+2F1A), which NFKC folds back.
        pages << doc.getAllText(i).text().normalized(QString::NormalizationForm_KC).remove(QRegularExpression("\\s"));
    return pages;
}

QString tpl(const QString& body, const QString& queries = QString())
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report>\n%1<body>%2</body></report>\n")
        .arg(queries, body);
}
}

class TestReportEngine : public QObject {
    Q_OBJECT
    QString reports;

    static int countRows(const QString& table) { return TestSupport::rowCount(table); }

private slots:
    // QtTest runs no test function when a check fails here, so the later slots may count on the
    // program folder, the shipped files and the connections being there.
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        reports = ReportStore::reportsDir();
        QVERIFY(QFile::exists(reports + "/std.xml"));
        // The report window's own connection, as it opens it from the settings.
        QSqlDatabase quarn = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "quarn");
        // The clone copies the settings of the default connection but not its open state. The
        // fetch tests further down name this connection directly.
        QVERIFY(quarn.open());
        // The templates' own account, made as the server's workstation makes it (twice: a repair changes nothing).
        QSqlQuery admin(QSqlDatabase::database());
        for (int i = 0; i < 2; ++i) {
            QString error;
            QVERIFY2(ReportAccount::grant(admin, TestDb::database(), TestDb::database(), "secret", &error),
                qPrintable(error));
        }
        // The right password connects and a wrong one is refused. The refused attempt must also
        // leave no connection registered under its name. "reader" stays open for readerAccount().
        QVERIFY(ReportAccount::connect("reader", TestDb::database(), "secret"));
        QVERIFY(!ReportAccount::connect("wrong", TestDb::database(), "other"));
        QVERIFY(!QSqlDatabase::contains("wrong"));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // QtTest calls this before each data row as well as before each plain test, so every row of a
    // table-driven test starts after its own clearAll().
    void init() { clearAll(); }

    // The seed rows of the shipped database are the shipped files.
    void shippedTemplates()
    {
        // The exact list, order included, holds only while no other template has been added, so
        // this test has to stay ahead of the ones that add some: addRenameDelete() ends with "外部"
        // still in place.
        QCOMPARE(ReportModel::reportNames(), (QStringList { "std", "label", "sale" }));
        for (const QString name : { "std", "label", "sale" })
            QCOMPARE(ReportModel(name).tpl_content, readAll(reports + "/" + name + ".xml"));
        // checkTemplate() returns the list of problems it finds, so an empty list means the
        // template is accepted. The second call only supplies the text for a failure.
        for (const QString name : { "std.xml", "label.xml", "sale.xml" })
            QVERIFY2(ReportEngine::checkTemplate(readAll(reports + "/" + name)).isEmpty(),
                qPrintable(ReportEngine::checkTemplate(readAll(reports + "/" + name)).join('\n')));
    }

    void record()
    {
        // The first save() inserts the row and fills in the id; the second, on the same object,
        // changes that row. Reading it back by id and by name shows that both lead to one row.
        ReportModel a;
        a.report_name = "甲";
        a.tpl_content = "<report/>";
        QVERIFY(a.save());
        QVERIFY(a.id > 0);
        a.tpl_content = "<report>2</report>";
        QVERIFY(a.save());
        QCOMPARE(ReportModel(a.id).tpl_content, QString("<report>2</report>"));
        QCOMPARE(ReportModel("甲").id, a.id);
        // A name without a row gives id -1 and leaves the name field empty, whereas an id without
        // a row is kept, as the case of 999999 below shows.
        QCOMPARE(ReportModel("乙").id, -1);
        QVERIFY(ReportModel("乙").report_name.isEmpty());
        QVERIFY(ReportModel::reportNames().contains("甲"));
        // One row per name, compared as the database compares names.
        ReportModel same;
        // The shipped "std" is already there, so "STD" collides with it. The save has to report a
        // duplicate rather than a general failure.
        same.report_name = "STD";
        same.tpl_content = "x";
        QVERIFY(!same.save());
        QCOMPARE(same.saveError(), Record::Duplicate);
        // A row that does not exist keeps its id; its save reaches no row and fails.
        ReportModel gone(999999);
        QCOMPARE(gone.id, 999999);
        QVERIFY(gone.tpl_content.isEmpty());
        gone.tpl_content = "x";
        QVERIFY(!gone.save());
        QVERIFY(ReportModel::remove(a.id));
        QCOMPARE(ReportModel::idByName("甲"), -1);
    }

    void fileNames_data()
    {
        // An empty file column means that the name must be refused; otherwise it is the file name
        // expected inside the reports folder.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "abc"
                               << "abc.xml";
        // A name that already ends in ".xml" does not get the suffix twice. Only the lower-case
        // suffix counts, so "abc.XML" becomes "abc.XML.xml" in the next row.
        QTest::newRow("suffix") << "abc.xml"
                                << "abc.xml";
        QTest::newRow("upper suffix") << "abc.XML"
                                      << "abc.XML.xml";
        QTest::newRow("dot") << "a.b"
                             << "a.b.xml";
        QTest::newRow("chinese") << "送货单 2"
                                 << "送货单 2.xml";
        // A slash or backslash is refused wherever it stands, and so are two dots in a row, even
        // in the middle of a name such as "a..b". Single dots inside a name are accepted, as in
        // "a.b".
        QTest::newRow("slash") << "../x"
                               << "";
        QTest::newRow("sub") << "a/b"
                             << "";
        QTest::newRow("backslash") << "a\\b"
                                   << "";
        QTest::newRow("dots") << "a..b"
                              << "";
        QTest::newRow("hidden") << ".abc"
                                << "";
        QTest::newRow("blank") << "   "
                               << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("control") << "a\nb"
                                 << "";
        QTest::newRow("edge blanks") << " abc"
                                     << "";
        QTest::newRow("trailing blank") << "abc "
                                        << "";
        // The two rows sit on either side of the length limit: 65 of these characters are
        // accepted, giving 69 with the suffix, and 66 are refused.
        QTest::newRow("longest") << QString(65, QChar(0x5355)) << QString(65, QChar(0x5355)) + ".xml";
        QTest::newRow("one character too long") << QString(66, QChar(0x5355)) << "";
        // A character that turns the text around shows the name as another one.
        QTest::newRow("format character") << QString("ab\u202Excod.exe") << "";
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        // Path and error must agree: a refused name has an empty path and an error text, an
        // accepted one has a path inside the reports folder and no error.
        const QString path = ReportStore::reportFilePath(name);
        QCOMPARE(path, file.isEmpty() ? QString() : reports + "/" + file);
        QCOMPARE(ReportStore::nameError(name).isEmpty(), !file.isEmpty());
        if (!file.isEmpty())
            QVERIFY(ReportStore::insideReports(path));
    }

    // Runs one template through its life in the store: added from a file, renamed, removed. After
    // each refusal the test looks at both the row and the file, because the store has to keep the
    // two in step.
    void addRenameDelete()
    {
        // A copy of the standard template.
        int id = -1;
        QCOMPARE(ReportStore::add("新单", reports + "/std.xml", &id), ReportStore::Ok);
        QCOMPARE(readAll(reports + "/新单.xml"), readAll(reports + "/std.xml"));
        QCOMPARE(ReportModel(id).tpl_content, readAll(reports + "/std.xml"));
        // Names already used, in any case, are refused and change nothing.
        QCOMPARE(ReportStore::add("STD", reports + "/label.xml"), ReportStore::Exists);
        QCOMPARE(ReportStore::add("新单", reports + "/label.xml"), ReportStore::Exists);
        // The refused add came from label.xml. The file still matching std.xml shows that the
        // refusal came before anything was written.
        QCOMPARE(readAll(reports + "/新单.xml"), readAll(reports + "/std.xml"));
        QCOMPARE(ReportStore::add("../evil", reports + "/std.xml"), ReportStore::BadName);
        // Joined to the reports folder, "../evil" would name a file one level up, so the test
        // looks for it there and not in the folder itself.
        QVERIFY(!QFile::exists(programDir() + "/evil.xml"));
        // An imported file from anywhere.
        QTemporaryDir outside;
        writeFile(outside.filePath("外部.xml"), tpl("<p>外部</p>"));
        QCOMPARE(ReportStore::add("外部", outside.filePath("外部.xml")), ReportStore::Ok);
        QCOMPARE(readAll(reports + "/外部.xml"), tpl("<p>外部</p>"));
        // A file of blanks and line ends counts as empty. Neither this add nor the one from a
        // missing file may succeed, and the empty one must leave no row behind.
        writeFile(outside.filePath("empty.xml"), "  \n");
        QCOMPARE(ReportStore::add("空", outside.filePath("empty.xml")), ReportStore::EmptyFile);
        QCOMPARE(ReportStore::add("无", outside.filePath("missing.xml")), ReportStore::NoFile);
        QCOMPARE(ReportModel::idByName("空"), -1);

        // Rename moves the file with the row.
        QCOMPARE(ReportStore::rename(id, "改名"), ReportStore::Ok);
        QCOMPARE(ReportModel(id).report_name, QString("改名"));
        QVERIFY(!QFile::exists(reports + "/新单.xml"));
        QVERIFY(QFile::exists(reports + "/改名.xml"));
        // To a used name, or onto a file that is there: both stay as they were.
        QCOMPARE(ReportStore::rename(id, "外部"), ReportStore::Exists);
        QCOMPARE(ReportStore::rename(id, "LABEL"), ReportStore::Exists);
        // This file has no row in the table, so the name is free there and the clash shows only on
        // disk. The result is FileError instead of Exists, the row keeps its old name, and neither
        // file is moved or overwritten.
        writeFile(reports + "/占用.xml", "x");
        QCOMPARE(ReportStore::rename(id, "占用"), ReportStore::FileError);
        QCOMPARE(ReportModel(id).report_name, QString("改名"));
        QVERIFY(QFile::exists(reports + "/改名.xml"));
        QCOMPARE(readAll(reports + "/占用.xml"), QString("x"));
        QCOMPARE(ReportStore::rename(id, "a/b"), ReportStore::BadName);

        // Delete takes both.
        QCOMPARE(ReportStore::remove(id), ReportStore::Ok);
        QCOMPARE(ReportModel::idByName("改名"), -1);
        QVERIFY(!QFile::exists(reports + "/改名.xml"));
        // Removing the same id again reports NoRow. The listing after it includes hidden files, so
        // that a leftover with ".deleting" in its name would be found.
        QCOMPARE(ReportStore::remove(id), ReportStore::NoRow);
        QVERIFY(QDir(reports).entryList(QDir::Hidden | QDir::Files).filter(".deleting").isEmpty());
    }

    // upload() carries the file's text into the table and download() carries the table's text into
    // the file. The test makes the two differ before each call, so that the side that won can be
    // read from the result.
    void uploadDownload()
    {
        int id = -1;
        QCOMPARE(ReportStore::add("传输", reports + "/std.xml", &id), ReportStore::Ok);
        writeFile(reports + "/传输.xml", tpl("<p>本地</p>"));
        QCOMPARE(ReportStore::upload("传输"), ReportStore::Ok);
        QCOMPARE(ReportModel(id).tpl_content, tpl("<p>本地</p>"));
        // The table's text replaces the file only when asked to overwrite.
        TestSupport::exec(QString("UPDATE `report` SET `tpl_content` = 'server' WHERE `id` = %1").arg(id));
        // With false an existing file stays as it is, and the call still returns Ok. The result
        // therefore does not tell whether anything was written, which is why the file is read
        // again.
        QCOMPARE(ReportStore::download("传输", false), ReportStore::Ok);
        QCOMPARE(readAll(reports + "/传输.xml"), tpl("<p>本地</p>"));
        QCOMPARE(ReportStore::download("传输", true), ReportStore::Ok);
        QCOMPARE(readAll(reports + "/传输.xml"), QString("server"));
        // A missing file comes from the table.
        QFile::remove(reports + "/传输.xml");
        QCOMPARE(ReportStore::download("传输", false), ReportStore::Ok);
        QCOMPARE(readAll(reports + "/传输.xml"), QString("server"));
        // Empty or missing local files are not uploaded; a name without a row is said.
        for (const char* nothing : { "", "  \n" }) {
            // The row must still hold "server" after each refusal: an upload of nothing would
            // otherwise wipe the template for everyone who downloads it.
            writeFile(reports + "/传输.xml", nothing);
            QCOMPARE(ReportStore::upload("传输"), ReportStore::EmptyFile);
            QCOMPARE(ReportModel(id).tpl_content, QString("server"));
        }
        QFile::remove(reports + "/传输.xml");
        QCOMPARE(ReportStore::upload("传输"), ReportStore::NoFile);
        // Without a row there is nothing to write, even with overwrite on, and no empty file may
        // be left in the folder.
        QCOMPARE(ReportStore::download("没有", true), ReportStore::NoRow);
        QVERIFY(!QFile::exists(reports + "/没有.xml"));
        // A link in the folder could lead anywhere: nothing is read or written through it.
        QTemporaryDir outside;
        writeFile(outside.filePath("别处.xml"), "outside");
        // The link has an acceptable name and sits in the folder, so a check of the name alone
        // would pass it. Both directions must answer BadName, and the file it points to must keep
        // its text.
        QVERIFY(QFile::link(outside.filePath("别处.xml"), reports + "/链接.xml"));
        QCOMPARE(ReportStore::upload("链接"), ReportStore::BadName);
        QCOMPARE(ReportStore::download("链接", true), ReportStore::BadName);
        QCOMPARE(readAll(outside.filePath("别处.xml")), QString("outside"));
        QVERIFY(QFile::remove(reports + "/链接.xml"));
        // The template's file was deleted above. A missing file must not keep the row from being
        // removed.
        QVERIFY(ReportStore::remove(id) == ReportStore::Ok);
    }

    // The standard template with the order list's parameters and models: preview pages, PDF and HTML.
    void standardTemplate()
    {
        // The customer's name and the order's note contain markup characters on purpose. They have
        // to come out as typed in the plain text and escaped in the HTML.
        addCustomer("甲<b>", "0571-1", "0571-2");
        const int a = addOrder("A-1", "甲<b>", 1234.5, 100, 0, "<i>加急</i>");
        const int b = addOrder("B-2", "甲<b>", 20);
        for (int i = 0; i < 60; ++i)
            addLine(i < 40 ? a : b, QString("门%1").arg(i), "M", 10.25);
        QStandardItemModel costs;
        costs.appendRow({ new QStandardItem("A-1"), new QStandardItem("15.00"), new QStandardItem("远&近") });
        ReportEngine engine;
        engine.addItemModel(&costs, "fujiafeiyong");
        engine.setReportFile(reports + "/std.xml");
        engine.addParameter("ids", QString("%1,%2").arg(a).arg(b));
        engine.addParameter("KeHu", "甲<b>");
        engine.addParameter("changjia", "本厂");
        engine.addParameter("yonghu", "admin");
        QVERIFY2(engine.runReport(), qPrintable(engine.lastErrorMsg()));
        // Each query once, however many rows.
        QCOMPARE(engine.queryCount(), 3);
        const ReportOutput* out = engine.output();
        QVERIFY(out->pageCount() >= 2);
        const QString text = out->plainText();
        QVERIFY(text.contains("客户: 甲<b>"));
        QVERIFY(text.contains("<i>加急</i>"));
        QVERIFY(text.contains("门59"));
        QVERIFY(text.contains("1234.50"));
        QVERIFY(text.contains("远&近"));
        // The total covers both orders: 1234.50 + 20.00 = 1254.50.
        QVERIFY(text.contains("合计金额: 1254.50"));
        // The heading belongs to the order and not to its lines, so the 40 lines of A-1 must not
        // repeat it. A heading repeated for a line would raise the count.
        QCOMPARE(text.count("订单号: A-1"), 1);
        QCOMPARE(text.count("订单号: B-2"), 1);

        const QStringList pages = pdfPages(out->toPdf());
        QCOMPARE(pages.size(), out->pageCount());
        QVERIFY2(pages.first().contains("订单确认单"), qPrintable(pages.first()));
        QVERIFY2(pages.first().contains("本厂"), qPrintable(pages.first()));
        QVERIFY(pages.first().contains(QString("第1")));
        QVERIFY(pages.first().contains(QString("共%1").arg(pages.size())));
        QVERIFY(pages.last().contains(QString("第%1").arg(pages.size())));
        // Page text has lost its blanks, so the heading is looked up without the one that
        // plainText() shows after the colon.
        QVERIFY(pages.join("").contains("订单号:B"));
        QVERIFY(pages.last().contains("1254.50"));

        const QString html = out->toHtml();
        // The same name that plainText() gives as "甲<b>" must appear here with its brackets turned
        // into entities; otherwise the rest of the page would turn bold.
        QVERIFY(html.contains("甲&lt;b&gt;"));
        QVERIFY(html.contains("&lt;i&gt;加急&lt;/i&gt;"));
        QVERIFY(!html.contains("<i>加急"));
        QVERIFY(html.contains("远&amp;近"));
    }

    void labelTemplate()
    {
        addCustomer("甲", "1");
        const int a = addOrder("A", "甲");
        const int l1 = addLine(a, "门");
        const int l2 = addLine(a, "窗");
        // Two labels belong to the first line and one to the second. Three pages in this order
        // show that each label gets a page of its own and that a line with several labels keeps
        // all of them.
        for (const auto& [line, name] : { std::pair { l1, "框" }, { l1, "扇" }, { l2, "玻璃" } })
            insert("INSERT INTO `out_item_label` (`order_item_id`, `name`, `size`, `item_name`) VALUES (?, ?, '900', "
                   "'产品')",
                { line, QString::fromUtf8(name) });
        ReportEngine engine;
        engine.setReportFile(reports + "/label.xml");
        engine.addParameter("pdtIds", QString("%1,%2").arg(l1).arg(l2));
        QVERIFY2(engine.runReport(), qPrintable(engine.lastErrorMsg()));
        const QStringList pages = pdfPages(engine.output()->toPdf());
        QCOMPARE(pages.size(), 3);
        QVERIFY(pages.at(0).contains("框"));
        QVERIFY(pages.at(1).contains("扇"));
        QVERIFY(pages.at(2).contains("玻璃"));
        TestSupport::exec("DELETE FROM `out_item_label`");
    }

    // A saved or faxed report is searched for what its pages show: digits, Latin and the Chinese characters whose
    // glyphs the fonts share with radicals (门, 长, 车) read back as drawn, in the body's font and in a template's
    // own Serif font.
    void searchableText_data()
    {
        // The style goes into the paragraph tag as written, so the empty one leaves a plain <p>.
        QTest::addColumn<QString>("style");
        QTest::newRow("default font") << QString();
        QTest::newRow("serif") << QString(" style=\"font-family:'宋体'\"");
    }
    void searchableText()
    {
        QFETCH(QString, style);
        const int a = addOrder("ORD0001", "长安门业");
        const int line = addLine(a, "门框");
        TestSupport::exec(QString("UPDATE `order_item` SET `spec` = '1500x1200(2)' WHERE `id` = %1").arg(line));
        ReportEngine engine;
        engine.addParameter("ids", QString::number(a));
        QVERIFY2(engine.runText(tpl(QString("<band query=\"o\"><p%1><field column=\"code\"/> "
                                            "<field column=\"customer\"/> <field column=\"name\"/> "
                                            "<field column=\"spec\"/> 车 0123456789</p></band>")
                                        .arg(style),
                     "<query name=\"o\">SELECT o.`code`, o.`customer`, i.`name`, i.`spec` FROM `order` o JOIN "
                     "`order_item` i ON i.`order_id` = o.`id` WHERE o.`id` IN (:ids[])</query>")),
            qPrintable(engine.lastErrorMsg()));
        // The process id in the name keeps test runs at the same time from writing to one file.
        const QString path
            = QDir::temp().filePath(QString("quarn_report_%1.pdf").arg(QCoreApplication::applicationPid()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(engine.output()->toPdf());
        file.close();
        QProcess reader;
        // Reads the PDF with a separate program, and unlike pdfPages() folds no look-alike
        // characters back. A 门 that comes out as its radical fails the test here.
        reader.start("pdftotext", { "-enc", "UTF-8", path, "-" });
        QVERIFY(reader.waitForFinished(60000));
        QFile::remove(path);
        // Where a reader puts blanks between the fields is its own guess from the glyphs' places.
        const QString text = QString::fromUtf8(reader.readAllStandardOutput()).remove(QRegularExpression("\\s"));
        // With the blanks gone the four fields and the fixed text run together: code, customer,
        // item name, spec, then 车 and the digits. One comparison covers them all, and their order.
        QVERIFY2(text.contains("ORD0001长安门业门框1500x1200(2)车0123456789"), qPrintable(text));
    }

    // Lists expand to bound values; whatever a parameter holds is a value, never statement text.
    void parameters_data()
    {
        // The digits 1, 2 and 3 stand for the three orders the test makes, in the order they are
        // made; the test puts the real ids in their place.
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("three") << "1,2,3" << QStringList { "A", "B", "C" };
        QTest::newRow("one") << "2" << QStringList { "B" };
        // An empty list is a valid run with no rows. Written out literally it would give "IN ()",
        // which the server rejects as a syntax error.
        QTest::newRow("empty") << "" << QStringList();
        // Pasted into the statement, this text would close the bracket and match every order.
        // Bound as a value it matches none, so the expected list is empty.
        QTest::newRow("hostile") << "x) OR TRUE OR (x" << QStringList();
        QTest::newRow("drop") << "x'); DROP TABLE `report`; --" << QStringList();
    }
    void parameters()
    {
        QFETCH(QString, ids);
        QFETCH(QStringList, codes);
        TestSupport::exec("ALTER TABLE `order` AUTO_INCREMENT = 1");
        clearAll();
        QList<int> made;
        for (const char* code : { "A", "B", "C" })
            made << addOrder(code, "甲");
        QString mapped = ids;
        // The replacements run one after another on the same text. With ids 1, 2 and 3 each pass
        // puts a digit in its own place, which is why the counter is set back to 1 before the
        // orders are made.
        for (int i = 0; i < 3; ++i)
            mapped.replace(QString::number(i + 1), QString::number(made.at(i)));
        ReportEngine engine;
        // The same parameter is set twice and the later value has to win. If 999999 stayed, the
        // rows that expect codes would find no order.
        engine.addParameter("ids", "999999");
        engine.addParameter("ids", mapped);
        QVERIFY2(engine.runText(tpl("<band query=\"o\"><p><field column=\"code\"/></p></band>",
                     "<query name=\"o\">SELECT `code` FROM `order` WHERE `id` IN (:ids[]) ORDER BY `id`</query>")),
            qPrintable(engine.lastErrorMsg()));
        const QString text = engine.output()->plainText().trimmed();
        // Splitting an empty text gives a list with one empty string, not an empty list, so the
        // case without rows is handled separately.
        QCOMPARE(text.isEmpty() ? QStringList() : text.split('\n'), codes);
        QVERIFY(countRows("report") >= 2);
    }

    void refusedTemplates_data()
    {
        // The error column holds a piece of the message that must appear, which ties each refusal
        // to its own cause instead of accepting any failure.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("delete") << tpl("<band query=\"q\"/>", "<query name=\"q\">DELETE FROM `report`</query>")
                                << "SELECT";
        QTest::newRow("stacked") << tpl(
            "<band query=\"q\"/>", "<query name=\"q\">SELECT 1; DELETE FROM `report`</query>")
                                 << "注释";
        QTest::newRow("reading a file") << tpl(
            "<band query=\"q\"/>", "<query name=\"q\">SELECT LOAD_FILE('/etc/hostname') AS a</query>")
                                        << "LOAD_FILE";
        QTest::newRow("outfile") << tpl(
            "<band query=\"q\"/>", "<query name=\"q\">SELECT `id` FROM `report` INTO OUTFILE \"/tmp/x\"</query>")
                                 << "INTO";
        QTest::newRow("lock") << tpl(
            "<band query=\"q\"/>", "<query name=\"q\">SELECT `id` FROM `report` FOR UPDATE</query>")
                              << "UPDATE";
        // Backquotes around a function name do not stop the server from calling it, so the check
        // has to look inside them. The message gives the name in capitals, however the template
        // wrote it, as the get_lock row shows.
        QTest::newRow("waiting in backquotes")
            << tpl("<band query=\"q\"/>", "<query name=\"q\">SELECT `SLEEP`(100)</query>") << "SLEEP";
        QTest::newRow("named lock in backquotes")
            << tpl("<band query=\"q\"/>", "<query name=\"q\">SELECT `get_lock`('x', 1)</query>") << "GET_LOCK";
        QTest::newRow("statement in an executable comment")
            << tpl("<band query=\"q\"/>", "<query name=\"q\">SELECT 1 /*!99999 ; DELETE FROM `report` */</query>")
            << "注释";
        // In CSS "\75 " is the hexadecimal escape for "u", so the browser would read this as
        // "url(". The check must decode escapes before it looks for functions.
        QTest::newRow("style picture, escaped")
            << tpl("<p style=\"background:\\75 rl(file:///etc/hostname)\">a</p>") << "样式";
        QTest::newRow("bad xml") << "<report><body><p></body></report>"
                                 << "第1行";
        QTest::newRow("script tag") << tpl("\n<script>x</script>") << "第4行";
        QTest::newRow("event attribute") << tpl("<p onclick=\"x\">a</p>") << "onclick";
        QTest::newRow("style picture") << tpl("<p style=\"background-image:url(file:///etc/hostname)\">a</p>")
                                       << "样式";
        QTest::newRow("style picture set")
            << tpl("<p style=\"cursor:image-set('http://x.example/i.png' 1x)\">a</p>") << "样式";
        QTest::newRow("style property outside the list") << tpl("<p style=\"position:fixed\">a</p>") << "样式";
        QTest::newRow("nested band") << tpl("<band model=\"m\"><band model=\"m\"/></band>") << "嵌套";
        QTest::newRow("unknown query") << tpl("<band query=\"nope\"/>") << "nope";
        QTest::newRow("column outside") << tpl("<field column=\"a\"/>") << "数据带";
        // A page number has a meaning only in the header or footer, so the message points there.
        QTest::newRow("page in body") << tpl("<field special=\"page\"/>") << "页眉";
    }
    void refusedTemplates()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QStandardItemModel m;
        ReportEngine engine;
        // The model is registered so that the nested band fails for being nested and not for
        // naming an unknown model.
        engine.addItemModel(&m, "m");
        QVERIFY(!engine.runText(text));
        QVERIFY(engine.hasError());
        QVERIFY2(engine.lastErrorMsg().contains(error), qPrintable(engine.lastErrorMsg()));
        // A refused run leaves no output, and checkTemplate() must find fault with the same text
        // without running it. The two have to agree, or a template could pass the check and then
        // fail to run.
        QVERIFY(!engine.output());
        QVERIFY(!ReportEngine::checkTemplate(text).isEmpty());
        // Several rows contain a DELETE on the template table. The standard template still being
        // found shows that none of it reached the server.
        QCOMPARE(ReportModel::idByName("std") > 0, true);
    }

    // Pictures from bytes and HTML fragments of an item model.
    void itemModel()
    {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        QStandardItemModel items;
        auto* pic = new QStandardItem;
        // The picture is stored as raw PNG bytes under the display role, the form in which the
        // template's picture field is expected to take it.
        pic->setData(png, Qt::DisplayRole);
        items.appendRow({ new QStandardItem("<门>"), pic, new QStandardItem("<table><tr><td>片段</td></tr></table>") });
        ReportEngine engine;
        engine.addItemModel(&items, "allItemModel");
        // Columns of an item model are named by number. Each of the three is shown in a different
        // way: as escaped text, as a picture built from bytes, and as a fragment of HTML.
        QVERIFY2(engine.runText(tpl("<band model=\"allItemModel\"><p><field column=\"0\"/><field column=\"1\" "
                                    "picture=\"true\" width=\"40\"/></p><field column=\"2\" html=\"true\"/></band>")),
            qPrintable(engine.lastErrorMsg()));
        const QString html = engine.output()->toHtml();
        QVERIFY(html.contains("&lt;门&gt;"));
        // The picture travels inside the page as base64 data, so the HTML needs no file beside it.
        QVERIFY(html.contains("<img src=\"data:image/png;base64,"));
        QVERIFY(html.contains("<td>片段</td>"));
        QVERIFY(engine.output()->plainText().contains("片段"));
    }

    // Markup in a value keeps only what a template itself may use.
    void markupValues_data()
    {
        // The kept column is the exact markup expected inside the surrounding <div>; the gone
        // column lists pieces that may not appear anywhere in the page.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QStringList>("gone");
        // Attributes come back in a uniform form: border=1 gains quotes, the id is dropped, and
        // entities such as &nbsp; pass through without being escaped a second time.
        QTest::newRow("item table") << "<table border=1 id=\"extcost\"><tr><td>&nbsp;框 &amp; 扇</td></tr></table>"
                                    << "<table border=\"1\"><tr><td>&nbsp;框 &amp; 扇</td></tr></table>"
                                    << QStringList { "id=" };
        QTest::newRow("local picture") << "<p>a<img src=\"file:///etc/hostname\">b</p>"
                                       << "<p>ab</p>" << QStringList { "<img", "file:" };
        // A tag that is not allowed goes, but the text inside it stays. The same holds for the
        // script row below, whose content is left as plain words.
        QTest::newRow("link") << "<a href='file:///etc/hostname'>x</a>"
                              << "x" << QStringList { "<a", "href" };
        QTest::newRow("script") << "<script>alert(1)</script>"
                                << "alert(1)" << QStringList { "<script" };
        QTest::newRow("event") << "<td onclick=\"x()\" align=center>1</td>"
                               << "<td align=\"center\">1</td>" << QStringList { "onclick" };
        // A backslash before a letter that is not a hexadecimal digit stands for that letter, so
        // "u\rl(" reads as "url(". The whole style attribute goes, not just the escaped part.
        QTest::newRow("style picture") << "<td style=\"background-image: u\\rl(file:///etc/hostname)\">1</td>"
                                       << "<td>1</td>" << QStringList { "file:", "url" };
        QTest::newRow("style picture, CSS escapes") << "<td style=\"background:\\75 rl(file:///etc/hostname)\">1</td>"
                                                    << "<td>1</td>" << QStringList { "file:", "rl(" };
        // Six digits are the longest escape CSS allows. "\000055" is a capital U, so this is
        // "URL(", and the comparison must ignore case as well.
        QTest::newRow("style picture, long CSS escape")
            << "<td style=\"background:\\000055RL(file:///etc/hostname)\">1</td>"
            << "<td>1</td>" << QStringList { "file:", "RL(" };
        QTest::newRow("plain style") << "<td style=\"color:red\">1</td>"
                                     << "<td style=\"color:red\">1</td>" << QStringList();
        QTest::newRow("layout and colours")
            << "<td style=\"font-family:'宋体';font-size:9pt;border:1px solid rgb(0, 0, 255);text-align:right\">1</td>"
            << "<td style=\"font-family:'宋体';font-size:9pt;border:1px solid rgb(0, 0, 255);text-align:right\">1</td>"
            << QStringList();
        QTest::newRow("picture set")
            << "<span style='background-image:image-set(\"http://x.example/i.png\" 1x)'>a</span>"
            << "<span>a</span>" << QStringList { "image-set", "x.example" };
        QTest::newRow("picture set, engine prefix")
            << "<span style='background:-webkit-image-set(\"http://x.example/i.png\" 1x)'>a</span>"
            << "<span>a</span>" << QStringList { "image-set", "x.example" };
        QTest::newRow("pointer picture set") << "<span style='cursor:image-set(\"http://x.example/i.png\" 1x)'>a</span>"
                                             << "<span>a</span>" << QStringList { "image-set", "x.example" };
        // One property outside the list costs the whole style attribute: the harmless color:red
        // goes with it, and a bare <td> is left.
        QTest::newRow("property outside the list") << "<td style=\"color:red;position:fixed\">1</td>"
                                                   << "<td>1</td>" << QStringList { "position" };
        QTest::newRow("function outside the list") << "<td style=\"width:calc(100% - attr(x))\">1</td>"
                                                   << "<td>1</td>" << QStringList { "attr(" };
        // Brackets that open no tag are escaped as text, while a comment disappears with
        // everything in it. The blank before the comment stays, hence the one at the end of the
        // expected text.
        QTest::newRow("stray brackets") << "1 < 2 & 3 > 2 <!-- <img src=x> -->"
                                        << "1 &lt; 2 &amp; 3 &gt; 2 " << QStringList { "<img" };
        // The ">" inside the quoted title does not end the tag. If it did, the rest of the
        // attribute would show up as text in the cell.
        QTest::newRow("quoted bracket") << "<td title=\"a>b\"><img src=x>c</td>"
                                        << "<td>c</td>" << QStringList { "<img", "a>b" };
    }
    void markupValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, kept);
        QFETCH(QStringList, gone);
        QStandardItemModel items;
        items.appendRow({ new QStandardItem(value) });
        ReportEngine engine;
        engine.addItemModel(&items, "m");
        QVERIFY2(engine.runText(tpl("<band model=\"m\"><div><field column=\"0\" html=\"true\"/></div></band>")),
            qPrintable(engine.lastErrorMsg()));
        const QString html = engine.output()->toHtml();
        // The <div> on both sides makes this an exact match: anything left over before or after
        // the kept markup would break it.
        QVERIFY2(html.contains("<div>" + kept + "</div>"), qPrintable(html));
        for (const QString& text : gone)
            QVERIFY2(!html.contains(text), qPrintable(text));
    }

    // A query that waits is stopped by the server at the time limit, whatever function it waits in.
    void timeLimit()
    {
        ReportEngine engine;
        // Half a second against a wait of up to 600: the run can end early only through the limit.
        // The message must speak of the time limit and begin like the errors that name a line.
        engine.setTimeLimit(0.5);
        QVERIFY(!engine.runText(tpl("<field query=\"q\" column=\"a\"/>",
            "<query name=\"q\">SELECT MASTER_GTID_WAIT('0-1-999999', 600) AS a</query>")));
        QVERIFY2(engine.lastErrorMsg().contains("时限"), qPrintable(engine.lastErrorMsg()));
        QVERIFY(engine.lastErrorMsg().startsWith("第"));
        QVERIFY(!engine.output());
    }

    // The rows of a query stop at the cap, and the report says so; a limit of its own may not pass it.
    void rowCap_data()
    {
        // A rows value of -1 means that the template is refused before it gives a result; cut
        // tells whether the report must say that rows are missing. The cap in the test is 10.
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("cut");
        QTest::newRow("millions") << "SELECT seq AS a FROM seq_1_to_5000000" << 10 << true;
        // Exactly as many rows as the cap are not a cut. The engine must tell ten rows from more
        // than ten, or this report would carry a false notice.
        QTest::newRow("at the cap") << "SELECT seq AS a FROM seq_1_to_10" << 10 << false;
        QTest::newRow("own limit below") << "SELECT seq AS a FROM seq_1_to_5000000 LIMIT 4" << 4 << false;
        // Limits inside brackets belong to the parts and not to the whole. The union gives 50 + 1
        // = 51 rows, so the cap applies and ten are shown.
        QTest::newRow("inner limits") << "(SELECT seq AS a FROM seq_1_to_100 LIMIT 50) UNION ALL (SELECT 1 LIMIT 1)"
                                      << 10 << true;
        QTest::newRow("nested limit") << "SELECT a FROM (SELECT seq AS a FROM seq_1_to_100 LIMIT 90) AS t" << 10
                                      << true;
        // A limit of the query's own is refused when it is above the cap, here by just one,
        // instead of being lowered without a word.
        QTest::newRow("own limit above") << "SELECT seq AS a FROM seq_1_to_5000000 LIMIT 11" << -1 << false;
        // In the form with a comma the count comes second: 2 is the offset and 5000 the count, so
        // this is refused. With OFFSET the count comes first, so the next row is accepted with 5
        // even though it reaches as far as row 14.
        QTest::newRow("offset and count") << "SELECT seq AS a FROM seq_1_to_5000000 LIMIT 2, 5000" << -1 << false;
        QTest::newRow("count and offset") << "SELECT seq AS a FROM seq_1_to_5000000 LIMIT 5 OFFSET 9" << 5 << false;
        // The number is not in the text, only the name of a parameter, which the test sets to
        // 5000.
        QTest::newRow("bound limit") << "SELECT seq AS a FROM seq_1_to_5000000 LIMIT :n" << -1 << false;
        QTest::newRow("fetch") << "SELECT seq AS a FROM seq_1_to_5000000 ORDER BY seq FETCH FIRST 500 ROWS ONLY" << -1
                               << false;
    }
    void rowCap()
    {
        QFETCH(QString, query);
        QFETCH(int, rows);
        QFETCH(bool, cut);
        ReportEngine engine;
        engine.setRowLimit(10);
        engine.addParameter("n", "5000");
        const bool ok = engine.runText(
            tpl("<band query=\"q\"><p>行<field column=\"a\"/></p></band>", "<query name=\"q\">" + query + "</query>"));
        QCOMPARE(ok, rows >= 0);
        if (!ok) {
            QVERIFY2(engine.lastErrorMsg().contains("不超过10"), qPrintable(engine.lastErrorMsg()));
            return;
        }
        const QString text = engine.output()->plainText();
        // Each printed row has one 行 and the notice has two more, so ten rows that were cut give
        // 12 and ten that were not give 10.
        QCOMPARE(text.count("行"), rows + (cut ? 2 : 0));
        QCOMPARE(text.contains("查询 q 的结果超过10行，报表只含前10行。"), cut);
    }

    // A run is stopped while its query runs: the stop ends it at once, and the statement on the server too.
    void stop()
    {
        ReportEngine engine;
        QSignalSpy finished(&engine, &ReportEngine::finished);
        // Asks the server's process list whether the waiting statement is there. The quote is
        // doubled in this query's own text, so the pattern, which has a single quote, does not
        // match the query that is asking. The number 0-2 also keeps it apart from the statement in
        // timeLimit().
        const auto running = [] {
            QSqlQuery q(QSqlDatabase::database());
            return q.exec("SELECT COUNT(*) FROM information_schema.processlist WHERE `info` LIKE "
                          "'%MASTER_GTID_WAIT(''0-2-%'")
                && q.next() && q.value(0).toInt() > 0;
        };
        engine.startText(tpl("<field query=\"q\" column=\"a\"/>",
            "<query name=\"q\">SELECT MASTER_GTID_WAIT('0-2-999999', 25) AS a</query>"));
        QVERIFY(engine.isRunning());
        // startText() returns while the query is still to come, so the test waits until the server
        // shows the statement. A stop before that would not touch a running query.
        QVERIFY(QTest::qWaitFor(running, 60000));
        engine.cancel();
        // The signal must have come by the time cancel() returns, since nothing between the call
        // and this check waits for it.
        QCOMPARE(finished.count(), 1);
        QVERIFY(!engine.isRunning());
        QCOMPARE(engine.lastErrorMsg(), QString("报表已停止"));
        QVERIFY(engine.stopped());
        QVERIFY(!engine.output());
        // The caller is free at once, but the server may need a moment to drop the statement, so
        // this check is repeated until it holds.
        QTRY_VERIFY_WITH_TIMEOUT(!running(), 60000);
        // The dropped run's end says nothing more, and the next run works as before.
        QVERIFY2(engine.runText(tpl("<field query=\"q\" column=\"a\"/>", "<query name=\"q\">SELECT 7 AS a</query>")),
            qPrintable(engine.lastErrorMsg()));
        QCOMPARE(engine.output()->plainText().trimmed(), QString("7"));
        // One signal for the stopped run and one for the run after it. A late signal from the
        // dropped run would make it three.
        QCOMPARE(finished.count(), 2);
    }

    // Values wider than the cut are cut, and the report says so: its text stays small. The values are just
    // over the cut, so that the cut and not the server's time limit is what the test meets.
    void wideValue_data()
    {
        // The rows column counts the wide rows; the query adds one more with "short". The note is
        // the sentence the report must carry, and it differs for bytes shown as text.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("note");
        const QString cut = "查询 q 的结果太大，已被截断";
        QTest::newRow("one value") << "REPEAT('x', 16000000)" << 1 << cut;
        QTest::newRow("forty rows") << "REPEAT('x', 30000)" << 40 << cut;
        QTest::newRow("bytes shown as text")
            << "CAST(REPEAT('x', 30000) AS BINARY)" << 1 << "报表中超过20000字节的数据只列出了前20000字节。";
    }
    void wideValue()
    {
        QFETCH(QString, value);
        QFETCH(int, rows);
        QFETCH(QString, note);
        ReportEngine engine;
        QVERIFY2(engine.runText(tpl("<band query=\"q\"><p><field column=\"a\"/></p></band>",
                     QString("<query name=\"q\">SELECT %1 AS a FROM seq_1_to_%2 UNION ALL SELECT 'short'</query>")
                         .arg(value)
                         .arg(rows))),
            qPrintable(engine.lastErrorMsg()));
        const QString shown = engine.output()->plainText();
        // The whole text may hold one full-length cut value per wide row, plus 1000 characters for
        // the notice and the short row.
        QVERIFY2(shown.size() < rows * ReportFetch::MaxValueChars + 1000, qPrintable(QString::number(shown.size())));
        // count() also counts overlapping matches, so a run of exactly the maximum length gives
        // one and a run one longer would give two. Together with the next check this fixes the
        // length of every cut value.
        QCOMPARE(shown.count(QString(ReportFetch::MaxValueChars, 'x')), rows);
        QCOMPARE(shown.count(QString(ReportFetch::MaxValueChars + 1, 'x')), 0);
        // The short row comes after the wide ones. Finding it shows that a cut shortens a value
        // and does not end the reading of rows.
        QVERIFY(shown.contains("short"));
        QVERIFY2(shown.contains(note), qPrintable(shown.left(300)));
        QVERIFY(engine.output()->pageCount() > 0);
    }

    // What is fetched is bounded, not only what is kept: ten values of 8 MB raise the process's peak memory
    // by far less than their sum, and each is kept cut as before.
    void wideValuesFetchedWithinABound()
    {
        // Reads the process's peak resident memory in kB from Linux's status file; mid(6) skips
        // the label "VmHWM:". It returns -1 when the file or the line cannot be found.
        const auto peakKb = [] {
            QFile status("/proc/self/status");
            if (!status.open(QIODevice::ReadOnly))
                return -1LL;
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    return line.mid(6).trimmed().split(' ').first().toLongLong();
            return -1LL;
        };
        {
            // The peak starts again from what the process holds now.
            QFile clear("/proc/self/clear_refs");
            QVERIFY(clear.open(QIODevice::WriteOnly));
            // Writing 5 to this file makes Linux set the peak back to the present use. Without it
            // an earlier test's higher peak would hide what this fetch adds.
            QCOMPARE(clear.write("5"), 1LL);
        }
        const qint64 before = peakKb();
        QVERIFY(before > 0);
        ReportFetch fetch("quarn", ReportEngine::DefaultRowLimit, ReportEngine::DefaultTimeLimit);
        QVERIFY2(fetch.run({ { "q", "SELECT REPEAT('x', 8 * 1024 * 1024) AS a FROM seq_1_to_10", {}, 1 } }),
            qPrintable(fetch.error()));
        const qint64 grown = peakKb() - before;
        // Ten values of 8 MB are 80 MB in all, while the peak may grow by less than 30 MB. Holding
        // all of them at once would fail here.
        QVERIFY2(grown < 30 * 1024, qPrintable(QString("%1 kB").arg(grown)));
        const ReportFetch::Result result = fetch.results().value("q");
        QVERIFY(result.cut);
        QCOMPARE(result.rows.size(), 10);
        // A cut value ends in an ellipsis after the maximum number of characters, so a reader can
        // see that it goes on.
        for (const QVariantList& row : result.rows)
            QCOMPARE(row.first().toString(), QString(ReportFetch::MaxValueChars, 'x') + "…");
    }

    // The fetch reads each kind of value as the toolkit's driver reads it, so that templates show them as
    // before: its type and its value.
    void fetchReadsValuesAsTheDriverDoes_data()
    {
        // Each row is one SQL expression that yields a single value. The null rows are there
        // because a null carries a type of its own, which has to match as well.
        QTest::addColumn<QString>("expression");
        QTest::newRow("int") << "CAST(-5 AS SIGNED)";
        QTest::newRow("unsigned") << "CAST(5 AS UNSIGNED)";
        QTest::newRow("small int column") << "(SELECT `pri` FROM `user` ORDER BY `id` LIMIT 1)";
        QTest::newRow("decimal") << "CAST(1.25 AS DECIMAL(12,2))";
        QTest::newRow("double") << "CAST(1.5 AS DOUBLE)";
        QTest::newRow("date") << "DATE('2026-03-01')";
        QTest::newRow("datetime") << "TIMESTAMP('2026-03-01 12:34:56')";
        QTest::newRow("datetime with fraction") << "CAST('2026-03-01 12:34:56.5' AS DATETIME(3))";
        QTest::newRow("time") << "TIME('12:34:56')";
        QTest::newRow("text") << "'门窗'";
        QTest::newRow("binary collation") << "_utf8mb4'门' COLLATE utf8mb4_bin";
        QTest::newRow("bytes") << "CAST('ab' AS BINARY)";
        QTest::newRow("hex") << "X'00FF'";
        QTest::newRow("null text") << "CAST(NULL AS CHAR)";
        QTest::newRow("null number") << "CAST(NULL AS SIGNED)";
        QTest::newRow("null date") << "CAST(NULL AS DATE)";
    }
    void fetchReadsValuesAsTheDriverDoes()
    {
        QFETCH(QString, expression);
        const QString sql = QString("SELECT %1 AS a").arg(expression);
        ReportFetch fetch("quarn", ReportEngine::DefaultRowLimit, ReportEngine::DefaultTimeLimit);
        QVERIFY2(fetch.run({ { "q", sql, {}, 1 } }), qPrintable(fetch.error()));
        const ReportFetch::Result result = fetch.results().value("q");
        QCOMPARE(result.columns, QStringList { "a" });
        QCOMPARE(result.rows.size(), 1);
        const QVariant fetched = result.rows.first().first();
        // The same statement runs through Qt's own driver on the same connection, so a difference
        // can come only from how the value is read.
        QSqlQuery q(QSqlDatabase::database("quarn"));
        QVERIFY(q.prepare(sql));
        QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
        const QVariant expected = q.value(0);
        // Types are compared by name first, because two QVariants of different number types can
        // compare equal: an int 5 equals a long long 5.
        QCOMPARE(fetched.metaType().name(), expected.metaType().name());
        QCOMPARE(fetched.isNull(), expected.isNull());
        QCOMPARE(fetched, expected);
    }

    // A stop asked at the start of a phase ends the run as stopped there, with nothing made; the next run
    // works. The stop comes from the run's own thread, as it begins the phase.
    void stopInPhase_data()
    {
        QTest::addColumn<int>("phase");
        QTest::newRow("fetching") << int(ReportEngine::Phase::Fetching);
        QTest::newRow("building") << int(ReportEngine::Phase::Building);
        QTest::newRow("laying out") << int(ReportEngine::Phase::LayingOut);
    }
    void stopInPhase()
    {
        QFETCH(int, phase);
        ReportEngine engine;
        QList<int> seen;
        // The hook is called as each phase begins. It notes the phase and asks for the stop from
        // inside the run when the chosen one is reached.
        engine.setPhaseHook([&](ReportEngine::Phase at) {
            seen << int(at);
            if (int(at) == phase)
                engine.cancel();
        });
        QVERIFY(!engine.runText(tpl("<band query=\"q\"><p><field column=\"a\"/></p></band>",
            "<query name=\"q\">SELECT 'x' AS a FROM seq_1_to_3</query>")));
        // The phase of the stop must be the last one noted: no later phase may begin after it.
        QCOMPARE(seen.last(), phase);
        QVERIFY(engine.stopped());
        QCOMPARE(engine.lastErrorMsg(), QString("报表已停止"));
        QVERIFY(!engine.output());
        // Without taking the hook away the next run would be stopped in the same phase. That run
        // must also clear the stopped state of the one before.
        engine.setPhaseHook({});
        QVERIFY2(engine.runText(tpl("<field query=\"q\" column=\"a\"/>", "<query name=\"q\">SELECT 7 AS a</query>")),
            qPrintable(engine.lastErrorMsg()));
        QVERIFY(!engine.stopped());
        QCOMPARE(engine.output()->plainText().trimmed(), QString("7"));
    }

    // A long report (the row cap's 20,000 rows in a table) goes by without holding the calling thread: its
    // queries, document and pages are made elsewhere, and what the thread does for it comes in short
    // stretches. Measured in the thread's processor time, which a busy machine does not lengthen.
    void longReportLeavesTheCallerFree()
    {
        ReportEngine engine;
        QSignalSpy finished(&engine, &ReportEngine::finished);
        // Made before the run starts, so that it covers the start as well as the wait for the end.
        BusyMeter meter;
        engine.startText(tpl("<table border=\"1\"><band query=\"q\"><tr><td><field column=\"a\"/></td>"
                             "<td><field column=\"b\"/></td></tr></band></table>",
            "<query name=\"q\">SELECT seq AS a, CONCAT('第', seq, '行') AS b FROM seq_1_to_20000</query>"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 240000);
        QVERIFY2(engine.output(), qPrintable(engine.lastErrorMsg()));
        // The last row and the number of pages show that the whole table was laid out; a report
        // cut short would make the timings below meaningless.
        QVERIFY(engine.output()->plainText().contains("第20000行"));
        QVERIFY(engine.output()->pageCount() > 100);
        // A meter that never ticked would report a longest stretch of zero and pass the next check
        // without having measured anything.
        QVERIFY(meter.ticks > 0);
        QVERIFY2(meter.longest < 200, qPrintable(QString::number(meter.longest)));
        QVERIFY2(engine.longestSlice() < 50, qPrintable(QString::number(engine.longestSlice())));
    }

    // Through the templates' account a query reads the business tables, and nothing else.
    void readerAccount_data()
    {
        // An empty shown column means that the server must refuse the query; otherwise it is the
        // whole text of the report.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("shown");
        QTest::newRow("password column") << "SELECT `password` AS a FROM `user`"
                                         << "";
        // The star includes the password column, so the whole query is refused, although the names
        // row below may read another column of the same table.
        QTest::newRow("every column") << "SELECT * FROM `user`"
                                      << "";
        QTest::newRow("server accounts") << "SELECT `User` AS a FROM mysql.user"
                                         << "";
        QTest::newRow("server threads") << "SELECT `NAME` AS a FROM performance_schema.threads"
                                        << "";
        QTest::newRow("names") << "SELECT `username` AS a FROM `user` WHERE `username` = 'tramb'"
                               << "tramb";
        QTest::newRow("orders") << "SELECT `code` AS a FROM `order`"
                                << "读者";
        // An account without further rights sees only its own threads in this list, so none of
        // another user is counted. CURRENT_USER() has the form name@host, and the part before the
        // "@" is compared.
        QTest::newRow("other statements") << "SELECT COUNT(*) AS a FROM information_schema.processlist WHERE `user` "
                                             "!= SUBSTRING_INDEX(CURRENT_USER(), '@', 1)"
                                          << "0";
        // This list shows an account only the tables it may use, so the query is allowed but finds
        // nothing in the server's own database.
        QTest::newRow("other tables") << "SELECT COUNT(*) AS a FROM information_schema.tables WHERE `table_schema` "
                                         "= 'mysql'"
                                      << "0";
    }
    void readerAccount()
    {
        QFETCH(QString, query);
        QFETCH(QString, shown);
        addOrder("读者", "甲");
        ReportEngine engine;
        // Uses the restricted connection opened in initTestCase(). The template below takes its
        // column by position, since the queries do not all give it the name "a".
        engine.setConnectionName("reader");
        const bool ok = engine.runText(
            tpl("<band query=\"q\"><p><field column=\"0\"/></p></band>", "<query name=\"q\">" + query + "</query>"));
        // Success is expected exactly when some text is. A refusal must come from the server's
        // rights, whose message contains "denied", and not from the template check.
        QVERIFY2(ok == !shown.isEmpty(), qPrintable(engine.lastErrorMsg()));
        if (ok)
            QCOMPARE(engine.output()->plainText().trimmed(), shown);
        else
            QVERIFY2(engine.lastErrorMsg().contains("denied"), qPrintable(engine.lastErrorMsg()));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestReportEngine test;
    // qExec() returns 0 when every test passed, so its result serves as the program's exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportengine.moc"
