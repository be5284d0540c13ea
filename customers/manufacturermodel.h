#pragma once

#include <QByteArray>
#include <QSqlTableModel>
#include <QString>
#include <QVariantList>

// Table `manufacturer`: the firm's own company profile. The current company is the first row.
class ManufacturerModel : public QSqlTableModel {
public:
    explicit ManufacturerModel(QObject* parent);
    explicit ManufacturerModel(int id);
    explicit ManufacturerModel(const QString& name);
    ~ManufacturerModel() override;

    void load(int id);
    bool save();
    static bool remove(int id);
    bool remove();

    // The name in the first row of the table.
    static QString getNames();
    static QString getCurrentName();
    static void setCurrentName(const QString& name);
    static QString getCurrentCode();

    QString name;
    QString tel;
    QString fax;
    QString address;
    QString website;
    QString logo;
    QByteArray logo_data;
    QString email;
    QString code;
    int id = -1;

private:
    // The fields after the first of a row read in column order tel, fax, address, website, logo,
    // logo_data, email, code.
    void takeDetails(const QVariantList& row);
};
