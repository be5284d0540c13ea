#pragma once

#include "record.h"

#include <QDate>
#include <QList>
#include <QSqlTableModel>
#include <QString>

namespace workshop {

// The screen program's record access to table `order`, apart from the main program's order model: the
// columns the screen program knows, no captions, no colours, no sort. Built with a parent it is the list
// model of every order; built with an id, one order (-1: not stored). Read only: the main program writes
// orders through its own rules (codes, money, the summary of the lines), which the screen program does
// not carry.
class OrderModel : public QSqlTableModel, public Record {
public:
    explicit OrderModel(QObject* parent);
    explicit OrderModel(int id = -1);

    // Fills the record from the row of that id; a row that does not exist leaves the fields as they are.
    void load(int id);
    // The ids of the newest orders, highest first, at most count of them.
    static QList<int> getLatestIds(int count);

    QString code;
    QString customer;
    QString order_content;
    double money_sum = 0;
    double money_get = 0;
    double pay_status = 0;
    double process_status = 0;
    QDate order_date;
    QDate due_date;
    double priority = 0;
    QString note;
    QString user;
    QString print;
    double money_cut = 0;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("order"); }
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }
};

} // namespace workshop
