#include "money.h"

#include "numberfield.h"

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QLineEdit>
#include <cmath>

QString Money::text(double amount)
{
    // -0.00 would read as a debt of nothing.
    const double cents = std::round(amount * 100) / 100;
    return QString::number(cents == 0 ? 0.0 : cents, 'f', 2);
}

void Money::acceptNumbersOnly(QLineEdit* field)
{
    auto* validator = new NumberField::DecimalValidator(-1e12, 1e12, 2, field);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(field->locale());
    field->setValidator(validator);
}

bool Money::read(QLineEdit* field, double* amount, double emptyValue)
{
    if (field->text().trimmed().isEmpty()) {
        field->setStyleSheet(QString());
        *amount = emptyValue;
        return true;
    }
    // Refused naming the field and what it takes (two decimals at most), by the one number road.
    if (NumberField::refuseUnacceptable({ field })) {
        field->selectAll();
        return false;
    }
    *amount = NumberField::toDouble(field);
    return true;
}

bool Money::isPaidUp(double moneyLeft)
{
    // At the cent first: a difference of large amounts carries binary noise (0.4999999 for 0.5).
    const double cents = std::round(moneyLeft * 100) / 100;
    return std::floor(cents + 0.5) == 0;
}
