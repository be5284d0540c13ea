#pragma once

#include "cutmeasure.h"

#include <QList>
#include <QString>

// The fields of a cutting-list row (table `out_item`) that the automatic stock-out reads. The rows
// belong to order entry; stock reads them here by id.
struct CutItem {
    int id = -1;
    // The material name under which the row's stock is kept and its plan was made.
    QString itemName;
    // The size as the formula wrote it or the clerk typed it: a piece length in millimetres, a pane's
    // width * height, or any text.
    QString size;
    double area = 0;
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

    // The row read by its cells (see CutMeasure): the stock road reads a row whose item it plans (a profile)
    // as a length row, and books any other by its total.
    CutMeasure measure() const { return CutMeasure::read(CutMeasure::Unknown, { size, area, count, total }); }
    // The row's pieces as the stock reads them, one description for planning, booking and judging whether
    // what a line took still serves the row: count pieces of pieceLength() millimetres each (the size with the
    // allowance its 小计 carries). A row whose size is no single length (glass "1200*800", a fitting) has
    // pieces of length 0 and needs its total.
    double pieceLength() const { return measure().piece(); }
    // What the stock-out lines of the row were taken for, to be matched against the row as it reads now.
    struct Pieces {
        double length = 0;
        int count = 0;
        double total = 0;
        // Whether the numbers describe a row; lines passed to a row for a piece of their bar describe none.
        bool known = false;
        bool operator==(const Pieces& other) const;
    };
    Pieces pieces() const { return { pieceLength(), count, total, true }; }

    // The row of that id; id -1 when there is none.
    static CutItem load(int id);
    // The rows of an order line, in id order.
    static QList<CutItem> ofOrderItem(int orderItemId);
};
