#pragma once

#include "stockdocumentview.h"

class StockInForm;
class StockInModel;

// The stock-in documents of one day. Read-only: a document changes only in its editor; deleting
// one asks first and takes what its lines brought back out of stock.
class StockInView : public StockDocumentView {
    Q_OBJECT
public:
    explicit StockInView(QWidget* parent = nullptr);

    StockInModel* documents() const { return model; }
    StockInForm* editor() const { return form; }

protected:
    void startNew() override;
    void editStored(int id) override;
    StockDocuments::RemoveResult removeDocument(int id) override;

private:
    StockInModel* model;
    StockInForm* form;
};
