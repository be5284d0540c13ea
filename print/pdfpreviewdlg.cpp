/*
 * Shows a PDF held in memory as one scrolling view of its pages, fitted to the width, and counts
 * them.
 */
#include "pdfpreviewdlg.h"

#include <QPdfDocument>
#include <QPdfView>

PdfPreviewDlg::PdfPreviewDlg(const QByteArray& pdf, QWidget* parent)
    : QDialog(parent)
    , m_document(new QPdfDocument(this))
{
    setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // The document reads from the buffer rather than from pdf, so the buffer is a member.
    m_buffer.setData(pdf);
    m_buffer.open(QIODevice::ReadOnly);
    m_document->load(&m_buffer);
    pdfView->setDocument(m_document);
    pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    lPages->setText(tr("共 %1 页").arg(pageCount()));
    connect(pbPrint, &QPushButton::clicked, this, &PdfPreviewDlg::printRequested);
}

int PdfPreviewDlg::pageCount() const
{
    return m_document->pageCount();
}
