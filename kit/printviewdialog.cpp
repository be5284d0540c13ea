/*
 * Fills a rich text document from a query model and sends it to a printer or a preview. Changing
 * the mode or the font size rebuilds the document from the model, so hand edits last only until
 * the next change. Printing and preview take the document as it then stands, edits included,
 * without going back to the model. The sample letter is appended to the same document and goes
 * with the next rebuild.
 */
#include "printviewdialog.h"

#include "ui_printviewdialog.h"

#include "appstyle.h"
#include "xsqltabelmodel.h"

#include <QDate>
#include <QLocale>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>

// The model stays the caller's: it is read again at each rebuild, so it must outlive the dialog. A
// null model leaves the document empty.
PrintViewDialog::PrintViewDialog(QSqlQueryModel* model, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::PrintViewDialog)
    , model(model)
{
    ui->setupUi(this);
    // Set before the first fill, whose text overrides only the point size and takes its family
    // from this font.
    ui->textEditPrint->document()->setDefaultFont(withChineseFallback(ui->textEditPrint->font()));
    connect(ui->pushButtonPrint, &QPushButton::clicked, this, &PrintViewDialog::printToPaper);
    connect(ui->pushButtonPreview, &QPushButton::clicked, this, &PrintViewDialog::printPreview);
    connect(ui->radioButtonPic, &QRadioButton::toggled, this, &PrintViewDialog::showPrintContent);
    connect(ui->radioButtonSize, &QRadioButton::toggled, this, &PrintViewDialog::showPrintContent);
    connect(ui->spinBox, &QSpinBox::valueChanged, this, &PrintViewDialog::showPrintContent);
    showPrintContent();
}

PrintViewDialog::~PrintViewDialog()
{
    delete ui;
}

void PrintViewDialog::showPrintContent()
{
    ui->textEditPrint->clear();
    if (!model)
        return;
    // A SQL model may hold only its first batch of rows, and rowCount() counts just those; without
    // this a long list would print cut short.
    XSqlTabelModel::fetchAll(model);
    const int n = model->rowCount();
    QTextCursor cursor(ui->textEditPrint->document());
    QTextCharFormat format = cursor.charFormat();
    format.setFontPointSize(ui->spinBox->value());

    // A field the query lacks prints as a blank cell, so a model without picid still works in
    // picture mode.
    auto field = [this](int row, const char* name) {
        const QSqlRecord record = model->record(row);
        const int i = record.indexOf(QLatin1String(name));
        return i < 0 ? QString() : record.value(i).toString();
    };
    // widths covers both halves of a row, so it needs twice as many entries as fields, adding up
    // to 100: three fields take six widths, 20 + 20 + 10 twice.
    auto buildTable = [&](const QList<const char*>& fields, const QList<qreal>& widths) {
        QTextTableFormat tableFormat;
        QList<QTextLength> constraints;
        for (qreal w : widths)
            constraints << QTextLength(QTextLength::PercentageLength, w);
        tableFormat.setColumnWidthConstraints(constraints);
        tableFormat.setCellPadding(0);
        tableFormat.setCellSpacing(0);
        tableFormat.setBorder(1);
        const int perRecord = fields.size();
        // Five records give 5 / 2 + 1 = 3 rows, the last with a blank right half; no records still
        // give one blank row.
        QTextTable* table = cursor.insertTable(n / 2 + 1, perRecord * 2, tableFormat);
        for (int i = 0; i < n; i += 2) {
            const int r = i / 2;
            for (int record = 0; record < 2 && i + record < n; ++record) {
                for (int k = 0; k < perRecord; ++k) {
                    // Record 3 in the three-field mode has i = 2 and record = 1, so it goes to row
                    // 1, and its note (k = 2) lands in column 1 * 3 + 2 = 5.
                    QTextCursor cell = table->cellAt(r, record * perRecord + k).firstCursorPosition();
                    cell.insertText(field(i + record, fields.at(k)), format);
                }
            }
        }
        // insertTable left the cursor in the first cell; a further table would otherwise nest
        // there.
        cursor.movePosition(QTextCursor::End);
    };

    if (ui->radioButtonSize->isChecked())
        buildTable({ "name", "size", "note" }, { 20, 20, 10, 20, 20, 10 });
    if (ui->radioButtonPic->isChecked())
        buildTable({ "name", "size", "picid", "note" }, { 15, 15, 10, 10, 15, 15, 10, 10 });
}

void PrintViewDialog::printToPaper()
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Print Document"));
    if (ui->textEditPrint->textCursor().hasSelection())
        dialog.setOption(QAbstractPrintDialog::PrintSelection);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Printing through the widget honours a chosen selection; the document's own print() would put
    // out everything.
    ui->textEditPrint->print(&printer);
}

void PrintViewDialog::printToPdf() { }

void PrintViewDialog::saveToFile() { }

void PrintViewDialog::showSampleLetter()
{
    QTextCursor cursor(ui->textEditPrint->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);

    QTextFrameFormat senderFormat;
    senderFormat.setBorder(1);
    senderFormat.setPadding(8);
    senderFormat.setPosition(QTextFrameFormat::FloatLeft);
    senderFormat.setWidth(QTextLength(QTextLength::PercentageLength, 40));
    QTextCursor sender = cursor.insertFrame(senderFormat)->firstCursorPosition();
    sender.insertText(tr("A company"), bold);
    for (const QString& line : { tr("321 City Street"), tr("Industry Park"), tr("Some Country") }) {
        sender.insertBlock();
        sender.insertText(line, plain);
    }

    // Leaves the sender frame, which insertFrame had moved the cursor into.
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(
        tr("Date: %1").arg(QLocale().toString(QDate::currentDate(), QStringLiteral("d MMMM yyyy"))), plain);
    cursor.insertBlock();

    QTextTableFormat tableFormat;
    tableFormat.setBorder(1);
    tableFormat.setCellPadding(4);
    QTextTable* order = cursor.insertTable(1, 2, tableFormat);
    order->cellAt(0, 0).firstCursorPosition().insertText(tr("Product"), bold);
    order->cellAt(0, 1).firstCursorPosition().insertText(tr("Quantity"), bold);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();

    QTextTable* choices = cursor.insertTable(2, 2, tableFormat);
    choices->cellAt(0, 1).firstCursorPosition().insertText(
        tr("I want to receive more information about your company's products and special offers."), plain);
    choices->cellAt(1, 0).firstCursorPosition().insertText(tr("X"), bold);
    choices->cellAt(1, 1).firstCursorPosition().insertText(
        tr("I do not want to receive any promotional information from your company."), plain);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(tr("Sincerely,"), plain);
}

void PrintViewDialog::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &PrintViewDialog::paintPreview);
    preview.exec();
}

// Runs again each time the preview needs its pages, such as after a change of paper.
void PrintViewDialog::paintPreview(QPrinter* printer)
{
    ui->textEditPrint->document()->print(printer);
}
