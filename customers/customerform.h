#pragma once

#include "ui_customerform.h"

#include <QDialog>
#include <memory>

class EditGuard;
class CustomerModel;

// One customer, new or stored, with its choices picked from the master lists and a mnemonic
// code proposed from the name. Ends accepted only after the customer was stored.
class CustomerForm : public QDialog, public Ui::CustomerForm {
    Q_OBJECT
public:
    explicit CustomerForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;
    ~CustomerForm() override;

    void setName(const QString& name);
    void load(int id);

public slots:
    void reset();
    void save();
    void showMore(bool on);
    void browseDelivery();
    void manageCategory();
    void manageSalesman();
    void browseRegion();
    void manageShop();
    void autoPinyin();

private:
    void fillCombos();

    int id = -1;
    // The customer as the form loaded it, so a save writes only what was changed here.
    std::unique_ptr<CustomerModel> m_record;
    EditGuard* m_edits = nullptr;
};
