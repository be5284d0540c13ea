#pragma once

#include "record.h"

#include <QList>
#include <QSqlTableModel>
#include <QString>

namespace workshop {

// The screen program's record access to table `order_item`, apart from the main program's order line
// model: the columns the screen program knows, no captions. Built with a parent it is the list model of
// every order line; built with an id, one line (-1: not stored). Read only: a line's changes move its
// steps, stock and the order's money, which only the main program's line records carry.
class OrderItemModel : public QSqlTableModel, public Record {
public:
    explicit OrderItemModel(QObject* parent);
    explicit OrderItemModel(int id = -1);

    void load(int id);
    // The ids of the lines of one order.
    static QList<int> getIdsByOrderId(int orderId);

    int order_id = 0;
    QString name;
    QString code;
    QString spec;
    QString description;
    double quantity = 0;
    QString unit;
    double price = 0;
    double money = 0;
    double cost = 0;
    int back = 0;
    QString back_reason;
    QString order_code;
    QString customer;
    QString color;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("order_item"); }
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }
};

} // namespace workshop
