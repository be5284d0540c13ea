#pragma once

#include "record.h"

#include <QDate>
#include <QList>
#include <QSqlTableModel>
#include <QString>

// Table `stock_in_item`: one item received on a stock-in document. Saving and removing a line is
// what moves stock: the line's quantity (in the item's unit) is added to its item. Both the list
// model of lines and the record of one line (id -1: not stored).
class StockInItemModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    explicit StockInItemModel(QObject* parent = nullptr);
    explicit StockInItemModel(int id);
    ~StockInItemModel() override;

    void load(int id);
    // The row only, no stock change.
    bool saveRecord();
    // In one transaction (the caller's, when one is open): the stored row's quantity comes out of the
    // item the stored row names, the row is written, its quantity goes into the item it names now.
    // Fails, moving nothing, when the stored row was deleted elsewhere.
    bool save();
    // Takes what the stored row brought in back out of its item and deletes the row.
    bool remove();
    static bool removeRecord(int id);
    bool removeRecord();
    static double storedQuantity(int id);
    void takeOut(double quantity);
    void putIn(double quantity);
    void takeOutByName();
    void putInByName();

    static QList<int> idsByStockIn(int stockInId);
    void filterByStockIn(int stockInId);
    // Lines whose name, spec or colour contains the keyword, on documents dated from first to last.
    void search(const QString& keyword, const QDate& first, const QDate& last);

    int stock_in_id = -1;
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
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("stock_in_item"); }
    void describeColumns(RecordColumns& c) override
    {
        c("stock_in_id", stock_in_id)("inventory_id", inventory_id)("name", name)("spec", spec)("color", color)(
            "length", length)("quantity", quantity)("unit", unit)("price", price)("money", money)("note", note);
    }
    int& recordId() override { return id; }
};
