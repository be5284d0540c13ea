#pragma once

#include "stockdocumentview.h"

class StockOutForm;
class StockOutModel;

// The stock-out documents of one day, whatever their kind. Read-only: a document changes only in
// its editor; deleting one asks first and gives what its lines took back to stock, except for a
// document order entry or a sale made, whose lines belong to them.
class StockOutView : public StockDocumentView {
    Q_OBJECT
public:
    explicit StockOutView(QWidget* parent = nullptr);

    StockOutModel* documents() const { return model; }
    StockOutForm* editor() const { return form; }

signals:
    void selected(int id);

protected:
    void startNew() override;
    void editStored(int id) override;
    StockDocuments::RemoveResult removeDocument(int id) override;

private slots:
    void sendSelected();

private:
    StockOutModel* model;
    StockOutForm* form;
};
