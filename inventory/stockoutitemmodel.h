#pragma once

#include "record.h"

#include <QDate>
#include <QList>
#include <QSqlTableModel>
#include <QString>

// Table `stock_out_item`: one stock object taken out on a stock-out document: an item of `inventory`
// (inventory_type 0, its quantity in the item's unit) or a leftover piece of `inventory_left`
// (inventory_type 1, metres of its remaining length). Saving and removing a line is what moves stock.
// Both the list model of lines and the record of one line (id -1: not stored).
class StockOutItemModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    enum InventoryType { Item = 0, Leftover = 1 };

    explicit StockOutItemModel(QObject* parent = nullptr);
    explicit StockOutItemModel(int id);
    ~StockOutItemModel() override;

    void load(int id);
    // The row only, no stock change.
    bool saveRecord();
    // In one transaction (the caller's, when one is open): the stored row's quantity goes back into
    // the object the stored row names, the row is written, its quantity comes out of the object it
    // names now. Fails, moving nothing, when the stored row was deleted elsewhere.
    bool save();
    // Gives back what the stored row took (a piece it used up comes back, pieces its cut left go)
    // and deletes the row.
    bool remove();
    static bool removeRecord(int id);
    bool removeRecord();
    static double storedQuantity(int id);
    void takeOut(double quantity);
    void putIn(double quantity);
    void takeOutByName();
    void putInByName();

    static QList<int> idsByStockOut(int stockOutId);
    void filterByStockOut(int stockOutId);
    void search(const QString& keyword, const QDate& first, const QDate& last);
    static int stockOutIdOf(int id);
    static QList<int> idsByOutItem(int outItemId);
    // Gives back and deletes every line made for the cutting-list row.
    static bool delByOutItem(int outItemId);

    int stock_out_id = -1;
    int inventory_id = -1;
    QString name;
    QString spec;
    QString color;
    double length = 0;
    double quantity = 0;
    QString unit;
    double price = 0;
    double money = 0;
    QString note;
    int out_item_id = -1;
    int inventory_type = Item;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("stock_out_item"); }
    void describeColumns(RecordColumns& c) override
    {
        c("stock_out_id", stock_out_id)("inventory_id", inventory_id)("name", name)("spec", spec)("color", color)(
            "length", length)("quantity", quantity)("unit", unit)("price", price)("money", money)("note", note)(
            "out_item_id", out_item_id)("inventory_type", inventory_type);
    }
    int& recordId() override { return id; }
};
