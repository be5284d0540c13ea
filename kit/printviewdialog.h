#pragma once

#include "ui_printviewdialog.h"

#include <QDialog>

class QPrinter;
class QSqlQueryModel;

// Lays the rows of a query model out as an editable, printable document: one bordered table with
// two records side by side in each row, showing name, size and note, and the picture id in the
// picture mode.
class PrintViewDialog : public QDialog, public Ui::PrintViewDialog {
    Q_OBJECT
public:
    explicit PrintViewDialog(QSqlQueryModel* model, QWidget* parent = nullptr);

public slots:
    void printToPaper();
    void printPreview();
    void showPrintContent();

private:
    void paintPreview(QPrinter* printer);

    QSqlQueryModel* model;
};
