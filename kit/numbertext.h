#pragma once

#include <QString>
#include <QStringList>

// The one reader of a number as a clerk types it, in a field, a cell or a prompt: the full-width digits,
// point, minus, comma and space a Chinese input method gives read as their plain forms; a comma only as a
// thousands separator in its place ("1,250", never "0,84" or "2,5", which are slips of a point and are not
// read); a unit after the number where the field names one ("8元" in 单价(元)). No exponent, no words.
namespace NumberText {
// The text with the full-width forms of an input method in their plain forms.
QString plain(const QString& typed);
// The units a field's name gives a number typed into it: what its name holds in brackets ("单价(元)",
// "长度(米)") with the same unit's other spellings, and the square metres of an area.
QStringList unitsOf(const QString& fieldName);
// The number the text holds, allowing one of `units` after it; false for anything else. `number` gets the
// number as written without unit or separators ("1,250.5元" gives "1250.5"), for a validator to judge.
bool read(const QString& typed, double* value, const QStringList& units = {}, QString* number = nullptr);
}
