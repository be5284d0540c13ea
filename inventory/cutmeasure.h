#pragma once

#include <QString>

// What a cutting-list row is, read from its cells and from how its stock item is counted: the one description
// the form's list reads when a cell is typed, the save, the stock road that plans and books the row, and the
// sheet. The kind comes from the item's unit, never from whether the size happens to read as a number:
// - a length row (an item counted in 米 or 毫米, or a profile counted in bars): count pieces of piece()
//   millimetres, the size plus the allowance a formula put into 小计 (小计 ÷ count, never below the size);
// - an area row (counted in 平方): count panes of width × height, each `area` square metres as the formula's
//   glass output rounds it;
// - a count row: count pieces, 小计 ÷ count of the item each; counted in whole pieces where its 小计 is whole
//   (a fraction a formula books per window, 0.3 支 of sealant, stays a fraction through a typed count); a unit
//   that is a measure (公斤, 升, ...) makes an amount row.
// A row whose material is not in stock is read by its cells: an area or a size of width × height makes an area
// row, a size of one length a length row, anything else a count row.
class CutMeasure {
public:
    enum Kind { Unknown, Length, Area, Count, Amount };
    // Whether a stock item kept in that warehouse and counted in that unit is a profile: cut from bars and
    // leftovers by plans, its rows counted by length. An item of the profile warehouse counted by the piece
    // (corner cleats in 个) is not. The one answer for the form, the save, the stock road and the stock test.
    static bool isProfile(const QString& warehouse, const QString& unit);
    // How a stock item kept in that warehouse and counted in that unit is counted.
    static Kind kindOf(const QString& warehouse, const QString& unit);

    // The cells of a row that typing moves.
    struct Cells {
        QString size;
        double area = 0;
        int count = 0;
        double total = 0;
    };
    // Which cells were typed.
    enum Typed { SizeTyped = 1, AreaTyped = 2, CountTyped = 4, TotalTyped = 8 };

    // The row of the kind its stock item gives (Unknown: none in stock).
    static CutMeasure read(Kind stockKind, const Cells& cells);
    // The row after the cells marked in typed took the values in now (the others as before): the size read
    // as the firm means it and stored plain, a glass size working out the pane's 面积, and 小计 following
    // what each piece took before (its allowance kept, a count of whole pieces never made a fraction).
    // perPiece: what one piece of the row took before its count became 0, 0 when not known (one then).
    static Cells follow(Kind stockKind, const Cells& before, const Cells& now, int typed, double perPiece = 0);

    Kind kind = Unknown;
    Cells cells;
    // Whether the size reads as the kind measures it (one length, or width × height); a count row's size is
    // any text.
    bool sizeRead = false;
    // A length row's size, an area row's width and height, in millimetres.
    double length = 0;
    double width = 0;
    double height = 0;

    // A length row's pieces as they are cut and booked: 小计 ÷ count, never shorter than the size; 0 when its
    // size does not read.
    double piece() const;
    // What one piece takes of the item: 小计 ÷ count, 0 without pieces.
    double perPiece() const;
    // Whether it is a length row whose pieces cannot be booked: it has pieces and its size does not read.
    bool unreadable() const { return kind == Length && !sizeRead && cells.count > 0; }
    // The size as stored and printed: a size that reads in its plain form, any other as it is.
    QString sizeText() const;
};
