#pragma once

#include "record.h"

#include <QDate>
#include <QList>
#include <QSqlTableModel>
#include <QString>

#include <limits>

class StockInItemModel;

// Table `stock_in`: a stock-in document. Its lines (StockInItemModel) move the stock, not the
// document. Both the list model of documents and the record of one document (id -1: not stored).
class StockInModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    explicit StockInModel(QObject* parent);
    explicit StockInModel(int id);
    ~StockInModel() override;

    // False when the stored document is not there (or could not be read).
    bool load(int id);
    bool save();
    // Deletes the document's line rows and the document; the stock the lines brought stays.
    static bool remove(int id);
    bool remove();
    static void removeItems(int id);
    QList<int> itemIds() const;
    void loadItems();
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
    // Quantity of the item received on documents dated from `from` up to, not including, `until`,
    // on lines after afterLine up to and including upToLine; a null date bounds nothing.
    static double stockInSum(int inventoryId, const QDate& from, const QDate& until, int afterLine = 0,
        int upToLine = std::numeric_limits<int>::max());

    QString code;
    QString handler;
    double money = 0;
    QDate in_date;
    QString note;
    int id = -1;
    QList<StockInItemModel*> items;

protected:
    QString recordTable() const override { return QStringLiteral("stock_in"); }
    void describeColumns(RecordColumns& c) override
    {
        c("code", code)("handler", handler)("money", money)("in_date", in_date)("note", note);
    }
    int& recordId() override { return id; }

private:
    bool inPages = false;
};
