/*
 * Checks the table preview and the report dialog by building them over small database tables and
 * reading back what they draw. Preview tests look up text, lines and boxes in the page scene at
 * exact positions, while PDF and print tests write a file and read it with pdfinfo and pdftotext.
 * Modal dialogs are driven by a DialogScript: its steps are queued first, the blocking call then
 * opens the dialogs, and each step receives the dialog it acts on. The tables are created once in
 * initTestCase; the sheet table stays as filled there, while tests that need their own records in
 * pieces empty it first.
 */
#include "printviewdialog.h"
#include "tdpreviewdialog.h"
#include "testsupport.h"
#include "xsqltabelmodel.h"

#include <QFileDialog>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextTable>
#include <QToolButton>
#include <QtTest>

namespace {

using TestSupport::exec;

// Goes through the scene's items and keeps those whose type tag says text; qgraphicsitem_cast
// gives null for lines and boxes, which are skipped. The list is a snapshot: the scene still owns
// the items, so the pointers should not be used after another page is painted.
QList<QGraphicsTextItem*> texts(QGraphicsScene* scene)
{
    QList<QGraphicsTextItem*> list;
    for (QGraphicsItem* item : scene->items()) {
        if (auto* t = qgraphicsitem_cast<QGraphicsTextItem*>(item))
            list << t;
    }
    return list;
}

// Compares the whole plain text, not a part of it, so looking for "窗3" does not hit "窗35". That
// lets a null result stand as proof that a row or a caption is not on the page. With several equal
// texts the first one in the scene's item order is returned.
QGraphicsTextItem* findText(QGraphicsScene* scene, const QString& text)
{
    for (QGraphicsTextItem* t : texts(scene)) {
        if (t->toPlainText() == text)
            return t;
    }
    return nullptr;
}

// Grid frames and row shading both come back from here, because both are rectangle items. The
// counts in gridModes depend on that: 16 frames and 2 shaded rows make 18.
QList<QGraphicsRectItem*> rects(QGraphicsScene* scene)
{
    QList<QGraphicsRectItem*> list;
    for (QGraphicsItem* item : scene->items()) {
        if (auto* r = qgraphicsitem_cast<QGraphicsRectItem*>(item))
            list << r;
    }
    return list;
}

// Runs a command line tool and returns its standard output as UTF-8. A program that cannot be
// started, or that needs more than 30 seconds, gives an empty string, and the callers then fail
// when they search it. Error output and exit code are not passed on.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A printer whose print system makes the copies (as a CUPS queue says it does), here printing into a PDF file:
// everything goes to a PDF printer's engine, but the printer says it supports multiple copies. Its file names
// never end in ".pdf", which would make the printer change its engines for the toolkit's own PDF ones.
class SystemCopiesEngine : public QPrintEngine {
public:
    // Keeps a plain pointer and does not take ownership, so the PDF printer that the engine
    // belongs to has to outlive this object.
    explicit SystemCopiesEngine(QPrintEngine* pdf)
        : pdf(pdf)
    {
    }
    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override { pdf->setProperty(key, value); }
    QVariant property(PrintEnginePropertyKey key) const override
    {
        // The one answer that is not forwarded. QPrinter::supportsMultipleCopies() reads this
        // property, so code that asks the printer believes that the print system will repeat the
        // pages by itself.
        return key == PPK_SupportsMultipleCopies ? QVariant(true) : pdf->property(key);
    }
    bool newPage() override { return pdf->newPage(); }
    bool abort() override { return pdf->abort(); }
    int metric(QPaintDevice::PaintDeviceMetric m) const override { return pdf->metric(m); }
    QPrinter::PrinterState printerState() const override { return pdf->printerState(); }

private:
    QPrintEngine* pdf;
};

// Has to be a subclass because QPrinter::setEngines() is protected. Only the print engine is
// wrapped; painting goes straight to the paint engine of the inner PDF printer.
class SystemCopiesPrinter : public QPrinter {
public:
    SystemCopiesPrinter()
        : QPrinter(QPrinter::HighResolution)
        , engine(toPdf(&pdf)->printEngine())
    {
        setEngines(&engine, pdf.paintEngine());
    }

private:
    // Exists so that the format can be set inside the constructor's initialiser list, between the
    // creation of the inner printer and the reading of its engine.
    static QPrinter* toPdf(QPrinter* printer)
    {
        printer->setOutputFormat(QPrinter::PdfFormat);
        return printer;
    }

