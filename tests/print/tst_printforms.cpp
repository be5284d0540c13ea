/*
 * Fills print form templates for orders made in a test database and compares the resulting HTML,
 * from the small text helpers of HtmlFill up to whole shipped pages. A typical test stores
 * parameters, writes tiny unit designs, adds customers, orders and lines, sets the ids on a
 * PrintForms and calls fillTemplate, which rewrites the given text in place. Designs are reduced
 * to a few letters so that headers, labels and page breaks can be counted. The database, the
 * design folder, the local settings and two globals are shared by the tests, so each one sets what
 * it depends on before it fills.
 */
#include "globalparam.h"
#include "htmlfill.h"
#include "localsetting.h"
#include "orderitemservice.h"
#include "printforms.h"
#include "printtest.h"
#include "systemparam.h"
#include "usermodel.h"

using namespace PrintTest;

namespace {
// The page without the frames that name the line of each part of it; lines gets the lines they name, in order.
QString withoutLineFrames(QString html, QList<int>* lines = nullptr)
{
    // A frame is a span inside running text or a div round a block; the second group captures the
    // line id.
    static const QRegularExpression frame("<(span|div) data-line=\"(\\d+)\">");
    // The ids are collected before the frames are removed below. Without a list to fill, the loop
    // ends at once.
    for (QRegularExpressionMatchIterator it = frame.globalMatch(html); lines && it.hasNext();)
        *lines << it.next().captured(2).toInt();
    // Closing tags carry no line id, so all closing span and div tags go, not just those of the
    // frames. A design compared through this function must therefore hold no span or div of its
    // own.
    return html.remove(frame).remove("</span>").remove("</div>");
}
}

class TestPrintForms : public QObject {
    Q_OBJECT
    EntryLines lines;

