#pragma once

#include "record.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlTableModel>
#include <QString>

class ListPages;

// Table `delivery`: one shipment of an order. The list model of the delivery lists, and one
// delivery as a record (id -1: not stored). An order may have several rows; the readers by order
// take its first delivery, the one with the lowest id.
class DeliveryModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    enum Column {
        ColId = 0,
        ColOrderId = 1,
        ColOrderCode = 2,
        ColCustomer = 3,
        ColAddress = 4,
        ColCustomerTel = 5,
        ColPackage = 6,
        ColBillCode = 7,
        ColCost = 8,
        ColDeliveryDate = 9,
        ColDeliveryCompany = 10,
        ColDeliveryTel = 11,
        ColHandler = 12,
        ColNote = 13,
    };

    // The list model with its captions; it does not select.
    explicit DeliveryModel(QObject* parent);
    // The delivery of that id (-1: a new one).
    explicit DeliveryModel(int id);
    ~DeliveryModel() override;

    bool load(int id);
    // INSERT of a new delivery (id then takes the new row's), else UPDATE, with the order row locked in
    // the same transaction: a row deleted elsewhere is a failure (saveError() RowMissing), and so is an
    // order deleted elsewhere (orderGone() then true), nothing stored.
    bool save();
    // The rows edited in the list, each stored as save() stores it, all or none; why says what failed.
    bool saveEdits(QString* why);
    // After a failed save: the delivery's order was gone.
    bool orderGone() const { return m_orderGone; }
    // Loads the order's first delivery; false (id -1, order_id set) when it has none.
    bool loadByOrderId(int orderId);
    // The next save() inserts a new row.
    void setNew();
    bool remove();
    // Deletes the row; false when the statement fails or there was no such row.
    static bool remove(int id);
    static QString getPackageByOrderId(int orderId);
    // A column of each order's first delivery (the lowest id), read for all the orders with one
    // statement; an order without a delivery has no entry. The column's name comes from code.
    static QHash<int, QString> firstFieldByOrders(const QList<int>& orderIds, const QString& column);
    // The freight of the deliveries under a list's filter, in one statement.
    static double costTotal(const QString& filter);
    static QString costTotalStatement(const QString& filter);

    // The list of the statistics reads its rows a page at a time as the view scrolls (ListPages), a search's
    // first page and its total on a thread of their own.
    void setReadInPages(bool on) { inPages = on; }
    bool select() override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

    int order_id = -1;
    QString order_code;
    QString customer;
    QString address;
    QString customer_tel;
    QString package;
    QString biil_code;
    double cost = 0;
    QDate delivery_date;
    QString delivery_company;
    QString delivery_tel;
    QString handler;
    QString note;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("delivery"); }
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }

private:
    bool m_orderGone = false;
    bool inPages = false;
    ListPages* pages = nullptr;
};
