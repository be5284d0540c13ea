#pragma once

#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `region`: the sales regions customers belong to.
// Both the list model of its view and a single row as a record (id -1: not stored).
class RegionModel : public QSqlTableModel {
public:
    explicit RegionModel(QObject* parent);
    explicit RegionModel(int id);
    ~RegionModel() override;

    void load(int id);
    bool save();
    static bool remove(int id);
    bool remove();
    void setNew();
    static QStringList getNames();

    QString name;
    QString salesman;
    QString note;
    int id = -1;
};
