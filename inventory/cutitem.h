#pragma once

#include <QList>
#include <QString>

// The fields of a cutting-list row (table `out_item`) that the automatic stock-out reads. The rows
// belong to order entry; stock reads them here by id.
struct CutItem {
    int id = -1;
    // The material name under which the row's stock is kept and its plan was made.
    QString itemName;
    // Piece length in millimetres, as text.
    QString size;
    int count = 0;
    // For a profile the total length of the pieces in millimetres, otherwise the quantity in the
    // material's own unit.
    double total = 0;
    // The cutting plan, empty when none applies.
    QString note;
    QString spec;
    QString color;
    // The stock-out line the stock-out by metres made for the row, -1 for none.
    int stockFlag = -1;

    // The row of that id; id -1 when there is none.
    static CutItem load(int id);
    // The rows of an order line, in id order.
    static QList<CutItem> ofOrderItem(int orderItemId);
};
