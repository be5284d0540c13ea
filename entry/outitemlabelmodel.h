#pragma once

#include "record.h"

#include <QList>
#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `out_item_label`: one row for every single cut piece of the cutting lists of order items, copies
// of their `out_item` rows, written anew before a label report runs. Built with a parent: the list model
// with its captions; with an id: one row as a record (-1: not stored).
class OutItemLabelModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    explicit OutItemLabelModel(QObject* parent);
    explicit OutItemLabelModel(int id);
    ~OutItemLabelModel() override;

    // Takes the id, then the row; without a row the fields keep their values.
    void load(int id);
    // INSERT when not stored (id then takes the new row's), else UPDATE of the fields changed since loading.
    bool save();
    bool remove();
    static bool remove(int id);
    void setNew() { id = -1; }

    // The most labels one cutting-list row gets: a count above it is a typing error, not pieces to print.
    static constexpr int kMaxCopies = 1000;
    // Stores copies new rows holding this record's fields with one statement (ids not read back); false
    // when it fails or copies is not within 1..kMaxCopies.
    bool saveCopies(int copies);
    // Deletes the rows of an order item.
    static bool removeByOrderItem(int orderItemId);
    // Writes a label row for every piece of the order item's cutting-list rows that have an area; a row whose
    // count is above kMaxCopies gets none, and refused says which.
    static bool createForOrderItem(int orderItemId, QStringList* refused = nullptr);
    // Each order item's labels made anew, an item's labels replaced as a whole or not at all, in one
    // transaction; refused: the rows that got no label.
    static bool replaceForOrderItems(const QList<int>& orderItemIds, QStringList* refused);

    int order_item_id = -1;
    QString name;
    QString size;
    double area = 0;
    int count = 0;
    double total = 0;
    QString note;
    QString color;
    QString spec;
    QString item_name;
    int stock_flag = -1;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("out_item_label"); }
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }
};
