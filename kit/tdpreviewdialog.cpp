/*
 * Lays a table out as numbered pages in one graphics scene and uses that scene for the screen, the
 * printer and PDF files alike. The constructor fetches the rows, notes the column widths and has
 * setupPages derive rows per page and page count from the printer's paper; this must be repeated
 * whenever the paper may have changed. paintPage then rebuilds the scene for one page, and
 * renderPage scales it onto a printing device. Print and PDF output share the caller's printer
 * object, so both set its output format and file name before they start.
 */
#include "tdpreviewdialog.h"

#include "ui_tdpreviewdialog.h"

#include "appstyle.h"
#include "pdftextlayer.h"
#include "xsqltabelmodel.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>

namespace {

// Sizes are in points and the family comes from the view's font, so a printout follows the table's
// typeface but not its size.
QFont sizedFont(const QFont& base, int pointSize)
{
    QFont font = withChineseFallback(base);
    font.setPointSize(pointSize);
    return font;
}

QFont titleFontOf(const QFont& base)
{
    QFont font = sizedFont(base, 14);
    font.setWeight(QFont::Normal);
    font.setUnderline(false);
    return font;
}

QFont captionFontOf(const QFont& base)
{
    QFont font = sizedFont(base, 11);
    font.setWeight(QFont::Bold);
    font.setUnderline(true);
    return font;
}

// A locale that names no territory counts as a Letter country; those not listed get A4.
bool letterPaperCountry(QLocale::Territory territory)
{
    return territory == QLocale::UnitedStates || territory == QLocale::UnitedStatesOutlyingIslands
        || territory == QLocale::Canada || territory == QLocale::AnyTerritory;
}

} // namespace

// The metrics are built from the fonts, which works because the header declares the fonts first:
// members are initialised in declaration order, not in the order of this list.
TDPreviewDialog::TDPreviewDialog(QTableView* view, QPrinter* printer, QWidget* parent)
    : QDialog(parent)
    , tableView(view)
    , printer(printer)
    , model(view->model())
    , titleFont(titleFontOf(view->font()))
    , captionFont(captionFontOf(view->font()))
    , cellFont(sizedFont(view->font(), 11))
    , titleMetrics(titleFont)
    , captionMetrics(captionFont)
    , cellMetrics(cellFont)
{
    // With the full page the painter's origin is the paper's corner, so the scene's own margins
    // are the ones that count.
    printer->setFullPage(true);
    printer->setPageSize(
        QPageSize(letterPaperCountry(QLocale::system().territory()) ? QPageSize::Letter : QPageSize::A4));
    pageLabel = tr("页: ");
    if (model) {
        // Rows are counted for the page count: the whole table, not the batch fetched so far.
        XSqlTabelModel::fetchAll(model);
        // Widths are stored by logical column and taken once, here; resizing a column in the view
        // later does not alter the pages.
        const int columns = model->columnCount(QModelIndex());
        for (int c = 0; c < columns; ++c)
            columnWidths << QTextLength(QTextLength::FixedLength, view->columnWidth(c));
    }
    const QDateTime now = QDateTime::currentDateTime();
    printedAt = QLocale().toString(now.date(), QLocale::LongFormat) + QStringLiteral("  ")
        + QLocale().toString(now.time(), QLocale::ShortFormat);
    // Comes last because it counts the rows fetched above. Being called from a constructor, it is
    // this class's version that runs, even for a derived class.
    setupPages();
}

TDPreviewDialog::~TDPreviewDialog()
{
    // Still null if exec was not called, as when the object only writes a PDF; deleting null does
    // nothing.
    delete ui;
}

// Takes effect at the next paintPage; a page already in the scene keeps its old title.
void TDPreviewDialog::setHeaderText(const QString& text)
{
    headerText = text;
}

void TDPreviewDialog::setGridMode(Grids mode)
{
    gridMode = mode;
}

void TDPreviewDialog::setGridStyle(int style)
{
    setGridMode(style >= NoGrid && style <= AlternateWithGrid ? Grids(style) : NoGrid);
}

