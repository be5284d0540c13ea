#pragma once

#include "record.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSqlTableModel>
#include <QString>
#include <QVariantList>

class ListPages;

// Table `pay`: one customer payment of an order with a copy of the order's money as it stood when
// the payment was entered. The list model of the payment lists, and one payment as a record
// (id -1: not stored). Every write of a payment brings its order's money up to date in the same
// transaction, with the order row locked, so payments entered at once on several workstations
// keep each order's received money right.
class PayModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    enum Column {
        ColId = 0,
        ColOrderId = 1,
        ColOrderCode = 2,
        ColCustomer = 3,
        ColMoneySum = 4,
        ColMoneyCut = 5,
        ColMoneyGet = 6,
        ColPayMoney = 7,
        ColPayDate = 8,
        ColMoneyLeft = 9,
        ColPayee = 10,
        ColUsage = 11,
        ColMethod = 12,
        ColNote = 13,
    };

    // A list that is only read (the statistics' payments, over every payment) reads its rows a page at a
    // time as the view scrolls, not all of them at its opening.
    void setReadInPages(bool on) { inPages = on; }
    bool select() override;
    // The model's fetchMore, as its pages (ListPages) say.
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

    // Sums over the payments a list shows.
    struct Totals {
        double moneySum = 0;
        double moneyCut = 0;
        double payMoney = 0;
        double moneyLeft = 0;
    };

    // The list model with its captions; it does not select.
    explicit PayModel(QObject* parent);
    // The payment of that id (-1: a new one dated today).
    explicit PayModel(int id);
    ~PayModel() override;

    bool load(int id);
    // INSERT of a new payment, else UPDATE of the stored row, and the order's money recomputed, as one.
    // A row deleted elsewhere is a failure (saveError() RowMissing).
    bool save();
    // Enters a new payment of pay_money on order_id: the order's code, customer and money are copied
    // as they stand now (read under the order's lock), the money left follows from them, the row is
    // stored and the order recomputed, all or nothing. Fails (RowMissing) when the order is gone.
    bool enter();
    bool remove();
    // Deletes the payment and recomputes its order, as one; false when nothing could be deleted.
    static bool remove(int id);

    static double sumPayByOrder(int orderId);
    // The order's payments whose usage contains the text (by default the deposits, "订金").
    static double sumPayByUsage(int orderId, const QString& usage = QString());
    // Payee -> amount of the order's payments; of one payee's payments the one read last stays.
    static QMap<QString, double> payList(int orderId);
    // The same for each of the orders, read with one statement; an order without payments has no entry.
    static QHash<int, QMap<QString, double>> payListByOrders(const QList<int>& orderIds);
    // The sums of the payments under a list's filter, in one statement.
    static Totals totals(const QString& filter);
    // The statement of the totals, and the totals from its one row.
    static QString totalsStatement(const QString& filter);
    static Totals totalsOf(const QVariantList& row);

    int order_id = -1;
    QString order_code;
    QString customer;
    double money_sum = 0;
    double money_cut = 0;
    double money_get = 0;
    double pay_money = 0;
    QDate pay_date;
    double money_left = 0;
    QString payee;
    QString usage;
    QString method;
    QString note;
    int id = -1;

signals:
    // A row edited in the list was stored and its order recomputed.
    void rowWritten(int orderId);
    // A row edited in the list could not be stored; the text says why.
    void writeFailed(const QString& message);

protected:
    QString recordTable() const override { return QStringLiteral("pay"); }
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }
    // An edit in the list goes in with its order's recompute, and reaches its row or fails.
    bool updateRowInTable(int row, const QSqlRecord& values) override;

private:
    bool inPages = false;
    // The list's pages (the list model only): a search's first page and its totals are read on a thread of
    // their own.
    ListPages* pages = nullptr;

    void setNew();
    bool saveOnce();
    bool enterOnce();
};
