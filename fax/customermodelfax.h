#pragma once

#include "phonebookmodel.h"

// The phone book over the customer table: column 4 holds the fax number, column 1 the name.
class CustomerModelFax : public PhoneBookModel {
    Q_OBJECT
public:
    explicit CustomerModelFax(QObject* parent);

    // Entries containing the keyword (as typed, wildcards literal) in name, code, address, linkman, phone,
    // telephone, fax or region; every entry for an empty keyword.
    void keywordFilter(const QString& keyword) override;
    int faxColumn() const override { return 4; }
    int nameColumn() const override { return 1; }
    QString nameByFax(const QString& fax, const QString& connection = QString()) const override;
    bool regionList(QStringList& list) override;
    bool customerClassList(QStringList& list) override;
    bool shopList(QStringList& list) override;
};
