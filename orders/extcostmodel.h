#pragma once

#include "record.h"

#include <QHash>
#include <QList>
#include <QSqlTableModel>
#include <QStringList>

// Table `ext_cost`: the additional costs of an order (charges not tied to a line), as the list
// model of one order's costs and as the record of one cost.
class ExtCostModel : public QSqlTableModel, public Record {
public:
    // The list model of table `ext_cost` with its captions; its user sets the filter.
    explicit ExtCostModel(QObject* parent);
    // The cost of that id (-1: a new cost).
    explicit ExtCostModel(int id);
    ~ExtCostModel() override;

    void load(int id);
    bool save();
    bool remove();
    // found, when given, says whether a cost was there to remove (another user may have removed it first).
    static bool remove(int id, bool* found = nullptr);
    // The edited costs of the order saved together with the order's money, its row held first: all or
    // none (each cost's save error tells why one failed).
    static bool saveAll(int orderId, const QList<ExtCostModel*>& costs);

    static double getMoneyByOrder(int orderId);
    static QStringList getReasons(int orderId);
    // Each reason followed by a semicolon and a line break.
    static QString getReasonsText(int orderId);
    static QList<int> getIdsByOrderId(int orderId);
    // The sum and the reasons (in id order) of each of the orders' costs, read with one statement; an order
    // without costs has no entry.
    struct OrderCosts {
        double money = 0;
        QStringList reasons;
    };
    static QHash<int, OrderCosts> getByOrders(const QList<int>& orderIds);

    int order_id = 0;
    QString name;
    double price = 0;
    double quantity = 0;
    QString unit;
    double money = 0;
    QString reason;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("ext_cost"); }
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }
};
