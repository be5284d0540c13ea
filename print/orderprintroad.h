#pragma once

#include "orderprinting.h"
#include "printwizard.h"
#include "reportwizard.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class OrderView;
class QProgressDialog;
class QStandardItem;
class QStandardItemModel;
class SlicedJob;

// The order list's two printing roads: the print console and the report window, each made on first use
// with the list as parent and kept, what is handed to them, the switch between them and what follows a
// print. The order statements of a report run (its parameters, the rows of its item models, the renewed
// piece labels) go in short slices on the window's thread, which answers between them; 停止 ends them, and
// the report window gets the run only when they have all been read.
class OrderPrintRoad : public QObject, public OrderPrinting {
    Q_OBJECT
public:
    explicit OrderPrintRoad(OrderView* list);
    ~OrderPrintRoad() override;

    bool openPrintWizard() override;
    void setOrderItemIds(const QList<int>& itemIds) override;
    void report2(const QList<int>& itemIds) override;
    bool hasReportRoad() const override;
    void toPrintWizard() override;
    void toReportWizard() override;
    void showPrintReport() override;
    void prepareLabelPrint(const QList<int>& itemIds) override;
    void recordPrintLog(const QString& printName) override;
    QStandardItemModel* fillItemModel(const QList<int>& itemIds) override;
    void fillExtCostModel(const QList<int>& orderIds) override;

    PrintWizard* printWizard() const { return m_printWizard; }
    ReportWizard* reportWizard() const { return m_reportWizard; }
    QStandardItemModel* itemModel() const { return m_itemModel; }
    QStandardItemModel* extCostModel() const { return m_extCostModel; }
    const QList<int>& lastItemIds() const { return m_lastItemIds; }

    // Whether the order statements of a report run are still being read.
    bool isPreparing() const { return m_preparing != nullptr; }
    // Called on the window's thread before each line's statements of a report run (null: none). Lets a
    // caller act at a known point.
    void setLineHook(std::function<void(int itemId)> hook) { m_lineHook = std::move(hook); }

signals:
    // The order statements of a report run have ended: the report window has been handed the run and asked
    // to render it, or they were stopped.
    void preparationFinished();

private:
    struct Preparation;
    // The row of the item model for one line, read from the database.
    static QList<QStandardItem*> itemRow(int itemId);
    static QList<QStandardItem*> extCostRow(int orderId);
    void prepared(SlicedJob* job, const std::shared_ptr<Preparation>& run);

    OrderView* m_list;
    QPointer<PrintWizard> m_printWizard;
    QPointer<ReportWizard> m_reportWizard;
    QStandardItemModel* m_itemModel = nullptr;
    QStandardItemModel* m_extCostModel = nullptr;
    QList<int> m_lastItemIds;
    SlicedJob* m_preparing = nullptr;
    QPointer<QProgressDialog> m_progress;
    std::function<void(int)> m_lineHook;
};
