#pragma once

#include "record.h"

#include <QList>
#include <QSqlTableModel>
#include <QString>

// Table `sale_item`: the lines of a sale. A line of a sale being entered carries that sale's negative
// temporary id until the sale is saved. `stock_out_flag` names the stock-out line the sales stock-out
// made for the line (-1: none), `inventory_id` the stock item sold (-1: typed in). Both the list model
// of the item tables (filtered by sale) and the record of one line (id -1: not stored).
class SaleItemModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    // Columns by position in the table.
    enum Column {
        ColId = 0,
        ColSaleId = 1,
        ColStockOutFlag = 13,
        ColInventoryId = 14,
    };

    explicit SaleItemModel(QObject* parent);
    explicit SaleItemModel(int id);

    // List model: the lines of that sale, read on the list's own thread when read in pages.
    void filterBySaleId(int saleId);
    // A list that is only read (the sales window's lines of the sale chosen) reads its rows through its list
    // pages (ListPages): the lines of a sale chosen, and its later pages, on the list's own thread.
    void setReadInPages(bool on) { inPages = on; }
    bool select() override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    // Reads the row into the fields; a missing row leaves them as they are, with the id kept.
    void load(int id);
    // INSERT of a new line, else UPDATE of the fields changed since the load; false when the row was
    // deleted elsewhere. Moves no stock: the sales stock-out does.
    bool save();
    // Deletes the line with its stock-out line (its quantity back to stock) in one transaction; the
    // stock-out document it emptied goes too. False when the line is gone already or a statement failed.
    bool removeWithStockOut();
    // Deletes the line row alone.
    static bool remove(int id);
    static QList<int> idsBySaleId(int saleId);
    // removeWithStockOut for every given line, all or nothing.
    static bool removeLines(const QList<int>& ids);
    // removeWithStockOut for every line of the sale, all or nothing; true for a sale without lines.
    static bool removeBySaleId(int saleId);
    // Removes the lines that runs of the program now gone stored under the temporary id of a sale they
    // never saved, with their stock-out; lines of runs still working elsewhere stay. False (error says
    // why) when a run's lines could not be removed.
    static bool removeAbandoned(QString* error);

    int sale_id = 0;
    QString name;
    QString spec;
    QString color;
    double length = 0;
    double count = 0;
    double weight = 0;
    double price = 0;
    QString unit;
    double money = 0;
    QString note;
    double discount = 0;
    int stock_out_flag = -1;
    int inventory_id = -1;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("sale_item"); }
    void describeColumns(RecordColumns& c) override
    {
        c("sale_id", sale_id)("name", name)("spec", spec)("color", color)("length", length)("count", count)(
            "weight", weight)("price", price)("unit", unit)("money", money)("note", note)("discount", discount)(
            "stock_out_flag", stock_out_flag)("inventory_id", inventory_id);
    }
    int& recordId() override { return id; }

private:
    bool inPages = false;
};
