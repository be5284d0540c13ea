#pragma once

#include "record.h"

#include <QDate>
#include <QList>
#include <QSqlTableModel>
#include <QString>

#include <limits>

class StockOutItemModel;
struct CutItem;
struct StockOutMaterial;

// Table `stock_out`: a stock-out document, made by the stock-out editor, by order entry (one of kind
// "加工出库" per order line) and by profile sales (one of kind "销售出库" per sale). Its lines
// (StockOutItemModel) move the stock, not the document. Both list model and record (id -1: not stored).
// The automatic stock-out writes lines into a stored document from cutting-list rows, sale lines and
// materials; each runs in the caller's transaction when one is open.
class StockOutModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    explicit StockOutModel(QObject* parent);
    explicit StockOutModel(int id);
    ~StockOutModel() override;

    // False when the stored document is not there (or could not be read).
    bool load(int id);
    bool save();
    // Deletes the document's line rows and the document; what the lines took stays out.
    static bool remove(int id);
    bool remove();
    static void removeItems(int id);
    QList<int> itemIds() const;
    void loadItems();
    // money := the sum of the stored lines' money (a document never stored: of the lines held).
    void calcMoney();
    // The code a new document of that day would get (nothing reserved).
    static QString newCode(const QDate& date);
    // Gives the record the next code of the day, reserved so that no other document gets it.
    bool takeNewCode(const QDate& date);
    // The documents of the period whose texts contain the keyword; a list read in pages reads them on its own
    // thread.
    void search(const QString& keyword, const QDate& first, const QDate& last);
    // A list only looked at reads its rows a page at a time as it is scrolled: years of documents are
    // hundreds of thousands of rows. Such a list is in the order of the date, then of entry.
    void setReadInPages(bool on) { inPages = on; }
    bool select() override;
    // Its later pages come as ListPages says.
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    // Quantity of the item taken out on item lines (not leftover lines), in the item's unit, on
    // documents dated from `from` up to, not including, `until`,
    // on lines after afterLine up to and including upToLine; a null date bounds nothing.
    static double stockOutSum(int inventoryId, const QDate& from, const QDate& until, int afterLine = 0,
        int upToLine = std::numeric_limits<int>::max());

    // Stock-out of one cutting-list row by its plan (leftover pieces, then whole bars), or as one plain
    // line when the note holds no plan, after giving back what the row took before. Returns the plain
    // line's id, else -1 (also for a document not stored or a failure, which moves nothing).
    int addOutItem(const CutItem& cut);
    // Stock-out of a material by metres (see StockOutMaterial), reusing the line it got before.
    // Returns the line's id, -1 when its item does not exist or the save failed.
    int addMaterial(const StockOutMaterial& material);
    // Stock-out of a sale line: quantity (in the item's unit) of the item, reusing lineId when >= 0.
    int addSaleItem(int inventoryId, double quantity, int lineId);

    QString code;
    QDate out_date;
    double money = 0;
    QString handler;
    QString out_type;
    QString note;
    QString order_code;
    QString product;
    int order_id = -1;
    int order_item_id = -1;
    int id = -1;
    QList<StockOutItemModel*> items;

protected:
    QString recordTable() const override { return QStringLiteral("stock_out"); }
    void describeColumns(RecordColumns& c) override
    {
        c("code", code)("out_date", out_date)("money", money)("handler", handler)("out_type", out_type)("note", note)(
            "order_code", order_code)("product", product)("order_id", order_id)("order_item_id", order_item_id);
    }
    int& recordId() override { return id; }

private:
    bool inPages = false;
};