    // Must stay declared before the engine: members are built in declaration order and the
    // engine's initialiser already uses this printer. Destruction runs the other way round, so the
    // wrapper goes before what it points to.
    QPrinter pdf { QPrinter::HighResolution };
    SystemCopiesEngine engine;
};

// A view over the first rows of the sheet table, with its captions.
struct SheetView {
    // Declared before the view, so that the view is destroyed first and never holds a model that
    // is gone.
    XSqlTabelModel model;
    QTableView view;
    // Takes the number of rows wanted and turns it into a filter on id, which relies on ids that
    // start at 1 and have no gaps: 36 gives the rows 窗1 to 窗36, and 0 gives an empty table.
    explicit SheetView(int rows)
    {
        model.setTable(QStringLiteral("sheet"));
        model.setFilter(QStringLiteral("id <= %1").arg(rows));
        // The sort has to be set before select(), which builds the query from it. Ordering by id
        // makes it certain which row falls on which page.
        model.setSort(0, Qt::AscendingOrder);
        model.select();
        view.setModel(&model);
        view.setWindowTitle(QStringLiteral("门窗清单"));
        view.resize(900, 400);
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared; a slot whose name ends in _data
// fills the rows for the test of the same name. The temporary directory lives as long as the test
// object, so files written by different data rows share it and need different names.
class TestPreview : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Builds the data for all tests. If a QVERIFY fails here, Qt Test does not go on to the test
    // functions.
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(exec(QStringLiteral("CREATE TABLE sheet (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(32), "
                                    "width INT, height INT)")));
        QVERIFY(exec(QStringLiteral("CREATE TABLE sheet_label (id VARCHAR(16), name VARCHAR(16), width VARCHAR(16), "
                                    "height VARCHAR(16))")));
        // One record that holds a caption for each column of the sheet table. The tests look for
        // these words, not for the column names, on the pages and in the PDF text.
        QVERIFY(exec(QStringLiteral("INSERT INTO sheet_label VALUES ('序号', '名称', '宽度', '高度')")));
        QStringList values;
        // Row i is named 窗i and is 600 + i wide, and every seventh height is NULL. So the first
        // page of 35 rows holds five empty heights (7, 14, 21, 28 and 35), which pageLayout needs
        // for its check that NULL is not printed as 0.
        for (int i = 1; i <= 300; ++i)
            values << QStringLiteral("('窗%1', %2, %3)").arg(i).arg(600 + i).arg(i % 7 ? QString::number(900) : "NULL");
        QVERIFY(exec(QStringLiteral("INSERT INTO sheet (name, width, height) VALUES ") + values.join(',')));
        QVERIFY(exec(QStringLiteral("CREATE TABLE pieces (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(32), "
                                    "size VARCHAR(32), note VARCHAR(32), picid INT)")));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // Constructing the preview is enough to set the printer to full page A4. The scene is measured
    // in hundredths of an inch: 210 mm are 826.77 units, and times ten, rounded, that is 8268.
    void chinesePaperAndRowsPerPage()
    {
        SheetView sheet(1);
        QPrinter printer(QPrinter::HighResolution);
        TDPreviewDialog preview(&sheet.view, &printer);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
        QVERIFY(printer.fullPage());
        QCOMPARE(preview.rowsOnPage(), 35);
        QCOMPARE(qRound(preview.pageScene()->sceneRect().width() * 10), 8268);
    }

    // The limits follow from 35 rows on a page: 35 rows just fill one, the 36th opens a second,
    // and 300 need nine, as eight pages hold 280. An empty table counts as 0 pages. The 300 rows
    // also matter because QSqlQueryModel loads large results in portions when the driver cannot
    // report their size, so a count of the loaded rows alone could come out short.
    void pageCount_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::newRow("no rows") << 0 << 0;
        QTest::newRow("one page full") << 35 << 1;
        QTest::newRow("one more row") << 36 << 2;
        QTest::newRow("past the first fetch") << 300 << 9;
    }
    void pageCount()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        SheetView sheet(rows);
        QPrinter printer(QPrinter::HighResolution);
        TDPreviewDialog preview(&sheet.view, &printer);
        QCOMPARE(preview.pages(), pages);
    }

