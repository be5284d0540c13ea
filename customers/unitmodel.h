#pragma once

#include "lookuplistmodel.h"

// Table `unit`: the units of measure offered by item, step and sale editors.
// Both the list model of its view and a single row as a record (id -1: not stored).
class UnitModel : public LookupListModel {
public:
    explicit UnitModel(QObject* parent);
    explicit UnitModel(int id);

    using LookupListModel::remove;
    static bool remove(int id);
    static QStringList getNames();
    // The built-in units, whatever the table holds.
    static QStringList getDefaultNames();

    QString unit;

protected:
    void describeColumns(RecordColumns& columns) override;
};
