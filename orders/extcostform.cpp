#include "extcostform.h"

#include "extcostmodel.h"
#include "globalparam.h"

#include <QDoubleValidator>

namespace {
double number(const QString& text)
{
    return text.toDouble();
}
const char* const requiredStyle = "background-color: rgb(255, 176, 178);";
}

ExtCostForm::ExtCostForm(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    lName->hide();
    leName->hide();
    lePrice->setValidator(new QDoubleValidator(lePrice));
    leQuantity->setValidator(new QDoubleValidator(leQuantity));
    connect(pbSave, &QPushButton::clicked, this, &ExtCostForm::save);
    connect(lePrice, &QLineEdit::textChanged, this, &ExtCostForm::calculate);
    connect(leQuantity, &QLineEdit::textChanged, this, &ExtCostForm::calculate);
}

ExtCostForm::~ExtCostForm() = default;

void ExtCostForm::setQuantity(double quantity)
{
    leQuantity->setText(QString::number(quantity, 'g', 6));
}

void ExtCostForm::setPrice(double price)
{
    lePrice->setText(QString::number(price, 'g', 6));
}

void ExtCostForm::setUnit(const QString& unit)
{
    cbUnit->setEditText(unit);
}

void ExtCostForm::setReason(const QString& reason)
{
    teReason->setPlainText(reason);
}

double ExtCostForm::price() const
{
    return number(lePrice->text());
}

double ExtCostForm::quantity() const
{
    return number(leQuantity->text());
}

double ExtCostForm::money() const
{
    return number(leMoney->text());
}

QString ExtCostForm::reason() const
{
    return teReason->toPlainText();
}

void ExtCostForm::calculate()
{
    leMoney->setText(QString::number(roundByPrecision(price() * quantity(), MoneyPrecision), 'g', 6));
}

void ExtCostForm::save()
{
    if (orderId < 0)
        return;
    const QList<QWidget*> required = { lePrice, leQuantity, leMoney, teReason };
    for (QWidget* field : required) {
        const bool empty
            = field == teReason ? teReason->toPlainText().isEmpty() : static_cast<QLineEdit*>(field)->text().isEmpty();
        if (empty) {
            field->setStyleSheet(QLatin1String(requiredStyle));
            field->setFocus();
            return;
        }
        field->setStyleSheet(QString());
    }
    ExtCostModel cost(-1);
    cost.name = leName->text();
    cost.price = price();
    cost.quantity = quantity();
    cost.money = money();
    cost.unit = cbUnit->currentText();
    cost.reason = reason();
    cost.order_id = orderId;
    if (cost.save())
        accept();
}
