#pragma once

#include "phonebookmodel.h"
#include "record.h"

#include <QString>

// The phone book over the customer table: column 4 holds the fax number, column 1 the name. Built with a
// parent: the list the phone book view shows; with an id: one customer row as a record (-1: not stored).
class CustomerModelFax : public PhoneBookModel, public Record {
    Q_OBJECT
public:
    explicit CustomerModelFax(QObject* parent);
    explicit CustomerModelFax(int id);
    ~CustomerModelFax() override;

    // Entries containing the keyword (as typed, wildcards literal) in name, code, address, linkman, phone,
    // telephone, fax or region; every entry for an empty keyword.
    void keywordFilter(const QString& keyword) override;
    int faxColumn() const override { return 4; }
    int nameColumn() const override { return 1; }
    QString nameByFax(const QString& fax, const QString& connection = QString()) const override;
    bool regionList(QStringList& list) override;
    bool customerClassList(QStringList& list) override;
    bool shopList(QStringList& list) override;

    // Loads the row of that id; without one the fields keep their values (the id is taken either way).
    void load(int id);
    // INSERT when not stored (id then takes the new row's), else UPDATE of the fields changed since loading.
    bool save();
    bool remove();
    static bool remove(int id);
    void setNew() { id = -1; }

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
    QString recordTable() const override { return QStringLiteral("customer"); }
    void describeColumns(RecordColumns& c) override;
    int& recordId() override { return id; }
};
