#pragma once

#include <QTableView>

class SaleItemModel;

// The lines of one sale, read-only: lines change only in the sale editor.
class SaleItemView : public QTableView {
    Q_OBJECT
public:
    explicit SaleItemView(QWidget* parent = nullptr);

    SaleItemModel* lines() const { return m_model; }
    int sale() const { return saleId; }

public slots:
    void filterBySaleId(int saleId);
    // Reads the same sale again, keeping the scroll position.
    void refresh();

private:
    SaleItemModel* m_model;
    int saleId = -1;
};
