#pragma once

#include <QSqlTableModel>
#include <QString>

// Table `bank_card`: the bank accounts the firm prints on its order forms.
class BankCardModel : public QSqlTableModel {
public:
    explicit BankCardModel(QObject* parent);
    explicit BankCardModel(int id);
    ~BankCardModel() override;

    void load(int id);
    bool save();
    static bool remove(int id);
    bool remove();
    // Every card as one HTML table: bank, number and holder per row.
    static QString getHtmlTable();

    QString bank_name;
    QString card_num;
    QString card_user;
    QString manufacturer;
    int id = -1;
};
