#pragma once

#include "outitemfilter.h"
#include "xtableview.h"

#include <QList>
#include <QPointer>

class OrderItemModel;
class OutItemModel;
class QAction;

// The cutting-list rows of one or several order lines outside the order entry form, with a keyword
// search kept to those lines.
class OutItemView : public XTableView {
    Q_OBJECT
public:
    explicit OutItemView(QWidget* parent = nullptr);

    OutItemModel* outItemModel() const { return m_model; }
    OutItemFilter* filterPanel() const { return m_filterPanel; }
    QAction* filterAction() const { return m_filterAction; }
    QList<int> orderItemIds() const { return m_orderItemIds; }

    // The rows of one line; the lines the keyword search keeps to stay as they were.
    void showByOrderItem(int orderItemId);
    void showByOrderItem(OrderItemModel* item);
    // The rows of one line, which also becomes the one line the keyword search keeps to.
    void showOrderItem(int orderItemId);
    // Keeps these lines and shows all their rows.
    void showOrderItems(const QList<int>& orderItemIds);
    // Keeps the lines that meet a line list's condition (empty: every line), handed on as a subquery
    // rather than as the lines' ids, and shows all their rows; the same rows as showOrderItems of those ids.
    // keepsNearlyAll: the condition keeps nearly every line (the statistics chain left unfiltered).
    void showOrderItemsWhere(const QString& orderItemCondition, bool keepsNearlyAll = false);
    // Keeps the lines of the orders that meet an order list's condition (empty: every order) and shows
    // all their rows; the same rows as showOrderItemsWhere of those orders' lines.
    void showOrdersWhere(const QString& orderCondition);
    // Whether the list shows exactly every row of the orders meeting an order condition (showOrdersWhere,
    // no keyword since), and that condition.
    bool showsOrdersWhere(QString* orderCondition) const;

signals:
    void needPrint(const QList<int>& orderItemIds);

public slots:
    void filterByKeywords(const QString& keyword);
    void showFilterPanel();
    void addRow();
    void delRow();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // keepsNearlyAll: the filter keeps nearly every row (XSqlTabelModel::setPagesInKeyOrder); keepsSome:
    // it keeps a part of the rows through subqueries (XSqlTabelModel::selectInPages's keysFirst).
    void applyFilter(const QString& filter, bool keepsNearlyAll = false, bool keepsSome = false);

    OutItemModel* m_model;
    // the line given to rows added here: the line shown last
    int m_orderItemId = -1;
    QPointer<OutItemFilter> m_filterPanel;
    QAction* m_filterAction;
    QList<int> m_orderItemIds;
    // Set instead of the id list by showOrderItemsWhere.
    QString m_orderItemCondition;
    bool m_byCondition = false;
    bool m_conditionKeepsNearlyAll = false;
    // Set by showOrdersWhere: the order condition the line condition came from.
    bool m_byOrders = false;
    QString m_orderCondition;
    QString m_keyword;
};
