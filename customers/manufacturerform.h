#pragma once

#include "ui_manufacturerform.h"

#include <QByteArray>
#include <QDialog>

class EditGuard;
class BankCardModel;

// The firm's own company profile: its texts, logo and bank cards. Always edits the current
// company; the first accepted save creates it.
class ManufacturerForm : public QDialog, public Ui::ManufacturerForm {
    Q_OBJECT
public:
    explicit ManufacturerForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

    void load(const QString& name);

private slots:
    void browseLogo();
    void clearLogo();
    void addBankCard();
    void delBankCard();
    void save();

private:
    void showLogo();
    // Stores the cells typed into the cards; false, the user told why, when they could not be.
    bool keepTypedCards();

    QByteArray m_logo;
    BankCardModel* m_cards;
    EditGuard* m_edits = nullptr;
};
