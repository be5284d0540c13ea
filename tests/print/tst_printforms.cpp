#include "globalparam.h"
#include "htmlfill.h"
#include "localsetting.h"
#include "printforms.h"
#include "printtest.h"
#include "systemparam.h"
#include "usermodel.h"

using namespace PrintTest;

class TestPrintForms : public QObject {
    Q_OBJECT
    EntryLines lines;

    static int count(const QString& text, const QString& what) { return int(text.count(what)); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        OrderLineService::install(&lines);
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        clearAll();
        LocalSetting::setWorkTagBreakRow(0);
        g_output_border_tag_on = false;
        g_order_confirm_pic_column = 0;
    }

    void fillIsOnePass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("value holding a later placeholder") << "$a-b and $c"
                                                           << "$c and C";
        QTest::newRow("longest known name") << "$m-1-x2|$m-1-2|$m-1-9"
                                            << "X2|two|$m-1-9";
        QTest::newRow("unknown stays, text around") << "[$unknown-name] $c."
                                                    << "[$unknown-name] C.";
        QTest::newRow("name followed by a dash word") << "$c-d"
                                                      << "C-d";
    }
    void fillIsOnePass()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const HtmlFill::Values values { { "$a-b", "$c" }, { "$c", "C" }, { "$m-1-x2", "X2" }, { "$m-1-2", "two" } };
        QCOMPARE(HtmlFill::fill(text, values), expected);
    }

    void numbersAndTelephones_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank") << "123 456"
                               << "123<br />456";
        QTest::newRow("run of blanks") << "123   456"
                                       << "123<br />456";
        QTest::newRow("comma") << "123,456"
                               << "123<br />456";
        QTest::newRow("comma and blank") << "123, 456"
                                         << "123<br /><br />456";
        QTest::newRow("leading blank") << " 123"
                                       << "<br />123";
        QTest::newRow("markup escaped before the split") << "<b>1</b> 2"
                                                         << "&lt;b&gt;1&lt;/b&gt;<br />2";
    }
    void numbersAndTelephones()
    {
        QFETCH(QString, phone);
        QFETCH(QString, expected);
        QCOMPARE(HtmlFill::phoneLines(phone), expected);
        QCOMPARE(HtmlFill::money(1500000), QString("1500000.00"));
        QCOMPARE(HtmlFill::money(-20), QString("-20.00"));
        QCOMPARE(HtmlFill::plain(2.5), QString("2.5"));
        QCOMPARE(HtmlFill::plain(1234567), QString("1234567"));
    }

    void templateChoice_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("hor");
        QTest::addColumn<QString>("ver");
        QTest::addColumn<QString>("addup");
        QTest::addColumn<QString>("file");
        QTest::newRow("work form, nothing stored") << 4 << ""
                                                   << ""
                                                   << ""
                                                   << "work_form.html";
        QTest::newRow("work form, horizontal") << 4 << "true"
                                               << "false"
                                               << "false"
                                               << "work_form_hor.html";
        QTest::newRow("work form, add-up wins") << 4 << "true"
                                                << "false"
                                                << "true"
                                                << "work_form_addup.html";
        QTest::newRow("work form, vertical off alone") << 4 << "false"
                                                       << "false"
                                                       << "false"
                                                       << "work_form.html";
        QTest::newRow("delivery note") << 7 << "true"
                                       << "true"
                                       << "false"
                                       << "deliver_goods.html";
        QTest::newRow("delivery note, add-up") << 7 << "false"
                                               << "false"
                                               << "true"
                                               << "deliver_goods_addup.html";
        QTest::newRow("glass") << 10 << ""
                               << ""
                               << ""
                               << "glass.html";
        QTest::newRow("no form") << 0 << ""
                                 << ""
                                 << ""
                                 << "default.html";
        QTest::newRow("outside the types") << 12 << ""
                                           << ""
                                           << ""
                                           << "default.html";
    }
    void templateChoice()
    {
        QFETCH(int, type);
        QFETCH(QString, hor);
        QFETCH(QString, ver);
        QFETCH(QString, addup);
        QFETCH(QString, file);
        if (!hor.isEmpty())
            TestSupport::storeParameter("work_form_hor", hor);
        if (!ver.isEmpty())
            TestSupport::storeParameter("work_form_ver", ver);
        if (!addup.isEmpty())
            TestSupport::storeParameter("work_form_addup", addup);
        QCOMPARE(PrintForms::templateFileName(type), file);
        QString text;
        QVERIFY2(PrintForms::readDesign(file, text), qPrintable(file));
    }

    // Page breaks on and auto grouping on: names A, A, B, B, A.
    void workFormHeadersAndBreaks_data()
    {
        QTest::addColumn<bool>("pageBreak");
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("expected"); // H: header, |: page break, the item name after each
        QTest::newRow("breaks and grouping") << true << true << "HA A |HB B |HA";
        QTest::newRow("breaks, no grouping") << true << false << "HA |HA |HB |HB |HA";
        QTest::newRow("no breaks, grouping") << false << true << "HA A B B A";
        QTest::newRow("no breaks, no grouping") << false << false << "HA A B B A";
    }
    void workFormHeadersAndBreaks()
    {
        QFETCH(bool, pageBreak);
        QFETCH(bool, group);
        QFETCH(QString, expected);
        TestSupport::storeParameter("work_form_page_break", pageBreak ? "true" : "false");
        TestSupport::storeParameter("work_form_auto_group", group ? "true" : "false");
        writeDesign("work_form_unit.html", "[$order-item-list]");
        writeDesign("order_item_unit.html", "$work-form-top$product-name ");
        writeDesign("work_form_top.html", "H");
        addCustomer("甲", "1");
        const int order = addOrder("D1", "甲");
        for (const char* name : { "A", "A", "B", "B", "A" })
            addLine(order, name);
        PrintForms forms;
        forms.orderIds = { order };
        QString html = "$work-form-list";
        forms.fillTemplate(PrintForms::WorkForm, html);
        QVERIFY(forms.errors().isEmpty());
        html.replace(HtmlFill::pageBreak(), "|");
        QCOMPARE(html, "[" + expected + " ]");
    }

    void workFormValues()
    {
        TestSupport::storeParameter("work_form_show_address", "true");
        TestSupport::storeParameter("mark_on", "true");
        writeDesign("work_form_unit.html", "<u>$customer-name|$cus-addr|$order-note|$username</u>$order-item-list");
        writeDesign("order_item_unit.html", "$work-form-top<i>$product-name|$product-desc</i>");
        writeDesign("work_form_top.html", "<h>$pdt-count|$manufacturer|$product-code</h>");
        addCustomer("<b>甲</b>", "1 2", "", "品牌&");
        const int order = addOrder("D1", "<b>甲</b>", 0, 0, 0, "记得 $username <script>x</script>");
        addLine(order, "门1");
        const int second = addLine(order, "<门2>", "C&2");
        addLine(order, "门3");
        PrintForms forms;
        forms.orderIds = { order };
        forms.orderItemIds = { second };
        QString html = "$work-form-list";
        forms.fillTemplate(PrintForms::WorkForm, html);
        QCOMPARE(html,
            QString("<u>&lt;b&gt;甲&lt;/b&gt;|长安路1号(1 2)|记得 $username &lt;script&gt;x&lt;/script&gt;|%1</u>"
                    "<h>3(2)|品牌&amp;|C&amp;2</h><i>&lt;门2&gt;|&lt;门2&gt; 描述</i>")
                .arg(UserModel::currentUser()->username.toHtmlEscaped()));
    }

    void workTagsPaging_data()
    {
        QTest::addColumn<int>("breakRow");
        QTest::addColumn<int>("labels");
        QTest::addColumn<QString>("expected"); // labels between breaks
        QTest::newRow("39 labels end with a break") << 0 << 39 << "39|";
        QTest::newRow("40 labels") << 0 << 40 << "39|1";
        QTest::newRow("two rows a page") << 2 << 13 << "6|6|1";
        QTest::newRow("negative: no break") << -1 << 40 << "40";
    }
    void workTagsPaging()
    {
        QFETCH(int, breakRow);
        QFETCH(int, labels);
        QFETCH(QString, expected);
        LocalSetting::setWorkTagBreakRow(breakRow);
        writeDesign("work_tag_unit.html", "L");
        addCustomer("甲", "1");
        const int order = addOrder("D1", "甲");
        const int line = addLine(order, "门");
        addRow(line, "板", "100", labels - 1);
        addRow(line, "无面积", "10", 5, 0);
        addRow(line, "零件", "10", 0);
        PrintForms forms;
        forms.orderIds = { order };
        QString html = "<fieldset>$tag-units</fieldset>";
        forms.fillTemplate(PrintForms::WorkTag, html);
        html.remove("<fieldset>").remove("</fieldset>");
        html.replace(HtmlFill::tagPageBreak().remove("</fieldset>").remove("<fieldset>"), "|");
        QStringList runs;
        for (const QString& run : html.split('|'))
            runs << (run.isEmpty() ? QString() : QString::number(run.count('L')));
        QCOMPARE(runs.join('|'), expected);
    }

    void workTagValues()
    {
        g_output_border_tag_on = true;
        writeDesign("work_tag_unit.html", "[$customer-name|$out-item-name|$out-item-size|$out-item-note]");
        addCustomer("客户名称二十个字客户名称二十个字客户名称", "1");
        const int order = addOrder("D1", "客户名称二十个字客户名称二十个字客户名称");
        const int line = addLine(order, "门");
        addRow(line, "<板>", "1 00", 1, 0, "$order-code");
        PrintForms forms;
        forms.orderIds = { order };
        QString html = "$tag-units";
        forms.fillTemplate(PrintForms::WorkTag, html);
        QCOMPARE(html, QString("[客户名称二十个字客户名称二|&lt;板&gt;|100*1|$order-code]"));
    }

    void addupContinuations_data()
    {
        QTest::addColumn<QList<int>>("rowCounts");
        QTest::addColumn<QString>("expected"); // per cell: the first and last row shown, "-" empty, | page
        QTest::newRow("eleven rows fit") << QList<int> { 11 } << "1-11 - - -";
        QTest::newRow("twelve rows continue") << QList<int> { 12, 1 } << "1-11 12-12 1-1 -";
        QTest::newRow("twenty-three rows: three cells") << QList<int> { 23 } << "1-11 12-22 23-23 -";
        QTest::newRow("continuation on the next page")
            << QList<int> { 1, 1, 1, 12, 2 } << "1-1 1-1 1-1 1-11|12-12 1-2 - -";
        QTest::newRow("five lines") << QList<int> { 1, 1, 1, 1, 1 } << "1-1 1-1 1-1 1-1|1-1 - - -";
        QTest::newRow("no lines") << QList<int> {} << "- - - -";
    }
    void addupContinuations()
    {
        QFETCH(QList<int>, rowCounts);
        QFETCH(QString, expected);
        TestSupport::storeParameter("work_form_ver", "false");
        TestSupport::storeParameter("work_form_addup", "true");
        QString unit = "P";
        for (int c = 1; c <= 4; ++c) {
            unit += QString(" <$code-%1>").arg(c);
            for (const char* s : { "1", "2", "3", "4", "5", "6", "7", "8", "9", "x1", "x2" })
                unit += QString("$m-%1-%2").arg(c).arg(s);
        }
        writeDesign("work_form_addup2.html", unit);
        addCustomer("甲", "1");
        const int order = addOrder("D1", "甲");
        for (int n : rowCounts) {
            const int line = addLine(order, "门");
            for (int r = 1; r <= n; ++r)
                addRow(line, QString("r%1.").arg(r), "10", 1);
            addRow(line, "玻璃", "10", 1);
        }
        PrintForms forms;
        forms.orderIds = { order };
        QString html = "ignored";
        forms.fillTemplate(PrintForms::WorkForm, html);
        QStringList pages;
        for (const QString& page : html.split(HtmlFill::pageBreak())) {
            QStringList cells;
            for (const QString& cell : page.split(" <").mid(1)) {
                const QStringList rows = cell.split("r", Qt::SkipEmptyParts).mid(1);
                if (rows.isEmpty()) {
                    cells << "-";
                    continue;
                }
                cells << rows.first().section('.', 0, 0) + "-" + rows.last().section('.', 0, 0);
            }
            pages << cells.join(' ');
        }
        QCOMPARE(pages.join('|'), expected);
        // Every row of every line is on the page once.
        int total = 0;
        for (int n : rowCounts)
            total += n;
        QCOMPARE(int(html.count(QRegularExpression("r\\d+\\."))), total);
    }

    void confirmationPages()
    {
        g_order_confirm_pic_column = 0;
        TestSupport::storeParameter("mark_on", "true");
        TestSupport::storeParameter("order_confirm_note", "<i>注意</i>$bankcards$customer-name");
        insert("INSERT INTO `manufacturer` (`name`, `tel`) VALUES ('本厂', '0571')", {});
        insert("INSERT INTO `bank_card` (`bank_name`, `card_num`, `card_user`) VALUES ('银行', '62<2>', '张')", {});
        addCustomer("甲", "1", "", "甲牌");
        addCustomer("乙", "2");
        const int a = addOrder("D1", "甲", 1500000, 30, 10, "$username");
        const int b = addOrder("D2", "乙", 100, 30, 10);
        addLine(a, "<门>", "C", 1500000);
        PrintForms forms;
        forms.orderIds = { a, b };
        QString html = "<p>$company-name|$manufacturer|$company-tel|$total-money-sum|$total-money-want|"
                       "$order-note|$order-ext-note|$ext-cost</p>$products$page-break";
        forms.fillTemplate(PrintForms::OrderConfirmForm, html);
        const QStringList pages = html.split(HtmlFill::pageBreak());
        QCOMPARE(pages.size(), 2);
        QVERIFY2(
            pages.at(0).startsWith("<p>甲牌|甲牌|0571|1500000.00|1499960.00|$username|<i>注意</i><table><tr>"
                                   "<td>银行:</td><td>62&lt;2&gt;</td><td>张</td></tr></table>$customer-name|0.00</p>"),
            qPrintable(pages.at(0)));
        QVERIFY(pages.at(0).contains("<td>&lt;门&gt;</td>"));
        QVERIFY2(pages.at(0).contains("<td>1500000.00</td>"), qPrintable(pages.at(0)));
        QVERIFY(!pages.at(0).contains("e+"));
        QVERIFY2(pages.at(1).startsWith("<p>本厂|本厂|0571|100.00|60.00|"), qPrintable(pages.at(1)));
        QVERIFY(!pages.at(1).contains("$page-break"));

        forms.orderIds.clear();
        html = "$customer-name";
        forms.fillTemplate(PrintForms::OrderConfirmForm, html);
        QCOMPARE(html, QString());
    }

    void deliveryNoteAddup()
    {
        TestSupport::storeParameter("work_form_addup", "true");
        addCustomer("甲", "1");
        const int a = addOrder("A1", "甲", 100, 30, 10);
        const int b = addOrder("B1", "乙", 50, 50, 0);
        addLine(a, "门a");
        addLine(b, "门b");
        PrintForms forms;
        forms.orderIds = { a, b };
        QString html = "$customer-name|$total-money-sum|$total-money-cut|$total-money-get|$total-money-want|$order-code"
                       "$products";
        forms.fillTemplate(PrintForms::DeliverGoods, html);
        QVERIFY2(
            html.startsWith("甲|150.00|10.00|80.00|60.00|$order-code<tr><td>A1</td><td>门a</td>"), qPrintable(html));
        QVERIFY(html.indexOf("<td>A1</td>") < html.indexOf("<td>B1</td>"));

        forms.orderIds.clear();
        html = "$customer-name";
        forms.fillTemplate(PrintForms::DeliverGoods, html);
        QCOMPARE(html, QString("$customer-name"));
    }

    void glassAndHorizontal()
    {
        addCustomer("甲", "1");
        const int order = addOrder("D1", "甲");
        const int line = addLine(order, "门<1>");
        addDoor(line, "红");
        addRow(line, "玻璃", "500*600", 2, 0.3, "钢化");
        addRow(line, "玻璃2", "400*600", 1, 0.24);
        addRow(line, "框", "2100", 2);
        PrintForms forms;
        forms.orderIds = { order };
        QString html = "$glass";
        forms.fillTemplate(PrintForms::Glass, html);
        QCOMPARE(int(html.count("<tr>")), 2);
        QVERIFY(html.contains("<td>门&lt;1&gt;</td>"));
        TestSupport::storeParameter("work_form_hor", "true");
        html = "$pdt-rows";
        forms.fillTemplate(PrintForms::WorkForm, html);
        QCOMPARE(int(html.count("<tr>")), 1);
        QVERIFY(html.contains("<td>红</td>"));
    }

    void missingUnitTemplateNamed()
    {
        QFile::remove(PrintForms::designDir() + "/work_tag_unit.html");
        PrintForms forms;
        QString html = "$tag-units";
        forms.fillTemplate(PrintForms::WorkTag, html);
        QCOMPARE(html, QString("$tag-units"));
        QCOMPARE(forms.errors().size(), 1);
        QVERIFY(forms.errors().first().contains("work_tag_unit.html"));
        QVERIFY(!QFile::exists(PrintForms::designDir() + "/work_tag_unit.html"));
        writeDesign("work_tag_unit.html", "L");
    }
};

QTEST_MAIN(TestPrintForms)
#include "tst_printforms.moc"
