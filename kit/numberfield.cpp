#include "numberfield.h"

#include "fieldlabel.h"
#include "moneytext.h"
#include "numbertext.h"
#include "xinfodlg.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QValidator>

#include <cmath>
#include <limits>

namespace {
// Whether the validator takes the number as written out by the reader (no unit, no separators).
bool validatorTakes(const QValidator* validator, QString number)
{
    int position = 0;
    return !validator || validator->validate(number, position) == QValidator::Acceptable;
}

// The name the user knows the field by: an editable box's own line is named as the box, a list's cell
// editor as its column.
QString nameOf(const QWidget* field)
{
    if (qobject_cast<const QComboBox*>(field->parentWidget()))
        field = field->parentWidget();
    const QString name = FieldLabel::of(field);
    if (!name.isEmpty())
        return name;
    const QWidget* viewport = field->parentWidget();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(viewport ? viewport->parentWidget() : nullptr)) {
        const QModelIndex cell = view->indexAt(field->geometry().center());
        if (cell.isValid() && view->model())
            return view->model()->headerData(cell.column(), Qt::Horizontal).toString();
    }
    return field->objectName();
}

// The field's text read by the one reader with the units its name gives, and taken by its validator.
bool readField(const QLineEdit* edit, double* value)
{
    QString number;
    return NumberText::read(edit->text(), value, NumberText::unitsOf(nameOf(edit)), &number)
        && validatorTakes(edit->validator(), number);
}

// Bounds at or beyond these (a money field's trillion) are no bound a user needs told.
constexpr double noBound = 1e12;

// What a number field takes, in words ("1到65535之间的整数", "不小于1的整数", "最多2位小数的数"); empty for a
// field that takes any decimal number.
QString takesText(bool whole, double low, double high, int decimals)
{
    // As the fields show numbers: no group separators.
    const auto shown = [&](double bound) { return whole ? QString::number(qlonglong(bound)) : MoneyText::text(bound); };
    // A whole-number field bounded only by the type's own limits has no bound.
    const bool hasLow = low > -noBound && !(whole && low <= std::numeric_limits<int>::min());
    const bool hasHigh = high < noBound && !(whole && high >= std::numeric_limits<int>::max());
    QString kind
        = whole ? QCoreApplication::translate("NumberField", "整数") : QCoreApplication::translate("NumberField", "数");
    // A validator that does not limit decimals says 1000 or more.
    if (!whole && decimals >= 0 && decimals < 100)
        kind = QCoreApplication::translate("NumberField", "最多%1位小数的数").arg(decimals);
    if (hasLow && hasHigh)
        return QCoreApplication::translate("NumberField", "%1到%2之间的%3").arg(shown(low), shown(high), kind);
    if (hasLow)
        return QCoreApplication::translate("NumberField", "不小于%1的%2").arg(shown(low), kind);
    if (hasHigh)
        return QCoreApplication::translate("NumberField", "不大于%1的%2").arg(shown(high), kind);
    return whole || kind != QCoreApplication::translate("NumberField", "数") ? kind : QString();
}

QString validatorTakesText(const QValidator* validator)
{
    if (const auto* whole = qobject_cast<const QIntValidator*>(validator))
        return takesText(true, whole->bottom(), whole->top(), 0);
    if (const auto* decimal = qobject_cast<const QDoubleValidator*>(validator))
        return takesText(false, decimal->bottom(), decimal->top(), decimal->decimals());
    return QString();
}

QString notANumberText(const QWidget* field, const QString& typed)
{
    const auto* line = qobject_cast<const QLineEdit*>(field);
    return NumberField::refusalText(nameOf(field), typed, line ? line->validator() : nullptr);
}

// A number spin box (a date field has its own watch).
QAbstractSpinBox* numberSpinBox(QObject* object)
{
    if (qobject_cast<QSpinBox*>(object) || qobject_cast<QDoubleSpinBox*>(object))
        return static_cast<QAbstractSpinBox*>(object);
    return nullptr;
}

QString cleanTextOf(const QAbstractSpinBox* box)
{
    if (const auto* whole = qobject_cast<const QSpinBox*>(box))
        return whole->cleanText();
    if (const auto* decimal = qobject_cast<const QDoubleSpinBox*>(box))
        return decimal->cleanText();
    return box->text();
}

// Reads the box's text by the one reader, as the box takes numbers (its range, whole or its decimals), and
// puts the number read in the box before the box reads its text itself: its own reading drops every comma.
bool spinBoxTakes(QAbstractSpinBox* box)
{
    double value = 0;
    QString number;
    if (!NumberText::read(cleanTextOf(box), &value, NumberText::unitsOf(nameOf(box)), &number))
        return false;
    int position = 0;
    if (box->validate(number, position) != QValidator::Acceptable)
        return false;
    if (auto* whole = qobject_cast<QSpinBox*>(box))
        whole->setValue(int(value));
    else if (auto* decimal = qobject_cast<QDoubleSpinBox*>(box))
        decimal->setValue(value);
    return true;
}

