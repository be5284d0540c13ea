#pragma once

#include "orderprinting.h"
#include "printwizard.h"
#include "reportwizard.h"

#include <QList>
#include <QObject>
#include <QPointer>

class OrderView;
class QStandardItemModel;

// The order list's two printing roads: the print console and the report window, each made on first use
// with the list as parent and kept, what is handed to them, the switch between them and what follows a
// print.
class OrderPrintRoad : public QObject, public OrderPrinting {
    Q_OBJECT
public:
    explicit OrderPrintRoad(OrderView* list);
    ~OrderPrintRoad() override;

    void printByConsole(const QList<int>& itemIds, bool withItems) override;
    void report2(const QList<int>& itemIds) override;
    bool hasReportRoad() const override;
    void toPrintWizard() override;
    void toReportWizard() override;
    void showPrintReport() override;
    void prepareLabelPrint(const QList<int>& itemIds) override;
    void recordPrintLog(const QString& printName) override;

    // Opens the print console and hands it the selected orders; false when none is selected.
    bool openPrintWizard();
    // Rebuilds the item model of the report road for the lines and returns it.
    QStandardItemModel* fillItemModel(const QList<int>& itemIds);
    // Rebuilds the additional costs model of the report road for the orders.
    void fillExtCostModel(const QList<int>& orderIds);

    PrintWizard* printWizard() const { return m_printWizard; }
    ReportWizard* reportWizard() const { return m_reportWizard; }
    QStandardItemModel* itemModel() const { return m_itemModel; }
    QStandardItemModel* extCostModel() const { return m_extCostModel; }
    const QList<int>& lastItemIds() const { return m_lastItemIds; }

private:
    OrderView* m_list;
    QPointer<PrintWizard> m_printWizard;
    QPointer<ReportWizard> m_reportWizard;
    QStandardItemModel* m_itemModel = nullptr;
    QStandardItemModel* m_extCostModel = nullptr;
    QList<int> m_lastItemIds;
};
