#pragma once

#include <QString>

class QLineEdit;

// Numbers of the production forms: shown in full (every digit a double holds for certain, without the
// noise of its binary form or an exponent) and read with the program's zh_CN locale, so what a form
// stores is what the user saw or typed: a stored price keeps its every digit when saved unchanged.
namespace ProcessNumber {
QString text(double value);
// The number a text holds: empty is 0; false for anything else that is no number.
bool read(const QString& text, double* value);
// Reads the field; a text that is no number is refused naming the field, which keeps the focus.
bool readField(QLineEdit* field, double* value);
}
