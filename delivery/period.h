#pragma once

#include <QDate>
#include <QString>

// The search period of the payment and delivery statistics.
namespace Period {
// How long typing in a keyword box must pause before the list is filtered.
constexpr int typingPauseMs = 300;
// The first day of a period that ends on `to` and spans the typed number of months: a day missing
// in the target month becomes its last day; text that is not a whole number counts as 0 months.
QDate startBefore(const QDate& to, const QString& monthCount);
}