// Why the box cannot take its text: what it takes, its range and kind.
QString spinBoxRefusal(const QAbstractSpinBox* box)
{
    QString takes;
    if (const auto* whole = qobject_cast<const QSpinBox*>(box))
        takes = takesText(true, whole->minimum(), whole->maximum(), 0);
    else if (const auto* decimal = qobject_cast<const QDoubleSpinBox*>(box))
        takes = takesText(false, decimal->minimum(), decimal->maximum(), decimal->decimals());
    return NumberField::takesRefusalText(nameOf(box), cleanTextOf(box), takes);
}

// Told once the key or focus change that found the text is done: the box (a list's cell editor) may be
// gone by the time a message's own loop returns.
void refuseSpinBoxText(QAbstractSpinBox* box)
{
    const QString refusal = spinBoxRefusal(box);
    // The box shows the value it held again before the message: its own reading, when it is left, would take
    // "1,5" as 15.
    if (auto* whole = qobject_cast<QSpinBox*>(box))
        whole->setValue(whole->value());
    else if (auto* decimal = qobject_cast<QDoubleSpinBox*>(box))
        decimal->setValue(decimal->value());
    XInfoDlg::informationLater(box, QCoreApplication::translate("NumberField", "提示"), refusal);
}

// A key its validator refuses still goes into a field's text: a validator drops it silently and keeps the
// rest ("2/3" would read as 23), where the text as typed is refused when it is read; so does what an input
// method commits. A spin box's text is read by the one reader when it is left or Enter is pressed: a number
// it takes is put in the box, and text it cannot take is refused naming the field, the box showing the
// value it held before the typing. Enter on such text is taken here, so that it neither presses a form's
// default button nor commits a list's cell.
class TypedKeysKept : public QObject {
public:
    // Owned by the application, so that it goes with it.
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (QAbstractSpinBox* box = numberSpinBox(watched))
            return spinBoxEvent(box, event);
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::InputMethod)
            return false;
        auto* line = qobject_cast<QLineEdit*>(watched);
        // A spin box's own line reads its keys itself, as a date field's watch does.
        if (!line || !line->validator() || line->isReadOnly() || qobject_cast<QAbstractSpinBox*>(line->parentWidget()))
            return false;
        QString typed;
        QString text;
        int at = 0;
        if (!textAfter(event, line, &typed, &text, &at) || line->validator()->validate(text, at) != QValidator::Invalid)
            return false;
        insertUnchecked(line, typed);
        return true;
    }

private:
    // The same for what an input method commits (the full-width "８" of a Chinese one), which a validator
    // would drop as silently as a key.
    static bool textAfter(QEvent* event, const QLineEdit* line, QString* typed, QString* text, int* at)
    {
        if (event->type() == QEvent::KeyPress)
            return textAfterKey(static_cast<QKeyEvent*>(event), line, typed, text, at);
        const auto* input = static_cast<QInputMethodEvent*>(event);
        if (input->commitString().isEmpty() || !input->preeditString().isEmpty() || input->replacementLength() != 0)
            return false;
        *typed = input->commitString();
        *text = line->text();
        *at = line->cursorPosition();
        if (line->hasSelectedText()) {
            *at = line->selectionStart();
            text->remove(*at, line->selectedText().size());
        }
        text->insert(*at, *typed);
        return true;
    }

    // The line's text as a printable key would leave it, and where the cursor would stand; false for any
    // other key.
    static bool textAfterKey(const QKeyEvent* key, const QLineEdit* line, QString* typed, QString* text, int* at)
    {
        *typed = key->text();
        if (typed->isEmpty() || !typed->at(0).isPrint()
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        *text = line->text();
        *at = line->cursorPosition();
        if (line->hasSelectedText()) {
            *at = line->selectionStart();
            text->remove(*at, line->selectedText().size());
        }
        text->insert(*at, *typed);
        return true;
    }

    static void insertUnchecked(QLineEdit* line, const QString& typed)
    {
        const QPointer<const QValidator> validator = line->validator();
        line->setValidator(nullptr);
        line->insert(typed);
        line->setValidator(validator);
    }

    static bool spinBoxEvent(QAbstractSpinBox* box, QEvent* event)
    {
        // Tracking would take each prefix typed as the value ("2" of "2/3"): the value changes when the
        // whole text is read.
        if (event->type() == QEvent::Polish)
            box->setKeyboardTracking(false);
        auto* line = box->findChild<QLineEdit*>();
        if (!line || box->isReadOnly())
            return false;
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Left for another window (this message's included) the box comes back to its text.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || spinBoxTakes(box))
                return false;
            refuseSpinBoxText(box);
            return false;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::InputMethod)
            return false;
        // An input method's commit is no key event: only a key press is read as one.
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        if (key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (spinBoxTakes(box))
                return false;
            refuseSpinBoxText(box);
            return true;
        }
        QString typed;
        QString text;
        int at = 0;
        if (!textAfter(event, line, &typed, &text, &at) || box->validate(text, at) != QValidator::Invalid)
            return false;
        insertUnchecked(line, typed);
        return true;
    }
};