    // Uses 36 rows so that page 1 is full and page 2 holds a single row. The positions follow one
    // scheme: captions at 102, the first row at 127, then 27 for each further row.
    void pageLayout()
    {
        SheetView sheet(36);
        // Has to come before the preview is made. A width unlike the others shows that the printed
        // columns follow the view.
        sheet.view.setColumnWidth(1, 300);
        QPrinter printer(QPrinter::HighResolution);
        TDPreviewDialog preview(&sheet.view, &printer);
        preview.setHeaderText(QStringLiteral("门窗清单"));
        preview.setGridMode(TDPreviewDialog::NormalGrid);
        QGraphicsScene* scene = preview.pageScene();
        const double h = scene->sceneRect().height();

        preview.paintPage(1);
        QGraphicsTextItem* caption = findText(scene, QStringLiteral("名称"));
        QVERIFY(caption);
        QCOMPARE(caption->pos().y(), 102.0);
        // The left margin is 15, and the second column starts where the first one, at the width it
        // has in the view, ends.
        QCOMPARE(caption->pos().x(), 15.0 + sheet.view.columnWidth(0));
        QGraphicsTextItem* last = findText(scene, QStringLiteral("窗35"));
        QVERIFY(last);
        // Row 35 is 34 steps below the first: 127 + 34 * 27 = 1045.
        QCOMPARE(last->pos().y(), 1045.0);
        QVERIFY(!findText(scene, QStringLiteral("窗36")));
        // NULL heights print empty, not 0.
        QVERIFY(!findText(scene, QStringLiteral("0")));
        bool boxFound = false;
        // Looks for the frame of the last row. It starts 5 below the row's text position, at 1050,
        // and is as high as one row step. A cosmetic pen of width 0 stays a hairline at every
        // scale, on the screen as on a high resolution printer.
        for (QGraphicsRectItem* r : rects(scene))
            boxFound = boxFound
                || (r->rect().top() == 1050.0 && r->rect().height() == 27.0 && r->pen().isCosmetic()
                    && r->pen().widthF() == 0.0);
        QVERIFY(boxFound);
        // The footer names the total first and the current page second, so this is page 1 of 2.
        QVERIFY(findText(scene, QStringLiteral("页: 2 / 1")));
        QGraphicsTextItem* title = findText(scene, QStringLiteral("门窗清单"));
        QVERIFY(title);
        // Compares the middle of the title with the middle of the page and leaves 20 units of
        // play, because the width of the text depends on the fonts installed.
        QVERIFY(qAbs(title->pos().x() + title->boundingRect().width() / 2 - scene->sceneRect().width() / 2) < 20);
        bool footerRule = false;
        for (QGraphicsItem* item : scene->items()) {
            if (auto* line = qgraphicsitem_cast<QGraphicsLineItem*>(item))
                footerRule = footerRule || qAbs(line->line().y1() - (h - 70)) < 0.01;
        }
        QVERIFY(footerRule);

        // Items are looked up again from here on, since painting another page may remove those
        // found before. The single row left over starts at the top position, 127, and the captions
        // are repeated.
        preview.paintPage(2);
        QGraphicsTextItem* only = findText(scene, QStringLiteral("窗36"));
        QVERIFY(only);
        QCOMPARE(only->pos().y(), 127.0);
        QVERIFY(findText(scene, QStringLiteral("名称")));
        QVERIFY(findText(scene, QStringLiteral("页: 2 / 2")));
    }

    // The table styles by name, and by number as the work log and payment prints ask for them; a number
    // outside them prints plain.
    void gridModes_data()
    {
        QTest::addColumn<bool>("byNumber");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("boxes");
        QTest::newRow("no grid") << false << int(TDPreviewDialog::NoGrid) << 0;
        // Four rows with four columns give 16 frames. Shading covers every other row with one
        // rectangle each, so four rows give 2, and both together give 18.
        QTest::newRow("grid") << false << int(TDPreviewDialog::NormalGrid) << 16;
        QTest::newRow("alternate colour") << false << int(TDPreviewDialog::AlternateColor) << 2;
        QTest::newRow("alternate with grid") << false << int(TDPreviewDialog::AlternateWithGrid) << 18;
        QTest::newRow("style 0: plain") << true << 0 << 0;
        QTest::newRow("style 1: frame round every cell") << true << 1 << 16;
        QTest::newRow("style 2: shaded rows") << true << 2 << 2;
        QTest::newRow("style 3: both") << true << 3 << 18;
        QTest::newRow("unknown style prints plain") << true << 7 << 0;
        QTest::newRow("negative style prints plain") << true << -1 << 0;
    }
    void gridModes()
    {
        QFETCH(bool, byNumber);
        QFETCH(int, mode);
        QFETCH(int, boxes);
        SheetView sheet(4);
        QPrinter printer(QPrinter::HighResolution);
        TDPreviewDialog preview(&sheet.view, &printer);
        if (byNumber) {
            // Starts from the style that draws the most. A number outside the known ones must
            // therefore switch the grid off; merely ignoring it would leave 18 rectangles instead
            // of 0.
            preview.setGridMode(TDPreviewDialog::AlternateWithGrid);
            preview.setGridStyle(mode);
        } else {
            preview.setGridMode(TDPreviewDialog::Grids(mode));
        }
        preview.paintPage(1);
        QCOMPARE(rects(preview.pageScene()).size(), boxes);
    }

