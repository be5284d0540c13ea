#pragma once

#include <QList>
#include <QString>

class QStandardItemModel;

// The printing roads of the order list. The print console and the report window lie above the orders:
// the main window installs what opens them (OrderView::Hooks::createPrinting); without it the list's print
// command is off.
class OrderPrinting {
public:
    virtual ~OrderPrinting() = default;
    // Opens the print console (made on first use) and hands it the selected orders; false, with the console
    // shown and keeping what it had, when none is selected.
    virtual bool openPrintWizard() = 0;
    // The lines of those orders the console prints (all of them when empty); nothing when it was never opened.
    virtual void setOrderItemIds(const QList<int>& itemIds) = 0;
    // The report window for the selected orders, with those lines (all lines of them when empty).
    virtual void report2(const QList<int>& itemIds) = 0;
    // Whether the report road can be taken on this machine.
    virtual bool hasReportRoad() const = 0;
    virtual void toPrintWizard() = 0;
    virtual void toReportWizard() = 0;
    // The print console renders its checked form again; nothing when it was never opened.
    virtual void showPrintReport() = 0;
    // Rebuilds the report road's line model ("allItemModel") for the lines and returns it.
    virtual QStandardItemModel* fillItemModel(const QList<int>& itemIds) = 0;
    // Rebuilds the report road's additional costs model ("fujiafeiyong") for the orders.
    virtual void fillExtCostModel(const QList<int>& orderIds) = 0;
    // Writes the piece labels of the lines anew from their cutting lists.
    virtual void prepareLabelPrint(const QList<int>& itemIds) = 0;
    // Records a print of the lines of the last report run under the print name.
    virtual void recordPrintLog(const QString& printName) = 0;
};
