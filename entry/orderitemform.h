#pragma once

#include "ui_orderitemform.h"

#include <QDialog>

class EditGuard;
class OrderItemModel;

// Edits the stored fields of one order line directly, without a formula, and saves them on
// confirmation. Numbers are shown and read back at their full value.
class OrderItemForm : public QDialog, public Ui::OrderItemForm {
    Q_OBJECT
public:
    explicit OrderItemForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;
    ~OrderItemForm() override;

    void loadItem(int itemId);
    OrderItemModel* item() const { return record; }

private slots:
    void save();
    void browseInventory();

private:
    OrderItemModel* record;
    EditGuard* m_edits = nullptr;
};
