#pragma once

#include "lookuplistmodel.h"

// Table `shop`: the shops customers are served by.
// Both the list model of its view and a single row as a record (id -1: not stored).
class ShopModel : public LookupListModel {
public:
    explicit ShopModel(QObject* parent);
    explicit ShopModel(int id);

    using LookupListModel::remove;
    static bool remove(int id);
    static QStringList getNames();

    QString name;
    QString address;
    QString note;

protected:
    void describeColumns(RecordColumns& columns) override;
};
