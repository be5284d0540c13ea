#pragma once

#include "ui_extcostform.h"

#include <QDialog>

class EditGuard;

// A new additional cost of an order: price times quantity gives the money, which the user may
// overwrite; saving checks the required fields and stores the cost.
class ExtCostForm : public QDialog, public Ui::ExtCostForm {
    Q_OBJECT
public:
    explicit ExtCostForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;
    ~ExtCostForm() override;

    void setQuantity(double quantity);
    void setPrice(double price);
    void setUnit(const QString& unit);
    void setReason(const QString& reason);
    double price() const;
    double quantity() const;
    double money() const;
    QString reason() const;

    int orderId = -1;

private slots:
    void calculate();
    void save();

private:
    EditGuard* m_edits = nullptr;
};
