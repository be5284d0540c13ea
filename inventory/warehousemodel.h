#pragma once

#include "record.h"

#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `warehouse`: the firm's warehouses. Items name their warehouse by text. Both the list model
// of the settings dialog and the record of one warehouse (id -1: not stored).
class WarehouseModel : public QSqlTableModel, public Record {
    Q_OBJECT
public:
    explicit WarehouseModel(QObject* parent);
    explicit WarehouseModel(int id);

    void load(int id);
    bool save();
    bool remove();
    static bool remove(int id);
    static QStringList getNames();
    // "型材", the warehouse of profiles (compared exactly).
    static bool isProfileWarehouse(const QString& name);
    // "所有仓库", the choosers' entry for every warehouse.
    static bool isAllWarehouses(const QString& name);

    QString name;
    QString keeper;
    QString address;
    QString note;
    int id = -1;

protected:
    QString recordTable() const override { return QStringLiteral("warehouse"); }
    void describeColumns(RecordColumns& c) override
    {
        c("name", name)("keeper", keeper)("address", address)("note", note);
    }
    int& recordId() override { return id; }
};