    // Prints from a view whose columns are no longer in model order. With column 2 hidden and
    // column 5 moved to the front, the expected order is 5, 0, 1, 3, 4, 6, 7, 8, 9.
    void columnsInViewOrder()
    {
        QStandardItemModel model(1, 10);
        for (int c = 0; c < 10; ++c) {
            model.setHeaderData(c, Qt::Horizontal, QStringLiteral("列%1").arg(c));
            model.setData(model.index(0, c), QStringLiteral("值%1").arg(c));
        }
        QTableView view;
        view.setModel(&model);
        view.setColumnHidden(2, true);
        view.horizontalHeader()->moveSection(5, 0);
        QPrinter printer(QPrinter::HighResolution);
        TDPreviewDialog preview(&view, &printer);
        preview.paintPage(1);
        QGraphicsScene* scene = preview.pageScene();
        // 15 is the left margin, so the column moved to the front is printed first.
        QCOMPARE(findText(scene, QStringLiteral("值5"))->pos().x(), 15.0);
        QVERIFY(!findText(scene, QStringLiteral("值2")));
        QVERIFY(!findText(scene, QStringLiteral("列2")));
        // Every column holds what the model holds, the ninth and tenth included.
        QVERIFY(findText(scene, QStringLiteral("值8")));
        QVERIFY(findText(scene, QStringLiteral("值9")));
    }

