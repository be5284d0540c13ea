#pragma once

#include "record.h"

#include <QDate>
#include <QList>
#include <QSqlTableModel>
#include <QString>

class InventoryModel;

// Table `inventory_left`: leftover profile pieces, what remains of a bar (or of an earlier piece)
// after pieces were cut from it, in metres. A piece shorter than its scrap length is scrap: a save
// does not keep it. Both the list model of the leftover window and the record of one piece.
class InventoryLeftModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    // The list reads every leftover piece in stock a page at a time as the view scrolls (ListPages).
    bool select() override;
    // Its later pages come as ListPages says.
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    explicit InventoryLeftModel(QObject* parent);
    explicit InventoryLeftModel(int id = -1);
    // The first piece of that name, spec and colour; with a length above 0 the one whose remaining
    // length is nearest to it within the length tolerance. Not found: id -1 and the three texts.
    InventoryLeftModel(const QString& name, const QString& spec, const QString& color, double lengthLeft);

    void load(int id);
    void loadByInventoryId(int inventoryId);
    // Stores the record (lengths rounded at the length precision); a piece below its scrap length is
    // deleted again at once. True when the row was written.
    bool save();
    bool removeSelf();
    bool removeIfTrash();

    static bool remove(int id);
    static QList<int> allIds();
    // Deletes every piece shorter than its scrap length, each by its key; *removed counts the pieces
    // deleted. False when a statement failed.
    static bool removeScrap(int* removed = nullptr);
    // Note the order: colour first, name last.
    static bool exists(const QString& color, const QString& spec, const QString& name);
    // Remaining lengths of the usable pieces (not below their scrap length), ascending.
    static QList<double> leftLengths(const QString& name, const QString& spec, const QString& color);

    int inventory_id = -1;
    QString name;
    QString spec;
    QString color;
    QString unit;
    double length = 0;
    double length_left = 0;
    QDate left_date;
    double trash = 0;
    // The stock-out line that made the piece; giving that line back removes the piece.
    int stock_out_item_id = -1;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("inventory_left"); }
    void describeColumns(RecordColumns& c) override
    {
        c("inventory_id", inventory_id)("name", name)("spec", spec)("color", color)("unit", unit)("length", length)(
            "length_left", length_left)("left_date", left_date)("trash", trash)("stock_out_item_id", stock_out_item_id);
    }
    int& recordId() override { return id; }
};
