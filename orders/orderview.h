#pragma once

#include "orderfilter.h"
#include "xtableview.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

class OrderModel;
class OrderPrinting;
class QStandardItemModel;
class QAction;

// The order list: the orders of one date, of the search dock's condition or of a list of
// customers, with their payment and production bars, a column-dependent menu and the order
// commands. Rows come from the database as the user scrolls; sums and id lists come from SQL.
class OrderView : public XTableView {
    Q_OBJECT
public:
    // What the list opens in windows of modules above it, handed in by the main window.
    struct Hooks {
        // Runs the order entry form modally: a new order proposing the date (orderId -1), or the
        // order of that id, locked with the notice when it is not empty.
        std::function<void(QWidget* parent, int orderId, const QDate& date, const QString& lockNotice)> runOrderForm;
        // The printing roads of a list (owned by the list).
        std::function<OrderPrinting*(OrderView* list)> createPrinting;
    };
    static void setHooks(const Hooks& hooks);
    static const Hooks& hooks();

    explicit OrderView(QWidget* parent = nullptr);
    ~OrderView() override;

    OrderModel* orderModel() const { return m_model; }
    // The id of the current row; 0 when there is none.
    int currentId() const;
    QList<int> getAllIds() const;
    // The statement getAllIds reads them with: the list's condition and order.
    QString allIdsStatement() const;
    QList<int> getSelectedIds() const;
    // The statement of getSums's total, received and discount, one row, for a road that reads it elsewhere.
    QString sumsStatement() const;
    // Totals over every order the filter shows (one query, whatever has been fetched), added to the figures
    // given; false, adding nothing, when they could not be read.
    bool getSums(double& total, double& received, double& outstanding, double& discount) const;
    void filterByCustomers(const QStringList& customers);
    QStringList getMoneySumByCustomers(const QStringList& customers, double* sum);
    QString getCurrentCustomer() const;
    void applyPrivileges();
    // The print console, when it was opened, renders its checked form again.
    void showPrintReport();
    // Opens the print console for the selected orders (says so when none is selected).
    void openPrintWizard();
    // Rebuilds the report road's line model for the lines and returns it (null without printing roads).
    QStandardItemModel* fillItemModel(const QList<int>& itemIds);
    // Rebuilds the report road's additional costs model for the orders.
    void fillExtCostModel(const QList<int>& orderIds);
    OrderFilter* filterPanel() const { return m_filterPanel; }
    QDate filterDate() const { return m_filterDate; }
    OrderPrinting* printing() const { return m_printing; }

    QAction* actionPrint = nullptr;
    QAction* actionEdit = nullptr;
    QAction* actionExtCost = nullptr;
    // "客户付款(&P)": the payments dialog of the payments module opens the current order's payments.
    QAction* actionPay = nullptr;
    QAction* actionConfirm = nullptr;
    QAction* actionColor = nullptr;
    QAction* actionWorkNote = nullptr;

signals:
    void orderSelected(int id, const QList<int>& ids);
    void printLogChanged();
    void needRefreshOrderItem();
    void sShowFaxWindow();
    void needStatistic();

public slots:
    void add();
    void del();
    void edit();
    void refresh() override;
    void filterByDate(const QDate& date);
    void showFilterPanel();
    void doFilter(const QString& filter);
    void extCost();
    void confirmPay();
    void changeColor();
    void popWorkNote();
    // Prints the selected orders by the road this machine is set to.
    void report();
    void report2();
    void report2(const QList<int>& itemIds);
    // Prints those lines of the selected orders by the road this machine is set to.
    void printByOrderItems(const QList<int>& itemIds);
    void prepareLabelPrint(const QList<int>& itemIds);
    void recordPrintLog(const QString& printName);
    void toPrintWizard();
    void toReportWizard();

private slots:
    void sendOrderSelected();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int rowId(int row) const;
    // The owner test of the commands that change an order.
    bool ownsOrder(int id) const;
    // Selects the rows of these ids and makes the row of currentId current, fetching as needed.
    void selectIds(const QList<int>& ids, int currentId);
    void applyFilter(const QString& filter);

    OrderModel* m_model;
    QPointer<OrderFilter> m_filterPanel;
    OrderPrinting* m_printing = nullptr;
    QDate m_filterDate;
    QList<int> lastSelectedIds;
};
