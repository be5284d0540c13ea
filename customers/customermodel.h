#pragma once

#include "record.h"

#include <QHash>
#include <QSqlTableModel>
#include <QString>
#include <QStringList>

#include <memory>

// Table `customer`: the list model of the customer views, and one customer as a record,
// built from its id or from its name (the key other tables store).
class CustomerModel : public QSqlTableModel, public Record {
public:
    explicit CustomerModel(QObject* parent);
    explicit CustomerModel(int id);
    explicit CustomerModel(const QString& name);
    ~CustomerModel() override;

    void load(int id);
    bool save();
    static bool remove(int id);
    // The caption of a column of the customer list (the column's name when it has none).
    static QString caption(const QString& column);
    bool remove();
    void setNew();

    // First the fax number, then the customer name of the order's customer.
    static void getNameAndFaxByOrderId(QString& fax, QString& name, int orderId);
    static QString getDeliveryByName(const QString& name);
    // The customers of the names, read with one statement: by each name asked for, the record that
    // CustomerModel(name) loads; a name without a customer gets an empty record with that name.
    static QHash<QString, std::shared_ptr<CustomerModel>> loadByNames(const QStringList& names);

    QString name;
    QString code;
    QString telephone;
    QString fax;
    QString address;
    QString salesman;
    QString region;
    QString category;
    QString shop;
    QString delivery;
    QString linkman;
    QString phone;
    QString email;
    QString qq;
    QString website;
    double discount = 0;
    QString note;
    int id = -1;

protected:
    QString recordTable() const override;
    void describeColumns(RecordColumns& columns) override;
    int& recordId() override { return id; }
    QString columnCaption(const QString& column) const override;

private:
    bool nameTakenByOther() const;
};
