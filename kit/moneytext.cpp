#include "moneytext.h"

#include "globalparam.h"

#include <QFontMetrics>
#include <QLineEdit>

#include <cmath>

namespace {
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

namespace MoneyText {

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

QString amount(double value)
{
    const QString text = QString::number(value, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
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

}
