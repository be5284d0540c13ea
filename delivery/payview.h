#pragma once

#include "recordlistview.h"

class PayModel;

// The payments list of the payments dialog and the payment statistics: adds a payment of its order
// through the entry form, deletes the selected payments, and keeps each paid order's money right
// after every add, delete and edit in place.
class PayView : public RecordListView {
    Q_OBJECT
public:
    explicit PayView(QWidget* parent = nullptr);

    PayModel* payModel() const;
    int orderId() const { return m_orderId; }
    // The payments of one order, which the add command then pays.
    void filterByOrder(int orderId);

signals:
    // Payments were added, deleted or changed, and their orders recomputed.
    void payChanged();

public slots:
    void add();
    void del();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QAction* delAction;
    int m_orderId = -1;
};
