#pragma once

#include "record.h"

#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `color`: the colour names that items, order lines and formulas choose from. Both the list
// model of the settings dialog and the record of one colour (id -1: not stored).
class ColorModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    explicit ColorModel(QObject* parent);
    explicit ColorModel(int id);
    ~ColorModel() override;

    void load(int id);
    bool save();
    bool remove();
    static bool remove(int id);
    // Every stored colour in the order the database gives them, empty names and repeats included.
    static QStringList colorList();

    QString color;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("color"); }
    void describeColumns(RecordColumns& c) override { c("color", color); }
    int& recordId() override { return id; }
};
