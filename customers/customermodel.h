#pragma once

#include <QSqlTableModel>
#include <QString>

// Table `customer`: the list model of the customer views, and one customer as a record,
// built from its id or from its name (the key other tables store).
class CustomerModel : public QSqlTableModel {
public:
    enum SaveError {
        NoError,
        // another customer already has this name
        DuplicateName,
        // the row being updated no longer exists
        RowMissing,
        StatementFailed,
    };

    explicit CustomerModel(QObject* parent);
    explicit CustomerModel(int id);
    explicit CustomerModel(const QString& name);
    ~CustomerModel() override;

    void load(int id);
    bool save();
    static bool remove(int id);
    bool remove();
    void setNew();
    // Why the last save() failed.
    SaveError saveError() const { return m_saveError; }

    // First the fax number, then the customer name of the order's customer.
    static void getNameAndFaxByOrderId(QString& fax, QString& name, int orderId);
    static QString getDeliveryByName(const QString& name);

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

private:
    bool nameTakenByOther() const;

    SaveError m_saveError = NoError;
};
