#pragma once

#include <QDoubleValidator>
#include <QIntValidator>
#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class QValidator;
class QWidget;

// Every numeric field, cell and prompt of the program is read by the one reader of typed numbers (NumberText):
// full-width forms as an input method gives them, "2,000" as 2000, and "1,5" refused naming the field, never
// read as 15 or 0. A field's validator then says whether it takes the number read (whole, a range, decimals).
namespace NumberField {
// The validators of number fields. They say what a field takes, and leave the text as typed when the field is
// left: Qt's own would tidy it then, making "1,2500" read as 12500, "0,84" as 84 and "1.234" as 1.23, where
// the one reader refuses such text naming the field.
class WholeValidator : public QIntValidator {
public:
    using QIntValidator::QIntValidator;
    void fixup(QString& input) const override;
};
class DecimalValidator : public QDoubleValidator {
public:
    using QDoubleValidator::QDoubleValidator;
    void fixup(QString& input) const override;
};

// Whether the field holds a number its validator takes as complete and that reads back under its locale.
// An empty field is acceptable where `emptyAllowed` (it reads as 0).
bool acceptable(const QLineEdit* edit, bool emptyAllowed = true);
// The field's number; 0 when it is empty or not acceptable (`ok` tells which).
double toDouble(const QLineEdit* edit, bool* ok = nullptr);
int toInt(const QLineEdit* edit, bool* ok = nullptr);
// A number typed into a prompt or a cell without a field of its own, with a unit where its name gives one.
double readDouble(const QString& text, bool* ok = nullptr, const QString& name = QString());
// The message refusing a number typed where it cannot be read, naming the field the user knows.
QString refusalText(const QString& name, const QString& typed);
// The same for a field that takes only some numbers: it says what the field takes, in the terms of its
// validator (whole numbers, a range, a number of decimals), never that a number is none.
QString refusalText(const QString& name, const QString& typed, const QValidator* validator);
// Says the field takes only `takes` (in words, empty for any number).
QString takesRefusalText(const QString& name, const QString& typed, const QString& takes);
// A number typed into a prompt or a list's box, with no field of the form to mark: read under the program's
// locale and, where `kind` is given, as that validator takes it; else the user is told, naming the field,
// what it takes, and false is returned.
bool readTyped(
    QWidget* parent, const QString& name, const QString& typed, double* value, const QValidator* kind = nullptr);
// A count typed into an editable list box that acts as soon as it changes (the months or days of a period):
// a whole number not below 0 is read; an empty box holds nothing yet (false, without a word); anything else
// is refused naming the box.
bool readCount(QComboBox* box, int* value);
// Marks every field that is not acceptable (and unmarks the others) with the form's required-input
// colour, tells the user the first one's name and what it holds, and gives it the focus; returns it, or
// nullptr when all are acceptable. The one road by which a number a field cannot read stops anything:
// a field is never marked without the message.
// Every message here shows once the event that asked is done (XInfoDlg::informationLater): a read may be
// asked by a key (Enter pressing a form's default button, a box's text changing), whose widget may go
// while a message's own loop runs.
// An empty field is refused too where `emptyAllowed` is false.
QLineEdit* refuseUnacceptable(const QList<QLineEdit*>& edits, bool emptyAllowed = true);
}
