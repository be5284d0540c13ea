#pragma once

#include "record.h"

#include <QDate>
#include <QSqlTableModel>
#include <QString>
#include <QVariant>

// Table `inventory_check`: the count of one item on one day with what the books said then, the
// movements since the item's previous check, the difference and the use rate. A check covers the
// days after its last_date up to and including its this_date (a first check, whose last_date is its
// this_date, that day): a booking on a check day belongs to that check's period, so it is counted once
// and the period ends where the book quantity does. Both list model and record.
class InventoryCheckModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    explicit InventoryCheckModel(QObject* parent);
    explicit InventoryCheckModel(int id = -1);

    void load(int id);
    bool save();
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
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("inventory_check"); }
    void describeColumns(RecordColumns& c) override
    {
        c("inventory_id", inventory_id)("check_code", check_code)("item_name", item_name)("item_spec", item_spec)(
            "item_color", item_color)("last_date", last_date)("this_date", this_date)("last_quantity", last_quantity)(
            "stock_in", stock_in)("stock_out", stock_out)("virtual_quantity", virtual_quantity)(
            "actual_quantity", actual_quantity)("difference", difference)("use_rate", use_rate)(
            "difference_reason", difference_reason)("note", note)("handler", handler);
    }
    int& recordId() override { return id; }
};
