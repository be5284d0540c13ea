#include "printtest.h"
#include "programdir.h"
#include "reportengine.h"
#include "reportmodel.h"
#include "reportstore.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStandardItemModel>

using namespace PrintTest;

namespace {
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

QStringList pdfPages(const QByteArray& pdf)
{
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
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        reports = ReportStore::reportsDir();
        QVERIFY(QFile::exists(reports + "/std.xml"));
        // The report window's own connection, as it opens it from the settings.
        QSqlDatabase quarn = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "quarn");
        QVERIFY(quarn.open());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init() { clearAll(); }

    // The seed rows of the shipped database are the shipped files.
    void shippedTemplates()
    {
        QCOMPARE(ReportModel::reportNames(), (QStringList { "std", "label" }));
        QCOMPARE(ReportModel("std").tpl_content, readAll(reports + "/std.xml"));
        QCOMPARE(ReportModel("label").tpl_content, readAll(reports + "/label.xml"));
        for (const QString name : { "std.xml", "label.xml" })
            QVERIFY2(ReportEngine::checkTemplate(readAll(reports + "/" + name)).isEmpty(),
                qPrintable(ReportEngine::checkTemplate(readAll(reports + "/" + name)).join('\n')));
    }

    void record()
    {
        ReportModel a;
        a.report_name = "甲";
        a.tpl_content = "<report/>";
        QVERIFY(a.save());
        QVERIFY(a.id > 0);
        a.tpl_content = "<report>2</report>";
        QVERIFY(a.save());
        QCOMPARE(ReportModel(a.id).tpl_content, QString("<report>2</report>"));
        QCOMPARE(ReportModel("甲").id, a.id);
        QCOMPARE(ReportModel("乙").id, -1);
        QVERIFY(ReportModel("乙").report_name.isEmpty());
        QVERIFY(ReportModel::reportNames().contains("甲"));
        // One row per name, compared as the database compares names.
        ReportModel same;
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
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "abc"
                               << "abc.xml";
        QTest::newRow("suffix") << "abc.xml"
                                << "abc.xml";
        QTest::newRow("upper suffix") << "abc.XML"
                                      << "abc.XML.xml";
        QTest::newRow("dot") << "a.b"
                             << "a.b.xml";
        QTest::newRow("chinese") << "送货单 2"
                                 << "送货单 2.xml";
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
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        const QString path = ReportStore::reportFilePath(name);
        QCOMPARE(path, file.isEmpty() ? QString() : reports + "/" + file);
        QCOMPARE(ReportStore::nameError(name).isEmpty(), !file.isEmpty());
        if (!file.isEmpty())
            QVERIFY(ReportStore::insideReports(path));
    }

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
        QCOMPARE(readAll(reports + "/新单.xml"), readAll(reports + "/std.xml"));
        QCOMPARE(ReportStore::add("../evil", reports + "/std.xml"), ReportStore::BadName);
        QVERIFY(!QFile::exists(programDir() + "/evil.xml"));
        // An imported file from anywhere.
        QTemporaryDir outside;
        writeFile(outside.filePath("外部.xml"), tpl("<p>外部</p>"));
        QCOMPARE(ReportStore::add("外部", outside.filePath("外部.xml")), ReportStore::Ok);
        QCOMPARE(readAll(reports + "/外部.xml"), tpl("<p>外部</p>"));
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
        QCOMPARE(ReportStore::remove(id), ReportStore::NoRow);
        QVERIFY(QDir(reports).entryList(QDir::Hidden | QDir::Files).filter(".deleting").isEmpty());
    }

    void uploadDownload()
    {
        int id = -1;
        QCOMPARE(ReportStore::add("传输", reports + "/std.xml", &id), ReportStore::Ok);
        writeFile(reports + "/传输.xml", tpl("<p>本地</p>"));
        QCOMPARE(ReportStore::upload("传输"), ReportStore::Ok);
        QCOMPARE(ReportModel(id).tpl_content, tpl("<p>本地</p>"));
        // The table's text replaces the file only when asked to overwrite.
        TestSupport::exec(QString("UPDATE `report` SET `tpl_content` = 'server' WHERE `id` = %1").arg(id));
        QCOMPARE(ReportStore::download("传输", false), ReportStore::Ok);
        QCOMPARE(readAll(reports + "/传输.xml"), tpl("<p>本地</p>"));
        QCOMPARE(ReportStore::download("传输", true), ReportStore::Ok);
        QCOMPARE(readAll(reports + "/传输.xml"), QString("server"));
        // A missing file comes from the table.
        QFile::remove(reports + "/传输.xml");
        QCOMPARE(ReportStore::download("传输", false), ReportStore::Ok);
        QCOMPARE(readAll(reports + "/传输.xml"), QString("server"));
        // Empty or missing local files are not uploaded; a name without a row is said.
        writeFile(reports + "/传输.xml", "");
        QCOMPARE(ReportStore::upload("传输"), ReportStore::EmptyFile);
        QCOMPARE(ReportModel(id).tpl_content, QString("server"));
        QFile::remove(reports + "/传输.xml");
        QCOMPARE(ReportStore::upload("传输"), ReportStore::NoFile);
        QCOMPARE(ReportStore::download("没有", true), ReportStore::NoRow);
        QVERIFY(!QFile::exists(reports + "/没有.xml"));
        QVERIFY(ReportStore::remove(id) == ReportStore::Ok);
    }

    // The standard template with the order list's parameters and models: preview pages, PDF and HTML.
    void standardTemplate()
    {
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
        QVERIFY(text.contains("合计金额: 1254.50"));
        QCOMPARE(text.count("订单号: A-1"), 1);
        QCOMPARE(text.count("订单号: B-2"), 1);

        const QStringList pages = pdfPages(out->toPdf());
        QCOMPARE(pages.size(), out->pageCount());
        QVERIFY2(pages.first().contains("订单确认单"), qPrintable(pages.first()));
        QVERIFY2(pages.first().contains("本厂"), qPrintable(pages.first()));
        QVERIFY(pages.first().contains(QString("第1")));
        QVERIFY(pages.first().contains(QString("共%1").arg(pages.size())));
        QVERIFY(pages.last().contains(QString("第%1").arg(pages.size())));
        QVERIFY(pages.join("").contains("订单号:B"));
        QVERIFY(pages.last().contains("1254.50"));

        const QString html = out->toHtml();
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
        const QString path
            = QDir::temp().filePath(QString("quarn_report_%1.pdf").arg(QCoreApplication::applicationPid()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(engine.output()->toPdf());
        file.close();
        QProcess reader;
        reader.start("pdftotext", { "-enc", "UTF-8", path, "-" });
        QVERIFY(reader.waitForFinished(60000));
        QFile::remove(path);
        // Where a reader puts blanks between the fields is its own guess from the glyphs' places.
        const QString text = QString::fromUtf8(reader.readAllStandardOutput()).remove(QRegularExpression("\\s"));
        QVERIFY2(text.contains("ORD0001长安门业门框1500x1200(2)车0123456789"), qPrintable(text));
    }

    // Lists expand to bound values; whatever a parameter holds is a value, never statement text.
    void parameters_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("three") << "1,2,3" << QStringList { "A", "B", "C" };
        QTest::newRow("one") << "2" << QStringList { "B" };
        QTest::newRow("empty") << "" << QStringList();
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
        for (int i = 0; i < 3; ++i)
            mapped.replace(QString::number(i + 1), QString::number(made.at(i)));
        ReportEngine engine;
        engine.addParameter("ids", "999999");
        engine.addParameter("ids", mapped);
        QVERIFY2(engine.runText(tpl("<band query=\"o\"><p><field column=\"code\"/></p></band>",
                     "<query name=\"o\">SELECT `code` FROM `order` WHERE `id` IN (:ids[]) ORDER BY `id`</query>")),
            qPrintable(engine.lastErrorMsg()));
        const QString text = engine.output()->plainText().trimmed();
        QCOMPARE(text.isEmpty() ? QStringList() : text.split('\n'), codes);
        QVERIFY(countRows("report") >= 2);
    }

    void refusedTemplates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("delete") << tpl("<band query=\"q\"/>", "<query name=\"q\">DELETE FROM `report`</query>")
                                << "SELECT";
        QTest::newRow("stacked") << tpl(
            "<band query=\"q\"/>", "<query name=\"q\">SELECT 1; DELETE FROM `report`</query>")
                                 << "注释";
        QTest::newRow("outfile") << tpl(
            "<band query=\"q\"/>", "<query name=\"q\">SELECT `id` FROM `report` INTO OUTFILE \"/tmp/x\"</query>")
                                 << "INTO";
        QTest::newRow("lock") << tpl(
            "<band query=\"q\"/>", "<query name=\"q\">SELECT `id` FROM `report` FOR UPDATE</query>")
                              << "UPDATE";
        QTest::newRow("bad xml") << "<report><body><p></body></report>"
                                 << "第1行";
        QTest::newRow("script tag") << tpl("\n<script>x</script>") << "第4行";
        QTest::newRow("event attribute") << tpl("<p onclick=\"x\">a</p>") << "onclick";
        QTest::newRow("nested band") << tpl("<band model=\"m\"><band model=\"m\"/></band>") << "嵌套";
        QTest::newRow("unknown query") << tpl("<band query=\"nope\"/>") << "nope";
        QTest::newRow("column outside") << tpl("<field column=\"a\"/>") << "数据带";
        QTest::newRow("page in body") << tpl("<field special=\"page\"/>") << "页眉";
    }
    void refusedTemplates()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QStandardItemModel m;
        ReportEngine engine;
        engine.addItemModel(&m, "m");
        QVERIFY(!engine.runText(text));
        QVERIFY(engine.hasError());
        QVERIFY2(engine.lastErrorMsg().contains(error), qPrintable(engine.lastErrorMsg()));
        QVERIFY(!engine.output());
        QVERIFY(!ReportEngine::checkTemplate(text).isEmpty());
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
        pic->setData(png, Qt::DisplayRole);
        items.appendRow({ new QStandardItem("<门>"), pic, new QStandardItem("<table><tr><td>片段</td></tr></table>") });
        ReportEngine engine;
        engine.addItemModel(&items, "allItemModel");
        QVERIFY2(engine.runText(tpl("<band model=\"allItemModel\"><p><field column=\"0\"/><field column=\"1\" "
                                    "picture=\"true\" width=\"40\"/></p><field column=\"2\" html=\"true\"/></band>")),
            qPrintable(engine.lastErrorMsg()));
        const QString html = engine.output()->toHtml();
        QVERIFY(html.contains("&lt;门&gt;"));
        QVERIFY(html.contains("<img src=\"data:image/png;base64,"));
        QVERIFY(html.contains("<td>片段</td>"));
        QVERIFY(engine.output()->plainText().contains("片段"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestReportEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportengine.moc"
