#pragma once

#include <QDate>

// The search period of the payment and delivery statistics.
namespace Period {
// How long typing in a keyword box must pause before the list is filtered.
constexpr int typingPauseMs = 300;
// The first day of a period that ends on `to` and spans that many months: a day missing in the target
// month becomes its last day.
QDate startBefore(const QDate& to, int months);
}
