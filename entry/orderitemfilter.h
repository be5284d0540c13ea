#pragma once

#include "ui_orderitemfilter.h"

#include <QDockWidget>
#include <QList>

// The search of the order line list: a keyword, the rework state and a unit price range, handed to
// the list as one condition that always keeps to the orders the list showed when it was opened.
// The keyword enters as a quoted literal whose wildcard characters match themselves; the prices
// enter as numbers.
class OrderItemFilter : public QDockWidget, public Ui::OrderItemFilter {
    Q_OBJECT
public:
    explicit OrderItemFilter(QWidget* parent = nullptr);

    // The orders searched; written by the list before every showing.
    QList<int> orderIds;
    // Or, where the list shows the orders of a condition over `order` (all orders of a year are tens of
    // thousands of ids), that condition; empty for every order.
    bool byOrderCondition = false;
    QString orderCondition;

signals:
    void needFilter(const QString& filter);

private slots:
    void sendFilter();
};
