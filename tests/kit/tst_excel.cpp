/*
 * Checks the export of views, models and queries to the Excel 2003 XML format and the import of
 * such files into lists, against a database and against plain item models. initTestCase() fills
 * the table goods as the source and creates the empty table copy as the target, which init()
 * empties before each test row. A test gets its file either from an export or from hand-written
 * XML wrapped by workbook(), then reads it back with readCells() or imports it. Results are
 * compared in the database through dump() and count() and not only in the model, so that a row
 * shown but never stored is noticed.
 */
#include "excelhelper.h"
#include "testsupport.h"
#include "xsqltabelmodel.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

using TestSupport::exec;

// goods and copy share this definition so that their rows can be compared as they are. Tests lean
// on its limits: code is unique and holds 16 characters, and price holds 8 digits before the
// point. With id hidden, sheet columns 1 to 5 are name, qty, price, note and code.
const QString columns = QStringLiteral("(id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(64), qty INT, "
                                       "price DECIMAL(10,2), note TEXT, code VARCHAR(16) UNIQUE)");

// Every row of a table as one text, NULL shown as ~.
QStringList dump(const QString& table, bool withId)
{
    // A row with only a name and a code reads 门|~|~|~|K1 when the id is left out. A query that
    // fails gives an empty list.
    QStringList rows;
    QSqlQuery q(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
    while (q.next()) {
        QStringList cells;
        // Column 0 is the id. It is left out where the database numbered the rows itself, because
        // DELETE does not set the counter back and the numbers depend on earlier tests.
        for (int c = withId ? 0 : 1; c < q.record().count(); ++c)
            cells << (q.isNull(c) ? QStringLiteral("~") : q.value(c).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

int count(const QString& table)
{
    QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    // A failed query gives -1, so it cannot pass for an empty table where a test expects 0.
    return q.next() ? q.value(0).toInt() : -1;
}

// One cell as it stands in the file: type is its ss:Type, such as Number, String or DateTime, and
// text is the content of its Data element.
struct Cell {
    QString type;
    QString text;
};

// The cells of the file, row by row, as a spreadsheet program places them: a Cell without a Data
// element is an empty cell (no type, no text). Empty when the file is not well-formed.
QList<QList<Cell>> readCells(const QString& path)
{
    QFile file(path);
    // No rows at all, which fails the size check that the callers make first.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    QList<QList<Cell>> rows;
    // Fills the list as the elements open: a Row adds an empty row, a Cell adds an empty cell to
    // the last row, and Data fills the last cell. This needs a Cell to stand inside a Row and Data
    // inside a Cell, because last() must not be called on an empty list. ss:Index is not read, so
    // a cell's place in the list is its order in the Row.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Row"))
            rows.append(QList<Cell>());
        if (xml.isStartElement() && xml.name() == QLatin1String("Cell"))
            rows.last().append(Cell());
        // The attributes must be read before readElementText(), which moves the reader on to the
        // end tag. The braces guarantee that order, as their parts are evaluated from left to
        // right.
        if (xml.isStartElement() && xml.name() == QLatin1String("Data"))
            rows.last().last()
                = { xml.attributes().value(QStringLiteral("ss:Type")).toString(), xml.readElementText() };
    }
    // Rows read before the error are dropped, so a file cut short cannot pass as a shorter but
    // complete one.
    if (xml.hasError())
        qWarning("%s", qPrintable(xml.errorString()));
    return xml.hasError() ? QList<QList<Cell>>() : rows;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // On failure this leaves only the helper. The test is marked as failed, but its caller goes
    // on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file is closed when f goes out of scope, so everything is on disk before a caller
    // imports it.
    f.write(content);
}

// Puts the given rows behind a caption row in a sheet named Sheet1. The caption is sheet row 1, so
// the first row passed in is sheet row 2, which is the number the error messages give.
QByteArray workbook(const QByteArray& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
           "<Worksheet ss:Name=\"Sheet1\"><Table>\n"
           "<Row><Cell><Data ss:Type=\"String\">名称</Data></Cell></Row>\n"
        + rows + "</Table></Worksheet></Workbook>\n";
}

} // namespace

// All files go into one temporary directory that is removed with the test object. Tests reuse
// fixed file names, so each row overwrites the file of the row before.
class TestExcel : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QString error;
        // If anything in here fails, Qt Test runs none of the test functions, so they may take the
        // tables for granted.
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(exec(QStringLiteral("CREATE TABLE goods ") + columns));
        // A single row holds the caption of each column of goods, and the model shows these
        // instead of the column names. copy gets no such table, so messages about it name plain
        // columns such as qty.
        QVERIFY(exec(QStringLiteral("CREATE TABLE goods_label (id VARCHAR(16), name VARCHAR(16), qty VARCHAR(16), "
                                    "price VARCHAR(16), note VARCHAR(16), code VARCHAR(16))")));
        QVERIFY(
            exec(QStringLiteral("INSERT INTO goods_label VALUES ('编号', '名称', '数量', '单价', '备注', '代码')")));
        QVERIFY(exec(QStringLiteral("CREATE TABLE copy ") + columns));
        QSqlQuery q;
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO goods (name, qty, price, note, code) VALUES (?, ?, ?, ?, ?)")));
        // Each row brings something that is easily lost on the way: markup and quotes, NULLs, a
        // text that looks like a number, a CDATA end and a comment mark, backslashes. The \r\n
        // matters because an XML parser turns a bare one into \n, so it survives only when written
        // as a character reference. Prices are given as text to keep them exact.
        const QList<QVariantList> rows {
            { QStringLiteral("推拉窗"), 12, QStringLiteral("3.50"), QStringLiteral("<b>粗体</b> & \"引号\" 'x'"),
                QStringLiteral("A1") },
            { QStringLiteral("平开门"), QVariant(), QVariant(), QVariant(), QStringLiteral("A2") },
            { QStringLiteral("1e3"), -7, QStringLiteral("0.00"), QStringLiteral("行一\n行二"), QStringLiteral("A3") },
            { QStringLiteral("a]]>b <!-- c -->"), 0, QStringLiteral("1234567.89"), QStringLiteral("\\ 反斜杠\r\n\\\\"),
                QStringLiteral("A4") },
        };
        for (const QVariantList& row : rows) {
            // Values are bound by position, in the order of the column list above. exec() sets the
            // position back, so the next row starts at name again.
            for (const QVariant& v : row)
                q.addBindValue(v);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs before each data row, not just once for each function. The id counter of the table goes
    // on counting.
    void init() { QVERIFY(exec(QStringLiteral("DELETE FROM copy"))); }

    void roundTrip_data()
    {
        // Hidden columns are neither exported nor filled on import, so the same setting must be
        // used on both views for the columns to line up.
        QTest::addColumn<bool>("hideId");
        QTest::newRow("all columns") << false;
        QTest::newRow("id hidden in both views") << true;
    }
    void roundTrip()
    {
        QFETCH(bool, hideId);
        const QString path = dir.filePath(QStringLiteral("货品.xls"));
        XSqlTabelModel source;
        source.setTable(QStringLiteral("goods"));
        source.select();
        QTableView sourceView;
        sourceView.setModel(&source);
        sourceView.setColumnHidden(0, hideId);
        // The last argument asks for a caption row. Without it the file holds data rows only.
        QVERIFY(ExcelHelper::exportView(&sourceView, path, true));

        const QList<QList<Cell>> cells = readCells(path);
        // The caption row and the four rows of goods.
        QCOMPARE(cells.size(), 5);
        QCOMPARE(cells.at(0).at(0).text, hideId ? QStringLiteral("名称") : QStringLiteral("编号"));
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // The raw bytes are checked as well, because an XML reader would hide how the declaration,
        // the namespaces and the escapes were written.
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        QVERIFY(bytes.contains("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                               "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"));
        QVERIFY(bytes.contains("<Worksheet ss:Name=\"Sheet1\">"));
        // Chinese stays as UTF-8 text; markup is escaped.
        QVERIFY(bytes.contains(QStringLiteral("推拉窗").toUtf8()));
        QVERIFY(bytes.contains("&lt;b&gt;"));
        QVERIFY(bytes.contains("&amp;"));

        XSqlTabelModel target;
        target.setTable(QStringLiteral("copy"));
        target.setEditStrategy(QSqlTableModel::OnManualSubmit);
        target.select();
        QTableView targetView;
        targetView.setModel(&target);
        targetView.setColumnHidden(0, hideId);
        QString message;
        // Starts at a value no import can give, so a count that was never set does not pass.
        int imported = -1;
        QVERIFY2(ExcelHelper::importView(&targetView, path, true, &message, &imported), qPrintable(message));
        QCOMPARE(imported, 4);
        // Compares table with table. With the id exported the ids must match too; with it hidden
        // the database gives new ones, and they are left out.
        QCOMPARE(dump(QStringLiteral("copy"), !hideId), dump(QStringLiteral("goods"), !hideId));
    }

    // A cell's type follows what its value is, never what its text looks like.
    void cellTypes_data()
    {
        // The three columns are the value put into the model, the ss:Type expected in the file and
        // the text expected inside Data.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("written");
        QTest::newRow("integer") << QVariant(12) << "Number"
                                 << "12";
        QTest::newRow("decimal") << QVariant(3.5) << "Number"
                                 << "3.5";
        QTest::newRow("text of digits") << QVariant(QStringLiteral("12")) << "String"
                                        << "12";
        QTest::newRow("text like an exponent") << QVariant(QStringLiteral("1e3")) << "String"
                                               << "1e3";
        QTest::newRow("trailing letters") << QVariant(QStringLiteral("12abc")) << "String"
                                          << "12abc";
        // No type and no text together mean that the Cell has no Data element at all.
        QTest::newRow("empty") << QVariant(QString()) << ""
                               << "";
        // Infinity cannot be written as a number in the sheet, so it goes out as a text.
        QTest::newRow("not finite") << QVariant(qInf()) << "String"
                                    << "inf";
        // The literal is split because \x takes as many hex digits as follow: \x01b would be the
        // single character 0x1b. XML 1.0 does not allow the character 0x01, so it is left out and
        // ab remains.
        QTest::newRow("control character") << QVariant(QStringLiteral("a\x01"
                                                                      "b"))
                                           << "String"
                                           << "ab";
    }
    void cellTypes()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, type);
        QFETCH(QString, written);
        QStandardItemModel model(1, 1);
        // A caption made of digits, to check that captions do not become numbers.
        model.setHeaderData(0, Qt::Horizontal, QStringLiteral("2024"));
        model.setData(model.index(0, 0), value);
        QTableView view;
        view.setModel(&model);
        const QString path = dir.filePath(QStringLiteral("types.xls"));
        QVERIFY(ExcelHelper::exportView(&view, path, true));
        const QList<QList<Cell>> cells = readCells(path);
        // The caption row and the one value row.
        QCOMPARE(cells.size(), 2);
        // a caption is a text, digits or not
        QCOMPARE(cells.at(0).at(0).type, QStringLiteral("String"));
        QCOMPARE(cells.at(1).at(0).type, type);
        QCOMPARE(cells.at(1).at(0).text, written);
    }

    // Exported from the database, text columns stay text whatever they hold (a leading zero, an
    // ID number, an exponent), number columns are numbers, and NULL or empty stays an empty cell;
    // read back the file gives the same rows.
    void cellTypesFollowTheColumns()
    {
        QVERIFY(exec(QStringLiteral("CREATE TABLE typed (id INT AUTO_INCREMENT PRIMARY KEY, phone VARCHAR(32), "
                                    "idno VARCHAR(32), note TEXT, qty INT, price DOUBLE, money DECIMAL(12,2))")));
        // The first row holds texts that would change if taken for numbers: the phone number would
        // lose its leading zero and 1e5 would become 100000. The second holds an empty text, NULLs
        // and a single blank.
        QVERIFY(exec(QStringLiteral("INSERT INTO typed (phone, idno, note, qty, price, money) VALUES "
                                    "('013800138000', '110101199003071234', '1e5', 3, 2.5, 12.30), "
                                    "('', NULL, ' ', NULL, NULL, NULL)")));
        XSqlTabelModel source;
        source.setTable(QStringLiteral("typed"));
        source.select();
        QTableView view;
        view.setModel(&source);
        const QString path = dir.filePath(QStringLiteral("typed.xls"));
        // No caption row this time, so row 0 of the file is already the first record.
        QVERIFY(ExcelHelper::exportView(&view, path, false));
        const QList<QList<Cell>> cells = readCells(path);
        QCOMPARE(cells.size(), 2);
        // Joins type and text with a colon, so an empty cell, having neither, shows as a lone
        // colon.
        auto row = [&](int r) {
            QStringList out;
            for (const Cell& c : cells.at(r))
                out << c.type + QLatin1Char(':') + c.text;
            return out;
        };
        // The DECIMAL 12.30 arrives as 12.3: as a number it has no trailing zero to keep.
        QCOMPARE(row(0),
            (QStringList { "Number:1", "String:013800138000", "String:110101199003071234", "String:1e5", "Number:3",
                "Number:2.5", "Number:12.3" }));
        // The empty phone and the NULL idno look the same in the file, while a single blank is a
        // value and is written as a String.
        QCOMPARE(row(1), (QStringList { "Number:2", ":", ":", "String: ", ":", ":", ":" }));
        QVERIFY(exec(QStringLiteral("DROP TABLE typed")));
    }

    // A list that reads its rows in pages is exported whole: each row once, in the list's order.
    // Dates go out as dates, shown in the program's form, from a database list, a query and a model of
    // its own alike, and come back into the list as they went out.
    void datesTypedAsDates_data()
    {
        // Chooses which export call is used. All three must write the same cells, so the checks
        // after the export are shared.
        QTest::addColumn<QString>("road");
        QTest::newRow("list") << "list";
        QTest::newRow("query") << "query";
        QTest::newRow("own model") << "own model";
    }
    void datesTypedAsDates()
    {
        QFETCH(QString, road);
        // The table is kept between the three data rows, so it is created only if absent and then
        // emptied.
        QVERIFY(exec(QStringLiteral("CREATE TABLE IF NOT EXISTS dated (id INT AUTO_INCREMENT PRIMARY KEY, "
                                    "name VARCHAR(16), day DATE, at DATETIME)")));
        QVERIFY(exec(QStringLiteral("DELETE FROM dated")));
        QVERIFY(exec(QStringLiteral("INSERT INTO dated (name, day, at) VALUES ('门', '2026-12-16', "
                                    "'2026-12-16 03:50:00'), ('窗', NULL, '2026-01-02 00:00:00')")));
        const QString path = dir.filePath(QStringLiteral("dates.xls"));
        // Source columns to export, in this order, leaving out the id. Cell 1 of a file row is
        // therefore day and cell 2 is at. This local list hides the table definition of the same
        // name.
        const QList<int> columns { 1, 2, 3 };
        if (road == "list") {
            XSqlTabelModel model;
            model.setTable(QStringLiteral("dated"));
            // Sorted by id, to give the same order as the query in the next branch.
            model.setSort(0, Qt::AscendingOrder);
            model.select();
            QVERIFY(ExcelHelper::exportModel(&model, columns, {}, {}, path));
        } else if (road == "query") {
            QSqlQuery query;
            QVERIFY(query.exec(QStringLiteral("SELECT * FROM dated ORDER BY id")));
            QVERIFY(ExcelHelper::exportQuery(query, columns, {}, path));
        } else {
            // Filled by hand to match the table. Column 0 stands in for the id, and the unset day
            // in the second row plays the part of the NULL.
            QStandardItemModel model(2, 4);
            model.setData(model.index(0, 1), QStringLiteral("门"));
            model.setData(model.index(0, 2), QDate(2026, 12, 16));
            model.setData(model.index(0, 3), QDateTime(QDate(2026, 12, 16), QTime(3, 50)));
            model.setData(model.index(1, 1), QStringLiteral("窗"));
            model.setData(model.index(1, 3), QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
            QVERIFY(ExcelHelper::exportModel(&model, columns, {}, {}, path));
        }
        const QList<QList<Cell>> cells = readCells(path);
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells.at(0).at(1).type, QStringLiteral("DateTime"));
        QCOMPARE(cells.at(0).at(1).text, QStringLiteral("2026-12-16T00:00:00.000"));
        QCOMPARE(cells.at(0).at(2).type, QStringLiteral("DateTime"));
        QCOMPARE(cells.at(0).at(2).text, QStringLiteral("2026-12-16T03:50:00.000"));
        // A missing date is an empty cell, not a DateTime without text.
        QCOMPARE(cells.at(1).at(1).type, QString());
        QCOMPARE(cells.at(1).at(2).text, QStringLiteral("2026-01-02T00:00:00.000"));

        // Each date cell names a style that shows it as a date; without one a spreadsheet program
        // shows the day's serial number.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Second pass over the file, this time for the styles. It relies on the styles being
        // written before the cells, because a cell's style is looked up at the moment the cell is
        // read.
        QXmlStreamReader xml(&file);
        // Maps a style's ss:ID to its number format. NumberFormat is a child of Style, so the ID
        // seen last, kept in style, is the one it belongs to.
        QHash<QString, QString> formats;
        QStringList cellStyles;
        QString style;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("Style"))
                style = xml.attributes().value(QStringLiteral("ss:ID")).toString();
            if (xml.name() == QLatin1String("NumberFormat"))
                formats.insert(style, xml.attributes().value(QStringLiteral("ss:Format")).toString());
            if (xml.name() == QLatin1String("Cell") && xml.attributes().hasAttribute(QStringLiteral("ss:StyleID")))
                cellStyles << formats.value(xml.attributes().value(QStringLiteral("ss:StyleID")).toString());
        }
        QVERIFY(!xml.hasError());
        // Three entries for four date places, in file order: day and at of the first row, then at
        // of the second. The empty day carries no style.
        QCOMPARE(cellStyles, (QStringList { "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss", "yyyy-mm-dd hh:mm:ss" }));

        QList<QStringList> rows;
        QVERIFY(ExcelHelper::readRows(path, false, [&](const QStringList& row) {
            rows << row;
            return true;
        }));
        // A time of midnight is dropped on the way back: 2026-01-02 00:00:00 is read as
        // 2026-01-02, while 03:50:00 stays. The empty cell is read as an empty text.
        QCOMPARE(
            rows, (QList<QStringList> { { "门", "2026-12-16", "2026-12-16 03:50:00" }, { "窗", "", "2026-01-02" } }));
    }

    void pagedListExportedWhole()
    {
        QVERIFY(exec(QStringLiteral("CREATE TABLE many (id INT AUTO_INCREMENT PRIMARY KEY, code VARCHAR(16))")));
        // seq_1_to_3000 is a virtual table of MariaDB's sequence engine, so this test needs a
        // server that has it. The codes run from 01 to 03000.
        QVERIFY(exec(QStringLiteral("INSERT INTO many (code) SELECT CONCAT('0', seq) FROM seq_1_to_3000")));
        XSqlTabelModel model;
        // The model then holds only part of the rows after select(), so the export has to get the
        // remaining ones itself.
        model.setReadInPages(true);
        model.setTable(QStringLiteral("many"));
        QVERIFY(model.select());
        QTableView view;
        view.setModel(&model);
        const QString path = dir.filePath(QStringLiteral("many.xls"));
        QVERIFY(ExcelHelper::exportView(&view, path, false));
        const QList<QList<Cell>> cells = readCells(path);
        QCOMPARE(cells.size(), 3000);
        // Checks every row and not just the count, since a page read twice and another one skipped
        // would still add up to 3000. Row index 0 must be id 1 with code 01.
        for (int r = 0; r < cells.size(); ++r) {
            QCOMPARE(cells.at(r).at(0).text, QString::number(r + 1));
            QCOMPARE(cells.at(r).at(1).text, QStringLiteral("0") + QString::number(r + 1));
        }
        QVERIFY(exec(QStringLiteral("DROP TABLE many")));
    }

    void selectedRowsOnly()
    {
        // A plain Qt model, so the export may not depend on anything that only XSqlTabelModel
        // offers.
        QSqlTableModel model;
        model.setTable(QStringLiteral("goods"));
        model.setSort(0, Qt::AscendingOrder);
        model.select();
        QTableView view;
        view.setModel(&model);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        // The lower row is selected first on purpose. The file has A4 (index 3) before A2 (index
        // 1), so the rows do not follow the order of the list.
        view.selectionModel()->select(model.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QString path = dir.filePath(QStringLiteral("selected.xls"));
        QVERIFY(ExcelHelper::exportView(&view, path, false));
        const QList<QList<Cell>> cells = readCells(path);
        // With a selection only those rows are exported. The other tests select nothing and get
        // the whole list.
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells.at(0).at(5).text, QStringLiteral("A4"));
        QCOMPARE(cells.at(1).at(5).text, QStringLiteral("A2"));
    }

    void unwritablePath()
    {
        QStandardItemModel model(1, 1);
        QTableView view;
        view.setModel(&model);
        // The directory does not exist, so the file cannot be created, and the export has to
        // report that by returning false.
        QVERIFY(!ExcelHelper::exportView(&view, dir.filePath("no/such/dir/x.xls"), true));
    }

    // Cells and rows as spreadsheet programs write them, the empty ones left out and the next one
    // numbered (ss:Index, counted from 1): each value lands in its own column of a list whose id
    // column is hidden.
    void cellsPlacedAtTheirColumns_data()
    {
        // Rows as raw XML, and what copy must then hold, in the form dump() gives without the id.
        // In the first case ss:Index 5 is the fifth visible column, code, so K1 lands there and
        // the columns between stay NULL.
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("columns left out inside the row")
            << QByteArray("<Row><Cell><Data ss:Type=\"String\">门</Data></Cell>"
                          "<Cell ss:Index=\"5\"><Data ss:Type=\"String\">K1</Data></Cell></Row>\n")
            << QStringList { "门|~|~|~|K1" };
        // A cell without a number follows the one before it: 3 is placed at column 2, qty, and so
        // 1.5 goes to column 3, price.
        QTest::newRow("first column left out")
            << QByteArray("<Row><Cell ss:Index=\"2\"><Data ss:Type=\"Number\">3</Data></Cell>"
                          "<Cell><Data ss:Type=\"Number\">1.5</Data></Cell></Row>\n")
            << QStringList { "~|3|1.5|~|~" };
        QTest::newRow("empty cell marking the last column")
            << QByteArray("<Row><Cell><Data ss:Type=\"String\">门</Data></Cell><Cell ss:Index=\"3\">"
                          "<Data ss:Type=\"Number\">2.25</Data></Cell><Cell ss:Index=\"5\"/></Row>\n")
            << QStringList { "门|~|2.25|~|~" };
        // The caption is sheet row 1 and 门 is row 2, so number 5 skips rows 3 and 4. The gap adds
        // no empty rows to the list.
        QTest::newRow("blank rows left out")
            << QByteArray("<Row><Cell><Data ss:Type=\"String\">门</Data></Cell></Row>\n"
                          "<Row ss:Index=\"5\"><Cell><Data ss:Type=\"String\">窗</Data></Cell>"
                          "<Cell ss:Index=\"4\"><Data ss:Type=\"String\">备注</Data></Cell></Row>\n")
            << QStringList { "门|~|~|~|~", "窗|~|~|备注|~" };
        // Column 22 lies outside the list, but the cell is empty, so it is no error. Rows without
        // any value are not imported.
        QTest::newRow("blank row of one numbered cell")
            << QByteArray("<Row><Cell><Data ss:Type=\"String\">门</Data></Cell></Row>\n"
                          "<Row><Cell ss:Index=\"22\"/></Row>\n<Row><Cell ss:Index=\"3\"/></Row>\n")
            << QStringList { "门|~|~|~|~" };
        // Texts made only of blanks count as no value, so the whole first row is skipped.
        QTest::newRow("row of blank texts")
            << QByteArray("<Row><Cell><Data ss:Type=\"String\"> </Data></Cell><Cell ss:Index=\"4\">"
                          "<Data ss:Type=\"String\"></Data></Cell></Row>\n"
                          "<Row><Cell><Data ss:Type=\"String\">窗</Data></Cell></Row>\n")
            << QStringList { "窗|~|~|~|~" };
        // Mixed formatting in one cell, as the spreadsheet programs write it: HTML inside Data, in the
        // HTML namespace by default or through a prefix.
        QTest::newRow("cell formatted in parts")
            << QByteArray("<Row><Cell><ss:Data ss:Type=\"String\" xmlns=\"http://www.w3.org/TR/REC-html40\">"
                          "普通<B>加粗</B>地址</ss:Data></Cell><Cell ss:Index=\"4\"><Data ss:Type=\"String\">"
                          "<B><Font html:Color=\"#FF0000\" xmlns:html=\"http://www.w3.org/TR/REC-html40\">红"
                          "</Font></B>字</Data></Cell></Row>\n")
            << QStringList { "普通加粗地址|~|~|红字|~" };
        // The texts of nested elements are joined in order: 普通 from the Font element and 加粗 from
        // the U inside B give one value.
        QTest::newRow("cell formatted with the html prefix") << QByteArray(
            "<Row><Cell><Data ss:Type=\"String\" xmlns:html=\"http://www.w3.org/TR/REC-html40\">"
            "<html:Font html:Color=\"#000000\">普通</html:Font><html:B><html:U>加粗</html:U></html:B>"
            "</Data></Cell></Row>\n") << QStringList { "普通加粗|~|~|~|~" };
        // 16384 is the highest column number accepted. badFilesWriteNothing() has the case one
        // above it, which is refused even though its cell is empty.
        QTest::newRow("blank cell at the last column a sheet holds")
            << QByteArray("<Row><Cell><Data ss:Type=\"String\">门</Data></Cell><Cell ss:Index=\"16384\"/></Row>\n")
            << QStringList { "门|~|~|~|~" };
        // Only content beyond the last column is an error. A blank at column 9 is ignored, while a
        // text in the same place is refused in badFilesWriteNothing().
        QTest::newRow("value beyond the columns left blank")
            << QByteArray("<Row><Cell><Data ss:Type=\"String\">门</Data></Cell><Cell ss:Index=\"9\">"
                          "<Data ss:Type=\"String\"> </Data></Cell></Row>\n")
            << QStringList { "门|~|~|~|~" };
    }
    void cellsPlacedAtTheirColumns()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QStringList, stored);
        const QString path = dir.filePath(QStringLiteral("gaps.xls"));
        writeFile(path, workbook(rows));
        XSqlTabelModel model;
        model.setTable(QStringLiteral("copy"));
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        model.select();
        QTableView view;
        view.setModel(&model);
        view.setColumnHidden(0, true);
        QString message;
        int imported = -1;
        QVERIFY2(ExcelHelper::importView(&view, path, true, &message, &imported), qPrintable(message));
        // Skipped blank rows are not counted as imported.
        QCOMPARE(imported, int(stored.size()));
        QCOMPARE(dump(QStringLiteral("copy"), false), stored);

        // A model of its own takes the same cells at the same columns.
        QStandardItemModel plain(0, 6);
        QTableView plainView;
        plainView.setModel(&plain);
        plainView.setColumnHidden(0, true);
        QVERIFY2(ExcelHelper::importView(&plainView, path, true, &message), qPrintable(message));
        QStringList shown;
        for (int r = 0; r < plain.rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c < plain.columnCount(); ++c) {
                const QVariant value = plain.index(r, c).data();
                // An invalid value means that nothing was set in this place, the counterpart of
                // NULL in dump(). An empty text written there would show as empty and fail the
                // comparison.
                cells << (value.isValid() ? value.toString() : QStringLiteral("~"));
            }
            shown << cells.join(QLatin1Char('|'));
        }
        QCOMPARE(shown, stored);
    }

    void badFilesWriteNothing_data()
    {
        // The second column is a part of the message that must appear, not the whole of it.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // A file of another kind is refused saying what to save the sheet as.
        const QString saveAs = QStringLiteral("另存为“Excel 2003 XML”格式");
        QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><Book><Row/></Book>") << saveAs;
        QTest::newRow("plain text") << QByteArray("名称,数量\n门,1\n") << saveAs;
        // The length is passed because the data contains zero bytes, and without it the array
        // would end at the first of them.
        QTest::newRow("binary") << QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1\0\0\0", 11) << saveAs;
        // Read from the source tree, whose path the build passes in as a macro, so the tests can
        // be started from any directory.
        QFile ordinary(QStringLiteral(QUARN_SOURCE_DIR "/tests/customers/biff8_ordinary_xls.xls"));
        QVERIFY(ordinary.open(QIODevice::ReadOnly));
        QTest::newRow("ordinary xls") << ordinary.readAll() << saveAs;
        QTest::newRow("xlsx") << QByteArray("PK\x03\x04\x14\0\x06\0\x08\0\0\0!\0", 14) << saveAs;
        QTest::newRow("empty file") << QByteArray() << saveAs;
        // The cut at 300 bytes falls inside the data row. The root has been recognised by then, so
        // the message speaks of an incomplete file and not of another format.
        QTest::newRow("truncated") << workbook("<Row><Cell><Data ss:Type=\"String\">门</Data></Cell></Row>\n").left(300)
                                   << QStringLiteral("不完整");
        // The id column is visible in this test, so the list takes six columns and the seventh
        // cell is the first without a place. The caption is row 1, which makes this row 2.
        QTest::newRow("too many columns")
            << workbook("<Row><Cell><Data>1</Data></Cell><Cell><Data>门</Data></Cell><Cell><Data>2</Data></Cell>"
                        "<Cell><Data>3</Data></Cell><Cell><Data>x</Data></Cell><Cell><Data>B1</Data></Cell>"
                        "<Cell><Data>extra</Data></Cell></Row>\n")
            << QStringLiteral("文件中工作表“Sheet1”第2行第7列有内容，表格只有6列");
        QTest::newRow("position beyond the columns")
            << workbook("<Row><Cell><Data>1</Data></Cell><Cell ss:Index=\"9\"><Data>门</Data></Cell></Row>\n")
            << QStringLiteral("文件中工作表“Sheet1”第2行第9列有内容，表格只有6列");
        // Refused at the merged cell itself, which follows the first cell and so stands at column
        // 2.
        QTest::newRow("cell merged across columns")
            << workbook("<Row><Cell><Data>1</Data></Cell><Cell ss:MergeAcross=\"1\"><Data>门</Data></Cell></Row>\n")
            << QStringLiteral("文件中工作表“Sheet1”第2行第2列是跨列合并的单元格");
        // The message names the place where the cell would stand without its number: after column
        // 3 that is column 4, although the number says 2.
        QTest::newRow("position going back") << workbook(
            "<Row><Cell ss:Index=\"3\"><Data>1</Data></Cell><Cell ss:Index=\"2\"><Data>门</Data></Cell>"
            "</Row>\n") << QStringLiteral("文件中工作表“Sheet1”第2行第4列标明的列号(ss:Index=2)无效");
        // The same for rows: after row 4 the next one would be row 5, and that is the place
        // reported for the number 3.
        QTest::newRow("row number going back") << workbook("<Row ss:Index=\"4\"><Cell><Data>1</Data></Cell></Row>\n"
                                                           "<Row ss:Index=\"3\"><Cell><Data>2</Data></Cell></Row>\n")
                                               << QStringLiteral("文件中工作表“Sheet1”第5行标明的行号(ss:Index=3)无效");
        // The same position twice would put the second one a column or a row further on.
        QTest::newRow("position repeated") << workbook(
            "<Row><Cell ss:Index=\"3\"><Data>1</Data></Cell><Cell ss:Index=\"3\"><Data>门</Data></Cell>"
            "</Row>\n") << QStringLiteral("文件中工作表“Sheet1”第2行第4列标明的列号(ss:Index=3)无效");
        QTest::newRow("row number repeated") << workbook("<Row ss:Index=\"4\"><Cell><Data>1</Data></Cell></Row>\n"
                                                         "<Row ss:Index=\"4\"><Cell><Data>2</Data></Cell></Row>\n")
                                             << QStringLiteral("文件中工作表“Sheet1”第5行标明的行号(ss:Index=4)无效");
        // One more than the highest column number accepted. The cell is empty, yet its number is
        // still checked.
        QTest::newRow("position beyond what a sheet holds")
            << workbook("<Row><Cell><Data>1</Data></Cell><Cell ss:Index=\"16385\"/></Row>\n")
            << QStringLiteral("文件中工作表“Sheet1”第2行第2列标明的列号(ss:Index=16385)无效");
        QTest::newRow("position not a number")
            << workbook("<Row><Cell><Data>1</Data></Cell><Cell ss:Index=\"二\"><Data>门</Data></Cell></Row>\n")
            << QStringLiteral("文件中工作表“Sheet1”第2行第2列标明的列号(ss:Index=二)无效");
        // Positions count from 1: a 0 says no more where the cell or the row stands than a word does.
        QTest::newRow("position zero") << workbook(
            "<Row><Cell><Data>1</Data></Cell><Cell ss:Index=\"0\"><Data>门</Data></Cell></Row>\n")
                                       << QStringLiteral("文件中工作表“Sheet1”第2行第2列标明的列号(ss:Index=0)无效");
        QTest::newRow("row number zero") << workbook("<Row ss:Index=\"0\"><Cell><Data>1</Data></Cell></Row>\n")
                                         << QStringLiteral("文件中工作表“Sheet1”第2行标明的行号(ss:Index=0)无效");
        QTest::newRow("row number not a number")
            << workbook("<Row ss:Index=\"x\"><Cell><Data>1</Data></Cell></Row>\n")
            << QStringLiteral("文件中工作表“Sheet1”第2行标明的行号(ss:Index=x)无效");
    }
    void badFilesWriteNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        const QString path = dir.filePath(QStringLiteral("bad.xls"));
        writeFile(path, content);
        XSqlTabelModel model;
        model.setTable(QStringLiteral("copy"));
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        model.select();
        QTableView view;
        view.setModel(&model);
        QString message;
        int imported = -1;
        QVERIFY(!ExcelHelper::importView(&view, path, true, &message, &imported));
        QVERIFY2(message.contains(expected), qPrintable(message));
        // Set to 0 by the failed import, not left as it was.
        QCOMPARE(imported, 0);
        QCOMPARE(model.rowCount(), 0);
        // The model must hold no half-imported rows either, as a later submit would store them.
        // Some of these files have a good row before the bad one, so this checks that the good row
        // is given up too.
        QVERIFY(!model.isDirty());
        QCOMPARE(count(QStringLiteral("copy")), 0);
    }

    void missingFile()
    {
        QTableView view;
        QStandardItemModel model;
        view.setModel(&model);
        QString message;
        // The import has to say why it failed, though the wording is left open here.
        QVERIFY(!ExcelHelper::importView(&view, dir.filePath("absent.xls"), true, &message));
        QVERIFY(!message.isEmpty());
    }

    void refusedRowsAreReported_data()
    {
        // An import stores all rows or none under both strategies. OnRowChange is the harder case,
        // because the model normally submits each row as soon as editing moves on to the next.
        QTest::addColumn<QSqlTableModel::EditStrategy>("strategy");
        QTest::newRow("manual submit") << QSqlTableModel::OnManualSubmit;
        QTest::newRow("row change") << QSqlTableModel::OnRowChange;
    }
    void refusedRowsAreReported()
    {
        QFETCH(QSqlTableModel::EditStrategy, strategy);
        // The third row repeats a unique code.
        const QString path = dir.filePath(QStringLiteral("dup.xls"));
        // The three rows start with a name and a quantity. Each replace() finds the cell by its
        // quantity and adds two blank cells for price and note, and then the code, so the first
        // row becomes 门, 1, blank, blank, K1.
        writeFile(path,
            workbook("<Row><Cell ss:Index=\"1\"><Data>门</Data></Cell><Cell><Data>1</Data></Cell></Row>\n"
                     "<Row><Cell><Data>窗</Data></Cell><Cell><Data>2</Data></Cell></Row>\n"
                     "<Row><Cell><Data>门</Data></Cell><Cell><Data>3</Data></Cell></Row>\n")
                .replace("<Data>1</Data></Cell>",
                    "<Data>1</Data></Cell><Cell><Data> </Data></Cell>"
                    "<Cell><Data> </Data></Cell><Cell><Data>K1</Data></Cell>")
                .replace("<Data>2</Data></Cell>",
                    "<Data>2</Data></Cell><Cell><Data> </Data></Cell>"
                    "<Cell><Data> </Data></Cell><Cell><Data>K2</Data></Cell>")
                .replace("<Data>3</Data></Cell>",
                    "<Data>3</Data></Cell><Cell><Data> </Data></Cell>"
                    "<Cell><Data> </Data></Cell><Cell><Data>K1</Data></Cell>"));
        XSqlTabelModel model;
        model.setTable(QStringLiteral("copy"));
        model.setEditStrategy(strategy);
        model.select();
        QTableView view;
        view.setModel(&model);
        view.setColumnHidden(0, true);
        QString message;
        int imported = -1;
        QVERIFY(!ExcelHelper::importView(&view, path, true, &message, &imported));
        // The first two rows are fine by themselves but are not kept once the third is refused.
        QCOMPARE(imported, 0);
        QVERIFY2(message.contains(QStringLiteral("导入了0行，共3行")), qPrintable(message));
        QCOMPARE(count(QStringLiteral("copy")), 0);
        QCOMPARE(model.rowCount(), 0);
        // Whatever the import does with the strategy while it runs, the list must have its own one
        // back afterwards, also on failure.
        QCOMPARE(model.editStrategy(), strategy);

        // Without the duplicate the same view takes all rows, blanks becoming no value.
        QByteArray fixed;
        {
            // The inner block closes the file before writeFile() opens the same path for writing.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            fixed = f.readAll();
        }
        // Finds the K1 of the third row and leaves the first one alone, so the codes become K1, K2
        // and K3.
        const int last = fixed.lastIndexOf("K1");
        fixed.replace(last, 2, "K3");
        writeFile(path, fixed);
        // Uses the same model and view again, which shows that the refused import left nothing
        // behind that blocks the next.
        QVERIFY2(ExcelHelper::importView(&view, path, true, &message, &imported), qPrintable(message));
        QCOMPARE(imported, 3);
        // The blank price and note cells are stored as NULL, shown as ~.
        QCOMPARE(dump(QStringLiteral("copy"), false),
            (QStringList {
                QStringLiteral("门|1|~|~|K1"), QStringLiteral("窗|2|~|~|K2"), QStringLiteral("门|3|~|~|K3") }));
    }

    // A value the database refuses is named by its place in the sheet (a row left out moves the rows
    // after it down), its column's caption and the value as typed, not by the server's English.
    void refusedValueNamesItsCell_data()
    {
        // Cells added to the second data row, behind its name. That row is numbered 5 in the
        // sheet, and it is this number, not its place among the data rows, that the message must
        // give.
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("message");
        QTest::newRow("no number")
            << QByteArray("<Cell ss:Index=\"2\"><Data>十二米</Data></Cell>")
            << "工作表“Sheet1”第5行第2列(qty)的“十二米”不能存入数据库:不是这一列能存的值，没有导入任何数据";
        // The value has 18 characters and code holds 16, the limit that the message quotes.
        QTest::newRow("too long")
            << QByteArray("<Cell ss:Index=\"5\"><Data>K-1234567890123456</Data></Cell>")
            << "工作表“Sheet1”第5行第5列(code)的“K-1234567890123456”不能存入数据库:太长，最多16个字，没有导入"
               "任何数据";
        // Twelve digits before the point, while DECIMAL(10,2) has room for eight.
        QTest::newRow("out of range")
            << QByteArray("<Cell ss:Index=\"3\"><Data>123456789012</Data></Cell>")
            << "工作表“Sheet1”第5行第3列(price)的“123456789012”不能存入数据库:不是这一列能存的值，没有导入"
               "任何数据";
    }
    void refusedValueNamesItsCell()
    {
        QFETCH(QByteArray, row);
        const QString path = dir.filePath(QStringLiteral("refused.xls"));
        writeFile(path,
            workbook("<Row><Cell><Data>门</Data></Cell><Cell><Data>1</Data></Cell></Row>\n"
                     "<Row ss:Index=\"5\"><Cell><Data>窗</Data></Cell>"
                + row + "</Row>\n"));
        // The edit strategy is left at the model's own default here, unlike in most other import
        // tests.
        XSqlTabelModel model;
        model.setTable(QStringLiteral("copy"));
        model.select();
        QTableView view;
        view.setModel(&model);
        view.setColumnHidden(0, true);
        QString message;
        QVERIFY(!ExcelHelper::importView(&view, path, true, &message));
        // Compares with the data column of that name and wants the whole text to be equal, not
        // just a part of it.
        QTEST(message, "message");
        // The good first row is not stored either.
        QCOMPARE(count(QStringLiteral("copy")), 0);
    }

    // Cells typed into the list before an import are stored first, as every grid's edits are: a row
    // another user changed since the list read it is refused with what that user stored, not
    // overwritten, and then nothing of the file is imported.
    void pendingEditsGoFirst_data()
    {
        // Tells whether the cell is typed into a new row or into one already stored. otherChanged
        // adds a change made behind the model's back, and stored is what copy holds in the end.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("otherChanged");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("a new row") << "new" << false
                                   << QStringList { QStringLiteral("门|~|~|~|~"), QStringLiteral("窗|5|~|~|~") };
        QTest::newRow("a stored row") << "changed" << false
                                      << QStringList { QStringLiteral("门|2|~|~|~"), QStringLiteral("窗|5|~|~|~") };
        QTest::newRow("a stored row another user changed")
            << "changed" << true << QStringList { QStringLiteral("纱窗|2|~|~|~") };
    }

    void pendingEditsGoFirst()
    {
        QFETCH(QString, typed);
        QFETCH(bool, otherChanged);
        QFETCH(QStringList, stored);
        const QString path = dir.filePath(QStringLiteral("one.xls"));
        writeFile(path, workbook("<Row><Cell><Data>窗</Data></Cell><Cell><Data>5</Data></Cell></Row>\n"));
        // Stored before the model selects, so the list knows this row with its old name.
        if (typed == "changed")
            QVERIFY(exec(QStringLiteral("INSERT INTO copy (name, qty) VALUES ('推拉门', 2)")));
        XSqlTabelModel model;
        model.setTable(QStringLiteral("copy"));
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        model.select();
        if (typed == "new")
            QVERIFY(model.insertRows(0, 1));
        // Under manual submit the typed name stays in the model for now. It reaches the database
        // only when the import stores the pending edits.
        QVERIFY(model.setData(model.index(0, 1), QStringLiteral("门")));
        // Goes directly to the database after the model has read the row, so the model still holds
        // the old name when its edit is stored.
        if (otherChanged)
            QVERIFY(exec(QStringLiteral("UPDATE copy SET name = '纱窗'")));
        QTableView view;
        view.setModel(&model);
        view.setColumnHidden(0, true);
        QString message;
        const bool imported = ExcelHelper::importView(&view, path, true, &message);
        QCOMPARE(imported, !otherChanged);
        // In the conflict case the other user's 纱窗 stays, and the file's 窗 is missing because the
        // import stops before its first row.
        QCOMPARE(dump(QStringLiteral("copy"), false), stored);
        // The message must show the value the other user stored. Without a conflict the list shows
        // the typed row and the imported one.
        if (otherChanged)
            QVERIFY2(message.contains(QStringLiteral("纱窗")), qPrintable(message));
        else
            QCOMPARE(model.rowCount(), 2);
    }

    void twoTablesEachFromTheStart()
    {
        const QString path = dir.filePath(QStringLiteral("two.xls"));
        // Two tables in one sheet, each with a caption row h that is skipped. The Workbook has no
        // namespace declarations here and is accepted all the same.
        writeFile(path,
            "<Workbook><Worksheet><Table><Row><Cell><Data>h</Data></Cell></Row>"
            "<Row><Cell><Data>a</Data></Cell></Row></Table>"
            "<Table><Row><Cell><Data>h</Data></Cell></Row><Row><Cell><Data>b</Data></Cell></Row></Table>"
            "</Worksheet></Workbook>");
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), QStringLiteral("old"));
        QTableView view;
        view.setModel(&model);
        QVERIFY(ExcelHelper::importView(&view, path, true));
        // The rows of each table go in right behind the row that was there before the import.
        // First comes a at index 1, then b takes index 1 and pushes a down to 2, so the order is
        // old, b, a.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("b"));
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("a"));
    }
};

// Gives the tests a QApplication, which the table views need even though they are never shown.
QTEST_MAIN(TestExcel)
#include "tst_excel.moc"
