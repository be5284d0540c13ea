#pragma once

#include "ui_inventorycheckform.h"

#include <QDate>
#include <QDialog>
#include <QVariant>

class EditGuard;
class InventoryCheckPanel;
class StockHistoryPanel;

// The count of one stock item: the period since its previous check with the stock that came and went,
// the book quantity, and as the count is typed the difference and the use rate (a reason is proposed
// when the rate is out of range or there is none). Saving stores the check and makes the item's stock
// the count (see StockCheck::save). The same dialog edits a stored check. The figures are kept as
// numbers; the fields only show them.
class InventoryCheckForm : public QDialog, public Ui::InventoryCheckForm {
    Q_OBJECT
public:
    explicit InventoryCheckForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

    void newCheck(int inventoryId);
    void loadCheck(int checkId);

    int inventoryId = -1;
    // The stored check the form edits; -1 for a new check until it is saved.
    int checkId = -1;
    StockHistoryPanel* stockHistoryPanel = nullptr;
    InventoryCheckPanel* useRateHistoryPanel = nullptr;

private slots:
    void save();
    // Does nothing: its button stays hidden.
    void reset();
    void showStockHistory();
    void showUseRateHistory();
    void calculate();
    void showUseRatePercent();

private:
    void showFigures();
    // Reads the figures a new check of the item starts from; the count typed stays.
    void startFigures();

    double lastQuantity = 0;
    double stockIn = 0;
    double stockOut = 0;
    double bookQuantity = 0;
    // The item's latest check when the figures of a new check were read.
    int basedOn = -1;
    // Where the books stood when the figures were read: the new check's period ends there.
    int lastInLine = 0;
    int lastOutLine = 0;
    QVariant rate;
    EditGuard* m_edits = nullptr;
};
