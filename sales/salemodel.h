#pragma once

#include <functional>

#include "printforms.h"
#include "record.h"

#include <QDate>
#include <QSqlTableModel>
#include <QString>

// Table `sale`: one over-the-counter sale of profiles, whose lines are SaleItemModel rows. Both the
// list model of the sales window (captions set, selects nothing by itself) and the record of one
// sale (id -1: not stored). A sale code names one sale (unique key); a sale saved without a code
// takes the next code of its date inside the save's transaction.
class SaleModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    // The list reads the sales of the firm a page at a time as the view scrolls (ListPages).
    bool select() override;
    // Its later pages come as ListPages says.
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    explicit SaleModel(QObject* parent);
    explicit SaleModel(int id);

    // Reads the row into the fields; a missing row leaves them as they are, with the id kept.
    void load(int id);
    // INSERT of a new sale, else UPDATE of the fields changed since the load; in one transaction (the
    // caller's when open). An empty code takes the next code of the sale's date. False when the row
    // was deleted elsewhere (RowMissing) or the code is another sale's (Duplicate).
    bool save();
    // The reason of the last failed save, in a sentence for the user.
    QString saveMessage() const;
    // Saves the sale with its lines as one: the heading, the lines stored under tempId (a new sale's
    // temporary id, or -1) moved to the sale, and the sales stock-out of every line. On failure nothing
    // is stored and the record is as before (a new sale stays new); saveMessage() says why. book books
    // the stock-out of the stored sale inside that transaction (SaleStockOut::book when none is given).
    using Booking = std::function<bool(SaleModel&)>;
    bool saveWithItems(int tempId, const Booking& book = {});
    // Books the sales stock-out of the stored sale's lines as a save does, in one transaction.
    static bool bookStockOut(int id, const Booking& book = {});
    // Deletes the sale, its lines and their stock-out lines (stock given back) and its emptied stock-out
    // document, all or nothing. False when the sale is gone already or a statement failed.
    static bool remove(int id);

    // The code proposed for a new sale of that date: the company code, the date as yyyyMMdd, "-" and
    // the serial after the newest sale of the date and every serial handed out; nothing is reserved.
    static QString genCode(const QDate& date);
    // Takes the next code of the date, reserved for the running transaction: a second workstation
    // taking one at the same moment waits and gets the next. Empty when it fails.
    static QString takeCode(const QDate& date);
    // The stock-out document the sale's lines are booked on; -1 when none.
    int stockOutId() const;
    // The table rows of the sale's lines for the printed sale form, every text escaped.
    QString getItemRowsHtml() const;
    // What the print console's sale form prints of a sale (installed as its sale reader).
    static PrintForms::SaleSheet printSheet(int id);

    QString code;
    QString customer;
    double money_sum = 0;
    double money_get = 0;
    double pay_status = 0;
    QDate order_date;
    double priority = 0;
    QString note;
    QString user;
    QString print;
    double money_cut = 0;
    QString sale_type;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("sale"); }
    void describeColumns(RecordColumns& c) override
    {
        c("code", code)("customer", customer)("money_sum", money_sum)("money_get", money_get)("pay_status", pay_status)(
            "order_date", order_date)("priority", priority)("note", note)("user", user)("print", print)(
            "money_cut", money_cut)("sale_type", sale_type);
    }
    int& recordId() override { return id; }

private:
    QString m_message;
};
