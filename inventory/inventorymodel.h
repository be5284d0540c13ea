#pragma once

#include "record.h"

#include <QByteArray>
#include <QList>
#include <QSqlTableModel>
#include <QString>

// Table `inventory`, the item master: profiles, glass, accessories and other materials with their
// booked stock. An item is found by name, spec and colour (profiles also by bar length). Both the list
// model of the item list and the record of one item (id -1: not stored).
//
// Stock value rule, kept by every write: `money` = `quantity` × `price_out`, unrounded. Quantities
// change only by atomic statements (quantity = quantity + ?), which keep the money with them.
class InventoryModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    explicit InventoryModel(QObject* parent);
    explicit InventoryModel(int id);
    // The first item of that name, spec and colour; with a length above 0 also of that bar length
    // (compared within the length tolerance). Not found: a new record holding the three texts.
    InventoryModel(const QString& name, const QString& spec, const QString& color, double length);

    void load(int id);
    // Inserts, or updates the fields changed since loading (see Record); then the money by the rule.
    bool save();
    bool remove();
    // Whether the last load found its row (or the record was saved).
    bool isStored() const { return m_stored; }
    // An item of the profile warehouse or of the all-warehouses entry: cut by plans, counted in bars.
    bool isProfile() const;
    // Rewrites the stored money of this item from its stored quantity and issue price.
    void updateMoney();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Items whose texts contain the keyword; a list read in pages reads them on its own thread.
    void search(const QString& keyword);
    void search(const QString& warehouse, const QString& keyword);

    static bool remove(int id);
    static QList<int> allIds();
    // Note the order: colour first, name last.
    static bool exists(const QString& color, const QString& spec, const QString& name);
    // Bar lengths of every item of that name, spec and colour, ascending; *maxTrash the largest waste
    // length (0 at least), *found whether there was an item (both only touched when there was one).
    static QList<double> lengthsOf(
        const QString& name, const QString& spec, const QString& color, double* maxTrash, bool* found);
    // What lengthsOf reads, for a window that reads it aside: a row an item by ascending bar length, its length,
    // its waste length, and whether leftover pieces of that name, spec and colour exist; lengthsValues are bound
    // to its placeholders.
    static QString lengthsStatement();
    static QVariantList lengthsValues(const QString& name, const QString& spec, const QString& color);
    // The stored quantity of one item; no window reads it alone yet (they read the whole record).
    static double quantityOf(int id);
    // Adds delta to the first item of that name, spec and colour, or makes a new item holding it.
    static bool addQuantity(const QString& name, const QString& spec, const QString& color, double delta);

    enum StockState { StockUnknown = 1, StockLow = 2, StockEnough = 3 };
    // The stock test of a cutting-list row: use is in cutting-list units (millimetres for lengths),
    // converted to the item's unit. 1: no item or no warning level; 2: at or below the warning
    // level after the use; 3: above it.
    static int stockState(const QString& name, const QString& spec, const QString& color, double use);
    // Counted at the last check, plus received since, less the booked consumption since scaled by
    // the use rate (a rate of 0 or below counts as 1).
    static double estimatedQuantity(int inventoryId);

    QString name;
    QString spec;
    QString color;
    double length = 0;
    double trash = 0;
    double weight_rate = 0;
    QString product;
    double use_rate = 0;
    double quantity = 0;
    double waring_quantity = 0;
    double price_in = 0;
    double price_out = 0;
    double money = 0;
    QString unit;
    QString note;
    QString handler;
    QString manufacturer;
    QString code;
    QByteArray picture;
    QString position_code;
    QString warehouse;
    QString category;
    QString barcode;
    int id = -1;

protected:
    QString recordTable() const override;
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }

private:
    bool m_stored = false;
};
