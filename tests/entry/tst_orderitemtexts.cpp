/*
 * Builds order lines in memory from literal rows and compares the HTML fragments and plain texts
 * that OrderItemModel makes of them with exact strings. fill() turns the literals into
 * OutItemModel objects under a fresh negative id, so no two lines share one. The last two tests
 * work differently: they store table rows and call static methods with an order item's id.
 * initTestCase() has to bring up the test database first, and init() clears the piece tables and
 * resets the row setting between tests. Markup is compared down to blanks and line feeds, so a
 * mere change of spacing in the model fails here.
 */
#include "customermodel.h"
#include "cuttinglisthtml.h"
#include "globalparam.h"
#include "orderitemmodel.h"
#include "outitemmodel.h"
#include "rowtest.h"
#include "systemparam.h"
#include "testsupport.h"

#include <QtTest>

#include <limits>

using namespace RowTest;

namespace {
// The fields of a cutting-list row that the texts are made from. The tests initialise it by
// position, so a field moved or put in between shifts the values in their lists.
struct Row {
    QString name;
    QString size;
    double area;
    int count;
    double total;
    QString note;
    QString color;
};

// A line under a temporary id of its own holding the rows, in this order.
void fill(OrderItemModel& line, const QList<Row>& rows)
{
    static int temporaryId = -424242;
    // Decremented before use: the first line gets -424243, the next -424244. Tests that fill two
    // lines, such as doorCellsAndGlassLists(), rely on the ids being different.
    line.id = --temporaryId;
    for (const Row& r : rows) {
        auto* row = new OutItemModel(-1);
        row->name = r.name;
        row->size = r.size;
        row->area = r.area;
        row->count = r.count;
        row->total = r.total;
        row->note = r.note;
        row->color = r.color;
        // QVERIFY returns from the function it stands in. A failure here is recorded and ends
        // fill(), but the calling test carries on with the rows added so far.
        QVERIFY(line.addOutItem(row));
    }
}

// Makes n rows whose values follow from their number, so that a row can be recognised in the
// output: row 3 is 料3 with size 300 and count 3, which prints as 300*3. Area and total stay 0, and
// n = 0 gives an empty list.
QList<Row> plainRows(int n, const QString& name = "料")
{
    QList<Row> out;
    for (int i = 1; i <= n; ++i)
        out << Row { QString("%1%2").arg(name).arg(i), QString::number(100 * i), 0, i, 0, "", "" };
    return out;
}

// A blank table cell with the exact blank and line feed the model writes after it; the expected
// strings are put together from it.
const QString Space = "<td>&nbsp;</td> \n";
}