// Derives the row height, the scene size in hundredths of an inch and the page count. It leaves
// the scene's items alone, so a caller that shows a page has to paint it again.
void TDPreviewDialog::setupPages()
{
    // An 11 point cell font and a spacing of 16 give 27 units a row.
    rowHeight = cellFont.pointSize() + rowSpacing;
    // Millimetres are exact for every metric paper; inches come rounded to two places.
    const QRectF paper = printer->paperRect(QPrinter::Millimeter);
    const double w = paper.width() / 25.4 * unitsPerInch;
    const double h = paper.height() / 25.4 * unitsPerInch;
    scene.setSceneRect(0, 0, w, h);
    // A4 is about 1169 units high; less 140 for margins and bands, that holds 38 rows of 27, and
    // 35 remain after the 3 set aside. The captions take up that room, as paintPage starts the
    // first row two row heights below the header rule. A table of 100 rows then needs 3 pages.
    rowsPerPage = int((h - topMargin - bottomMargin - headerHeight - footerHeight) / rowHeight) - 3;
    const int rows = model ? model->rowCount() : 0;
    // Paper too short for a single row leaves nothing to print rather than dividing by zero.
    if (rowsPerPage < 1)
        pageCount = 0;
    else
        pageCount = rows / rowsPerPage + (rows % rowsPerPage ? 1 : 0);
}

// Goes through the view's header so that columns the user has moved print in the order shown.
int TDPreviewDialog::logicalColumnAt(int visual) const
{
    return tableView->horizontalHeader()->logicalIndex(visual);
}

QString TDPreviewDialog::cellText(int row, int column) const
{
    // A NULL from the database prints empty, as the view shows it, not as the "0" of its type.
    const QVariant value = model->data(model->index(row, column), Qt::DisplayRole);
    return value.isNull() ? QString() : value.toString();
}

// Clearing deletes the previous page's items but keeps the scene rectangle, which setupPages
// fixed. Pointers to old items must not be kept across this call.
void TDPreviewDialog::paintPage(int page)
{
    scene.clear();
    const double w = scene.sceneRect().width();
    const double h = scene.sceneRect().height();
    auto addText = [this](const QString& text, const QFont& font, double x, double y) {
        QGraphicsTextItem* item = scene.addText(text, font);
        item->setPos(x, y);
        return item;
    };

    const int columns = model ? model->columnCount() : 0;
    int x = 0;
    for (int v = 0; v < columns; ++v) {
        const int c = logicalColumnAt(v);
        // Columns the model has gained since construction have no stored width and are left out;
        // the rows below apply the same test, so captions and cells stay aligned.
        if (c < 0 || c >= columnWidths.size())
            continue;
        const int width = int(columnWidths.at(c).rawValue());
        // A text item keeps a margin of 4 on either side by default, so the text gets 8 less than
        // the column.
        const QString caption = captionMetrics.elidedText(
            model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), Qt::ElideRight, width - 8);
        addText(caption, captionFont, leftMargin + x, topMargin + headerHeight + 2 * rowSpacing);
        x += width;
    }

    if (rowsPerPage > 0 && model) {
        const int rows = model->rowCount();
        const int d = int(rowHeight / 5);
        // Hairlines: one device pixel at any printer resolution, where a pen of one scene unit
        // would be a hundredth of an inch thick.
        const QPen cellPen(Qt::black, 0);
        for (int r = 0; r < rowsPerPage; ++r) {
            // With 35 rows a page, page 2 starts at row 35; on the last page the loop stops at the
            // end of the table.
            const int m = (page - 1) * rowsPerPage + r;
            if (m < 0 || m >= rows)
                break;
            const double y = topMargin + headerHeight + (r + 2) * rowHeight + 3;
            x = 0;
            for (int v = 0; v < columns; ++v) {
                const int c = logicalColumnAt(v);
                if (c < 0 || c >= columnWidths.size())
                    continue;
                const int width = int(columnWidths.at(c).rawValue());
                addText(cellMetrics.elidedText(cellText(m, c), Qt::ElideRight, width - 8), cellFont, leftMargin + x, y);
                if (gridMode == NormalGrid || gridMode == AlternateWithGrid)
                    scene.addRect(leftMargin + x, y + d, width, rowHeight, cellPen, Qt::NoBrush);
                x += width;
            }
            // Here x has grown to the full width of the row. Since r counts from the top of the
            // page, the first row of every page is shaded. The negative z value puts the shade
            // behind the texts and frames already added.
            if ((gridMode == AlternateColor || gridMode == AlternateWithGrid) && r % 2 == 0) {
                QGraphicsRectItem* shade
                    = scene.addRect(leftMargin, y + d, x, rowHeight, QPen(Qt::gray, 1.0), QBrush(Qt::gray));
                shade->setZValue(-1);
            }
        }
    }

    const QPen rulePen(QBrush(Qt::black), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    if (headerHeight > 0) {
        // The title is centred in the band above this rule by its measured width and height; a
        // title wider than the paper runs out on both sides.
        const double ruleY = topMargin + headerHeight;
        scene.addLine(leftMargin, ruleY, w - rightMargin, ruleY, rulePen);
        addText(headerText, titleFont, w / 2 - titleMetrics.horizontalAdvance(headerText) / 2,
            headerHeight / 2 - titleMetrics.height() / 2 + topMargin);
        addText(printedAt, cellFont, leftMargin, headerHeight - rowHeight - rowSpacing + topMargin);
    }
    if (footerHeight > 0) {
        const double ruleY = h - footerHeight - bottomMargin;
        scene.addLine(leftMargin, ruleY, w - rightMargin, ruleY, rulePen);
        // The total comes first, as in the page box: page 1 of 3 reads "3 / 1" after the label.
        addText(pageLabel + QString::number(pageCount) + QStringLiteral(" / ") + QString::number(page), cellFont,
            leftMargin, ruleY + rowSpacing);
    }
}

