#pragma once

#include "ui_pdfpreviewdlg.h"

#include <QBuffer>
#include <QDialog>

class QPdfDocument;

// The print preview: the pages exactly as they will print, shown from the PDF the page makes. Looking
// prints nothing; its print button asks the console to print.
class PdfPreviewDlg : public QDialog, public Ui::PdfPreviewDlg {
    Q_OBJECT
public:
    PdfPreviewDlg(const QByteArray& pdf, QWidget* parent = nullptr);
    int pageCount() const;

signals:
    void printRequested();

private:
    QBuffer m_buffer;
    QPdfDocument* m_document;
};
