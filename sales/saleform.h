#pragma once

#include "ui_saleform.h"

#include <QDialog>

class EditGuard;
class SaleItemModel;
class SaleModel;

// One sale with its lines. A new sale's lines are stored under a temporary id until the sale is saved;
// saving stores the heading, the lines and the sales stock-out as one, or nothing with the reason shown
// and everything typed kept. Lines are added and changed in the line editor and stored at once; leaving
// a stored sale after its lines were added or changed books their stock-out as a save does, and every
// way out of an unsaved new sale removes its lines. The item table is read-only.
class SaleForm : public QDialog, public Ui::SaleForm {
    Q_OBJECT
public:
    explicit SaleForm(QWidget* parent = nullptr);

    // Fills the dialog from a stored sale.
    void loadSale(int saleId);
    int sale() const { return saleId; }
    SaleItemModel* items() const { return itemModel; }

public slots:
    void reject() override;

private slots:
    void save();
    void browseCustomer();
    void addItem();
    void delItem();
    void editItem();
    void cancel();
    void refreshItems();

private:
    void newSale();
    // Books the sales stock-out of the stored sale: its document and one line for each of its lines,
    // inside the save's transaction.
    bool stockOut(SaleModel& sale);
    // The ids of the selected lines (their column 0).
    QList<int> selectedItemIds() const;
    // When the stored sale was deleted elsewhere: says so, drops the lines added to it meanwhile and
    // closes the editor; false when the sale is there (or could not be looked at).
    bool leaveIfGone();

    int saleId = -1;
    QString proposedCode;
    SaleItemModel* itemModel;
    // Lines of a stored sale were added or changed since its stock-out was last booked.
    bool linesChanged = false;
    bool saved = false;
    EditGuard* m_edits = nullptr;
};