    static int count(const QString& text, const QString& what) { return int(text.count(what)); }
    static qlonglong questions()
    {
        // Reads the statement counter of this database session, so it sees only what runs on the
        // same connection. The reading is a statement itself: the difference of two readings is
        // the statements between them plus one, the same surplus in every measurement.
        return scalar(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS WHERE "
                                     "VARIABLE_NAME = 'QUESTIONS'"))
            .toLongLong();
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        // The installed object is a member of the test class and so lives through all tests.
        OrderItemService::install(&lines);
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        // Runs before every test and before every data row, so a row never sees the orders of the
        // row before it.
        clearAll();
        // These settings and globals live outside the tables and would carry over from one test to
        // the next. A break row of 0 selects the standard sheet: 39 work tags or 8 product tags,
        // as the paging tests show.
        LocalSetting::setWorkTagBreakRow(0);
        LocalSetting::setPdtTagBreakRow(0);
        g_output_border_tag_on = false;
        g_order_confirm_pic_column = 0;
    }

    void fillIsOnePass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The value of $a-b is the text "$c". It must stay as it is, although $c is a known name,
        // because filled text is not searched again.
        QTest::newRow("value holding a later placeholder") << "$a-b and $c"
                                                           << "$c and C";
        // All of $m-1-x2 is taken as one name, and $m-1-9, which has no value, stays in the text
        // unchanged.
        QTest::newRow("longest known name") << "$m-1-x2|$m-1-2|$m-1-9"
                                            << "X2|two|$m-1-9";
        QTest::newRow("unknown stays, text around") << "[$unknown-name] $c."
                                                    << "[$unknown-name] C.";
        // No value is known for $c-d, so the shorter known name $c is filled and "-d" stays behind
        // as text.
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
        // A run of blanks makes one break, but a comma and the blank after it make one each, hence
        // two.
        QTest::newRow("comma and blank") << "123, 456"
                                         << "123<br /><br />456";
        // The text is not trimmed: a leading blank already gives a break.
        QTest::newRow("leading blank") << " 123"
                                       << "<br />123";
        // Escaping has to come first. Done after the split, it would turn the inserted breaks into
        // visible text as well.
        QTest::newRow("markup escaped before the split") << "<b>1</b> 2"
                                                         << "&lt;b&gt;1&lt;/b&gt;<br />2";
    }
    void numbersAndTelephones()
    {
        QFETCH(QString, phone);
        QFETCH(QString, expected);
        QCOMPARE(HtmlFill::phoneLines(phone), expected);
        // Default number formatting would turn 1500000 into 1.5e+06, so money needs fixed notation
        // with two decimals.
        QCOMPARE(HtmlFill::money(1500000), QString("1500000.00"));
        QCOMPARE(HtmlFill::money(-20), QString("-20.00"));
        // In floating point this leaves a tiny remainder below zero, about -7e-14, which plain
        // rounding to two decimals would print as "-0.00".
        QCOMPARE(HtmlFill::money(1000.3 - 1000.1 - 0.2), QString("0.00"));
        // plain drops needless decimals, but it too must write seven digits without an exponent.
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
        // An empty hor, ver or addup means that the parameter is not stored at all, which tests
        // the default and not the value "false".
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
        // Switching the vertical layout off is not enough to leave it: with neither of the other
        // two on, the vertical work form is still chosen.
        QTest::newRow("work form, vertical off alone") << 4 << "false"
                                                       << "false"
                                                       << "false"
                                                       << "work_form.html";
        // The delivery note ignores the horizontal and vertical switches but follows the add-up
        // switch, which it shares with the work form.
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
        // 0 and 12 lie on both sides of the known types; each falls back to the default page.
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
        // The chosen name must also be readable as a design, so a name without its template fails
        // here.
        QVERIFY2(PrintForms::readDesign(file, text), qPrintable(file));
    }

    // Page breaks on and auto grouping on: names A, A, B, B, A.
    void workFormHeadersAndBreaks_data()
    {
        QTest::addColumn<bool>("pageBreak");
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("expected"); // H: header, |: page break, the item name after each
        // With both on, neighbours of the same name share one header and one page: A A, then B B.
        // The last A stands apart from the first two, so it gets a page and a header of its own.
        QTest::newRow("breaks and grouping") << true << true << "HA A |HB B |HA";
        // Without grouping each line starts a page, even beside a line of the same name.
        QTest::newRow("breaks, no grouping") << true << false << "HA |HA |HB |HB |HA";
        // Without page breaks there is one header at the very start, and grouping changes nothing.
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
        // The brackets show how often the unit of an order is used: one pair means one unit for
        // the whole order, however many pages it runs over.
        writeDesign("work_form_unit.html", "[$order-item-list]");
        // The blank after the name separates the items and is part of the expected text; the
        // number of items is worked out from it.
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
        // Page breaks are marked before the frames go, since withoutLineFrames would also strip
        // closing tags inside a break.
        html.replace(HtmlFill::pageBreak(), "|");
        // Each line's part names its line.
        QList<int> named;
        html = withoutLineFrames(html, &named);
        // Blanks separate the items, so "HA A |HB B |HA" with its four blanks stands for five
        // lines.
        QCOMPARE(int(named.size()), int(expected.count(' ') + 1));
        QCOMPARE(html, "[" + expected + " ]");
    }

    void workFormValues()
    {
        // Makes the customer's address and telephone print together, as "长安路1号(1 2)" in the
        // expected page. The telephone keeps its blank here and is not split into lines.
        TestSupport::storeParameter("work_form_show_address", "true");
        // With this on, the customer's brand takes the place of the manufacturer's name.
        TestSupport::storeParameter("mark_on", "true");
        writeDesign("work_form_unit.html", "<u>$customer-name|$cus-addr|$order-note|$username</u>$order-item-list");
        writeDesign("order_item_unit.html", "$work-form-top<i>$product-name|$product-desc</i>");
        writeDesign("work_form_top.html", "<h>$pdt-count|$manufacturer|$product-code</h>");
        addCustomer("<b>甲</b>", "1 2", "", "品牌&");
        // The note holds a placeholder and markup. The placeholder must come out unfilled and the
        // markup escaped, while the design's own $username is filled.
        const int order = addOrder("D1", "<b>甲</b>", 0, 0, 0, "记得 $username <script>x</script>");
        addLine(order, "门1");
        const int second = addLine(order, "<门2>", "C&2");
        addLine(order, "门3");
        PrintForms forms;
        forms.orderIds = { order };
        // Only the chosen line gets a part on the page, while its header still reads 3(2) on an
        // order of three lines with the second one chosen.
        forms.orderItemIds = { second };
        QString html = "$work-form-list";
        forms.fillTemplate(PrintForms::WorkForm, html);
        QCOMPARE(html,
            QString("<u>&lt;b&gt;甲&lt;/b&gt;|长安路1号(1 2)|记得 $username &lt;script&gt;x&lt;/script&gt;|%1</u>"
                    "<div data-line=\"%2\"><h>3(2)|品牌&amp;|C&amp;2</h><i>&lt;门2&gt;|&lt;门2&gt; 描述</i></div>")
                .arg(UserModel::currentUser()->username.toHtmlEscaped())
                .arg(second));
    }

    void workTagsPaging_data()
    {
        QTest::addColumn<int>("breakRow");
        QTest::addColumn<int>("labels");
        QTest::addColumn<QString>("expected"); // labels between breaks
        // Exactly one full sheet: a break after it would print an empty page.
        QTest::newRow("39 labels fill a sheet, no break after it") << 0 << 39 << "39";
        QTest::newRow("40 labels") << 0 << 40 << "39|1";
        // Two rows hold six labels, so a row holds three, and the 39 of a full sheet are 13 rows.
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
        // This row brings labels - 1 labels, one for each piece. The two rows after it, five
        // pieces with area 0 and a row with quantity 0, must therefore add exactly one between
        // them.
        addRow(line, "板", "100", labels - 1);
        addRow(line, "无面积", "10", 5, 0);
        addRow(line, "零件", "10", 0);
        PrintForms forms;
        forms.orderIds = { order };
        QString html = "<fieldset>$tag-units</fieldset>";
        forms.fillTemplate(PrintForms::WorkTag, html);
        // The page break of the tags can close and reopen the fieldset round them. Removing these
        // tags from the page and from the break alike lets the break still be found.
        html.remove("<fieldset>").remove("</fieldset>");
        html.replace(HtmlFill::tagPageBreak().remove("</fieldset>").remove("<fieldset>"), "|");
        QStringList runs;
        // Counts the labels between breaks by the capital L of the unit design. An empty run stays
        // an empty text, so a needless break after a full sheet shows as "39|" and fails.
        for (const QString& run : html.split('|'))
            runs << (run.isEmpty() ? QString() : QString::number(run.count('L')));
        QCOMPARE(runs.join('|'), expected);
    }

    void workTagValues()
    {
        // The row added below has area 0; the test needs this switch set for it, and init clears
        // it again before the next test.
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
        QList<int> named;
        // The customer's name of 20 characters is cut to 13, the blank inside the size "1 00" is
        // dropped and the quantity is put behind it as *1. The note keeps its $order-code, as it
        // is data and not part of the design.
        QCOMPARE(withoutLineFrames(html, &named), QString("[客户名称二十个字客户名称二|&lt;板&gt;|100*1|$order-code]"));
        QCOMPARE(named, QList<int> { line });
    }

    // The lines of an order whose row is gone still get their tags, with empty order code and customer.
    void workTagsOfAGoneOrder()
    {
        writeDesign("work_tag_unit.html", "[$order-code|$customer-name|$product-code|$out-item-name]");
        addCustomer("甲", "1");
        const int kept = addOrder("K1", "甲");
        const int keptLine = addLine(kept, "门", "P1");
        addRow(keptLine, "板", "100", 1);
        const int gone = addOrder("G1", "甲");
        const int goneLine = addLine(gone, "窗", "P2");
        addRow(goneLine, "框", "200", 2);
        // The order is deleted after its line and rows were added, so these stay in the database
        // without an order.
        TestSupport::exec(QString("DELETE FROM `order` WHERE `id` = %1").arg(gone));
        PrintForms forms;
        forms.orderIds = { gone, kept };
        QString html = "$tag-units";
        forms.fillTemplate(PrintForms::WorkTag, html);
        QList<int> named;
        // Orders keep the sequence in which they were handed over, with the gone one first. Its
        // row has quantity 2, hence two equal tags, and P2 still shows because the product code
        // belongs to the line.
        QCOMPARE(withoutLineFrames(html, &named), QString("[||P2|框][||P2|框][K1|甲|P1|板]"));
        QCOMPARE(named, QList<int>({ goneLine, goneLine, keptLine }));
    }

    void addupContinuations_data()
    {
        QTest::addColumn<QList<int>>("rowCounts");
        QTest::addColumn<QString>("expected"); // per cell: the first and last row shown, "-" empty, | page
        // A page has four cells of eleven rows each. A line with exactly eleven rows needs no
        // second cell.
        QTest::newRow("eleven rows fit") << QList<int> { 11 } << "1-11 - - -";
        // Row 12 moves into the next cell, and the following line starts in the cell after that
        // one; it does not fill up the rest of the continuation.
        QTest::newRow("twelve rows continue") << QList<int> { 12, 1 } << "1-11 12-12 1-1 -";
        QTest::newRow("twenty-three rows: three cells") << QList<int> { 23 } << "1-11 12-22 23-23 -";
        // The line of twelve rows begins in the last cell of the first page, so its twelfth row
        // opens the second page.
        QTest::newRow("continuation on the next page")
            << QList<int> { 1, 1, 1, 12, 2 } << "1-1 1-1 1-1 1-11|12-12 1-2 - -";
        QTest::newRow("five lines") << QList<int> { 1, 1, 1, 1, 1 } << "1-1 1-1 1-1 1-1|1-1 - - -";
        // Without lines one page with four empty cells is still printed.
        QTest::newRow("no lines") << QList<int> {} << "- - - -";
    }
    void addupContinuations()
    {
        QFETCH(QList<int>, rowCounts);
        QFETCH(QString, expected);
        TestSupport::storeParameter("work_form_ver", "false");
        TestSupport::storeParameter("work_form_addup", "true");
        QString unit = "P";
        // Builds a page of four cells, each opened by " <" so that the result can be split there.
        // The eleven row places are named 1 to 9, x1 and x2.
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
            // The dot ends the number in the name, so that r1. cannot be mistaken for the start of
            // r11. or run into the text that follows.
            for (int r = 1; r <= n; ++r)
                addRow(line, QString("r%1.").arg(r), "10", 1);
            // The glass row does not match the r pattern, so it appears neither in the cell ranges
            // nor in the total counted at the end.
            addRow(line, "玻璃", "10", 1);
        }
        PrintForms forms;
        forms.orderIds = { order };
        // This layout builds its pages from work_form_addup2.html alone and replaces whatever text
        // it is given.
        QString html = "ignored";
        forms.fillTemplate(PrintForms::WorkForm, html);
        QStringList pages;
        for (const QString& page : html.split(HtmlFill::pageBreak())) {
            QStringList cells;
            // The first part, before any cell, is the "P" that opens the page, so it is skipped.
            // Within a cell, the next mid(1) drops the code that stands before the first row.
            for (const QString& cell : page.split(" <").mid(1)) {
                const QStringList rows = cell.split("r", Qt::SkipEmptyParts).mid(1);
                if (rows.isEmpty()) {
                    cells << "-";
                    continue;
                }
                // From a row text such as "12.…" only the part before the dot is kept, which gives
                // ranges like 12-22.
                cells << rows.first().section('.', 0, 0) + "-" + rows.last().section('.', 0, 0);
            }
            pages << cells.join(' ');
        }
        QCOMPARE(pages.join('|'), expected);
        // Every row of every line is on the page once.
        int total = 0;
        for (int n : rowCounts)
            total += n;
        // The first and last row of a cell cannot show a row lost or doubled between them; the
        // total count can.
        QCOMPARE(int(html.count(QRegularExpression("r\\d+\\."))), total);
    }

    void confirmationPages()
    {
        g_order_confirm_pic_column = 0;
        TestSupport::storeParameter("mark_on", "true");
        // The note is the firm's own text: its markup is kept and $bankcards is filled with a
        // table, but $customer-name inside it stays as written.
        TestSupport::storeParameter("order_confirm_note", "<i>注意</i>$bankcards$customer-name");
        insert("INSERT INTO `manufacturer` (`name`, `tel`) VALUES ('本厂', '0571')", {});
        insert("INSERT INTO `bank_card` (`bank_name`, `card_num`, `card_user`) VALUES ('银行', '62<2>', '张')", {});
        addCustomer("甲", "1", "", "甲牌");
        addCustomer("乙", "2");
        // The three amounts are the sum, the money received and the reduction. The amount still
        // wanted is 1500000 - 30 - 10 = 1499960.
        const int a = addOrder("D1", "甲", 1500000, 30, 10, "$username");
        const int b = addOrder("D2", "乙", 100, 30, 10);
        addLine(a, "<门>", "C", 1500000);
        PrintForms forms;
        forms.orderIds = { a, b };
        QString html = "<p>$company-name|$manufacturer|$company-tel|$total-money-sum|$total-money-want|"
                       "$order-note|$order-ext-note|$ext-cost</p>$products$page-break";
        forms.fillTemplate(PrintForms::OrderConfirmForm, html);
        const QStringList pages = html.split(HtmlFill::pageBreak());
        // $page-break stands in the page of each order but yields a break only between pages, so
        // two orders give two parts and not three.
        QCOMPARE(pages.size(), 2);
        // The first customer has a brand, and with mark_on it replaces the firm's name in both
        // places. The bank card number is escaped like other data.
        QVERIFY2(
            pages.at(0).startsWith("<p>甲牌|甲牌|0571|1500000.00|1499960.00|$username|<i>注意</i><table><tr>"
                                   "<td>银行:</td><td>62&lt;2&gt;</td><td>张</td></tr></table>$customer-name|0.00</p>"),
            qPrintable(pages.at(0)));
        QVERIFY(pages.at(0).contains("<td>&lt;门&gt;</td>"));
        QVERIFY2(pages.at(0).contains("<td>1500000.00</td>"), qPrintable(pages.at(0)));
        QVERIFY(!pages.at(0).contains("e+"));
        // The second customer has no brand, so the firm's own name prints. The amount wanted is
        // 100 - 30 - 10 = 60.
        QVERIFY2(pages.at(1).startsWith("<p>本厂|本厂|0571|100.00|60.00|"), qPrintable(pages.at(1)));
        QVERIFY(!pages.at(1).contains("$page-break"));

        forms.orderIds.clear();
        html = "$customer-name";
        forms.fillTemplate(PrintForms::OrderConfirmForm, html);
        // With no orders there is no page, and the template text itself is removed.
        QCOMPARE(html, QString());
    }

    // The shipped confirmation form and delivery note put each sum of the subtotal row under the
    // column of what it sums; the door count is the leaves, captioned as such.
    void subtotalUnderItsColumns_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("confirmation") << int(PrintForms::OrderConfirmForm);
        QTest::newRow("delivery note") << int(PrintForms::DeliverGoods);
    }
    void subtotalUnderItsColumns()
    {
        QFETCH(int, type);
        // The captions a new firm's database ships with.
        insert("REPLACE INTO `order_item_label` (`id`, `name`, `code`, `quantity`) VALUES (1, '产品名称', "
               "'产品编号', '数量')",
            {});
        addCustomer("甲", "1");
        const int order = addOrder("D1", "甲", 300);
        addDoor(addLine(order, "窗a", "C1", 100, 2.58));
        addDoor(addLine(order, "窗b", "C2", 200, 2.58));
        PrintForms forms;
        forms.orderIds = { order };
        QString html;
        QVERIFY(PrintForms::readDesign(PrintForms::templateFileName(type), html));
        forms.fillTemplate(type, html);
        const int subtotal = html.indexOf("<td>小计</td>");
        QVERIFY2(subtotal > 0, qPrintable(html));
        // Searches backwards from the subtotal to the table that holds it; the first row of that
        // table is taken as its header.
        const int table = html.lastIndexOf("<table", subtotal);
        const QString header = html.mid(table, html.indexOf("</tr>", table) - table);
        const int rowStart = html.lastIndexOf("<tr>", subtotal);
        const QString row = html.mid(rowStart, html.indexOf("</tr>", subtotal) - rowStart);
        // Takes the text between plain opening and closing tags. A cell with attributes, such as a
        // colspan, does not match and shows up as a difference in the number of cells.
        const auto cells = [](const QString& text, const QString& tag) {
            QStringList out;
            QRegularExpressionMatchIterator it
                = QRegularExpression(QStringLiteral("<%1>(.*?)</%1>").arg(tag)).globalMatch(text);
            while (it.hasNext())
                out << it.next().captured(1);
            return out;
        };
        const QStringList heads = cells(header, "th");
        const QStringList sums = cells(row, "td");
        // A sum is looked up by the position of its heading, so both rows must have the same
        // number of cells for the lookup to mean anything.
        QCOMPARE(sums.size(), heads.size());
        // A missing heading returns a message listing the headings present, so the failed
        // comparison says what the table looks like and at() is not called with -1.
        const auto under = [&](const QString& head) {
            const int at = heads.indexOf(head);
            return at < 0 ? QStringLiteral("no column %1 in %2").arg(head, heads.join(QLatin1Char(','))) : sums.at(at);
        };
        // Two lines with one door each give 2; the quantities are 2.58 + 2.58 = 5.16 and the money
        // is 100 + 200 = 300.
        QCOMPARE(under("扇数"), QString("2"));
        QCOMPARE(under("数量"), QString("5.16"));
        QCOMPARE(under("金额"), QString("300.00"));
        // Starts at 1 because the first cell holds the caption of the row. Every other column
        // without a sum must hold a blank.
        for (int i = 1; i < sums.size(); ++i)
            if (!QStringList({ "扇数", "数量", "金额" }).contains(heads.at(i)))
                QCOMPARE(sums.at(i), QString("&nbsp;"));
    }

    // A line or a cost of less than half a cent below nothing prints 0.00 in every money field of every
    // form, as the lists show it, never "-0.00".
    void noNegativeZeroAmounts_data()
    {
        QTest::addColumn<int>("type");
        for (const auto& [name, type] : QList<std::pair<const char*, PrintForms::Type>> {
                 { "planner form", PrintForms::PlannerForm }, { "delivery form", PrintForms::DeliveryForm },
                 { "work form", PrintForms::WorkForm }, { "confirmation", PrintForms::OrderConfirmForm },
                 { "money check", PrintForms::MoneyCheckForm }, { "delivery note", PrintForms::DeliverGoods } })
            QTest::newRow(name) << int(type);
    }
    void noNegativeZeroAmounts()
    {
        QFETCH(int, type);
        addCustomer("甲", "1");
        // -0.004 rounds to zero at two decimals but keeps its sign in ordinary formatting. It is
        // set on the order, on its line and on an extra cost, so each of these sources is tried.
        const int order = addOrder("N1", "甲", -0.004, 0.001, 0.002);
        addDoor(addLine(order, "窗a", "C1", -0.004, 1));
        insert(
            "INSERT INTO `ext_cost` (`order_id`, `name`, `price`, `quantity`, `money`) VALUES (?, '运费', -0.004, 1, "
            "-0.004)",
            { order });
        PrintForms forms;
        forms.orderIds = { order };
        QString html;
        QVERIFY(PrintForms::readDesign(PrintForms::templateFileName(type), html));
        forms.fillTemplate(type, html);
        // Searching for "-0.00" also finds an unrounded -0.004. On failure the message shows up to
        // 300 characters before the first hit, and qMax keeps the start from going below 0.
        QVERIFY2(!html.contains("-0.00"), qPrintable(html.mid(qMax(0, int(html.indexOf("-0.00")) - 300), 400)));
    }

    void deliveryNoteAddup()
    {
        // The switch named after the work form also makes the delivery note put all orders on a
        // single page.
        TestSupport::storeParameter("work_form_addup", "true");
        addCustomer("甲", "1");
        const int a = addOrder("A1", "甲", 100, 30, 10);
        const int b = addOrder("B1", "乙", 50, 50, 0);
        const int lineA = addLine(a, "门a");
        addLine(b, "门b");
        PrintForms forms;
        forms.orderIds = { a, b };
        QString html = "$customer-name|$total-money-sum|$total-money-cut|$total-money-get|$total-money-want|$order-code"
                       "$products";
        forms.fillTemplate(PrintForms::DeliverGoods, html);
        // The sums run over both orders: 100 + 50 = 150, reductions 10 + 0 = 10, received 30 + 50
        // = 80, wanted 60 + 0 = 60. The customer is that of the first order, and $order-code stays
        // unfilled, as the note covers more than one order.
        QVERIFY2(html.startsWith(
                     QString("甲|150.00|10.00|80.00|60.00|$order-code<tr data-line=\"%1\"><td>A1</td><td>门a</td>")
                         .arg(lineA)),
            qPrintable(html));
        QVERIFY(html.indexOf("<td>A1</td>") < html.indexOf("<td>B1</td>"));

        forms.orderIds.clear();
        html = "$customer-name";
        forms.fillTemplate(PrintForms::DeliverGoods, html);
        // Without orders the text is left untouched, unlike the confirmation form, which becomes
        // empty.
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
        const QString rowOfLine = QString("<tr data-line=\"%1\">").arg(line);
        // Two of the three rows are glass, 玻璃 and 玻璃2; the frame row must not be listed.
        QCOMPARE(int(html.count("<tr")), 2);
        QCOMPARE(int(html.count(rowOfLine)), 2);
        QVERIFY(html.contains("<td>门&lt;1&gt;</td>"));
        // Switches the work form to the horizontal layout, which prints one table row for the line
        // however many rows it is made of.
        TestSupport::storeParameter("work_form_hor", "true");
        html = "$pdt-rows";
        forms.fillTemplate(PrintForms::WorkForm, html);
        QCOMPARE(int(html.count("<tr")), 1);
        QCOMPARE(int(html.count(rowOfLine)), 1);
        QVERIFY(html.contains("<td>红</td>"));
    }

    // The shipped work form and work tag templates filled for a small set of orders, compared whole with the
    // pages stored beside this test: any change in what these forms print shows here. Setting
    // QUARN_WRITE_EXPECTED writes the pages afresh instead.
    void shippedWorkFormAndTags_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("pageBreak");
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("simple");
        QTest::newRow("work form, breaks and grouping")
            << int(PrintForms::WorkForm) << "work_form_grouped.html" << true << true << false;
        QTest::newRow("work form, plain")
            << int(PrintForms::WorkForm) << "work_form_plain.html" << false << false << false;
        QTest::newRow("work form, rows in two columns")
            << int(PrintForms::WorkForm) << "work_form_simple.html" << false << false << true;
        QTest::newRow("work tags") << int(PrintForms::WorkTag) << "work_tags.html" << false << false << false;
    }
    void shippedWorkFormAndTags()
    {
        QFETCH(int, type);
        QFETCH(QString, expected);
        QFETCH(bool, pageBreak);
        QFETCH(bool, group);
        QFETCH(bool, simple);
        const QDir shipped(QStringLiteral(QUARN_SOURCE_DIR "/data/program/design"));
        for (const QString& name : shipped.entryList({ "work_*.html", "order_item_unit.html" }, QDir::Files)) {
            QFile source(shipped.filePath(name));
            QVERIFY(source.open(QIODevice::ReadOnly));
            writeDesign(name, QString::fromUtf8(source.readAll()));
        }
        TestSupport::storeParameter("work_form_page_break", pageBreak ? "true" : "false");
        TestSupport::storeParameter("work_form_auto_group", group ? "true" : "false");
        TestSupport::storeParameter("is_work_form_simple", simple ? "true" : "false");
        TestSupport::storeParameter("work_form_show_address", "true");
        LocalSetting::setWorkTagBreakRow(2);
        addCustomer("甲&乙 门窗", "0571-1 0571-2", "0571-9", "", "长安路<1>号");
        addCustomer("丙", "");
        const int first = addOrder("QN1", "甲&乙 门窗", 0, 0, 0, "加急\n两行");
        const int second = addOrder("QN2", "丙");
        // The first two lines share a name, so grouping has something to join, and the last name
        // holds markup to be escaped.
        const QList<QPair<int, const char*>> lineNames { { first, "平开窗" }, { first, "平开窗" }, { first, "推拉门" },
            { second, "门<大>" } };
        int n = 0;
        for (const auto& [order, name] : lineNames) {
            ++n;
            // Code, money and quantity all grow with n: P1 with 100 and 1, P2 with 200 and 2.
            // Lines that change places or mix their values therefore show up in the comparison.
            const int line = addLine(order, name, QString("P%1").arg(n), 100 * n, n);
            addDoor(line, n % 2 ? "白" : "咖啡");
            addRow(line, "边框", "1200", 2, 0, "左右");
            addRow(line, "玻璃", QString("%1*600").arg(500 + n), n, 0.3);
            addRow(line, "压线", "1150", 4, 0);
        }
        PrintForms forms;
        forms.orderIds = { first, second };
        QString html;
        QVERIFY(PrintForms::readDesign(PrintForms::templateFileName(type), html));
        forms.fillTemplate(type, html);
        QVERIFY2(forms.errors().isEmpty(), qPrintable(forms.errors().join('\n')));
        // The date, the ids and the user's name differ from run to run, so fixed marks replace
        // them before the page is stored or compared.
        html.replace(QDate::currentDate().toString("yyyy-MM-dd"), "@TODAY@");
        // Row ids follow whatever the shared test database handed out before.
        html.replace(QRegularExpression("way/[0-9]+\\.png"), "way/@ID@.png");
        html.replace(QRegularExpression("data-line=\"[0-9]+\""), "data-line=\"@ID@\"");
        const QString user = UserModel::currentUser()->username.toHtmlEscaped();
        // An empty user name would match between all characters and fill the page with marks.
        if (!user.isEmpty())
            html.replace(user, "@USER@");
        const QString path = QStringLiteral(QUARN_SOURCE_DIR "/tests/print/expected/") + expected;
        if (qEnvironmentVariableIsSet("QUARN_WRITE_EXPECTED")) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(html.toUtf8());
            // QSKIP leaves the test here, so a run that writes the page is reported as skipped and
            // not as passed.
            QSKIP("expected page written");
        }
        QFile stored(path);
        QVERIFY2(stored.open(QIODevice::ReadOnly), qPrintable(path));
        const QStringList want = QString::fromUtf8(stored.readAll()).split('\n');
        const QStringList got = html.split('\n');
        // Compares line by line so that the first difference is named with its number. Only the
        // shared length is covered here; the size check after the loop finds missing or added
        // lines at the end.
        for (int i = 0; i < qMin(want.size(), got.size()); ++i)
            QVERIFY2(want.at(i) == got.at(i),
                qPrintable(QString("line %1\nwant: %2\n got: %3").arg(i + 1).arg(want.at(i), got.at(i))));
        QCOMPARE(got.size(), want.size());
    }

    // The forms read each table once for all orders handed over: as many statements for eight orders of
    // three lines as for two orders of one line, and every order's page is there.
    void formsReadEachTableOnce_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("page");
        QTest::newRow("work form") << int(PrintForms::WorkForm) << ""
                                   << "$work-form-list";
        QTest::newRow("work form across") << int(PrintForms::WorkForm) << "work_form_hor"
                                          << "$pdt-rows";
        QTest::newRow("work form added up") << int(PrintForms::WorkForm) << "work_form_addup"
                                            << "";
        QTest::newRow("work tags") << int(PrintForms::WorkTag) << ""
                                   << "$tag-units";
        QTest::newRow("confirmation") << int(PrintForms::OrderConfirmForm) << ""
                                      << "$order-code $pdt-pic";
        QTest::newRow("delivery note") << int(PrintForms::DeliverGoods) << ""
                                       << "$order-code $pdt-pic";
        QTest::newRow("delivery note added up") << int(PrintForms::DeliverGoods) << "work_form_addup"
                                                << "$products";
        QTest::newRow("glass") << int(PrintForms::Glass) << ""
                               << "$glass";
    }
    void formsReadEachTableOnce()
    {
        QFETCH(int, type);
        QFETCH(QString, layout);
        QFETCH(QString, page);
        // A layout is the name of the parameter that switches it on. Only for these is the
        // vertical work form switched off as well.
        if (!layout.isEmpty()) {
            TestSupport::storeParameter(layout, "true");
            TestSupport::storeParameter("work_form_ver", "false");
        }
        // Pictures and border tags are switched on so that the statements they may need are
        // counted too.
        g_order_confirm_pic_column = 2;
        g_output_border_tag_on = true;
        writeDesign("work_form_unit.html", "$order-item-list");
        writeDesign("order_item_unit.html", "<p>$order-code $product-name</p>");
        writeDesign("work_form_top.html", "");
        writeDesign("work_tag_unit.html", "<p>$order-code</p>");
        writeDesign("work_form_addup2.html", "<p>$code-1 $code-2 $code-3 $code-4</p>");
        QList<int> orders;
        // All eight orders have three lines with a door and two rows, so the two measured runs
        // differ only in the number of orders: 6 lines against 24.
        for (int o = 0; o < 8; ++o) {
            addCustomer(QString("客户%1").arg(o), "1");
            orders << addOrder(QString("Q%1").arg(o), QString("客户%1").arg(o));
            for (int l = 0; l < 3; ++l) {
                const int line = addLine(orders.last(), QString("门%1").arg(l));
                addDoor(line);
                addRow(line, "玻璃", "500*600", 1);
                addRow(line, "框", "2100", 2);
            }
        }
        // Makes a new PrintForms for each run, so nothing held by an earlier one can lower the
        // count. The result includes one statement for the reading itself, equally in each run.
        const auto statements = [&](const QList<int>& ids, QString* html) {
            PrintForms forms;
            forms.orderIds = ids;
            *html = page;
            const qlonglong before = questions();
            forms.fillTemplate(type, *html);
            return questions() - before;
        };
        QString few, all;
        // This run's count is thrown away. Whatever is read just once and kept for later is read
        // here, and would otherwise be counted only for the first of the runs compared.
        statements(orders.mid(0, 2), &few);
        const qlonglong forFew = statements(orders.mid(0, 2), &few);
        const qlonglong forAll = statements(orders, &all);
        QVERIFY2(forAll == forFew, qPrintable(QString("%1 statements for 2 orders, %2 for 8").arg(forFew).arg(forAll)));
        QVERIFY(all.size() > few.size());
        if (layout != "work_form_hor")
            for (int o = 0; o < 8; ++o)
                QVERIFY2(all.contains(QString("Q%1").arg(o)), qPrintable(QString("order Q%1 missing").arg(o)));
    }

    // The planner form: every item of each order (a choice of lines changes nothing), the step table
    // under the head, the firm's name escaped and placeholders filled once.
    void plannerForm()
    {
        // Removes steps already in the table, because the number of empty cells expected below
        // depends on exactly two.
        TestSupport::exec("DELETE FROM `step_define`");
        TestSupport::exec("INSERT INTO `step_define` (`step_name`) VALUES ('下料'), ('组装')");
        insert("INSERT INTO `manufacturer` (`name`) VALUES (?)", { "<门窗>$print-date" });
        addCustomer("甲", "1");
        const int order = addOrder("P1", "甲");
        const int first = addLine(order, "门一");
        addLine(order, "门二");
        addLine(order, "门三");
        addOrder("P2", "甲");
        PrintForms forms;
        forms.orderIds = { order };
        // One line is chosen, yet all three must appear on this form.
        forms.orderItemIds = { first };
        QString html = "[$manufacturer|$current-date|$print-date]$step-rows";
        forms.fillTemplate(PrintForms::PlannerForm, html);
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        // The firm's name holds $print-date, which stays as text, while the same name in the
        // design is filled with today's date.
        QVERIFY(html.startsWith(QString("[&lt;门窗&gt;$print-date|%1|%1]<table").arg(today)));
        QCOMPARE(count(html, "<td>P1</td>"), 1);
        QCOMPARE(count(html, "<td>门一</td>") + count(html, "<td>门二</td>") + count(html, "<td>门三</td>"), 3);
        // Three empty cells for each of two steps on three lines make 18. The other 4 are two
        // blank cells on each of the two rows that do not repeat the order.
        QCOMPARE(count(html, "<td></td>"), 3 * 2 * 3 + 2 * 2);
        QVERIFY(html.contains("下料") && html.contains("组装"));
        QVERIFY(!html.contains("P2"));

        // No step defined and no order: the four leading header cells and an empty second header row.
        TestSupport::exec("DELETE FROM `step_define`");
        forms.orderIds.clear();
        html = "$step-rows";
        forms.fillTemplate(PrintForms::PlannerForm, html);
        QVERIFY2(html.endsWith("</th></tr><tr> \n</tr>\n</table> \n"), qPrintable(html));
        QCOMPARE(count(html, "<th"), 4);
        QVERIFY(!html.contains("<td"));
    }

    // The sale form: a page a sale in list order, the break after all pages but the last, money with two
    // decimals, the own company's name whatever the brand rule, texts escaped, other ids of no effect.
    void saleForm()
    {
        TestSupport::storeParameter("mark_on", "true");
        TestSupport::storeParameter("order_confirm_note", "<i>注</i>$total-money-cut");
        insert("INSERT INTO `manufacturer` (`name`, `tel`) VALUES ('本厂', '0571')", {});
        addCustomer("<甲>", "1 2", "", "甲牌");
        QHash<int, PrintForms::SaleSheet> sales;
        // After code, customer and note come sum, received and reduction, then the ready rows of
        // the sale. The amount wanted is 80 - 50 - 5 = 25.
        sales[7] = { "S-7", "<甲>", "$username&", 80, 50, 5, "<tr><td>框</td></tr>" };
        sales[8] = { "S-8", "无此客户", QString(), 1500000, 0, 0, QString() };
        // The reader refers to the local sales and is set for the whole class. An id that is not
        // in the hash gives a sheet with default values.
        PrintForms::setSaleReader([&sales](int id) { return sales.value(id); });
        PrintForms forms;
        forms.orderIds = { addOrder("D1", "<甲>") };
        // The sequence 8, 7, 9 is kept on paper. No sale 9 exists, and it still gets a page, with
        // empty texts and zero amounts.
        forms.saleIds = { 8, 7, 9 };
        const QString page = "<p>$order-code|$customer-name|$customer-tel|$company-name|$manufacturer|$company-tel|"
                             "$order-note|$total-money-sum|$total-money-get|$total-money-want|$total-money-cut|"
                             "$order-ext-note|$pdt-pic</p>$products$page-break";
        QString html = page;
        forms.fillTemplate(PrintForms::Sale, html);
        // Reset before the first comparison: a failed check leaves the function at once, and the
        // reader would then still refer to sales after it is gone.
        PrintForms::setSaleReader({});
        const QStringList pages = html.split(HtmlFill::pageBreak());
        QCOMPARE(pages.size(), 3);
        // A customer who is not in the table keeps the name given on the sale but has no
        // telephone. $total-money-cut inside the note is filled, here with 0.00, while $pdt-pic is
        // left as it is.
        QCOMPARE(pages.at(0),
            QString("<p>S-8|无此客户||本厂|本厂|0571||1500000.00|0.00|1500000.00|0.00|<i>注</i>0.00|$pdt-pic</p>"));
        // The telephone keeps its blank on this form, and the firm's own name prints although the
        // customer has a brand and mark_on is set.
        QCOMPARE(pages.at(1),
            QString("<p>S-7|&lt;甲&gt;|1 2|本厂|本厂|0571|$username&amp;|80.00|50.00|25.00|5.00|<i>注</i>5.00|"
                    "$pdt-pic</p><tr><td>框</td></tr>"));
        QCOMPARE(pages.at(2), QString("<p>|||本厂|本厂|0571||0.00|0.00|0.00|0.00|<i>注</i>0.00|$pdt-pic</p>"));

        forms.saleIds.clear();
        html = page;
        forms.fillTemplate(PrintForms::Sale, html);
        QCOMPARE(html, QString());
    }

    // The freight delivery form: a row an order, the customer's data, the packing of the order's first
    // delivery, the telephone numbers on lines of their own; every value escaped.
    void deliveryForm()
    {
        insert("INSERT INTO `manufacturer` (`name`) VALUES ('门窗厂')", {});
        addCustomer("甲<b>", "0571 1, 2", QString(), QString(), "路&1号");
        const int a = addOrder("D1", "甲<b>", 0, 0, 0, "轻放");
        const int b = addOrder("D2", "甲<b>");
        const int unknown = addOrder("D3", "无此客户");
        // The order has two deliveries; the expected row shows the package of the first, 木箱.
        insert("INSERT INTO `delivery` (`order_id`, `package`) VALUES (?, '木箱'), (?, '纸箱')", { a, a });
        PrintForms forms;
        // The last id belongs to no order and still gets a row, with all seven cells empty.
        forms.orderIds = { a, b, unknown, a + 1000 };
        // A choice of lines, here an id made up for the test, does not narrow this form.
        forms.orderItemIds = { 12345 };
        QString html = "[$manufacture-name|$current-date]$bill-rows";
        forms.fillTemplate(PrintForms::DeliveryForm, html);
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        // The telephone "0571 1, 2" breaks once at the first blank and twice at the comma and the
        // blank after it.
        QCOMPARE(html,
            QString("[门窗厂|%1]"
                    "<tr><td>D1</td><td>甲&lt;b&gt;</td><td>路&amp;1号</td><td>王</td><td>0571<br />1<br /><br />2</td>"
                    "<td>木箱</td><td>轻放</td></tr>"
                    "<tr><td>D2</td><td>甲&lt;b&gt;</td><td>路&amp;1号</td><td>王</td><td>0571<br />1<br /><br />2</td>"
                    "<td></td><td></td></tr>"
                    "<tr><td>D3</td><td>无此客户</td><td></td><td></td><td></td><td></td><td></td></tr>"
                    "<tr><td></td><td></td><td></td><td></td><td></td><td></td><td></td></tr>")
                .arg(today));

        forms.orderIds.clear();
        html = "[$manufacture-name|$current-date]$bill-rows";
        forms.fillTemplate(PrintForms::DeliveryForm, html);
        // The head is filled even without orders; only the rows are left out.
        QCOMPARE(html, QString("[门窗厂|%1]").arg(today));
    }

    void productTagsPaging_data()
    {
        QTest::addColumn<int>("breakRow");
        QTest::addColumn<int>("products");
        QTest::addColumn<QString>("expected"); // labels between breaks
        // A sheet holds eight labels, and as one row holds two, that is four rows.
        QTest::newRow("nine: break after the eighth") << 0 << 9 << "8|1";
        QTest::newRow("eight fill a sheet, no break after it") << 0 << 8 << "8";
        QTest::newRow("one row a page") << 1 << 5 << "2|2|1";
        QTest::newRow("negative: no break") << -2 << 9 << "9";
        // 39 = 4 * 8 + 7, so there are four breaks and a last page of seven.
        QTest::newRow("39: four pages and a part") << 0 << 39 << "8|8|8|8|7";
        QTest::newRow("40: five full sheets, breaks only between them") << 0 << 40 << "8|8|8|8|8";
        QTest::newRow("two rows a page") << 2 << 9 << "4|4|1";
    }
    void productTagsPaging()
    {
        QFETCH(int, breakRow);
        QFETCH(int, products);
        QFETCH(QString, expected);
        LocalSetting::setPdtTagBreakRow(breakRow);
        writeDesign("product_tag_unit.html", "L");
        addCustomer("甲", "1");
        const int order = addOrder("T1", "甲");
        // The first line has quantity 5 and must still give a single label: product tags count
        // lines, not pieces, unlike the work tags.
        for (int i = 0; i < products; ++i)
            addLine(order, "门", "C", 500, i == 0 ? 5 : 1);
        PrintForms forms;
        forms.orderIds = { order };
        QString html = "<fieldset>$tag-units</fieldset>";
        forms.fillTemplate(PrintForms::ProductTag, html);
        html.remove("<fieldset>").remove("</fieldset>");
        html.replace(HtmlFill::tagPageBreak().remove("</fieldset>").remove("<fieldset>"), "|");
        QStringList runs;
        // Trimmed so that a break followed by nothing but white space also shows as an empty run
        // and fails.
        for (const QString& run : html.split('|'))
            runs << (run.trimmed().isEmpty() ? QString() : QString::number(run.count('L')));
        QCOMPARE(runs.join('|'), expected);
    }

    // A label names the carrier of the order's first delivery, even an empty one, else the customer's.
    void productTagValues()
    {
        // No page breaks, so all labels can be compared as one text.
        LocalSetting::setPdtTagBreakRow(-1);
        writeDesign("product_tag_unit.html",
            "[$order-code|$customer-name|$pdt-name-label:$pdt-name-value|$pdt-code-label:$pdt-code-value|$pdt-size|"
            "$delivery-com]");
        insert("INSERT INTO `order_item_label` (`name`, `code`) VALUES ('品名', '<编号>')", {});
        insert("INSERT INTO `customer` (`name`, `delivery`) VALUES ('甲', '顺达物流'), ('乙', '乙物流')", {});
        const int a = addOrder("T1", "甲");
        const int b = addOrder("T2", "乙");
        const int c = addOrder("T3", "无此客户");
        const int lineA = addLine(a, "<门>", "$order-code");
        addLine(a, "窗");
        const int lineB = addLine(b, "门B");
        const int lineC = addLine(c, "门C");
        // The first delivery of the first order names no carrier. This empty value wins over the
        // later 后来物流 and over the customer's 顺达物流, so its label ends empty. The second order shows
        // 快运 and not the customer's 乙物流.
        insert("INSERT INTO `delivery` (`order_id`, `delivery_company`) VALUES (?, ''), (?, '后来物流'), (?, '快运')",
            { a, a, b });
        PrintForms forms;
        forms.orderIds = { a, b, c };
        forms.orderItemIds = { lineA, lineB, lineC };
        QString html = "$tag-units";
        forms.fillTemplate(PrintForms::ProductTag, html);
        QList<int> named;
        html = withoutLineFrames(html, &named);
        QCOMPARE(named, QList<int>({ lineA, lineB, lineC }));
        QCOMPARE(html,
            QString("[T1|甲|品名:&lt;门&gt;|&lt;编号&gt;:$order-code|900*2100|]"
                    "[T2|乙|品名:门B|&lt;编号&gt;:C|900*2100|快运]"
                    "[T3|无此客户|品名:门C|&lt;编号&gt;:C|900*2100|]"));
        // With its deliveries gone, the order falls back to the customer's carrier. The choice of
        // lines is cleared as well, so both lines give a label and the name appears twice.
        insert("DELETE FROM `delivery` WHERE `order_id` = ?", { a });
        forms.orderIds = { a };
        forms.orderItemIds.clear();
        html = "$tag-units";
        forms.fillTemplate(PrintForms::ProductTag, html);
        QCOMPARE(count(html, "顺达物流"), 2);
    }

    // The finance reconciliation: a row an order with its items, money, payments and balance, and a total
    // row; an order listed twice counts twice; amounts with two decimals; every text escaped.
    void moneyCheckForm()
    {
        // Two firms are stored; the head must show the first.
        insert("INSERT INTO `manufacturer` (`name`) VALUES ('第一厂'), ('第二厂')", {});
        insert("INSERT INTO `order_item_label` (`quantity`) VALUES ('数量<樘>')", {});
        insert("INSERT INTO `customer` (`name`, `address`, `telephone`, `salesman`) VALUES "
               "('甲', '路1号', '0571 1,2', '小王')",
            {});
        const int a = addOrder("F1", "甲", 1234567.89, 60, 5, "<急>");
        const int lineA = addLine(a, "门", "C1", 300, 2);
        const int lineB = addLine(a, "窗", "C2", 700, 3.5);
        // The size of this line is emptied and a reason is set, so its cell for the size is blank
        // and only its reason shows.
        insert("UPDATE `order_item` SET `spec` = '', `back_reason` = '返工' WHERE `id` = ?", { lineA });
        // The 30.00 expected in the row is 10 + 20, the payments whose usage contains 订金. The
        // payee cell lists the 1500000 and the 20, the later one first, but not the 10.
        insert("INSERT INTO `pay` (`order_id`, `payee`, `pay_money`, `usage`) VALUES (?, '王', 10, '订金'), "
               "(?, '王', 20, '首付订金'), (?, '<李>', 1500000, '尾款')",
            { a, a, a });
        const int b = addOrder("F2", "无此客户", 100, 60, 50);
        PrintForms forms;
        forms.orderIds = { a, b, a };
        QString html = "[$manufacturer|$pdt-qtt-label]$money-check-rows";
        forms.fillTemplate(PrintForms::MoneyCheckForm, html);
        // Each line's text carries its line, so a print of some pages marks the lines on them.
        const auto lines = [&](const QString& first, const QString& second) {
            return QString("<td><span data-line=\"%1\">%2</span><br /><span data-line=\"%3\">%4</span><br /></td>")
                .arg(QString::number(lineA), first, QString::number(lineB), second);
        };
        // The unit prices are worked out as 300 / 2 = 150 and 700 / 3.5 = 200. The balance
        // 1234567.89 - 60 - 5 = 1234502.89 uses the received amount of the order, not the
        // payments.
        const QString rowA = "<tr><td>F1</td><td>甲</td><td>路1号</td><td>0571<br />1<br />2</td>" + lines("门", "窗")
            + lines("C1", "C2") + lines("", "900*2100") + lines("", "") + lines("2", "3.5") + lines("150.00", "200.00")
            + "<td>1234567.89</td><td>5.00</td><td>30.00</td><td>60.00</td>"
              "<td>&lt;李&gt;(1500000.00)<br />王(20.00)<br /></td><td>1234502.89</td><td>小王</td>"
              "<td>&lt;急&gt;</td>"
            + lines("返工", "") + "</tr>";
        // An order without lines or payments keeps its row with empty cells. Its balance may fall
        // below zero: 100 - 60 - 50 = -10.
        const QString rowB = "<tr><td>F2</td><td>无此客户</td><td></td><td></td><td></td><td></td><td></td><td></td>"
                             "<td></td><td></td><td>100.00</td><td>50.00</td><td>0.00</td><td>60.00</td>"
                             "<td>&nbsp;</td><td>-10.00</td><td></td><td></td><td></td></tr>";
        // The first order counts twice: quantity 2 * 5.5 = 11, money 2 * 1234567.89 + 100 =
        // 2469235.78, balance 2 * 1234502.89 - 10 = 2468995.78.
        const QString total = "<tr><td colspan='5'>合计</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>"
                              "<td>11.00</td><td></td><td>2469235.78</td><td>60.00</td><td>60.00</td>"
                              "<td>180.00</td><td>&nbsp;</td><td>2468995.78</td><td></td><td>&nbsp; </td>"
                              "<td>&nbsp; </td></tr>";
        QCOMPARE(html, "[第一厂|数量&lt;樘&gt;]" + rowA + rowB + rowA + total);

        forms.orderIds.clear();
        html = "$money-check-rows";
        forms.fillTemplate(PrintForms::MoneyCheckForm, html);
        // Without orders the total row is still printed, with zero amounts.
        QCOMPARE(html,
            QString("<tr><td colspan='5'>合计</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>0.00</td><td></td>"
                    "<td>0.00</td><td>0.00</td><td>0.00</td><td>0.00</td><td>&nbsp;</td><td>0.00</td><td></td>"
                    "<td>&nbsp; </td><td>&nbsp; </td></tr>"));
    }

    void missingUnitTemplateNamed()
    {
        // Takes the unit design away so that filling has to fail. The placeholder then stays, one
        // error names the file, and the failed read must not create it.
        QFile::remove(PrintForms::designDir() + "/work_tag_unit.html");
        PrintForms forms;
        QString html = "$tag-units";
        forms.fillTemplate(PrintForms::WorkTag, html);
        QCOMPARE(html, QString("$tag-units"));
        QCOMPARE(forms.errors().size(), 1);
        QVERIFY(forms.errors().first().contains("work_tag_unit.html"));
        QVERIFY(!QFile::exists(PrintForms::designDir() + "/work_tag_unit.html"));
        // Puts a design back, so the folder is not left without this file.
        writeDesign("work_tag_unit.html", "L");
    }
};

// Runs the private slots in the order of their declaration, and a test with a matching _data slot
// once for each of its rows.
QTEST_MAIN(TestPrintForms)
#include "tst_printforms.moc"
