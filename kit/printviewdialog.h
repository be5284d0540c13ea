#pragma once

#include <QDialog>

namespace Ui {
class PrintViewDialog;
}

class QPrinter;
class QSqlQueryModel;

// Lays the rows of a query model out as an editable, printable document: one bordered table with
// two records side by side in each row, showing name, size and note, and the picture id in the
// picture mode.
class PrintViewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintViewDialog(QSqlQueryModel* model, QWidget* parent = nullptr);
    ~PrintViewDialog() override;

    // Appends a fixed sample order letter to the document.
    void showSampleLetter();

public slots:
    void printToPaper();
    // Kept for callers of the dialog's slots; they have no effect.
    void printToPdf();
    void saveToFile();
    void printPreview();
    void showPrintContent();

private:
    void paintPreview(QPrinter* printer);

    Ui::PrintViewDialog* ui;
    QSqlQueryModel* model;
};
