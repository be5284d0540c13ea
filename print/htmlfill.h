#pragma once

#include <QHash>
#include <QString>

// Filling of the print forms' page templates. Placeholders are "$" followed by lower-case words joined
// by "-"; they are replaced in one pass, so a value that happens to hold a placeholder text prints as
// typed. Values are inserted as given: callers escape texts with esc() and hand markup in as it is.
namespace HtmlFill {
using Values = QHash<QString, QString>;

// Replaces every placeholder of the text that the values name (case-sensitive); the others stay.
QString fill(const QString& text, const Values& values);
// The text filled as fill() fills it, split where the one placeholder of that name stands: a form whose whole
// body goes there builds its page in one buffer (head, body, tail) instead of copying the body once more.
// False when the name stands there not exactly once.
bool splitAt(const QString& text, const QString& name, QString* head, QString* tail);
// A text as it is to appear on a page, never as markup.
QString esc(const QString& text);
// An amount on a form: two decimals, "." as point, no grouping (1500000.00).
QString money(double value);
// Any other number in full, without exponent for ordinary sizes (2, 2.5, 0.125).
QString plain(double value);
// A telephone text with each run of blanks, or blanks before a comma and the comma, on a line of its own;
// the numbers themselves are escaped.
QString phoneLines(const QString& telephone);
// The markup between two pages of a form.
QString pageBreak();
// The break between label pages inside a framed unit.
QString tagPageBreak();
}
