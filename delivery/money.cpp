#include "money.h"

#include "xinfodlg.h"

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QLineEdit>
#include <cmath>

namespace {
const char* const markedStyle = "background-color: rgb(255, 176, 178);";
}

QString Money::text(double amount)
{
    // -0.00 would read as a debt of nothing.
    const double cents = std::round(amount * 100) / 100;
    return QString::number(cents == 0 ? 0.0 : cents, 'f', 2);
}

void Money::acceptNumbersOnly(QLineEdit* field)
{
    auto* validator = new QDoubleValidator(-1e12, 1e12, 2, field);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(field->locale());
    field->setValidator(validator);
}

bool Money::read(QLineEdit* field, double* amount, double emptyValue)
{
    const QString typed = field->text().trimmed();
    if (typed.isEmpty()) {
        field->setStyleSheet(QString());
        *amount = emptyValue;
        return true;
    }
    bool ok = field->hasAcceptableInput();
    const QLocale locale = field->validator() ? field->validator()->locale() : field->locale();
    const double value = ok ? locale.toDouble(typed, &ok) : 0;
    if (!ok) {
        field->setStyleSheet(QLatin1String(markedStyle));
        XInfoDlg::information(field->window(), QCoreApplication::translate("Money", "提示"),
            QCoreApplication::translate("Money", "“%1”不是金额:请只输入数字和小数点,如 1234.56").arg(typed));
        field->setFocus();
        field->selectAll();
        return false;
    }
    field->setStyleSheet(QString());
    *amount = value;
    return true;
}

bool Money::isPaidUp(double moneyLeft)
{
    // At the cent first: a difference of large amounts carries binary noise (0.4999999 for 0.5).
    const double cents = std::round(moneyLeft * 100) / 100;
    return std::floor(cents + 0.5) == 0;
}
