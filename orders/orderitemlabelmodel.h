#pragma once

#include "record.h"

#include <QSqlTableModel>
#include <QString>

// Table `order_item_label`: its first row holds the caption of each column of `order_item` at the same
// position, so that users name the order item columns and the printed forms use the same words. Built
// with a parent: the list model over the table; with an id: one row as a record (-1: not stored).
class OrderItemLabelModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    explicit OrderItemLabelModel(QObject* parent);
    explicit OrderItemLabelModel(int id);
    ~OrderItemLabelModel() override;

    // The id of the caption row (the first row), or -1 when the table has none.
    static int firstId();

    // Takes the id, then the row's captions; without a row the fields keep their values.
    void load(int id);
    // INSERT when not stored (id then takes the new row's), else UPDATE of the fields changed since loading.
    bool save();
    bool remove();
    static bool remove(int id);
    void setNew() { id = -1; }

    QString order_id;
    QString name;
    QString code;
    QString spec;
    QString description;
    QString quantity;
    QString unit;
    QString price;
    QString money;
    QString cost;
    QString back;
    QString back_reason;
    QString order_code;
    QString customer;
    QString color;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("order_item_label"); }
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }
};
