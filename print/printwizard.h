#pragma once

#include "printforms.h"
#include "ui_printwizard.h"

#include <QList>
#include <QMainWindow>
#include <QPageLayout>

class FaxHandOver;
class PageFormatEdit;
class QButtonGroup;
class QPrinter;

// The print console: the forms of the orders (or order lines) handed over, shown as an editable page and
// printed with the print dialog, directly, from a preview or into a fax file. Every print that succeeded
// counts once for each order whose pages went out (a fax once the fax module took it) in the form's counter and
// marks the printed lines with the form's caption.
// Closing only hides the window; its owner keeps it.
class PrintWizard : public QMainWindow, public Ui::PrintWizard {
    Q_OBJECT
public:
    explicit PrintWizard(QWidget* parent = nullptr);
    ~PrintWizard() override;

    // Queues the orders, makes the first one current (its counts show, its customer's fax is proposed) and
    // forgets a line selection. Does not render.
    void setOrderIds(const QList<int>& ids);
    void setOrderItemIds(const QList<int>& ids);
    // Keeps the sales to print: the sale form becomes the one form type offered, and checked. Does not render.
    void setSaleIds(const QList<int>& ids);
    const QList<int>& saleIds() const { return forms.saleIds; }
    // Takes over the fax hand-over (not owned); the console starts with the fax module's status button when
    // the module is installed, and without fax otherwise.
    void setFaxHandOver(FaxHandOver* handOver);

    int reportType = PrintForms::WorkForm;
    const QList<int>& orderIds() const { return forms.orderIds; }
    const QList<int>& orderItemIds() const { return forms.orderItemIds; }
    int currentOrderId = -1;
    double zoomFactor = 1.0;
    QButtonGroup* formButtons;
    PageFormatEdit* formatEditor = nullptr;

    // The page layout of the current form type on top of the given one (orientation, full page for tags).
    QPageLayout pageLayoutFor(const QPageLayout& base) const;
    void setupPrinter(QPrinter* printer) const;
    // The caption of the current form type's button: the print name the printed lines keep.
    QString printName() const;
    // The page template file of the current form type, by the work form settings stored now.
    QString templateFileName() const { return PrintForms::templateFileName(reportType); }
    // Fills the page template text of the current form type with its form's generator.
    void fillTemplate(QString& html) { forms.fillTemplate(reportType, html, *this); }
    // Blanks the placeholders of one cell of the add-up work form's page that are still there.
    static void clearAddupCell(QString& page, int cell) { PrintForms::clearAddupCell(page, cell); }

    // Shows the print counts again, at the start, after a click in the queue and after a counted print.
    void refreshPrintCounters();
    // Shows the print counts of the current order (the first queued one when none is current).
    void showPrintCounts();

    // One print of the form type for each of the orders and the print name on their printed lines, in one
    // transaction; false, with nothing stored, when any part failed. orderItemIds: the printed lines, all
    // lines of the orders when empty unless onlyTheseLines.
    static bool storePrint(const QList<int>& orderIds, const QList<int>& orderItemIds, int type, const QString& name,
        bool onlyTheseLines = false);
    // The print name on the printed lines of those orders, the print counted under it on each line.
    static bool markItemsPrinted(
        const QList<int>& orderIds, const QList<int>& orderItemIds, const QString& name, bool onlyTheseLines = false);

signals:
    void printWindowClosed();
    void sSwitch();
    void sShowFaxWindow();

public slots:
    void showReport();
    void showReport(int type);
    // Prints the page on the printer (a PDF file when it prints to a file), then counts the print.
    // False, with the reason shown, when nothing was printed.
    bool print(QPrinter* printer);
    void printByPrinter();
    void printDirect();
    void printPreview();
    void sendFax();
    void pageSetup();
    void zoomIn();
    void zoomOut();
    void zoomReset();
    void manufacturerSetting();
    void pageFormtEdit();
    void updateCurrentOrderId();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The form generators, each filling the page text in place for the queued orders (or sales).
    template <class Target> friend void PrintForms::fillTemplate(int type, QString& html, Target& target);
    void fillPlannerForm(QString& html) { forms.fillPlannerForm(html); }
    void fillDeliveryForm(QString& html) { forms.fillDeliveryForm(html); }
    void fillWorkTags(QString& html) { forms.fillWorkTags(html); }
    void fillWorkForm(QString& html) { forms.fillWorkForm(html); }
    void fillWorkFormHor(QString& html) { forms.fillWorkFormHor(html); }
    void fillWorkFormAddup(QString& html) { forms.fillWorkFormAddup(html); }
    void fillOrderConfirmForm(QString& html) { forms.fillOrderConfirmForm(html); }
    void fillMoneyCheckForm(QString& html) { forms.fillMoneyCheckForm(html); }
    void fillDeliverGoods(QString& html) { forms.fillDeliverGoods(html); }
    void fillDeliverGoodsAddup(QString& html) { forms.fillDeliverGoodsAddup(html); }
    void fillProductTags(QString& html) { forms.fillProductTags(html); }
    void fillGlassForm(QString& html) { forms.fillGlassForm(html); }
    void fillSaleForm(QString& html) { forms.fillSaleForm(html); }

    void render();
    void fillOrderQueue();
    void applyZoom(double factor, bool store);
    // Counts one print of the current form for those orders and marks their printed lines.
    void recordPrinted(const QList<int>& orderIds);
    // storePrint, saying when it failed.
    static bool recordPrints(const QList<int>& orderIds, const QList<int>& orderItemIds, int type, const QString& name,
        bool onlyTheseLines = false);
    // The queued orders shown on those pages (from 1) of a printout with these page texts.
    QList<int> ordersOnPages(const QStringList& pageTexts, const QList<int>& pages) const;
    QPageLayout printerLayout() const;
    // The job's name in the print queue: the form, and the order it prints ("客户确认单 20261215-9") or the
    // first of several with their number.
    QString jobTitle() const;

    PrintForms forms;
    FaxHandOver* fax;
};
