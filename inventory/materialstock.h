#pragma once

#include "cutmeasure.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QSqlQuery;

// The stock of a set of materials (name, spec, colour), read with one statement for their items and
// one for their usable leftover pieces, whatever their number: what a cutting list needs to be
// stock-tested, tinted and planned without a query per row. The database matches the texts, exactly as
// a lookup of each material alone would.
class MaterialStock {
public:
    // Adds a material to read (repeats share one entry); returns its handle.
    int add(const QString& name, const QString& spec, const QString& color);
    // Reads the items of every added material, with pieces also their usable leftovers. False when a
    // statement fails.
    bool load(bool pieces);

    // Whether an item of the material exists.
    bool exists(int handle) const;
    // How the material's stock is counted (CutMeasure::kindOf of its first item); Unknown when none exists.
    CutMeasure::Kind kind(int handle) const;
    // The stock test of InventoryModel::stockState for a use of the material.
    int stockState(int handle, double use) const;
    // The cutting plan of AutoStockUtil::materialPlan, over the pieces read (load with pieces) and not
    // used by an earlier plan: the rows of a line are planned one after the other, and the leftover
    // pieces one row's plan uses are gone for the rows after it (bars stay, as many as wanted).
    // wholeBars: the user asked for whole bars (AutoStockUtil::wholeBarsOnly), and no leftover is planned.
    QString plan(int handle, double pieceLength, int count, bool wholeBars = false);

    struct Material {
        QString name;
        QString spec;
        QString color;
    };
    // Reads the columns of the rows of table (`inventory` or `inventory_left`) of each material, with one
    // statement per thousand materials: a part per material joined by UNION ALL, the database matching
    // the texts as a lookup of that material alone would. Each row comes to take with the material's
    // position in the list and the query on the row (its columns from 1 on). condition is added to each
    // part's own ("AND ..."). A plain read: who changes what it read locks it by id. False when a
    // statement fails or take refuses a row.
    static bool readEach(const QList<Material>& materials, const QString& columns, const QString& table,
        const QString& condition, const std::function<bool(int, const QSqlQuery&)>& take);
    // Tells a list of the stock (one material's pieces, locked or not) that did not read whole as the
    // failure of the last statement, so that the save that needed it says why; false.
    static bool notReadWhole();

private:
    struct Item {
        int id;
        double quantity;
        double warning;
        double length;
        QString unit;
        QString warehouse;
    };
    struct Entry {
        // In id order.
        QList<Item> items;
        // Remaining lengths, ascending.
        QList<double> pieces;
    };
    const Entry* entry(int handle) const;

    QList<Material> m_materials;
    QList<Entry> m_entries;
    QHash<QString, int> m_handles;
};
