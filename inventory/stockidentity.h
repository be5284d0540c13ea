#pragma once

#include <QString>
#include <QVariantList>

// How stock (items and leftover pieces) is found by name, spec and colour. A blank spec or colour is
// blank whether it was stored as NULL (a formula's '' reaches the cutting list as a null text) or as an
// empty text (a typed form): the two must find each other.
namespace StockIdentity {
// The condition on `name`, `spec` and `color`, for the values below.
QString condition();
QVariantList values(const QString& name, const QString& spec, const QString& color);
}
