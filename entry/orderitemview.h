#pragma once

#include "orderitemfilter.h"
#include "xtableview.h"

#include <QList>
#include <QPointer>
#include <functional>

class OrderItemModel;
class QAction;

// The read-only list of order lines of one or several orders: opens a line in the order entry form,
// deletes a line with everything hanging on it, asks for the selected lines to be printed, opens the
// additional costs of the line's order, and tells which line was clicked.
class OrderItemView : public XTableView {
    Q_OBJECT
public:
    // The print-name colour dialog lives with printing, above this module: the main window hands in a
    // function that runs it modally and says whether it was accepted. Without one the command is off.
    static void setColorDialog(const std::function<bool(QWidget* parent)>& run);

    explicit OrderItemView(QWidget* parent = nullptr);

    OrderItemModel* itemModel() const { return m_model; }
    OrderItemFilter* filterPanel() const { return m_filterPanel; }
    int currentOrderId() const { return m_currentOrderId; }
    QList<int> orderIds() const { return m_orderIds; }
    // The privilege editing a line needs, however it is asked for; none by default.
    void setEditPrivilege(const QString& name) { m_editPrivilege = name; }

    // Whether the rows of the last filter are still being read (XSqlTabelModel::filterInBackground).
    bool isReadingRows() const;
    // Every line the filter shows, whatever has been fetched.
    QList<int> getAllIds() const;
    // The row showing that line; -1 when none does.
    int rowOfItem(int itemId);
    void filterByOrder(int orderId);
    void filterByOrders(const QList<int>& orderIds);
    // The lines of the orders that meet an order list's condition (empty: every order), handed on as
    // a subquery rather than as the orders' ids; the same lines as filterByOrders of those ids.
    void filterByOrderCondition(const QString& orderCondition);
    // Whether the list holds exactly the lines of the orders meeting an order condition (as
    // filterByOrderCondition sets it, no other filter since), and that condition.
    bool showsOrdersWhere(QString* orderCondition) const;
    // The lines of the selected orders when two or more are selected, else of the current order.
    void filterBySelectedOrders(int orderId, const QList<int>& orderIds);

    QAction* actionAdd;
    QAction* actionDel;
    QAction* actionEdit;
    QAction* actionCost;
    QAction* actionPrint;
    QAction* actionColor;
    QAction* actionBack;
    QAction* actionExtCost;

signals:
    void itemSelected(int itemId);
    void needPrint(const QList<int>& itemIds);

public slots:
    void add();
    void updateCost();
    void del();
    void edit();
    void print();
    void cost();
    void setBackReason();
    void configColor();
    void extCost();
    void doFilter(const QString& filter);
    void showFilterPanel();

private slots:
    void sendItemSelected();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int idAt(int row) const;
    // keepsNearlyAll: the filter keeps nearly every line (XSqlTabelModel::setPagesInKeyOrder). InBackground:
    // the first page is read on a thread of its own, the rows shown staying until it comes.
    enum class Reading { Here, InBackground };
    void applyFilter(const QString& filter, bool keepsNearlyAll = false, Reading reading = Reading::Here);
    // Widths of the number columns to fit what the rows show.
    void fitNumberColumns();

    OrderItemModel* m_model;
    int m_currentOrderId = -1;
    QList<int> m_orderIds;
    // Set by filterByOrderCondition, cleared by any other filter.
    bool m_byOrderCondition = false;
    QString m_orderCondition;
    // The search dock keeps to the orders of the last filterByOrderCondition (not to ids) until a filter by
    // ids hands it others: its own searches narrow the list, not the orders it searches.
    bool m_searchByOrderCondition = false;
    QPointer<OrderItemFilter> m_filterPanel;
    QString m_editPrivilege;
};
