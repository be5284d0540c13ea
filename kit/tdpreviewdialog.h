#pragma once

#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QTextLength>
#include <QVector>

namespace Ui {
class TDPreviewDialog;
}

class QAbstractItemModel;
class QPrinter;
class QTableView;

// The paged print preview of a table view: the view's rows laid out on the printer's pages with a
// header band, the column captions and a footer band, one page at a time in a graphics scene.
class TDPreviewDialog : public QDialog {
    Q_OBJECT
public:
    enum Grids { NoGrid = 0, NormalGrid = 1, AlternateColor = 2, AlternateWithGrid = 3 };
    Q_ENUM(Grids)

    // The printer must outlive the dialog; it is switched to full-page mode and given the
    // paper of the locale.
    TDPreviewDialog(QTableView* view, QPrinter* printer, QWidget* parent = nullptr);
    ~TDPreviewDialog() override;

    virtual void setHeaderText(const QString& text);
    virtual void setGridMode(Grids mode);
    // The table style as a number: 0 plain, 1 a frame round every cell, 2 every other row shaded, 3 both; a
    // number outside these prints plain.
    virtual void setGridStyle(int style);
    virtual void printPages();
    // Builds the form, shows page 1 and runs the dialog modally.
    int exec() override;
    // Asks for a file name (starting at path) and writes every page into it as PDF.
    virtual void exportPdf(const QString& path);
    // Writes every page into fileName as PDF; false when the file cannot be written.
    bool writePdf(const QString& fileName);

    int pages() const { return pageCount; }
    int rowsOnPage() const { return rowsPerPage; }
    QGraphicsScene* pageScene() { return &scene; }
    // Replaces the scene's content with page (counted from 1).
    virtual void paintPage(int page);

private slots:
    // Bound to the form's buttons and page box by their names.
    virtual void on_setupToolButton_clicked();
    virtual void on_zoomInToolButton_clicked();
    virtual void on_zoomOutToolButton_clicked();
    virtual void on_pageSpinBox_valueChanged(int value);
    void doPrint();

private:
    virtual void setupPages();
    virtual void updatePageControls();
    void renderPage(QPainter* painter, int page);
    int logicalColumnAt(int visual) const;
    QString cellText(int row, int column) const;

    Ui::TDPreviewDialog* ui = nullptr;
    QTableView* tableView;
    QPrinter* printer;
    int gridMode = NoGrid;
    int rowsPerPage = 0;
    int pageCount = 0;
    int leftMargin = 15;
    int rightMargin = 15;
    int topMargin = 10;
    int bottomMargin = 10;
    int rowSpacing = 16;
    int headerHeight = 60;
    int footerHeight = 60;
    int unitsPerInch = 100;
    double rowHeight = 0;
    QString headerText;
    QString pageLabel;
    QVector<QTextLength> columnWidths;
    QAbstractItemModel* model;
    QGraphicsScene scene;
    QFont titleFont;
    QFont captionFont;
    QFont cellFont;
    QFontMetrics titleMetrics;
    QFontMetrics captionMetrics;
    QFontMetrics cellMetrics;
    QString printedAt;
};
