#pragma once

#include <QString>

class QLineEdit;

// Numbers as the stock windows show and read them: quantities, lengths and prices in full (the
// shortest text that reads back the same value, never in exponent form), money at the money
// precision with fixed decimals, typed numbers read in the program's zh_CN locale.
namespace StockText {
QString number(double value);
QString money(double value);
// The number in the text; empty text reads 0. *ok false for a text that is no number (also 0).
double read(const QString& text, bool* ok = nullptr);
// A decimal-number validator in the zh_CN locale, owned by the field.
void acceptNumbers(QLineEdit* field);
}
