#pragma once

#include "record.h"

#include <QDate>
#include <QSqlTableModel>
#include <QString>
#include <QVariant>

// Table `inventory_check`: the count of one item on one day with what the books said then, the
// movements since the item's previous check, the difference and the use rate. A check's period ends
// where the books stood when it was counted, its last stock-in and stock-out lines, and the next one
// begins after them, so a booking of the check's day after the count is the next period's and every
// booking is in exactly one period (StockCheck::start). Both list model and record.
class InventoryCheckModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    explicit InventoryCheckModel(QObject* parent);
    explicit InventoryCheckModel(int id = -1);

    void load(int id);
    bool save();
    // False also when no row was left to delete (another user deleted it first).
    bool remove();
    static bool remove(int id);
    // The item's latest check (highest id); -1 when it has none.
    static int lastCheckId(int inventoryId);
    // The check code of a day: yyyyMMdd; empty for a null date.
    static QString checkCode(const QDate& date);

    int inventory_id = -1;
    QString check_code;
    QString item_name;
    QString item_spec;
    QString item_color;
    QDate last_date;
    QDate this_date;
    double last_quantity = 0;
    double stock_in = 0;
    double stock_out = 0;
    double virtual_quantity = 0;
    double actual_quantity = 0;
    double difference = 0;
    // A fraction (1 means 100 %); null when the quantity really used was 0, so no rate exists.
    QVariant use_rate;
    QString difference_reason;
    QString note;
    QString handler;
    // The item's last stock-in and stock-out line ids the figures take (0: none); null on a check stored
    // before they were kept, whose period ends with its day.
    QVariant last_in_item_id;
    QVariant last_out_item_id;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("inventory_check"); }
    void describeColumns(RecordColumns& c) override
    {
        c("inventory_id", inventory_id)("check_code", check_code)("item_name", item_name)("item_spec", item_spec)(
            "item_color", item_color)("last_date", last_date)("this_date", this_date)("last_quantity", last_quantity)(
            "stock_in", stock_in)("stock_out", stock_out)("virtual_quantity", virtual_quantity)("actual_quantity",
            actual_quantity)("difference", difference)("use_rate", use_rate)("difference_reason", difference_reason)(
            "note", note)("handler", handler)("last_in_item_id", last_in_item_id)("last_out_item_id", last_out_item_id);
    }
    int& recordId() override { return id; }
};
