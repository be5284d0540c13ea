#pragma once

#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `unit`: the units of measure offered by item, step and sale editors.
// Both the list model of its view and a single row as a record (id -1: not stored).
class UnitModel : public QSqlTableModel {
public:
    explicit UnitModel(QObject* parent);
    explicit UnitModel(int id);
    ~UnitModel() override;

    void load(int id);
    bool save();
    static bool remove(int id);
    bool remove();
    void setNew();
    static QStringList getNames();
    // The built-in units, whatever the table holds.
    static QStringList getDefaultNames();

    QString unit;
    int id = -1;
};