void keepTypedKeys()
{
    QCoreApplication::instance()->installEventFilter(new TypedKeysKept(QCoreApplication::instance()));
}
}

Q_COREAPP_STARTUP_FUNCTION(keepTypedKeys)

namespace NumberField {

void WholeValidator::fixup(QString& /*input*/) const { }

void DecimalValidator::fixup(QString& /*input*/) const { }

double readDouble(const QString& text, bool* ok, const QString& name)
{
    double value = 0;
    const bool read = NumberText::read(text, &value, NumberText::unitsOf(name));
    if (ok)
        *ok = read;
    return read ? value : 0;
}

double toDouble(const QLineEdit* edit, bool* ok)
{
    double value = 0;
    const bool read = edit && readField(edit, &value);
    if (ok)
        *ok = read;
    return read ? value : 0;
}

int toInt(const QLineEdit* edit, bool* ok)
{
    double value = 0;
    // A whole number within an int's range; a field without a whole-number validator says nothing of it.
    const bool read = edit && readField(edit, &value) && value == std::trunc(value)
        && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    if (ok)
        *ok = read;
    return read ? int(value) : 0;
}

bool acceptable(const QLineEdit* edit, bool emptyAllowed)
{
    if (!edit)
        return false;
    if (edit->text().trimmed().isEmpty())
        return emptyAllowed;
    bool ok = false;
    // A field made for whole numbers reads as one; any other as a decimal.
    if (qobject_cast<const QIntValidator*>(edit->validator()))
        toInt(edit, &ok);
    else
        toDouble(edit, &ok);
    return ok;
}

QString refusalText(const QString& name, const QString& typed)
{
    return QCoreApplication::translate("NumberField", "“%1”不是数字:%2\n请只输入数字和小数点,如 1234.56。")
        .arg(name, typed.trimmed());
}

QString takesRefusalText(const QString& name, const QString& typed, const QString& takes)
{
    if (takes.isEmpty())
        return refusalText(name, typed);
    return QCoreApplication::translate("NumberField", "“%1”只能是%2:%3").arg(name, takes, typed.trimmed());
}

QString refusalText(const QString& name, const QString& typed, const QValidator* validator)
{
    return takesRefusalText(name, typed, validatorTakesText(validator));
}

bool readTyped(QWidget* parent, const QString& name, const QString& typed, double* value, const QValidator* kind)
{
    double read = 0;
    QString number;
    if (!NumberText::read(typed, &read, NumberText::unitsOf(name), &number) || !validatorTakes(kind, number)) {
        XInfoDlg::informationLater(
            parent, QCoreApplication::translate("NumberField", "提示"), refusalText(name, typed, kind));
        return false;
    }
    *value = read;
    return true;
}

QLineEdit* refuseUnacceptable(const QList<QLineEdit*>& edits, bool emptyAllowed)
{
    QLineEdit* first = nullptr;
    for (QLineEdit* edit : edits) {
        const bool bad = !acceptable(edit, emptyAllowed);
        if (bad && !first)
            first = edit;
        if (bad)
            edit->setStyleSheet(MoneyText::markStyle());
        else if (edit->styleSheet() == MoneyText::markStyle())
            edit->setStyleSheet(QString());
    }
    if (first) {
        first->setFocus();
        XInfoDlg::informationLater(
            first->window(), QCoreApplication::translate("NumberField", "提示"), notANumberText(first, first->text()));
    }
    return first;
}

bool readCount(QComboBox* box, int* value)
{
    const QString typed = box->currentText().trimmed();
    if (typed.isEmpty())
        return false;
    const QIntValidator counts(0, std::numeric_limits<int>::max());
    double read = 0;
    if (!readTyped(box->window(), nameOf(box->lineEdit() ? static_cast<QWidget*>(box->lineEdit()) : box), typed, &read,
            &counts))
        return false;
    *value = int(read);
    return true;
}

}
