#pragma once

#include "ui_saleitemform.h"

#include <QDialog>

class EditGuard;
class ItemSelectPanel;

// One line of a sale, typed in or picked from stock (name, spec, colour, length, weight per bar and
// price come from the item), stored when saved. The amount is proposed as price × count at the money
// precision. Moves no stock: the sales stock-out of the sale does.
class SaleItemForm : public QDialog, public Ui::SaleItemForm {
    Q_OBJECT
public:
    explicit SaleItemForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

    // A new line of that sale (a new sale's temporary id while it is unsaved).
    void setSaleId(int saleId);
    // A stored line to change.
    void load(int itemId);

    ItemSelectPanel* picker() const { return itemPanel; }
    int inventory() const { return inventoryId; }
    int lineId() const { return itemId; }

private slots:
    void browse();
    void fillByInventoryId(int inventoryId);
    void save();
    void unitSet();
    void calcMoney();

private:
    void refillUnits();

    ItemSelectPanel* itemPanel = nullptr;
    int saleId = -1;
    int itemId = -1;
    int inventoryId = -1;
    EditGuard* m_edits = nullptr;
};
