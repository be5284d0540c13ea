/*
 * Links the stock windows' text to the number helpers: MoneyText formats, NumberField parses and
 * validates.
 */
#include "stocktext.h"

#include "moneytext.h"
#include "numberfield.h"

#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>

namespace StockText {

QString number(double value)
{
    return MoneyText::text(value);
}

QString money(double value)
{
    return MoneyText::money(value);
}

double read(const QString& text, bool* ok)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // Blank text is a valid zero, so ok does not tell an empty field from a typed 0.
        if (ok)
            *ok = true;
        return 0;
    }
    bool good = false;
    const double value = NumberField::readDouble(trimmed, &good);
    if (ok)
        *ok = good;
    // Callers that pass no ok still get 0 for unreadable text.
    return good ? value : 0;
}

void acceptNumbers(QLineEdit* field)
{
    auto* validator = new NumberField::DecimalValidator(field);
    validator->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    validator->setNotation(QDoubleValidator::StandardNotation);
    field->setValidator(validator);
}
}