// The HTML and texts of an order line for print-outs and production steps.
class TestOrderItemTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        // When this fails, Qt Test skips the test functions, so none of them runs without the
        // database.
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void init()
    {
        QVERIFY(exec("DELETE FROM `out_item`"));
        QVERIFY(exec("DELETE FROM `out_item_label`"));
        // addUpRows() changes this setting, and init() runs before each data row too, so no test
        // sees the value another one left.
        SystemParam::setWorkForm4colRow(16);
    }

    // Checks how the full table shows missing and extreme values. A count of -1 and an area or
    // total of 0 become blank cells, while 0.00001 and 1234567 must come out in plain digits, not
    // as 1e-05 or 1.23457e+06. Name and note are escaped.
    void fullTable()
    {
        OrderItemModel line(-1);
        fill(line,
            { { "框<b>", "600 * 800", 0, -1, 0, "", "" }, { "玻璃", "500", 0.00001, 2, 1234567, "备&注", "白" } });
        const QString html = line.getOutItemTableHtml();
        QVERIFY(html.startsWith("<tr> \n<td>名称</td> \n<td>尺寸</td> \n<td>数量</td> \n"));
        // The note cell is followed by two blanks where the others have one, so it is spelled out
        // here and can't be replaced by Space.
        QVERIFY(html.contains("<tr><td>框&lt;b&gt;</td> \n<td>600 * 800</td> \n<td>&nbsp;</td> \n" + Space + Space
            + "<td>&nbsp;</td>  \n" + Space + Space + Space + "</tr>"));
        QVERIFY(html.contains("<td>2</td> \n<td>0.00001</td> \n<td>1234567</td> \n<td>备&amp;注</td>  \n<td>白</td>"));
        QVERIFY(!html.contains("<b>"));
        QVERIFY(!html.endsWith("\n"));
    }

    // The rows go two to a table row, left to right. Three rows need two data rows, and the spacer
    // cell between the halves spans these and the heading: 2 + 1 = 3. With no rows the heading
    // remains and the span is 1.
    void twoColumnTable_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("span");
        QTest::addColumn<int>("dataRows");
        QTest::addColumn<bool>("filledRight");
        QTest::newRow("three") << 3 << 3 << 2 << true;
        QTest::newRow("four") << 4 << 3 << 2 << false;
        QTest::newRow("none") << 0 << 1 << 0 << false;
    }
    void twoColumnTable()
    {
        QFETCH(int, rows);
        QFETCH(int, span);
        QFETCH(int, dataRows);
        QFETCH(bool, filledRight);
        OrderItemModel line(-1);
        fill(line, plainRows(rows));
        const QString html = line.getOutItemTableHtml2();
        QVERIFY(html.contains(QString("<td rowspan=\"%1\">&nbsp;&nbsp;&nbsp;&nbsp;</td>").arg(span)));
        QCOMPARE(html.count("<tr>"), 1 + dataRows);
        // An odd number of rows leaves the right half of the last table row open, and four blank
        // cells fill it. An even number, or none, must not end that way.
        QCOMPARE(html.endsWith(Space.repeated(4) + "</tr>"), filledRight);
        if (rows >= 3)
            QVERIFY(html.contains("<tr><td>料3</td> \n<td>300*3</td> \n<td>&nbsp;</td> \n<td></td> \n"));
    }

    // The rows are split between a first block and an extension. A setting of 16 gives 17 rows in
    // the first block: 20 rows leave 3 for the extension, and 5 rows are followed by 12 fillers. A
    // stored 0 counts as 16, and -1 or less sends all rows to the extension.
    void addUpRows_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("firstRows");
        QTest::addColumn<int>("fillers");
        QTest::addColumn<int>("extRows");
        QTest::newRow("20 rows") << 16 << 20 << 17 << 0 << 3;
        QTest::newRow("5 rows") << 16 << 5 << 17 << 12 << 0;
        QTest::newRow("stored 0 means 16") << 0 << 5 << 17 << 12 << 0;
        // One more than the largest int can't be held in an int, so the expected size is the cap
        // maxAddUpFirstRows, not the setting plus one.
        QTest::newRow("largest number") << std::numeric_limits<int>::max() << 5 << CuttingListHtml::maxAddUpFirstRows
                                        << CuttingListHtml::maxAddUpFirstRows - 5 << 0;
        QTest::newRow("more rows than the most")
            << std::numeric_limits<int>::max() << CuttingListHtml::maxAddUpFirstRows + 2
            << CuttingListHtml::maxAddUpFirstRows << 0 << 2;
        QTest::newRow("minus one") << -1 << 4 << 0 << 0 << 4;
        QTest::newRow("below minus one") << -5 << 4 << 0 << 0 << 4;
    }
    void addUpRows()
    {
        QFETCH(int, setting);
        QFETCH(int, rows);
        QFETCH(int, firstRows);
        QFETCH(int, fillers);
        QFETCH(int, extRows);
        SystemParam::setWorkForm4colRow(setting);
        OrderItemModel line(-1);
        QList<Row> list = plainRows(rows);
        // The glass row stands between the first and second plain rows. It must appear in neither
        // block and must not use up a place, so the expected counts are for the plain rows alone.
        list.insert(1, Row { "钢化玻璃", "600*800", 0.48, 1, 0.48, "", "" });
        fill(line, list);
        const QString first = line.getOutItemRowsHtml();
        const QString ext = line.getOutItemRowsExtHtml();
        QCOMPARE(first.count("<tr>"), firstRows);
        // A filler row consists of two blank double-width cells, hence two matches for each
        // filler.
        QCOMPARE(first.count("<td colspan=\"2\">&nbsp;</td>"), 2 * fillers);
        QCOMPARE(ext.count("<tr>"), extRows);
        QVERIFY(!(first + ext).contains("玻璃"));
        // Looks for each row exactly once in both blocks together, so a row lost or repeated at
        // the split is found. The closing tag in the pattern keeps 料1 from matching 料10.
        for (int i = 1; i <= rows; ++i)
            QCOMPARE((first + ext).count(QString("<td colspan=\"2\">料%1</td>").arg(i)), 1);
    }

    // In this table a zero count is written out: size 900 gives 900*0, and an empty size leaves
    // the bare count, even 0. OutItemModel::getSizeText() differs, as it drops a zero count.
    void addUpQuantity()
    {
        OrderItemModel line(-1);
        fill(line, { { "a", "900", 0, 0, 0, "", "" }, { "b", "", 0, 3, 0, "", "" }, { "c", "", 0, 0, 0, "", "" } });
        const QString html = line.getOutItemRowsHtml();
        QVERIFY(html.startsWith("<tr><td colspan=\"2\">a</td> \n<td colspan=\"2\">900*0</td> \n</tr>"));
        QVERIFY(html.contains("<td colspan=\"2\">b</td> \n<td colspan=\"2\">3</td>"));
        QVERIFY(html.contains("<td colspan=\"2\">c</td> \n<td colspan=\"2\">0</td>"));
    }

    // appendHtmlTables() adds to its three strings and must not overwrite them: the leading A
    // survives, and after two calls each string holds two complete tables.
    void appendTwice()
    {
        OrderItemModel line(-1);
        fill(line, plainRows(2));
        QString full = "A", two, first;
        line.appendHtmlTables(full, two, first);
        line.appendHtmlTables(full, two, first);
        const QString open = "<table border=\"1\"  cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#000\" "
                             "width=\"100%\" >";
        QVERIFY(full.startsWith("A" + open));
        for (const QString* t : { &full, &two, &first }) {
            QCOMPARE(t->count(open), 2);
            QCOMPARE(t->count("</table>"), 2);
        }
        QCOMPARE(full.count("<td>料1</td>"), 2);
    }

    void doorCellsAndGlassLists()
    {
        OrderItemModel line(-1);
        fill(line,
            { { "吊脚", "30", 0, 1, 0, "", "" }, { "百叶包装", "A&B", 0, 1, 0, "", "" },
                { "玻璃", "600*800", 0.48, 2, 0.96, "", "" },
                { "钢化玻璃", "500*500", 0.25, 1, 0.25, "磨砂", "<i>" } });
        // There are always five cells here, blank when no row supplies them. The 百叶包装 size fills
        // both the second and the fourth, the fifth takes the 钢化玻璃 row with its count, and the
        // plain 玻璃 row shows in none.
        QCOMPARE(line.getDoorCellsHtml(),
            QString("<td>30</td> \n<td>A&amp;B</td> \n<td></td> \n<td>A&amp;B</td> \n<td>500*500*1</td> \n"));
        // The entry already in names must stay in front, since the lists are appended to.
        QStringList names { "old" }, sizes, totals, notes;
        line.getGlassLists(names, sizes, totals, notes);
        QCOMPARE(names, QStringList({ "old", "玻璃", "钢化玻璃" }));
        QCOMPARE(sizes, QStringList({ "600*800=2", "500*500=1" }));
        QCOMPARE(totals, QStringList({ "0.96", "0.25" }));
        // A note entry is the escaped colour, a blank and the note. With both empty the blank
        // remains, so the entry still exists and the lists stay in step.
        QCOMPARE(notes, QStringList({ " ", "&lt;i&gt; 磨砂" }));
        // The print forms' name for the same lists.
        QStringList names2 { "old" }, sizes2, totals2, notes2;
        line.getGlassText(names2, sizes2, totals2, notes2);
        QCOMPARE(names2, names);
        QCOMPARE(sizes2, sizes);
        QCOMPARE(totals2, totals);
        QCOMPARE(notes2, notes);

        OrderItemModel empty(-1);
        fill(empty, {});
        QCOMPARE(empty.getDoorCellsHtml(), QString("<td></td> \n").repeated(5));
    }

    // What goes is the stretch from the first opening bracket to the first closing one after it.
    // In [[x]] that is [[x], which leaves a single ]. A closing bracket in front of the opening
    // one is passed over, and an unpaired bracket leaves the text as it is.
    void plainDescription_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("plain");
        QTest::newRow("tags") << "白色[开启:左,右]双开"
                              << "白色双开";
        QTest::newRow("close before open") << "a]b[c]"
                                           << "a]b";
        QTest::newRow("nested") << "[[x]]"
                                << "]";
        QTest::newRow("close only") << "abc]"
                                    << "abc]";
        QTest::newRow("open only") << "x[y"
                                   << "x[y";
    }
    void plainDescription()
    {
        QFETCH(QString, description);
        QFETCH(QString, plain);
        OrderItemModel line(-1);
        line.description = description;
        QCOMPARE(line.getPlainDescription(), plain);
    }

    // The text between the brackets must be a whole number by itself. 2*3 isn't multiplied out but
    // gives 0, as do missing or unclosed brackets.
    void countInParens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("leaves") << "2000x1400(2)" << 2;
        QTest::newRow("with suits") << "2000x1400(2*3)" << 0;
        QTest::newRow("no brackets") << "2000x1400" << 0;
        QTest::newRow("bare") << "(3)" << 3;
        QTest::newRow("not a number") << "2000x1400(x)" << 0;
        QTest::newRow("unclosed") << "2000x1400(2" << 0;
    }
    void countInParens()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(OrderItemModel::getCountInParens(text), count);
    }

    // Blanks inside the code are removed before it is joined to the name, and a code of blanks
    // alone drops the underscore as well. In the description the line feed becomes a break tag
    // that must not itself be escaped.
    void smallTexts()
    {
        OrderItemModel line(-1);
        line.name = "A";
        line.code = " 1 2 ";
        QCOMPARE(line.joinText(), QString("A_12"));
        line.code = " ";
        QCOMPARE(line.joinText(), QString("A"));
        line.description = "第一行<b>\n第二行";
        QCOMPARE(line.getDescriptionHtml(), QString("第一行&lt;b&gt;<br />第二行"));
    }

    // Sorts four rows into glass, board and the rest. The leading line feeds are part of the
    // expected texts; the board notes have none.
    void glassAndBoardTexts()
    {
        OrderItemModel line(-1);
        fill(line,
            { { "边框", "2000", 0, 2, 4000, "框注", "" }, { "玻璃", "600*800", 0.48, 2, 0.96, "5mm", "" },
                { "钢化玻璃", "500*500", 0.25, 1, 0.25, "磨砂", "" },
                { "面板", "900*400", 0.36, 1, 0.36, "板注", "" } });
        QCOMPARE(line.getGlassSizes(), QString("\n600*800*2\n500*500*1"));
        QCOMPARE(line.getGlassNotes(), QString("\n5mm\n磨砂"));
        QCOMPARE(line.getBoardSizes(), QString("\n900*400*1"));
        QCOMPARE(line.getBoardNotes(), QString("板注"));
        QString breaks;
        // A glass row named other than 玻璃 carries its name after a colon. The optional argument
        // receives one break for each glass row, here two.
        QCOMPARE(line.getGlassSizesHtml(&breaks), QString("600*800*2<br />500*500*1:钢化玻璃<br />"));
        QCOMPARE(breaks, QString("<br /><br />"));
        QString second;
        QCOMPARE(line.getOutItemSizesHtml(&second), QString("600*800*2<br />500*500*1:钢化玻璃<br />"));
        QCOMPARE(second, breaks);
        QCOMPARE(line.getOutItemSizesHtml(), line.getGlassSizesHtml());
        // Starts from -1 so that the values compared must have been written by the call: 0.96 +
        // 0.25 = 1.21 and 2 + 1 = 3.
        double total = -1;
        int count = -1;
        line.getGlassTotals(total, count);
        QCOMPARE(total, 1.21);
        QCOMPARE(count, 3);
        QCOMPARE(line.getBoardTotal(), 0.36);
        QCOMPARE(line.getNonGlassOutItems().size(), 2);

        OrderItemModel noGlass(-1);
        fill(noGlass, plainRows(1));
        // total and count still hold 1.21 and 3 here, so a call that left them alone when there is
        // no glass would be noticed.
        noGlass.getGlassTotals(total, count);
        QCOMPARE(total, 0.0);
        QCOMPARE(count, 0);
    }

    // A row gets as many labels as it has pieces, each carrying the row's full count: 3 pieces
    // give 3 labels with count 3. The row with area 0 and the one with count 0 get none, which the
    // total of 3 over the whole table proves.
    void pieceLabels()
    {
        const int item = 777;
        QVERIFY(exec("INSERT INTO `out_item` (`order_item_id`, `name`, `area`, `count`, `note`) VALUES "
                     "(?, '玻璃', 0.32, 3, '磨砂'), (?, '型材', 0, 2, ''), (?, '板', 0.5, 0, '')",
            { item, item, item }));
        QVERIFY(OrderItemModel::createOutItemLabels(item));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item_label` WHERE `order_item_id` = ? AND `count` = 3 AND "
                        "`note` = '磨砂'",
                     { item })
                     .toInt(),
            3);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item_label`").toInt(), 3);
        QVERIFY(OrderItemModel::deleteOutItemLabels(item));
        QCOMPARE(scalar("SELECT COUNT(*) FROM `out_item_label`").toInt(), 0);
    }

    void headerTableEscaped()
    {
        QVERIFY(exec("UPDATE `order_item_label` SET `name` = '产品<名>', `code` = '编号'"));
        QString nameLabel, codeLabel, quantityLabel;
        OrderItemModel::getItemLabels(nameLabel, codeLabel, &quantityLabel);
        // The label comes back raw; escaping is left to getOrderHeaderHtml(), whose output is
        // checked below.
        QCOMPARE(nameLabel, QString("产品<名>"));
        QCOMPARE(quantityLabel, QString("数量"));

        CustomerModel customer(-1);
        customer.name = "张&三";
        customer.address = "<script>alert(1)</script>";
        customer.telephone = "123";
        customer.linkman = "李四";
        QVERIFY(customer.save());
        // The order holds just the customer's name. The address, telephone and contact expected in
        // the header are those of the customer saved above under that name.
        const int order = insert("INSERT INTO `order` (`code`, `customer`) VALUES ('DD\"1', '张&三')");
        const int item = insert("INSERT INTO `order_item` (`order_id`, `name`, `code`, `spec`) VALUES (?, '门', "
                                "'K1', '2000x1400(2)')",
            { order });
        const QString html = OrderItemModel::getOrderHeaderHtml(item);
        QVERIFY(html.startsWith("<table border=\"1\" > <tr> \n<td>订单号</td>"));
        QVERIFY(html.contains("<td>产品&lt;名&gt;</td> \n<td>编号</td>"));
        QVERIFY(html.contains("<td>DD&quot;1</td> \n<td>张&amp;三</td> \n<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>"
                              " \n<td>123</td> \n<td>李四</td> \n<td>门</td> \n<td>K1</td> \n<td>2000x1400(2)</td>"));
        QVERIFY(!html.contains("<script>"));

        // init() doesn't put this row back, so a test that needs the stored labels has to run
        // before this one. The three strings are still filled from the first call, which shows
        // that they are emptied when no row exists.
        QVERIFY(exec("DELETE FROM `order_item_label`"));
        OrderItemModel::getItemLabels(nameLabel, codeLabel, &quantityLabel);
        QVERIFY(nameLabel.isEmpty() && codeLabel.isEmpty() && quantityLabel.isEmpty());
    }
};

QTEST_MAIN(TestOrderItemTexts)
#include "tst_orderitemtexts.moc"
