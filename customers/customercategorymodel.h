#pragma once

#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `customer_category`: customer categories, shown to users as brands.
// Both the list model of its view and a single row as a record (id -1: not stored).
class CustomerCategoryModel : public QSqlTableModel {
public:
    explicit CustomerCategoryModel(QObject* parent);
    explicit CustomerCategoryModel(int id);
    ~CustomerCategoryModel() override;

    void load(int id);
    bool save();
    static bool remove(int id);
    bool remove();
    void setNew();
    static QStringList getNames();

    QString name;
    double discount = 0;
    QString note;
    int id = -1;
};
