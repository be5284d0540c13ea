#pragma once

#include "ui_paydlg.h"

#include <QDialog>
#include <QVariantList>

class OrderView;

// The money of one order: its total, discount, received money and what is left, a discount to
// grant, and its payments to add and delete; the status says whether the order is paid up. The
// order list keeps one and shows it without blocking, following the order selected in the list.
class PayDlg : public QDialog, public Ui::PayDlg {
    Q_OBJECT
public:
    explicit PayDlg(QWidget* parent = nullptr);
    ~PayDlg() override;

    int orderId() const { return m_orderId; }
    // The order list's "客户付款(&P)" opens the list's one payments dialog for the current order.
    static void attachTo(OrderView* orders);

public slots:
    // Shows the order's money, payments, status and title.
    void populate(int orderId);

private slots:
    void setMoneyCut();
    void refresh();

private:
    // The order's money, status and title, as stored now, read on the payment list's own thread.
    void showMoney();
    // Shows the order's money as read (found: its sum, discount and received money).
    void showMoney(bool found, const QVariantList& money);
    int m_orderId = -1;
    // The money asked for last: an earlier order's is dropped.
    quint64 moneyAsked = 0;
};
