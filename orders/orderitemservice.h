#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What the orders need of their lines that only the order entry module knows: removing an order's
// lines with everything hanging on them (production steps, the stock they took, cutting lists) and the
// HTML of their door data and pictures. The order entry module installs one at start-up.
class OrderItemService {
public:
    virtual ~OrderItemService() = default;
    // Removes every line of the order and what hangs on each; joins the caller's transaction, which
    // holds the order's row.
    virtual bool removeByOrderId(int orderId) = 0;
    // Each line's door data cells (glass, louvre, lock side, drop, package) for the door rows, and the
    // HTML of each line's pictures, by line id: the lines of a form are read together, not one by one.
    virtual QHash<int, QString> doorCellsHtml(const QList<int>& lineIds) = 0;
    virtual QHash<int, QString> picHtml(const QList<int>& lineIds) = 0;
    // The glass rows of each line's cutting list as the glass form lists them, each text ready for a page,
    // by line id; a line without glass rows has none.
    struct GlassText {
        QStringList names, sizes, subtotals, notes;
    };
    virtual QHash<int, GlassText> glassText(const QList<int>& lineIds) = 0;

    // The installed service (not owned), null until one is installed.
    static OrderItemService* instance();
    static void install(OrderItemService* service);
};