    // An empty table still gives a PDF of one page, although pages() reports 0 for it: the
    // captions and the title are printed without rows.
    void pdfExport_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::newRow("no rows") << 0 << 1;
        QTest::newRow("two pages") << 36 << 2;
        QTest::newRow("nine pages") << 300 << 9;
    }
    void pdfExport()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        SheetView sheet(rows);
        QPrinter printer(QPrinter::HighResolution);
        TDPreviewDialog preview(&sheet.view, &printer);
        preview.setHeaderText(QStringLiteral("门窗清单"));
        preview.setGridMode(TDPreviewDialog::NormalGrid);
        const QString path = dir.filePath(QStringLiteral("清单%1.pdf").arg(rows));
        QVERIFY(preview.writePdf(path));
        QVERIFY(QFileInfo(path).size() > 0);
        const QString info = run(QStringLiteral("pdfinfo"), { path });
        // The line end in the pattern keeps one page from matching a count such as 12.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))), qPrintable(info));
        // Qt's PDF text layer maps a glyph that a radical shares with an ideograph to the radical's
        // code point (高 comes out as the Kangxi radical); compatibility normalisation undoes most of it.
        const QString text = run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") })
                                 .normalized(QString::NormalizationForm_KC);
        // The title is looked for without its first character. 门 has the same shape as the radical
        // U+2ED4, for which Unicode defines no compatibility mapping, so the normalisation above
        // cannot turn it back.
        for (const QString& expected : { QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("宽度"),
                 QStringLiteral("高度"), QStringLiteral("窗清单") })
            QVERIFY2(text.contains(expected), qPrintable(expected + QLatin1Char('\n') + text.left(400)));
        if (rows > 0) {
            QVERIFY(text.contains(QStringLiteral("窗%1").arg(rows)));
            // One arg() call replaces both %1 marks, so nine pages give ": 9 / 9", the footer of
            // the last page. The search starts at the colon because 页 also shares its shape with a
            // radical that normalisation leaves alone.
            QVERIFY(text.contains(QStringLiteral(": %1 / %1").arg(pages)));
        }
    }

    // A name without a suffix gets ".pdf" added, while a suffix that was typed is kept even if it
    // is a different one. The content is a PDF in both cases.
    void exportPdfAsksForAName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no suffix") << "list"
                                   << "list.pdf";
        QTest::newRow("other suffix") << "list.txt"
                                      << "list.txt";
    }
    void exportPdfAsksForAName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir target;
        SheetView sheet(3);
        QPrinter printer(QPrinter::HighResolution);
        TDPreviewDialog preview(&sheet.view, &printer);
        DialogScript script;
        // The step runs while exportPdf() is waiting for its file dialog. A QVERIFY that fails in
        // here leaves only this lambda, not the test function.
        script.then([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Export PDF"));
            // The typed name is relative, so the directory set here decides where the file is
            // written.
            dialog->setDirectory(target.path());
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
            // QFileDialog declares accept() as protected, but it is public in QDialog. The call
            // through the base class is virtual and still runs the file dialog's own version.
            static_cast<QDialog*>(dialog)->accept();
        });
        preview.exportPdf(target.path());
        QVERIFY(script.done());
        QFile file(target.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Every PDF file starts with these five bytes, so this shows that "list.txt" holds a PDF
        // as well.
        QVERIFY(file.read(5) == "%PDF-");
        QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
    }

    // Drives one preview through paging, a refused page number, zooming and printing. The steps
    // mostly collect values, which are compared after exec() has returned: a comparison that
    // failed inside a step would leave the lambda while the modal dialog was still open.
    void previewControls()
    {
        SheetView sheet(36);
        QPrinter printer(QPrinter::HighResolution);
        auto* preview = new TDPreviewDialog(&sheet.view, &printer);
        DialogScript script;
        QString prefix;
        int maximum = 0;
        bool secondPage = false;
        QString typedPage;
        bool pageKept = false;
        QString refusal;
        double scaleIn = 0, scaleBack = 0;
        script.then([&](QWidget* w) {
            // The spin box shows the total as its prefix and the current page as its value, so "2
            // / 1" reads as page 1 of 2.
            auto* spin = w->findChild<QSpinBox*>(QStringLiteral("pageSpinBox"));
            prefix = spin->prefix();
            maximum = spin->maximum();
            w->findChild<QToolButton*>(QStringLiteral("nextToolButton"))->click();
            // Row 36 is the only row on page 2, so finding it means that the button turned the
            // page.
            secondPage = findText(preview->pageScene(), QStringLiteral("窗36")) != nullptr;
            // A page typed that does not exist is refused by the field's name; the page shown stays.
            spin->setFocus();
            spin->selectAll();
            // selectAll() in a spin box selects the value without the prefix, so the 9 replaces
            // only the page number and the field reads "2 / 9". The number is judged on Return,
            // not while it is typed.
            QTest::keyClicks(spin, QStringLiteral("9"));
            typedPage = spin->text();
            QTest::keyClick(spin, Qt::Key_Return);
            // The refusal is told once the key is done with.
            QTRY_VERIFY(!refusal.isEmpty());
            // Both the field and the drawing have to stay on page 2 after the refusal.
            pageKept = spin->value() == 2 && findText(preview->pageScene(), QStringLiteral("窗36")) != nullptr;
            auto* view = w->findChild<QGraphicsView*>(QStringLiteral("graphicsView"));
            // m11() is the horizontal scale. The later values are divided by this one, so the test
            // does not depend on the scale the preview opens with.
            const double before = view->transform().m11();
            auto* zoomIn = w->findChild<QToolButton*>(QStringLiteral("zoomInToolButton"));
            zoomIn->click();
            zoomIn->click();
            zoomIn->click();
            scaleIn = view->transform().m11() / before;
            w->findChild<QToolButton*>(QStringLiteral("zoomOutToolButton"))->click();
            scaleBack = view->transform().m11() / before;
            // Printing goes through the printer dialog.
            w->findChild<QToolButton*>(QStringLiteral("tpPrint"))->click();
        });
        // Answers the refusal while the first step is still waiting for the text. The text is
        // taken before the button is pressed, because the message may be gone afterwards.
        script.then([&](QWidget* w) {
            for (const QLabel* label : w->findChildren<QLabel*>())
                refusal += label->text();
            QVERIFY(TestSupport::clickButton(w, QStringLiteral("确定")));
        });
        bool printDialog = false;
        script.then([&](QWidget* w) {
            printDialog = qobject_cast<QPrintDialog*>(w) != nullptr;
            w->close();
            // The print dialog was opened from within the first step, which has not returned yet.
            // The end of the preview is therefore queued and not called directly.
            QTimer::singleShot(0, preview, &QDialog::reject);
        });
        preview->exec();
        QTRY_VERIFY(script.done());
        QCOMPARE(prefix, QStringLiteral("2 / "));
        QCOMPARE(maximum, 2);
        QVERIFY(secondPage);
        QCOMPARE(typedPage, QStringLiteral("2 / 9"));
        QVERIFY2(refusal.contains(QStringLiteral("“页”只能是1到2之间的整数:9")), qPrintable(refusal));
        QVERIFY(pageKept);
        // Each zoom step is a factor of 1.5: three steps in give 1.5 * 1.5 * 1.5 = 3.375, and one
        // step out leads back to 2.25.
        QVERIFY(qAbs(scaleIn - 3.375) < 1e-9);
        QVERIFY(qAbs(scaleBack - 2.25) < 1e-9);
        QVERIFY(printDialog);
        QCOMPARE(script.unexpected(), 0);
        delete preview;
    }

    // The print run through the print dialog, printing to a PDF file: page range, reverse order
    // and copies decide which pages come out in which order.
    void printRun_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QStringList>("pages");
        // Whether the printer says its print system makes the copies: a file is written as drawn all the same.
        QTest::addColumn<bool>("systemCopies");
        // The same five cases run for both kinds of printer and expect the same pages. A preview
        // that left the copies to the print system would write too few pages to the file in the
        // second round.
        for (const bool system : { false, true }) {
            const QByteArray printer = system ? " on a queue that copies" : "";
            // A range from 0 to 0 is QPrinter's way of saying that no range is set, so all pages
            // are printed.
            QTest::newRow("all" + printer) << 0 << 0 << false << 1 << false << QStringList { "1", "2", "3" } << system;
            QTest::newRow("2 to 3, last first" + printer)
                << 2 << 3 << true << 1 << false << QStringList { "3", "2" } << system;
            // Without collating, each page is repeated before the next one follows: 2, 2, 3, 3.
            // Collated copies repeat the whole run instead: 2, 3, 2, 3.
            QTest::newRow("two copies of 2 to 3" + printer)
                << 2 << 3 << false << 2 << false << QStringList { "2", "2", "3", "3" } << system;
            QTest::newRow("two collated copies of 2 to 3" + printer)
                << 2 << 3 << false << 2 << true << QStringList { "2", "3", "2", "3" } << system;
            QTest::newRow("two collated copies, last first" + printer)
                << 2 << 3 << true << 2 << true << QStringList { "3", "2", "3", "2" } << system;
        }
    }
    void printRun()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, reverse);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QStringList, pages);
        QFETCH(bool, systemCopies);
        // 71 rows make three pages, 35 + 35 + 1, so the range from 2 to 3 leaves out a page that
        // exists.
        SheetView sheet(71);
        QPrinter plain(QPrinter::HighResolution);
        SystemCopiesPrinter queue;
        // Both choices are used as a QPrinter by reference. Nothing is copied, so the engine that
        // claims to make copies stays in place.
        QPrinter& printer = systemCopies ? queue : plain;
        QVERIFY(!systemCopies || printer.supportsMultipleCopies());
        TDPreviewDialog preview(&sheet.view, &printer);
        // All six settings go into the name, with the flags as 0 or 1, so each data row has its
        // own file. The first one is run000100.out.
        const QString path = dir.filePath(QStringLiteral("run%1%2%3%4%5%6.out")
                                              .arg(from)
                                              .arg(to)
                                              .arg(reverse)
                                              .arg(copies)
                                              .arg(collate)
                                              .arg(systemCopies));
        DialogScript script;
        script.then([&](QWidget* w) {
            auto* dialog = qobject_cast<QPrintDialog*>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Print Document"));
            // The settings are made on the printer, not in the fields of the dialog, so the test
            // does not depend on how the dialog looks.
            dialog->printer()->setOutputFileName(path);
            dialog->printer()->setFromTo(from, to);
            dialog->printer()->setPageOrder(reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
            dialog->printer()->setCopyCount(copies);
            dialog->printer()->setCollateCopies(collate);
            dialog->done(QDialog::Accepted);
        });
        preview.printPages();
        QVERIFY(script.done());
        const QString info = run(QStringLiteral("pdfinfo"), { path });
        QVERIFY2(
            info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages.size()))), qPrintable(info));
        QStringList printed;
        // Takes the text of one sheet at a time and reads the page number from its footer, which
        // gives the order in the file. A sheet without a footer is entered as "?", so the
        // comparison fails and shows where.
        for (int p = 1; p <= pages.size(); ++p) {
            const QString text = run(QStringLiteral("pdftotext"),
                { QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"), QString::number(p), path,
                    QStringLiteral("-") });
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(": 3 / (\\d)")).match(text);
            printed << (m.hasMatch() ? m.captured(1) : QStringLiteral("?"));
        }
        QCOMPARE(printed, pages);
    }

    // An accepted page set-up lays the pages out again for the new paper and shows page 1.
    void pageSetupToLandscape()
    {
        SheetView sheet(71);
        QPrinter printer(QPrinter::HighResolution);
        auto* preview = new TDPreviewDialog(&sheet.view, &printer);
        QCOMPARE(preview->pages(), 3);
        DialogScript script;
        QString prefix;
        int maximum = 0;
        int shownRows = 0;
        script.then([&](QWidget* w) {
            w->findChild<QToolButton*>(QStringLiteral("nextToolButton"))->click();
            // The click returns only after the set-up dialog has been closed by the second step,
            // so the lines below already see the new layout.
            w->findChild<QToolButton*>(QStringLiteral("setupToolButton"))->click();
            prefix = w->findChild<QSpinBox*>(QStringLiteral("pageSpinBox"))->prefix();
            maximum = w->findChild<QSlider*>(QStringLiteral("horizontalSlider"))->maximum();
            shownRows = 0;
            // Counts how many of the 71 row names are on the scene. Exactly 22 means one full
            // landscape page, with nothing left over from the portrait one.
            for (int i = 1; i <= 71; ++i)
                shownRows += findText(preview->pageScene(), QStringLiteral("窗%1").arg(i)) ? 1 : 0;
            w->close();
        });
        script.then([&](QWidget* w) {
            auto* landscape = w->findChild<QRadioButton*>(QStringLiteral("landscape"));
            QVERIFY(landscape);
            landscape->click();
            // Called through QDialog, where accept() is public, and virtual, so the set-up
            // dialog's own handling runs.
            static_cast<QDialog*>(w)->accept();
        });
        preview->exec();
        QTRY_VERIFY(script.done());
        QCOMPARE(script.unexpected(), 0);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(preview->rowsOnPage(), 22);
        QCOMPARE(preview->pages(), 4);
        QCOMPARE(prefix, QStringLiteral("4 / "));
        QCOMPARE(maximum, 4);
        QVERIFY(findText(preview->pageScene(), QStringLiteral("页: 4 / 1")));
        QCOMPARE(shownRows, 22);
        delete preview;
    }

    // With no rows the total is 0, yet page 1 is drawn with its footer, which therefore reads "0 /
    // 1".
    void emptyTablePreview()
    {
        SheetView sheet(0);
        QPrinter printer(QPrinter::HighResolution);
        TDPreviewDialog preview(&sheet.view, &printer);
        DialogScript script;
        QString prefix;
        bool footer = false;
        script.then([&](QWidget* w) {
            prefix = w->findChild<QSpinBox*>(QStringLiteral("pageSpinBox"))->prefix();
            footer = findText(preview.pageScene(), QStringLiteral("页: 0 / 1")) != nullptr;
            w->close();
        });
        preview.exec();
        QCOMPARE(prefix, QStringLiteral("0 / "));
        QVERIFY(footer);
    }

    // Two records stand side by side, with three cells each for sizes and four for pictures, hence
    // 6 or 8 columns. The expected rows are records / 2 + 1 in whole numbers: 5 and 4 records both
    // give 3, and none gives 1.
    void printDocument_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("sizeMode");
        QTest::addColumn<int>("tableRows");
        QTest::addColumn<int>("tableColumns");
        QTest::newRow("five sizes") << 5 << true << 3 << 6;
        QTest::newRow("four sizes") << 4 << true << 3 << 6;
        QTest::newRow("none") << 0 << true << 1 << 6;
        QTest::newRow("five pictures") << 5 << false << 3 << 8;
    }
    void printDocument()
    {
        QFETCH(int, records);
        QFETCH(bool, sizeMode);
        QFETCH(int, tableRows);
        QFETCH(int, tableColumns);
        QVERIFY(exec(QStringLiteral("DELETE FROM pieces")));
        for (int i = 1; i <= records; ++i)
            QVERIFY(
                exec(QStringLiteral("INSERT INTO pieces (name, size, note, picid) VALUES ('件%1', '%1x2', '注%1', %1)")
                         .arg(i)));
        QSqlQueryModel model;
        model.setQuery(QStringLiteral("SELECT name, size, note, picid FROM pieces ORDER BY id"));
        PrintViewDialog dialog(&model);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("打印报表"));
        // The mode is chosen after the dialog has been built, so this also tests the switch from
        // one layout to the other.
        dialog
            .findChild<QRadioButton*>(sizeMode ? QStringLiteral("radioButtonSize") : QStringLiteral("radioButtonPic"))
            ->setChecked(true);
        auto* edit = dialog.findChild<QTextEdit*>(QStringLiteral("textEditPrint"));
        QTextTable* table = nullptr;
        for (QTextFrame* frame : edit->document()->rootFrame()->childFrames()) {
            if (!table)
                table = qobject_cast<QTextTable*>(frame);
        }
        QVERIFY(table);
        // A single frame means that a change of mode replaces the table and does not add another
        // one below it.
        QCOMPARE(edit->document()->rootFrame()->childFrames().size(), 1);
        QCOMPARE(table->rows(), tableRows);
        QCOMPARE(table->columns(), tableColumns);
        if (records == 5) {
            // Cells for one record, 3 or 4, and so the column where the right-hand record starts.
            // With five records the last row holds 件5 on the left and nothing on the right.
            const int per = tableColumns / 2;
            QCOMPARE(table->cellAt(2, 0).firstCursorPosition().block().text(), QStringLiteral("件5"));
            QCOMPARE(table->cellAt(2, per).firstCursorPosition().block().text(), QString());
            QCOMPARE(table->cellAt(0, per).firstCursorPosition().block().text(), QStringLiteral("件2"));
            if (!sizeMode)
                QCOMPARE(table->cellAt(1, 2).firstCursorPosition().block().text(), QStringLiteral("3"));
            QCOMPARE(table->cellAt(0, 0).firstCursorPosition().charFormat().fontPointSize(), 10.0);
            dialog.findChild<QSpinBox*>(QStringLiteral("spinBox"))->setValue(20);
            // Fetched again, because the earlier pointer would be left dangling if the new font
            // size makes the dialog rebuild its document.
            QTextTable* bigger = qobject_cast<QTextTable*>(edit->document()->rootFrame()->childFrames().first());
            QTextCursor cell = bigger->cellAt(0, 0).firstCursorPosition();
            // charFormat() describes the character before the cursor. One step to the right puts
            // the first character of the cell there.
            cell.movePosition(QTextCursor::NextCharacter);
            QCOMPARE(cell.charFormat().fontPointSize(), 20.0);
        }
    }

    // The sample letter goes after what the document holds; the table of records stays.
    void sampleLetterIsAppended()
    {
        QVERIFY(exec(QStringLiteral("DELETE FROM pieces")));
        QVERIFY(exec(QStringLiteral("INSERT INTO pieces (name, size, note) VALUES ('甲', '1x1', '无')")));
        QSqlQueryModel model;
        model.setQuery(QStringLiteral("SELECT name, size, note FROM pieces"));
        PrintViewDialog dialog(&model);
        auto* edit = dialog.findChild<QTextEdit*>(QStringLiteral("textEditPrint"));
        dialog.showSampleLetter();
        const QString text = edit->toPlainText();
        QVERIFY(text.contains(QStringLiteral("甲")));
        QVERIFY(text.indexOf(QStringLiteral("甲")) < text.indexOf(QStringLiteral("A company")));
        QVERIFY(text.contains(QStringLiteral("Date: ")));
        QVERIFY(text.trimmed().endsWith(QStringLiteral("Sincerely,")));
        // The records' table, the sender frame, the order table and the choices.
        QCOMPARE(edit->document()->rootFrame()->childFrames().size(), 4);
    }

    void printDocumentSelection_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("text selected") << true;
        QTest::newRow("nothing selected") << false;
    }
    // Printing only the selection may be offered in the print dialog just when there is one. The
    // records left by an earlier test do not matter: even without records the document holds a
    // table of one row, so selectAll() finds something to select.
    void printDocumentSelection()
    {
        QFETCH(bool, selected);
        QSqlQueryModel model;
        model.setQuery(QStringLiteral("SELECT name, size, note, picid FROM pieces"));
        PrintViewDialog dialog(&model);
        auto* edit = dialog.findChild<QTextEdit*>(QStringLiteral("textEditPrint"));
        if (selected)
            edit->selectAll();
        DialogScript script;
        // Starts with the wrong answer, so the comparison at the end also fails if the step never
        // ran.
        bool offered = !selected;
        QString title;
        script.then([&](QWidget* w) {
            auto* print = qobject_cast<QPrintDialog*>(w);
            QVERIFY(print);
            title = print->windowTitle();
            offered = print->testOption(QAbstractPrintDialog::PrintSelection);
            print->reject();
        });
        dialog.printToPaper();
        QVERIFY(script.done());
        QCOMPARE(title, QStringLiteral("Print Document"));
        QCOMPARE(offered, selected);
    }

    // The query has no picid column. The dialog starts in picture mode, where the third cell is
    // for the picture number: it has to stay empty, and the note keeps its place in the fourth.
    void printDocumentWithoutPictureIds()
    {
        QVERIFY(exec(QStringLiteral("DELETE FROM pieces")));
        QVERIFY(exec(QStringLiteral("INSERT INTO pieces (name, size, note) VALUES ('甲', '1x1', '无')")));
        QSqlQueryModel model;
        model.setQuery(QStringLiteral("SELECT name, size, note FROM pieces"));
        PrintViewDialog dialog(&model);
        auto* edit = dialog.findChild<QTextEdit*>(QStringLiteral("textEditPrint"));
        auto* table = qobject_cast<QTextTable*>(edit->document()->rootFrame()->childFrames().first());
        QCOMPARE(table->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("甲"));
        QCOMPARE(table->cellAt(0, 2).firstCursorPosition().block().text(), QString());
        QCOMPARE(table->cellAt(0, 3).firstCursorPosition().block().text(), QStringLiteral("无"));
    }
};

// Written out in place of QTEST_MAIN, because the locale has to be set first. The return value is
// the number of failed tests, so 0 means success.
int main(int argc, char** argv)
{
    // The paper follows the system locale: a Chinese workstation prints on A4.
    qputenv("LC_ALL", "zh_CN.UTF-8");
    // Comes after the locale has been set, since Qt takes it from the environment when the
    // application starts. The widgets and printers of the tests need this object to exist.
    QApplication app(argc, argv);
    TestPreview test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preview.moc"
