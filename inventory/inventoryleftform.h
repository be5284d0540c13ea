#pragma once

#include "ui_inventoryleftform.h"

#include <QDialog>

class EditGuard;
class ItemSelectPanel;

// One leftover piece entered by hand: the stock item it was cut from, chosen in the item picker, and
// its remaining length in metres. OK stores one piece dated today; a length that is no number, not
// above 0 or below the item's scrap length is refused with the field marked.
class InventoryLeftForm : public QDialog, public Ui::InventoryLeftForm {
    Q_OBJECT
public:
    explicit InventoryLeftForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

    int inventoryId() const { return itemId; }
    // The id of the stored piece; -1 until a save.
    int pieceId() const { return storedId; }
    // The picker, once browse() made it.
    ItemSelectPanel* picker() const { return itemPicker; }

public slots:
    void save();
    void browse();
    void fillByInventoryId(int id);

private:
    int itemId = -1;
    int storedId = -1;
    // The chosen item's bar length and scrap length as stored, not as shown.
    double barLength = 0;
    double scrapLength = 0;
    ItemSelectPanel* itemPicker = nullptr;
    EditGuard* m_edits = nullptr;
};
