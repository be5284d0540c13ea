#pragma once

#include "printwizard.h"
#include "reportwizard.h"
#include "ui_salewindow.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

class QDateEdit;
class SaleItemPanel;
class SaleSearchPanel;
class SaleView;

// The window of over-the-counter profile sales: the sales of a day (or of a search) in the middle, the
// lines of the sale clicked in a dock below, and printing through the print console or report templates
// as the per-user setting `report_system` chooses.
class SaleWindow : public QMainWindow, public Ui::SaleWindow {
    Q_OBJECT
public:
    explicit SaleWindow(QWidget* parent = nullptr);
    ~SaleWindow() override;

    SaleView* list() const { return view; }
    SaleItemPanel* itemPanel() const { return itemDock; }
    QDateEdit* dateEdit() const { return date; }
    SaleSearchPanel* searchPanel() const { return search; }
    PrintWizard* printWizard() const { return console; }
    ReportWizard* reportWizard() const { return reports; }

signals:
    void needShowInventory();

public slots:
    void report2(const QList<int>& pdtIds);
    void report2();
    void toPrintWizard();
    void toReportWizard();

private slots:
    void toPrev();
    void toNext();
    void toToday();
    void showSearchPanel();
    void print();

private:
    void showPrintWizard();
    // The report window, made on first use; false when none can be made.
    bool makeReports();

    SaleView* view;
    QDateEdit* date;
    SaleSearchPanel* search = nullptr;
    SaleItemPanel* itemDock;
    QPointer<PrintWizard> console;
    QPointer<ReportWizard> reports;
};
