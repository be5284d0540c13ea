#pragma once

#include "stocklinemodel.h"

// Table `stock_out_item`: one stock object taken out on a stock-out document: an item of `inventory`
// (inventory_type 0, its quantity in the item's unit) or a leftover piece of `inventory_left`
// (inventory_type 1, metres of its remaining length). Saving and removing a line is what moves stock.
// Both the list model of lines and the record of one line (id -1: not stored).
class StockOutItemModel : public StockLineModel {
    Q_OBJECT
public:
    enum InventoryType { Item = 0, Leftover = 1 };

    explicit StockOutItemModel(QObject* parent = nullptr);
    explicit StockOutItemModel(int id);
    ~StockOutItemModel() override;

    // In one transaction (the caller's, when one is open): the stored row's quantity goes back into
    // the object the stored row names, the row is written, its quantity comes out of the object it
    // names now. Fails, moving nothing, when the stored row was deleted elsewhere.
    bool save();
    // Gives back what the stored row took (a piece it used up comes back, pieces its cut left go)
    // and deletes the row.
    bool remove();
    using StockLineModel::removeRecord;
    static bool removeRecord(int id);
    static double storedQuantity(int id);
    void takeOut(double quantity);
    void putIn(double quantity);

    static QList<int> idsByStockOut(int stockOutId);
    void filterByStockOut(int stockOutId);
    static int stockOutIdOf(int id);
    static QList<int> idsByOutItem(int outItemId);
    // Gives back and deletes every line made for the cutting-list row.
    static bool delByOutItem(int outItemId);

    int stock_out_id = -1;
    int out_item_id = -1;
    int inventory_type = Item;

protected:
    // A line of a leftover piece locks the piece, in stock or kept aside.
    bool lockStockObject() override;
    void describeColumns(RecordColumns& c) override
    {
        c("stock_out_id", stock_out_id);
        StockLineModel::describeColumns(c);
        c("out_item_id", out_item_id)("inventory_type", inventory_type);
    }
};
