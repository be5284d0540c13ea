#pragma once

#include <QString>

class QDateTimeEdit;
class QWidget;

// Date and time fields keep what was typed into them that they cannot read. A date edit reads typed text
// section by section and silently drops a digit its section cannot take, or moves it on to the next
// section ("2026/13/45" becomes 2026/1/4 and an hour of 5); it also puts its last value back when it
// is left holding half a date. Every date, time and date-time edit of a program gets this watch when it
// is first polished; a window stores a field's value only after refuseUnreadable found nothing.
namespace DateField {

// Watches the field (done for every field when it is polished; again is harmless).
void watch(QDateTimeEdit* edit);
// The field holds, or held when it was left, typed text it did not read as typed, and no value was
// picked, stepped to or set since.
bool unreadable(const QDateTimeEdit* edit);
// What was typed, as typed.
QString typed(const QDateTimeEdit* edit);
// The name the user knows the field by: the one set, else its label's text.
QString name(const QDateTimeEdit* edit);
void setName(QDateTimeEdit* edit, const QString& name);
// The field's value stands again, as when a program sets it.
void forget(QDateTimeEdit* edit);
// The message that refuses the field's typed text, naming the field and the form it reads.
QString refusalText(const QDateTimeEdit* edit);
// The first unreadable field of form (the form itself when it is one), marked, with the focus, after
// telling the user (once the event that asked is done) which field and what it reads; nullptr when every
// field reads.
QDateTimeEdit* refuseUnreadable(QWidget* form);

}
