#pragma once

#include <QList>
#include <QString>

// The printing roads of the order list. The print console and the report window lie above the orders:
// the main window installs what opens them (OrderView::Hooks::createPrinting); without it the list's print
// command is off.
class OrderPrinting {
public:
    virtual ~OrderPrinting() = default;
    // The print console for the selected orders, rendering its checked form; with withItems only those
    // lines of them.
    virtual void printByConsole(const QList<int>& itemIds, bool withItems) = 0;
    // The report window for the selected orders, with those lines (all lines of them when empty).
    virtual void report2(const QList<int>& itemIds) = 0;
    // Whether the report road can be taken on this machine.
    virtual bool hasReportRoad() const = 0;
    virtual void toPrintWizard() = 0;
    virtual void toReportWizard() = 0;
    // The print console renders its checked form again; nothing when it was never opened.
    virtual void showPrintReport() = 0;
    // Writes the piece labels of the lines anew from their cutting lists.
    virtual void prepareLabelPrint(const QList<int>& itemIds) = 0;
    // Records a print of the lines of the last report run under the print name.
    virtual void recordPrintLog(const QString& printName) = 0;
};