// Paints the page afresh, so the preview's border does not get printed. The whole device is the
// target and the aspect ratio is kept, which makes the result independent of the printer's
// resolution.
void TDPreviewDialog::renderPage(QPainter* painter, int page)
{
    paintPage(page);
    const QRectF target(0, 0, painter->device()->width(), painter->device()->height());
    scene.render(painter, target, scene.sceneRect(), Qt::KeepAspectRatio);
}

void TDPreviewDialog::updatePageControls()
{
    ui->pageSpinBox->setPrefix(QString::number(pageCount) + QStringLiteral(" / "));
    ui->pageSpinBox->setMaximum(pageCount);
    ui->horizontalSlider->setMaximum(pageCount);
}

int TDPreviewDialog::exec()
{
    // The form is built on the first call only; a second setup would add every widget and
    // connection again.
    if (!ui) {
        ui = new Ui::TDPreviewDialog;
        ui->setupUi(this);
        // Slider and buttons act on the page box alone, and its change of value paints the page,
        // so there is one path to a new page.
        connect(ui->horizontalSlider, &QSlider::valueChanged, ui->pageSpinBox, &QSpinBox::setValue);
        connect(ui->prevToolButton, &QToolButton::clicked, ui->pageSpinBox, &QSpinBox::stepDown);
        connect(ui->nextToolButton, &QToolButton::clicked, ui->pageSpinBox, &QSpinBox::stepUp);
        connect(ui->tpPrint, &QToolButton::clicked, this, &TDPreviewDialog::doPrint);
        ui->graphicsView->setScene(&scene);
    }
    ui->graphicsView->ensureVisible(QRectF(0, 0, 10, 10), 50, 50);
    updatePageControls();
    // Called directly, because a box whose value does not change sends no signal and the scene
    // would stay empty.
    on_pageSpinBox_valueChanged(1);
    return QDialog::exec();
}

void TDPreviewDialog::on_zoomInToolButton_clicked()
{
    ui->graphicsView->scale(1.5, 1.5);
}

void TDPreviewDialog::on_zoomOutToolButton_clicked()
{
    // The exact inverse of zooming in, so one step each way restores the scale.
    ui->graphicsView->scale(2.0 / 3.0, 2.0 / 3.0);
}

void TDPreviewDialog::on_pageSpinBox_valueChanged(int value)
{
    paintPage(value);
    // The paper's edge, for the screen only. It has to follow paintPage, which clears the scene.
    scene.addRect(scene.sceneRect(), QPen(QBrush(Qt::black), 2.0), Qt::NoBrush);
}

