#pragma once

#include "ui_stockinform.h"

#include "stockdocumentform.h"
#include "stockinitemmodel.h"
#include "stockinmodel.h"

// A stock-in document written or changed: its header and its lines, picked in the item picker with
// their quantities. Nothing reaches the database before the save, which stores the document, its
// lines and the lines taken out of it as one whole: stock moves only through the lines.
class StockInForm : public StockDocumentEditor<StockInModel, StockInItemModel>, public Ui::StockInForm {
    Q_OBJECT
public:
    explicit StockInForm(QWidget* parent = nullptr);

    void newStockIn();
    // False when the document could not be read: deleted meanwhile or the server out of reach.
    bool editStockIn(int id);

public slots:
    void delStockInItem();
    void addStockInItem(StockInItemModel* item);

protected:
    void hideEvent(QHideEvent* event) override;
    void connectPicker(ItemSelectPanel* panel) override;
    bool store(double money, bool takeCode, QString* error) override;
    void closeAfterSave() override;
};
