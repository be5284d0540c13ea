#pragma once

#include "stocklinemodel.h"

// Table `stock_in_item`: one item received on a stock-in document. Saving and removing a line is
// what moves stock: the line's quantity (in the item's unit) is added to its item. Both the list
// model of lines and the record of one line (id -1: not stored).
class StockInItemModel : public StockLineModel {
    Q_OBJECT
public:
    explicit StockInItemModel(QObject* parent = nullptr);
    explicit StockInItemModel(int id);
    ~StockInItemModel() override;

    // In one transaction (the caller's, when one is open): the stored row's quantity comes out of the
    // item the stored row names, the row is written, its quantity goes into the item it names now.
    // Fails, moving nothing, when the stored row was deleted elsewhere.
    bool save();
    // Takes what the stored row brought in back out of its item and deletes the row.
    bool remove();
    using StockLineModel::removeRecord;
    static bool removeRecord(int id);
    static double storedQuantity(int id);
    void takeOut(double quantity);
    void putIn(double quantity);

    static QList<int> idsByStockIn(int stockInId);
    void filterByStockIn(int stockInId);

    int stock_in_id = -1;

protected:
    void describeColumns(RecordColumns& c) override
    {
        c("stock_in_id", stock_in_id);
        StockLineModel::describeColumns(c);
    }
};