void TDPreviewDialog::on_setupToolButton_clicked()
{
    QPageSetupDialog dialog(printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    setupPages();
    on_pageSpinBox_valueChanged(1);
    updatePageControls();
}

void TDPreviewDialog::doPrint()
{
    printPages();
}

// Asks for the printer settings, lays the pages out again and draws the chosen range, with copies
// and page order worked out here.
void TDPreviewDialog::printPages()
{
    if (pageCount > 0)
        printer->setFromTo(1, pageCount);
    // An earlier PDF export leaves its format and file name on the shared printer; without this
    // reset the pages would go to that file.
    printer->setOutputFormat(QPrinter::NativeFormat);
    printer->setOutputFileName(QString());
    QPrintDialog dialog(printer, this);
    dialog.setWindowTitle(tr("Print Document"));
    if (pageCount > 0)
        dialog.setMinMax(1, pageCount);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The print dialog can change the paper, and with it the rows per page.
    setupPages();
    // A table without rows has an empty range: nothing to draw.
    if (pageCount < 1)
        return;

    const bool collate = printer->collateCopies();
    // A print system that makes the copies itself (CUPS) would repeat every copy drawn here; but a file is written
    // as drawn, whatever the printer it was chosen on says of copies.
    const bool systemCopies = printer->supportsMultipleCopies() && printer->outputFileName().isEmpty();
    const int copies = systemCopies ? 1 : qMax(1, printer->copyCount());
    // Collated copies are whole sets one after the other; otherwise each page comes as often in a row.
    const int runs = collate ? copies : 1;
    // Two copies of pages 1 to 3 come out as 1 2 3 1 2 3 when collated, otherwise as 1 1 2 2 3 3.
    const int copiesPerPage = collate ? 1 : copies;
    int from = printer->fromPage();
    int to = printer->toPage();
    // Zero for both ends is how the printer says that no range is set.
    if (from == 0 && to == 0) {
        from = 1;
        to = pageCount;
    }
    int step = 1;
    // For pages 1 to 3 this runs from 3 down to 1; the loop's condition turns with the sign of
    // step.
    if (printer->pageOrder() == QPrinter::LastPageFirst) {
        std::swap(from, to);
        step = -1;
    }

    QPainter painter;
    if (!painter.begin(printer)) {
        qWarning("printer could not start: %s", qPrintable(printer->printerName()));
        return;
    }
    for (int run = 0; run < runs; ++run) {
        // Starting the painter has already opened the first sheet, so a new page is asked for only
        // between pages; one more would print a blank sheet.
        if (run > 0)
            printer->newPage();
        for (int page = from; step > 0 ? page <= to : page >= to; page += step) {
            if (page != from)
                printer->newPage();
            for (int copy = 0; copy < copiesPerPage; ++copy) {
                // Checked before every drawn page, so a job cancelled midway stops there.
                if (printer->printerState() == QPrinter::Aborted || printer->printerState() == QPrinter::Error)
                    return;
                if (copy > 0)
                    printer->newPage();
                renderPage(&painter, page);
            }
        }
    }
    painter.end();
}

void TDPreviewDialog::exportPdf(const QString& path)
{
    QString fileName = QFileDialog::getSaveFileName(this, tr("Export PDF"), path, QStringLiteral("*.pdf"));
    if (fileName.isEmpty())
        return;
    // A name typed as "list" becomes "list.pdf", while "list.txt" is kept as typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".pdf");
    writePdf(fileName);
}

bool TDPreviewDialog::writePdf(const QString& fileName)
{
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(fileName);
    QPainter painter;
    if (!painter.begin(printer)) {
        qWarning("PDF file %s could not be written", qPrintable(fileName));
        return false;
    }
    // A PDF has at least one page: a table without rows still shows its header and captions.
    const int last = qMax(1, pageCount);
    for (int page = 1; page <= last; ++page) {
        renderPage(&painter, page);
        if (page < last)
            printer->newPage();
    }
    // The painter must end first, since only then is the file complete; if ending fails, the file
    // is not passed on.
    return painter.end() && PdfTextLayer::mendFile(fileName);
}
