#pragma once

#include <QString>

class QWidget;

// The name a user knows a field by: the text of its label (the label whose buddy it is, or the one in front
// of it in its layout row), without a closing colon; a list cell's editor by its column's heading; empty when
// it has none.
namespace FieldLabel {
QString of(const QWidget* field);
}
