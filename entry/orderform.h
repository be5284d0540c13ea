#pragma once

#include <QDialog>
#include <QStringList>

#include "orderformhost.h"

namespace Ui {
class OrderForm;
}
#include "orderformscript.h"

// The order entry dialog: an order's header and its lines, each line computed by the formula of
// the design in its tile. The formula reaches the form through its script object.
class OrderForm : public QDialog, public OrderFormHost {
    Q_OBJECT
public:
    explicit OrderForm(QWidget* parent = nullptr);
    ~OrderForm() override;

    OrderFormScript* script() const { return formScript; }
    // The id the line being entered is stored under: negative until the line is saved.
    int currentItemId() const { return itemId; }

    void addOutItem(const QString& name, const QString& size, double area, int count, double total,
        const QString& color, const QString& spec, const QString& itemName) override;
    void setMoney(double money) override;
    void addWorkSteps(const QStringList& steps) override;

    // What the formula fixed for the line being entered.
    bool hasFixedMoney() const { return moneyFixed; }
    double fixedMoney() const { return money; }
    QStringList workSteps() const { return steps; }

private:
    Ui::OrderForm* ui;
    OrderFormScript* formScript;
    int itemId;
    bool moneyFixed = false;
    double money = 0;
    QStringList steps;
};
