#pragma once

#include "record.h"

#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// A small master list (regions, salesmen, shops, brands, delivery companies, units): the list model
// of its view, built with a parent, and one row as a record, built with an id (-1: not stored).
// Each list names its table, its captions and its fields; loading, saving and removing are here.
class LookupListModel : public QSqlTableModel, public Record {
public:
    struct Caption {
        const char* column;
        QString text;
    };

    // The list model of table, with the captions of its columns.
    LookupListModel(const QString& table, QObject* parent, std::initializer_list<Caption> captions);
    // A single row of table; the subclass loads it once its fields exist.
    explicit LookupListModel(const QString& table);
    ~LookupListModel() override;

    void load(int id);
    bool save();
    bool remove();
    void setNew();

    int id = -1;

protected:
    QString recordTable() const override { return m_table; }
    int& recordId() override { return id; }
    // The first column of every row, in table order.
    static QStringList columnOf(const QString& table, const QString& column);

private:
    QString m_table;
};
