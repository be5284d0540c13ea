#pragma once

#include <QString>

class QLineEdit;

// How the program shows a number it holds: money and amounts, computed figures, a stored number in its
// field, and the fields that show them. Reading what a user typed is NumberField's.
namespace MoneyText {
// The text a field shows for a stored number: every digit a double holds for certain (fifteen significant),
// so the binary noise of a sum (0.1 + 0.2) is not shown, without exponent or group separators.
QString text(double value);
// A computed number (a quotient, a conversion) as shown: six significant digits, as people read such a
// figure, without the binary noise of the division; never in exponent form, and never fewer digits
// than its whole part has.
QString significant(double value);
// A money amount as shown and stored: rounded at the money precision, with its fixed decimals.
QString money(double value);
// An amount on a printed form or report: two decimals, never in exponent form, and an amount that rounds
// to nothing is "0.00", never the "-0.00" of a debt.
QString amount(double value);
// Widens the field, beyond its usual maximum where need be, so that it shows its whole text: a total
// never loses its leading digits.
void fitText(QLineEdit* field);
// The colour of a field whose input stops a save.
QString markStyle();
}
