#pragma once

#include "autostockutil.h"
#include "cutitem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Writes the stock-out lines of cutting-list rows into one stock-out document and takes their stock:
// the leftover pieces and whole bars of each row's cutting plan, or the row's total as a plain line.
// The stock of the rows' materials is read once and locked until the transaction ends, the rows are
// taken one after the other in the order they come (a piece one row takes is gone for the rows after
// it), and flush() writes them all with a few statements whatever the number of rows: the lines, the
// pieces' lengths, the items' quantities and the new leftovers each in one. A row whose plan names a
// piece or bar length that is no longer there (another line took it meanwhile) is planned again over
// what is left, leftovers first, then bars.
class CutStockOut {
public:
    explicit CutStockOut(int stockOutId);

    // Reads the stock of the rows' materials and locks it, items then pieces, each in id order, reading
    // the pieces' lengths as they are locked; false when a statement fails.
    bool load(const QList<CutItem>& cuts);
    // The document the lines go into, when it is made after the stock was loaded.
    void setStockOut(int stockOutId) { m_stockOutId = stockOutId; }
    // The ids of the items and leftover pieces of the rows' materials, as load would lock them, read and
    // not locked: a save that gives stock back before it takes locks them with what it gives back.
    static bool stockOf(const QList<CutItem>& cuts, QList<int>* items, QList<int>* pieces);
    // Plans the lines of one row whose material was loaded. Returns the handle of its plain line, or -1
    // when it got plan lines. A plan in the row's note is booked only while it holds the row's pieces and
    // no more; anew (or without one) the row is planned over what is left of the stock, and the new plan
    // goes in front of what the user noted when flush() writes the lines.
    int add(const CutItem& cut, bool anew = false);
    // Whether no bar of the row's material in stock (a profile) can be cut to one of its pieces: the bar must
    // be longer than the piece, by the room of a saw cut. *longest gets the longest bar length (metres), and
    // *asLong whether the piece is exactly as long as that bar rather than longer.
    bool tooLong(const CutItem& cut, double* longest, bool* asLong = nullptr) const;
    // Whether the row cuts pieces of a profile whose size does not read as one length: they would be booked
    // as nothing, or as a fraction of a bar.
    bool sizeUnread(const CutItem& cut) const;
    // Writes the planned lines and moves their stock, once; false when a statement fails.
    bool flush();
    // Whether no row got a line to write.
    bool isEmpty() const { return m_lines.isEmpty(); }
    // The id of a written plain line by its handle.
    int lineId(int handle) const;

private:
    struct Item {
        int id;
        double length;
        double trash;
        double priceIn;
        QString unit;
        QString warehouse;
        // As the item's row has them, for the leftovers its bars leave.
        QString name;
        QString spec;
        QString color;
    };
    struct Piece {
        int id;
        double length;
        double left;
        double trash;
    };
    struct Material {
        QList<Item> items;
        QList<Piece> pieces;
    };
    // Whether the material's rows are cut by plans: its first item is a profile.
    static bool cutByPlan(const Material& m);
    struct Cut {
        double total = 0;
        int count = 0;
        int bars = 0;
    };
    struct Line {
        int cutId;
        QString name;
        QString spec;
        QString color;
        int type;
        int objectId;
        double length;
        double quantity;
        QString unit;
        double price;
        QString note;
        CutItem::Pieces cutFor;
        // For a bar line: the pieces it cuts from its bars, whose remainders become leftover pieces.
        Cut cut;
        Item item;
    };
    static QString key(const QString& name, const QString& spec, const QString& color);
    int plan(const CutItem& cut, int type, int objectId, double length, double quantity, const QString& unit,
        double price, const QString& note);
    // The positions in m.pieces of the leftovers the plan names, each piece once, and whether every
    // leftover and bar length it names is in stock.
    bool findPlanned(const Material& m, const AutoStockUtil::Plan& plan, QList<int>* pieces) const;
    // The plan of the row over what is left of the material's stock (its text to *text); false for none.
    bool planAgain(const CutItem& cut, const Material& m, AutoStockUtil::Plan* plan, QString* text = nullptr) const;
    void consumeLeftovers(const CutItem& cut, Material& m, const QList<int>& pieces, int* remaining);
    // Books the bars of the plan for the remaining pieces; returns the pieces they do not hold.
    int stockOutBars(
        const CutItem& cut, Material& m, const QList<double>& lengths, const QList<int>& numbers, int remaining);
    // Plans the count pieces of the row that its plan placed nowhere over what is left, and books them.
    void addRest(const CutItem& cut, Material& m, int count);
    int addPlain(const CutItem& cut, Material& m);
    // Reads the ids of the rows' materials' items and pieces; the keys of the materials read.
    bool read(const QList<CutItem>& cuts, QStringList* keys);
    bool lock(const QStringList& keys);

    int m_stockOutId;
    QHash<QString, Material> m_materials;
    QList<Line> m_lines;
    QList<int> m_ids;
    // Per piece: metres taken, and the line that took it last.
    QHash<int, double> m_pieceTakes;
    QHash<int, int> m_pieceTaker;
    QHash<int, double> m_itemTakes;
    // Rows planned anew: row id -> note with the new plan.
    QHash<int, QString> m_notes;
    // What the lines of the row being added are taken for.
    CutItem::Pieces m_cutFor;
};
