#pragma once

#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `salesman`: the salesmen customers are assigned to.
// Both the list model of its view and a single row as a record (id -1: not stored).
class SalesmanModel : public QSqlTableModel {
public:
    explicit SalesmanModel(QObject* parent);
    explicit SalesmanModel(int id);
    ~SalesmanModel() override;

    void load(int id);
    bool save();
    static bool remove(int id);
    bool remove();
    void setNew();
    static QStringList getNames();

    QString name;
    QString region;
    QString department;
    QString note;
    int id = -1;
};
