#pragma once

#include <QHash>
#include <QList>
#include <QString>

struct CutItem;

// Writes the stock-out lines of cutting-list rows into one stock-out document and takes their stock:
// the leftover pieces and whole bars of each row's cutting plan, or the row's total as a plain line.
// The stock of a material is read once per writer (and locked until the transaction ends), so a whole
// order line costs a few statements per row.
class CutStockOut {
public:
    explicit CutStockOut(int stockOutId);

    // The lines of one row; returns the id of its plain line, or -1 when it got plan lines. *ok is
    // false when a statement failed.
    int add(const CutItem& cut, bool* ok);

private:
    struct Item {
        int id;
        double length;
        double trash;
        double priceIn;
        QString unit;
        QString warehouse;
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
    Material& material(const CutItem& cut, bool* ok);
    int insertLine(const CutItem& cut, int type, int objectId, double length, double quantity, const QString& unit,
        double price, const QString& note);
    bool consumeLeftovers(
        const CutItem& cut, Material& m, const QList<double>& lengths, const QList<int>& numbers, int* remaining);
    bool stockOutBars(
        const CutItem& cut, Material& m, const QList<double>& lengths, const QList<int>& numbers, int remaining);
    int addPlain(const CutItem& cut, Material& m, bool* ok);

    int m_stockOutId;
    QHash<QString, Material> m_materials;
};
