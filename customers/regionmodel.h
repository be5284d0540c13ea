#pragma once

#include "lookuplistmodel.h"

// Table `region`: the sales regions customers belong to.
// Both the list model of its view and a single row as a record (id -1: not stored).
class RegionModel : public LookupListModel {
public:
    explicit RegionModel(QObject* parent);
    explicit RegionModel(int id);

    using LookupListModel::remove;
    static bool remove(int id);
    static QStringList getNames();

    QString name;
    QString salesman;
    QString note;

protected:
    void describeColumns(RecordColumns& columns) override;
};
