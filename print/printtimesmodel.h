#pragma once

#include "record.h"

#include <QSqlTableModel>
#include <QString>

// Table `print_times`: per order and print name, how many times it was printed. Built with a parent: the
// list model over the whole table with its captions; with an id: one row as a record (-1: not stored).
class PrintTimesModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    explicit PrintTimesModel(QObject* parent);
    explicit PrintTimesModel(int id);
    ~PrintTimesModel() override;

    // Takes the id, then the row; without a row the fields keep their values.
    void load(int id);
    // INSERT when not stored (id then takes the new row's), else UPDATE of the fields changed since loading.
    bool save();
    bool remove();
    static bool remove(int id);
    void setNew() { id = -1; }

    int order_id = -1;
    QString print_name;
    int print_times = 0;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("print_times"); }
    void describeColumns(RecordColumns& c) override
    {
        c("order_id", order_id)("print_name", print_name)("print_times", print_times);
    }
    int& recordId() override { return id; }
};
