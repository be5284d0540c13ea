/*
 * Writes small XML workbooks into a temporary folder, runs them through the customer import and
 * the stock import, and checks the message that comes back and the rows left in the table. Both
 * imports sit behind one function type, so a test row can carry the road as data. The import tests
 * empty the target table first, which makes a count of zero afterwards prove that the good rows
 * ahead of the refused cell were dropped too. The last test searches the program's sources for
 * import calls and compares the files it finds with a fixed list.
 */
#include "customerimporter.h"
#include "excelhelper.h"
#include "inventoryview.h"
#include "rowtest.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace RowTest;

// Every import road answers a value the database refuses as the stock import does: the sheet row, the
// column with its caption, the value, and the column's limit, never the server's English; and stores
// nothing of the file.
class TestImportRoads : public QObject {
    Q_OBJECT

    using Road = std::function<QString(const QString& file)>;

    // The roads: what each tells the user of the file.
    static QString customersRoad(const QString& file)
    {
        return CustomerImporter::report(CustomerImporter::importFile(file));
    }
    // A successful import gives an empty string whatever was put in why, so a file that was
    // wrongly accepted fails the message check instead of passing it.
    static QString stockRoad(const QString& file)
    {
        InventoryView view;
        QString why;
        return ExcelHelper::importView(&view, file, true, &why) ? QString() : why;
    }

