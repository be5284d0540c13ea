#pragma once

class QComboBox;
class QString;

// A stored value shown in a combo box whose list comes from a table. The list may lack it (typed into an editable
// box, or its entry removed since): the box then shows the value itself, so that saving the form writes back
// what was stored rather than an empty text.
namespace ComboText {
void show(QComboBox* box, const QString& stored);
}
