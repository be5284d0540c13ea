#pragma once

#include <QStringList>

class QComboBox;

// A stored value shown in a combo box whose list comes from a table. The list may lack it (typed into an editable
// box, or its entry removed since): the box then shows the value itself, so that saving the form writes back
// what was stored rather than an empty text.
namespace ComboText {
void show(QComboBox* box, const QString& stored);
// Fills the box's list anew and keeps what it showed (nothing, in a box never shown a value): a fresh list does not
// put its first entry into a field nobody chose it for.
void fill(QComboBox* box, const QStringList& entries);
}
