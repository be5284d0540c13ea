#pragma once

#include "lookuplistmodel.h"

// Table `salesman`: the salesmen customers are assigned to.
// Both the list model of its view and a single row as a record (id -1: not stored).
class SalesmanModel : public LookupListModel {
public:
    explicit SalesmanModel(QObject* parent);
    explicit SalesmanModel(int id);

    using LookupListModel::remove;
    static bool remove(int id);
    static QStringList getNames();

    QString name;
    QString region;
    QString department;
    QString note;

protected:
    void describeColumns(RecordColumns& columns) override;
};
