#pragma once

#include "lookuplistmodel.h"

// Table `delivery_company`: the carriers that deliver orders.
// Both the list model of its view and a single row as a record (id -1: not stored).
class DeliveryCompanyModel : public LookupListModel {
public:
    explicit DeliveryCompanyModel(QObject* parent);
    explicit DeliveryCompanyModel(int id);

    using LookupListModel::remove;
    static bool remove(int id);
    static QString getTelephoneByName(const QString& name);

    QString name;
    QString telephone;
    QString fax;
    QString person;
    QString address;
    QString note;

protected:
    void describeColumns(RecordColumns& columns) override;
};
