#include "stocktext.h"

#include "globalparam.h"

#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>

namespace {
QLocale chinese()
{
    QLocale locale(QLocale::Chinese, QLocale::China);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}
}

namespace StockText {

QString number(double value)
{
    QString text = chinese().toString(value, 'f', QLocale::FloatingPointShortest);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString money(double value)
{
    return chinese().toString(roundByPrecision(value, 1), 'f', qMax(0, g_money_precision));
}

double read(const QString& text, bool* ok)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        if (ok)
            *ok = true;
        return 0;
    }
    bool good = false;
    const double value = QLocale(QLocale::Chinese, QLocale::China).toDouble(trimmed, &good);
    if (ok)
        *ok = good;
    return good ? value : 0;
}

void acceptNumbers(QLineEdit* field)
{
    auto* validator = new QDoubleValidator(field);
    validator->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    validator->setNotation(QDoubleValidator::StandardNotation);
    field->setValidator(validator);
}
}
