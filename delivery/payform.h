#pragma once

#include "ui_payform.h"

#include <QDialog>

class EditGuard;
class ParamListPanel;

// Enters one new payment of an order: the order's figures shown, the money left proposed, the
// amount, payee, usage, method, date and note typed. Accepted only once the payment is stored and
// its order recomputed.
class PayForm : public QDialog, public Ui::PayForm {
    Q_OBJECT
public:
    explicit PayForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;
    ~PayForm() override;

    void setOrder(int orderId);
    void setPayMoney(const QString& text);
    int orderId() const { return m_orderId; }

private slots:
    void save();
    void usageSetting();
    void methodSetting();
    void payeeSetting();

private:
    // Edits one value list in its picker, refills the combo box and takes the picked value; a picker
    // closed without a choice leaves the combo box's text as it was.
    void pickValue(QComboBox* combo, void (ParamListPanel::*use)(), QStringList (*values)());
    int m_orderId = -1;
    EditGuard* m_edits = nullptr;
};
