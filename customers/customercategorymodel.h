#pragma once

#include "lookuplistmodel.h"

// Table `customer_category`: customer categories, shown to users as brands.
// Both the list model of its view and a single row as a record (id -1: not stored).
class CustomerCategoryModel : public LookupListModel {
public:
    explicit CustomerCategoryModel(QObject* parent);
    explicit CustomerCategoryModel(int id);

    using LookupListModel::remove;
    static bool remove(int id);
    static QStringList getNames();

    QString name;
    double discount = 0;
    QString note;

protected:
    void describeColumns(RecordColumns& columns) override;
};
