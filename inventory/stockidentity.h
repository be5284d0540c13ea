#pragma once

#include <QString>
#include <QVariantList>

// How stock (items and leftover pieces) is found by name, spec and colour. A blank spec or colour is
// stored as an empty text, never NULL (a formula's '' reaches the cutting list as a null text): every
// road that writes an item or a piece stores text(), and the look-up is a plain equality on each part
// of the (name, spec, colour) key.
namespace StockIdentity {
// The condition on `name`, `spec` and `color`, for the values below.
QString condition();
QVariantList values(const QString& name, const QString& spec, const QString& color);
// A name, spec or colour as it is stored: a null text is an empty one.
QString text(const QString& value);
}
