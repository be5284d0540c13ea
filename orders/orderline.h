#pragma once

#include <QHash>
#include <QList>
#include <QString>

// One line of an order as the order record and its print fragments read it: the line with its
// door sizes and door colour.
struct OrderLine {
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
    // The lines of an order with their door data, in id order.
    static QList<OrderLine> loadByOrder(int orderId);
    // The lines of each of the orders, read with one statement.
    static QHash<int, QList<OrderLine>> loadByOrders(const QList<int>& orderIds);
};

// What the orders need of their lines that only the order entry module knows: removing a line
// with everything hanging on it (production steps, the stock it took, its cutting list) and the
// HTML of its door data and pictures. The order entry module installs one at start-up.
class OrderLineService {
public:
    virtual ~OrderLineService() = default;
    // Removes the line and what hangs on it; joins the caller's transaction.
    virtual bool removeWithChildren(int lineId) = 0;
    // Each line's door data cells (glass, louvre, lock side, drop, package) for the door rows, and the
    // HTML of each line's pictures, by line id: the lines of a form are read together, not one by one.
    virtual QHash<int, QString> doorCellsHtml(const QList<int>& lineIds) = 0;
    virtual QHash<int, QString> picHtml(const QList<int>& lineIds) = 0;

    // The installed service (not owned), null until one is installed.
    static OrderLineService* instance();
    static void install(OrderLineService* service);
};
