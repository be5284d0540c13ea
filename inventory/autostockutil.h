#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// The cutting plan of a profile's cutting-list row: which leftover pieces and which whole bars its
// pieces are cut from, leftovers first. The plan travels as a short text in the row's note, e.g.
// "余1.2*1+2.35*2整6*3": one leftover of 1.2 m, two of 2.35 m, three whole bars of 6 m. Lengths are
// metres. Planning writes nothing; the stock-out reads the plan back and takes the stock.
//
// The planner, the plan's check and the cut of bars and leftovers take k pieces from a stock length only
// when the stock is strictly longer than the k pieces (a saw cut needs room), differences below a
// nanometre counting as none so that 3 × 1.2 m fit exactly into 3.6 m, and therefore are not cut from
// it. piecesFit counts by that rule for them, and by its own (pieces not longer in total than the length) where
// no saw cut is asked for.
class AutoStockUtil : public QObject {
    Q_OBJECT
public:
    explicit AutoStockUtil(QObject* parent = nullptr);

    // The plan of count pieces of pieceLength of the item of that name, spec and colour; empty when
    // the item is missing or not a profile.
    static QString materialPlan(
        const QString& name, const QString& spec, const QString& color, double pieceLength, int count);
    // Leftover part over the ascending leftover lengths; the used ones leave the list and count
    // becomes the number of pieces not yet placed.
    static void leftoverPlan(QList<double>& leftovers, double pieceLength, int& count, QString& out);
    // Bar part over the ascending bar lengths; a bar length may be chosen again and again.
    static void barPlan(const QList<double>& bars, double pieceLength, int count, QString& out);

    // Readers of a plan text (its blanks are removed): true when the part's marker occurs exactly
    // once; its entries "length*count" are appended, malformed entries skipped.
    static bool parseLeftoverPart(QString& text, QList<double>& lengths, QList<int>& numbers);
    static bool parseBarPart(QString& text, QList<double>& lengths, QList<int>& numbers);

    // A cutting-list row's note holds its plan first and, behind one blank, what the user noted
    // ("余2.5*1整6*2 加急"). Only a first word that reads whole as a plan, with positive lengths and
    // counts, is a plan: "整支", "余料优先" or "整6*-5" are notes and plan nothing.
    struct Plan {
        QList<double> leftLengths;
        QList<int> leftNumbers;
        QList<double> barLengths;
        QList<int> barNumbers;
    };
    // False when the note holds no plan.
    static bool readPlan(const QString& note, Plan* plan = nullptr);
    // The plan of the note, empty for none.
    static QString planOf(const QString& note);
    // What the user noted: the note without its plan.
    static QString userNoteOf(const QString& note);
    // The note with its plan replaced by plan (empty: none), the user's text kept behind it.
    static QString withPlan(const QString& note, const QString& plan);

    // Whether the plan holds count pieces of pieceLength and no more: every leftover it names serves a
    // piece, every bar it names holds one that the leftovers before it left, and none is left over.
    static bool planHolds(const Plan& plan, double pieceLength, int count);

    // Whether k pieces need room for the saw beyond their length (the rule above) or only not to be longer.
    enum class Room { None, SawCut };
    // Pieces the whole length gives, 0..999, or -1 when a thousand do (or the piece has no length). Without
    // room, the pieces not longer in total than the whole: a 6 m piece fits a 6 m length once; with the saw
    // cut's room none does. The planner and the take of a leftover count the pieces a stock length gives
    // through it.
    static int piecesFit(double whole, double piece, Room room = Room::None);
    // Pieces the planner cuts from one stock length, by the rule above, 0..999, or -1 when a thousand are
    // cut (or the piece has no length): none of 6 m from a 6 m bar.
    static int piecesCut(double stock, double piece);
    // Whether k pieces are cut from the stock length, by the rule above.
    static bool holds(double stock, double piece, int k);
    // Whether what the user noted on a row (the note without its plan) asks for whole bars ("整支"): the
    // row's pieces are then planned from bars only, never from a leftover piece.
    static bool wholeBarsOnly(const QString& note);

    // How many of the row's pieces each leftover named in the plan serves, in the order the planner
    // used them (leftovers no piece is left for get none); *remaining: the pieces left for the bars.
    struct Assignment {
        double length;
        int pieces;
    };
    static QList<Assignment> leftoverAssignment(
        const QList<double>& lengths, const QList<int>& numbers, double pieceLength, int count, int* remaining);

    // What stays of each of stockCount stock pieces when the count pieces of total length are cut from
    // them, as many as fit on each in turn; count goes down by the pieces placed.
    static QList<double> remainders(double total, int& count, double stockLength, int stockCount);
    // "产生余料:" followed by each remainder and a blank, as the stock-out line of the bars notes it.
    static QString leftoverReport(const QList<double>& rests);
    // The remainders a leftoverReport lists; false when the text is none.
    static bool readLeftoverReport(const QString& report, QList<double>* rests);
    // Cuts the count pieces of total length from stockCount bars of stockLength of the item (count goes
    // down by the pieces placed) and stores what each bar leaves as a leftover piece of the item, made by
    // the stock-out line madeBy when given; a piece below the item's scrap length is listed but not kept.
    // Returns leftoverReport of the remainders, or "库存不存在" with nothing stored when the item is not in
    // stock or there is no piece to cut. The stock-out of cutting lists registers its bars' remainders through
    // Leftovers, every bar line's at once.
    // A failed store is warned of and its remainder still listed; a caller that must not go on without
    // the pieces asks RecordSql::lastStatementFailed() right after.
    static QString registerLeftovers(
        int inventoryId, double total, int& count, double stockLength, int stockCount, int madeBy = -1);
    // The stock row of an item whose bars leave leftover pieces, as read from `inventory`.
    struct BarItem {
        int id = -1;
        QString name;
        QString spec;
        QString color;
        QString unit;
        double length = 0;
        double trash = 0;
    };
    // Leftover pieces waiting to be stored, of any number of bar lines, with one statement.
    class Leftovers {
    public:
        // What registerLeftovers does for the item as read, the pieces kept until store(); the report.
        QString add(const BarItem& item, double total, int& count, double stockLength, int stockCount, int madeBy);
        // Stores the pieces added; false when the statement fails.
        bool store();

    private:
        QStringList m_rows;
        QVariantList m_values;
    };

    // A length as plans and lookups write it: at most six significant digits, shortest form.
    static QString formatLength(double length);
};