    // Builds a workbook whose third row holds the given cells, below a header row and one good
    // row. That is why the expected messages say 第3行, and the position in the list plus one is the
    // column number. Cells go into the XML unescaped, so a value containing < or & would break the
    // file.
    static QString sheet(const QStringList& cells)
    {
        QString row;
        for (const QString& cell : cells)
            row += QStringLiteral("<Cell><Data>%1</Data></Cell>").arg(cell);
        return QStringLiteral("<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">"
                              "<Worksheet><Table><Row><Cell><Data>表头</Data></Cell></Row>"
                              "<Row><Cell><Data>第一行</Data></Cell></Row><Row>%1</Row></Table></Worksheet></Workbook>")
            .arg(row);
    }

private slots:
    // QtTest skips the test functions when a check fails here, so a missing database shows up as
    // one failure and not as many.
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loadByName(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs after each data row, so a dialog answer left unsettled is reported against the row that
    // caused it.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void tooLongNamesCellAndLimit_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("where");
        // The functions are first turned into Road objects because QFETCH needs exactly the type
        // given to addColumn. Streaming the bare function name would store a function pointer, and
        // QtTest would stop on the mismatch.
        const Road customers = customersRoad;
        const Road stock = stockRoad;
        // Seventy Chinese characters are 210 bytes in UTF-8. The rows using this text rely on
        // their column holding fewer than 70 characters.
        const QString longText(70, QChar(0x95e8));
        QTest::newRow("customers, name") << customers << "customer" << QStringList { longText } << "第3行第1列(名称)";
        // The name and ten empty cells come first, which puts the 300 digits in the twelfth cell,
        // the 第12列 of the expected message.
        QTest::newRow("customers, mobile")
            << customers << "customer"
            << QStringList { "新客户", "", "", "", "", "", "", "", "", "", "", QString(300, QLatin1Char('1')) }
            << "第3行第12列(手机)";
        // The expected text stops at the bracket, so this row fixes the place but leaves the
        // caption open.
        QTest::newRow("stock items, first column") << stock << "inventory" << QStringList { longText } << "第3行第1列(";
    }
    void tooLongNamesCellAndLimit()
    {
        QFETCH(Road, road);
        QFETCH(QString, table);
        QFETCH(QStringList, cells);
        QFETCH(QString, where);
        QVERIFY(exec(QStringLiteral("DELETE FROM `%1`").arg(table)));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("refused.xls"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sheet(cells).toUtf8());
        // Closing writes out the buffered bytes before the import opens the same path.
        f.close();
        const QString message = road(file);
        QVERIFY2(message.contains(where), qPrintable(message));
        // Asks for a quoted, non-empty caption or value and a limit in digits. The number itself
        // is not compared, so a changed column width does not break the test.
        const QRegularExpressionMatch limit
            = QRegularExpression(QStringLiteral("的“[^”]+”不能存入数据库:太长，最多(\\d+)个字")).match(message);
        QVERIFY2(limit.hasMatch(), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("Data too long")), qPrintable(message));
        // Row 2 of the file is acceptable by itself, so zero also shows that it was not stored
        // before row 3 was refused.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table)).toInt(), 0);
    }

    // A number column's cell that is no number is refused by its place and caption, never stored as no value.
    void notANumberNamesCell_data()
    {
        QTest::addColumn<QString>("discount");
        QTest::newRow("words") << "九折";
        // A parser that stops at the first foreign character would read 0.9 here and lose the unit
        // without a word.
        QTest::newRow("a number with a unit") << "0.9折";
        QTest::newRow("infinity") << "inf";
    }
    void notANumberNamesCell()
    {
        QFETCH(QString, discount);
        QVERIFY(exec(QStringLiteral("DELETE FROM `customer`")));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("discount.xls"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Fifteen empty cells are made and the first becomes the name. Appending the discount then
        // makes it the sixteenth cell, which matches 第16列.
        QStringList cells(15);
        cells[0] = QStringLiteral("新客户");
        f.write(sheet(cells << discount).toUtf8());
        f.close();
        const QString message = CustomerImporter::report(CustomerImporter::importFile(file));
        QVERIFY2(message.contains(QStringLiteral("第3行第16列(折扣)的“%1”不能存入数据库").arg(discount)),
            qPrintable(message));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `customer`")).toInt(), 0);
    }
    // A file of two sheets whose first sheet is good: a refused cell of the second sheet is named by that sheet,
    // on every road, whether the database refuses it or its place in the sheet cannot be told.
    void refusalNamesItsSheet_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("where");
        const Road customers = customersRoad;
        const Road stock = stockRoad;
        const QString longText = QStringLiteral("<Cell><Data>%1</Data></Cell>").arg(QString(70, QChar(0x95e8)));
        // ss:Index moves a cell straight to the given column, so this row has content in columns 1
        // and 200 and nothing between.
        const QString beyond
            = QStringLiteral("<Cell><Data>新</Data></Cell><Cell ss:Index=\"200\"><Data>x</Data></Cell>");
        QTest::newRow("customers, discount no number")
            << customers << "customer"
            << "<Cell><Data>新客户</Data></Cell><Cell ss:Index=\"16\"><Data>九折</Data></Cell>"
            << "工作表“补充”第3行第16列(折扣)的“九折”";
        QTest::newRow("customers, name too long")
            << customers << "customer" << longText << "工作表“补充”第3行第1列(名称)";
        QTest::newRow("customers, cell beyond the columns")
            << customers << "customer" << beyond << "文件中工作表“补充”第3行第200列有内容";
        QTest::newRow("stock items, first column too long")
            << stock << "inventory" << longText << "工作表“补充”第3行第1列(";
        QTest::newRow("stock items, cell beyond the columns")
            << stock << "inventory" << beyond << "文件中工作表“补充”第3行第200列有内容";
    }
    void refusalNamesItsSheet()
    {
        QFETCH(Road, road);
        QFETCH(QString, table);
        QFETCH(QString, cells);
        QFETCH(QString, where);
        QVERIFY(exec(QStringLiteral("DELETE FROM `%1`").arg(table)));
        // Builds the rows of one sheet under a header row. A string starting with < is taken as
        // finished cells, anything else as the text of a single cell. In the second sheet the
        // header and 丙门业 take rows 1 and 2, so the cells under test land in row 3.
        const auto rows = [](const QStringList& names) {
            QString out = QStringLiteral("<Row><Cell><Data>表头</Data></Cell></Row>");
            for (const QString& name : names)
                out += name.startsWith(QLatin1Char('<'))
                    ? QStringLiteral("<Row>%1</Row>").arg(name)
                    : QStringLiteral("<Row><Cell><Data>%1</Data></Cell></Row>").arg(name);
            return out;
        };
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cust_sheet2.xls"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Both sheets go in through one arg call with two values, so a percent sign inside the
        // first sheet's text cannot be taken for the second placeholder. The ss prefix must be
        // declared here, since the sheet names and ss:Index use it.
        f.write(
            QStringLiteral("<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
                           "<Worksheet ss:Name=\"客户\"><Table>%1</Table></Worksheet>"
                           "<Worksheet ss:Name=\"补充\"><Table>%2</Table></Worksheet></Workbook>")
                .arg(rows({ QStringLiteral("甲门业"), QStringLiteral("乙门业") }),
                    rows({ QStringLiteral("丙门业"), cells }))
                .toUtf8());
        f.close();
        const QString message = road(file);
        QVERIFY2(message.contains(where), qPrintable(message));
        // Three good rows come before the refused cell, two of them in the first sheet. Zero means
        // that a finished sheet is not kept when a later one fails.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table)).toInt(), 0);
    }

    // A window that reads a sheet into the database is one of the roads above: a new import road must join
    // their table, so it answers a refused cell as they do.
    void everyImportRoadIsInTheTable()
    {
        static const QRegularExpression readsSheet(
            QStringLiteral("ExcelHelper::(askImportFile|importView|readRows)\\(|CustomerImporter::importFile\\("));
        QStringList found;
        // The helper's own sources are left out because the search pattern would match its
        // function definitions.
        for (const auto& [relative, text] : TestSupport::programSources({ QStringLiteral("*.cpp") }))
            if (!relative.startsWith(QLatin1String("kit/excelhelper")) && text.contains(readsSheet))
                found << relative;
        // The customer list's import and its importer; the stock list's import.
        const QStringList roads { QStringLiteral("customers/customerimporter.cpp"),
            QStringLiteral("customers/customerview.cpp"), QStringLiteral("inventory/inventoryview.cpp") };
        // The lists are compared in order as well as in content, so programSources has to deliver
        // these paths in the order written here.
        QCOMPARE(found, roads);
    }
};

// The test class with Q_OBJECT lives in a .cpp file, so its moc output has to be included below
// for the program to link.
QTEST_MAIN(TestImportRoads)
#include "tst_importroads.moc"
