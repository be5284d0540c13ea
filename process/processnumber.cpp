/*
 * Turns numbers into field text and back for the production forms. text() formats for display,
 * read() parses a plain string, and readField() takes a widget and handles refusing bad input
 * itself.
 */
#include "processnumber.h"

#include "moneytext.h"
#include "numberfield.h"

#include <QLineEdit>

namespace ProcessNumber {

QString text(double value)
{
    return MoneyText::text(value);
}

bool read(const QString& text, double* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    // *value is written only after a good parse: " 12 " gives 12, while "abc" returns false and
    // leaves the caller's number as it was.
    bool ok = false;
    const double v = NumberField::readDouble(t, &ok);
    if (!ok)
        return false;
    *value = v;
    return true;
}

bool readField(QLineEdit* field, double* value)
{
    if (NumberField::refuseUnacceptable({ field })) {
        // Selecting the refused text lets the next keystroke replace it.
        field->selectAll();
        return false;
    }
    *value = NumberField::toDouble(field);
    return true;
}
}
