#pragma once

#include <QString>

class QLineEdit;

// Money as the payment and delivery windows show and read it: fixed two decimals, never six
// significant digits, and a typed amount read with the locale of the field's validator.
namespace Money {
// 1234567.89 -> "1234567.89"; no group separators, so the text reads back as the same number.
QString text(double amount);
// Gives the field a validator that takes numbers only (sign and decimal point, no exponent).
void acceptNumbersOnly(QLineEdit* field);
// Reads the field's number into amount. An empty field gives emptyValue; text the validator does
// not take as a whole number (a lone "-", letters, a third decimal) fails: the field is marked, a message
// names it and says what it takes, and the field gets the focus.
bool read(QLineEdit* field, double* amount, double emptyValue = 0);
// Whether what is left to pay counts as paid up: it rounds to 0 yuan, halves upward.
bool isPaidUp(double moneyLeft);
}
