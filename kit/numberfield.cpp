#include "numberfield.h"

#include "globalparam.h"

#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QValidator>

#include <cmath>

namespace {
QLocale localeOf(const QLineEdit* edit)
{
    const QValidator* validator = edit->validator();
    return validator ? validator->locale() : QLocale();
}

bool validatorTakes(const QLineEdit* edit)
{
    const QValidator* validator = edit->validator();
    if (!validator)
        return true;
    QString copy = edit->text();
    int position = 0;
    return validator->validate(copy, position) == QValidator::Acceptable;
}

// A number in fixed notation with the given significant digits (never fewer than its whole part has),
// trailing zeros dropped: never an exponent, and never "-0".
QString digits(double value, int significant)
{
    if (!std::isfinite(value))
        return QString::number(value, 'f', 0);
    int decimals = 0;
    if (value != 0) {
        const int leading = int(std::floor(std::log10(std::abs(value))));
        decimals = qMax(0, significant - 1 - leading);
    }
    QString shown = QString::number(value, 'f', decimals);
    if (shown.contains(QLatin1Char('.'))) {
        while (shown.endsWith(QLatin1Char('0')))
            shown.chop(1);
        if (shown.endsWith(QLatin1Char('.')))
            shown.chop(1);
    }
    return shown == QLatin1String("-0") ? QStringLiteral("0") : shown;
}
}

namespace NumberField {

double readDouble(const QString& text, bool* ok)
{
    bool read = false;
    const double value = QLocale().toDouble(text.trimmed(), &read);
    if (ok)
        *ok = read;
    return read ? value : 0;
}

double toDouble(const QLineEdit* edit, bool* ok)
{
    bool read = false;
    double value = 0;
    if (edit && !edit->text().trimmed().isEmpty() && validatorTakes(edit))
        value = localeOf(edit).toDouble(edit->text().trimmed(), &read);
    if (ok)
        *ok = read;
    return read ? value : 0;
}

int toInt(const QLineEdit* edit, bool* ok)
{
    bool read = false;
    int value = 0;
    if (edit && !edit->text().trimmed().isEmpty() && validatorTakes(edit))
        value = localeOf(edit).toInt(edit->text().trimmed(), &read);
    if (ok)
        *ok = read;
    return read ? value : 0;
}

bool acceptable(const QLineEdit* edit, bool emptyAllowed)
{
    if (!edit)
        return false;
    if (edit->text().trimmed().isEmpty())
        return emptyAllowed;
    bool ok = false;
    // A field made for whole numbers reads as one; any other as a decimal.
    if (qobject_cast<const QIntValidator*>(edit->validator()))
        toInt(edit, &ok);
    else
        toDouble(edit, &ok);
    return ok;
}

QString text(double value)
{
    // Fifteen significant digits are what a double holds for certain: the digits beyond are the noise of
    // its binary form.
    return digits(value, 15);
}

QString significant(double value)
{
    return digits(value, 6);
}

QString money(double value)
{
    const double rounded = roundByPrecision(value, MoneyPrecision);
    // -0.00 would read as a debt of nothing.
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', qMax(cachedPrecision(MoneyPrecision), 0));
}

void fitText(QLineEdit* field)
{
    // What a field adds around its text (frame, margins): its size hint is the width of 17 'x' plus that.
    const QFontMetrics metrics = field->fontMetrics();
    const int around = field->sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * 17;
    // and a pixel for the cursor after the last character
    const int needed = metrics.horizontalAdvance(field->text()) + around + 1;
    if (field->maximumWidth() < needed)
        field->setMaximumWidth(needed);
    field->setMinimumWidth(needed);
}

QString markStyle()
{
    return QStringLiteral("background-color: rgb(255, 176, 178);");
}

QLineEdit* markUnacceptable(const QList<QLineEdit*>& edits)
{
    QLineEdit* first = nullptr;
    for (QLineEdit* edit : edits) {
        const bool bad = !acceptable(edit);
        if (bad && !first)
            first = edit;
        if (bad)
            edit->setStyleSheet(markStyle());
        else if (edit->styleSheet() == markStyle())
            edit->setStyleSheet(QString());
    }
    if (first)
        first->setFocus();
    return first;
}

QString amount(double value)
{
    const QString text = QString::number(value, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

}
