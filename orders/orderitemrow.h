#pragma once

#include <QHash>
#include <QList>
#include <QString>

// One `order_item` row as the order record and its print fragments read it: the line with its door
// sizes and door colour. The orders sit below the order entry module and its line record
// (OrderItemModel), so they read these values themselves and ask the rest through OrderItemService.
struct OrderItemRow {
    int id = -1;
    QString name;
    QString code;
    QString spec;
    QString description;
    double quantity = 0;
    QString unit;
    double price = 0;
    double money = 0;
    QString order_code;
    QString customer;
    int width = 0;
    int height = 0;
    int doorCount = 0;
    QString productSize;
    QString doorColor;

    // The description without its bracketed parts (a "[" without a later "]" stays).
    QString plainDescription() const;
    // The same for any description text: the one rule of the plain description.
    static QString withoutBrackets(const QString& description);
    // The lines of an order with their door data, in id order.
    static QList<OrderItemRow> loadByOrder(int orderId);
    // The lines of each of the orders, read with one statement.
    static QHash<int, QList<OrderItemRow>> loadByOrders(const QList<int>& orderIds);
    // The lines of the orders that have a door with extra door data (a line once for each such pair), with
    // their order code, customer, name, code, description, door sizes and door colour; ordered by door
    // colour and then line id when byColor is set, else by line id. One statement for all the orders.
    static QList<OrderItemRow> loadWithDoorData(const QList<int>& orderIds, bool byColor);
};
