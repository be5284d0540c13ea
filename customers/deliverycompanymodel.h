#pragma once

#include <QSqlTableModel>
#include <QString>
#include <QStringList>

// Table `delivery_company`: the carriers that deliver orders.
// Both the list model of its view and a single row as a record (id -1: not stored).
class DeliveryCompanyModel : public QSqlTableModel {
public:
    explicit DeliveryCompanyModel(QObject* parent);
    explicit DeliveryCompanyModel(int id);
    ~DeliveryCompanyModel() override;

    void load(int id);
    bool save();
    static bool remove(int id);
    bool remove();
    void setNew();
    static QString getTelephoneByName(const QString& name);

    QString name;
    QString telephone;
    QString fax;
    QString person;
    QString address;
    QString note;
    int id = -1;
};
