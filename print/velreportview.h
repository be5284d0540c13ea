#pragma once

#include <QPageLayout>
#include <QString>
#include <QTemporaryFile>
#include <QWebEngineView>
#include <memory>

class QAction;

// The print console's page: a web view whose page the user can edit before it is printed. The page's
// own scripts never run; the view prints through the engine's PDF output, at the zoom of the page's
// style (the zoom is part of the printed layout, not only of the screen).
class VelReportView : public QWebEngineView {
    Q_OBJECT
public:
    explicit VelReportView(QWidget* parent = nullptr);

    // Shows the page, relative links resolving in baseDir; returns when it is loaded (false: it failed).
    bool showPage(const QString& html, const QString& baseDir);
    // The page as it stands, the user's edits included.
    QString currentHtml();
    void setPrintZoom(double factor);
    double printZoom() const { return m_zoom; }
    // The page as PDF with that page layout (A4 when it names no page size); empty when it could not be made
    // or the page engine did not answer within pdfTimeoutMs.
    QByteArray pdf(const QPageLayout& layout);
    static constexpr int pdfTimeoutMs = 180000;
    // The page as PDF like pdf(), with every text inside an element that carries the attribute a link to
    // "quarn-mark:" and the attribute's value, so that the PDF's own pages tell what they carry
    // (PrintedPages::markedIds): an element stands on the pages where its texts stand. The links draw nothing:
    // this is the PDF to print when the pages it carried matter. The page is left as it was.
    QByteArray mappedPdf(const QPageLayout& layout, const QString& attribute);
    // Writes the page's current HTML into a file, replacing it (UTF-8); false when it cannot be written.
    bool exportHtml(const QString& fileName);

public slots:
    void viewSource();
    void pageBreak();
    // Asks for an ".xls" file name and writes the page's HTML into it.
    void toExcel();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The context menu's actions, children of the view.
    void createActions();
    void applyPageState();
    // Runs a script of ours on the page and returns when it has run.
    void runScript(const QString& script);

    QAction* actionPageBreak;
    QAction* actionSource;
    QAction* actionExcel;
    double m_zoom = 1.0;
    std::unique_ptr<QTemporaryFile> m_largePage;
};
