#pragma once

#include "ui_stockoutform.h"

#include "stockdocumentform.h"
#include "stockoutitemmodel.h"
#include "stockoutmodel.h"

// A stock-out document written or changed, the twin of the stock-in editor: its header with its
// kind, order code and product, and its picked lines. The save stores the document, its lines and
// the lines taken out of it (which give their stock back) as one whole.
class StockOutForm : public StockDocumentEditor<StockOutModel, StockOutItemModel>, public Ui::StockOutForm {
    Q_OBJECT
public:
    explicit StockOutForm(QWidget* parent = nullptr);

    void newStockOut();
    // False when the document could not be read: deleted meanwhile or the server out of reach.
    bool editStockOut(int id);

public slots:
    void setOrderCode(const QString& code);
    void setProductName(const QString& product);
    void delStockOutItem();
    void addStockOutItem(StockOutItemModel* item);

protected:
    void clearKindFields() override;
    void setKindFieldsReadOnly(bool readOnly) override;
    void connectPicker(ItemSelectPanel* panel) override;
    bool store(double money, bool takeCode, QString* error) override;
    void closeAfterSave() override;
};
