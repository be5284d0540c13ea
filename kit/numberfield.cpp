#include "numberfield.h"

#include "fieldlabel.h"
#include "moneytext.h"
#include "xinfodlg.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QSpinBox>
#include <QValidator>

#include <limits>

namespace {
QLocale localeOf(const QLineEdit* edit)
{
    const QValidator* validator = edit->validator();
    return validator ? validator->locale() : QLocale();
}

bool validatorTakes(const QLineEdit* edit)
{
    const QValidator* validator = edit->validator();
    if (!validator)
        return true;
    QString copy = edit->text();
    int position = 0;
    return validator->validate(copy, position) == QValidator::Acceptable;
}

// The name the user knows the field by: an editable box's own line is named as the box.
QString nameOf(const QWidget* field)
{
    if (qobject_cast<const QComboBox*>(field->parentWidget()))
        field = field->parentWidget();
    const QString name = FieldLabel::of(field);
    return name.isEmpty() ? field->objectName() : name;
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

bool spinBoxTakes(const QAbstractSpinBox* box)
{
    QString text = box->text();
    int position = 0;
    if (box->validate(text, position) == QValidator::Acceptable)
        return true;
    box->fixup(text);
    return box->validate(text, position) == QValidator::Acceptable;
}

// Why the box cannot take its text: what it takes, its range and kind.
QString spinBoxRefusal(const QAbstractSpinBox* box)
{
    QString typed;
    QString takes;
    if (const auto* whole = qobject_cast<const QSpinBox*>(box)) {
        typed = whole->cleanText();
        takes = takesText(true, whole->minimum(), whole->maximum(), 0);
    } else if (const auto* decimal = qobject_cast<const QDoubleSpinBox*>(box)) {
        typed = decimal->cleanText();
        takes = takesText(false, decimal->minimum(), decimal->maximum(), decimal->decimals());
    }
    return NumberField::takesRefusalText(nameOf(box), typed, takes);
}

// Told once the key or focus change that found the text is done: the box (a list's cell editor) may be
// gone by the time a message's own loop returns.
void refuseSpinBoxText(QAbstractSpinBox* box)
{
    XInfoDlg::informationLater(box, QCoreApplication::translate("NumberField", "提示"), spinBoxRefusal(box));
}

// A key its validator refuses still goes into a field's text: a validator drops it silently and keeps the
// rest ("2/3" would read as 23), where the text as typed is refused when it is read. A spin box would put
// its last value back over text it cannot take when it is left or Enter is pressed: the user is told,
// naming the field, and the box shows the value it held before the typing. Enter on such text is taken
// here, so that it neither presses a form's default button nor commits a list's cell.
class TypedKeysKept : public QObject {
public:
    // Owned by the application, so that it goes with it.
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (QAbstractSpinBox* box = numberSpinBox(watched))
            return spinBoxEvent(box, event);
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* line = qobject_cast<QLineEdit*>(watched);
        // A spin box's own line reads its keys itself, as a date field's watch does.
        if (!line || !line->validator() || line->isReadOnly() || qobject_cast<QAbstractSpinBox*>(line->parentWidget()))
            return false;
        QString typed;
        QString text;
        int at = 0;
        if (!textAfterKey(static_cast<QKeyEvent*>(event), line, &typed, &text, &at)
            || line->validator()->validate(text, at) != QValidator::Invalid)
            return false;
        insertUnchecked(line, typed);
        return true;
    }

private:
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
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (spinBoxTakes(box))
                return false;
            refuseSpinBoxText(box);
            return true;
        }
        QString typed;
        QString text;
        int at = 0;
        if (!textAfterKey(key, line, &typed, &text, &at) || box->validate(text, at) != QValidator::Invalid)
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

double readDouble(const QString& text, bool* ok)
{
    bool read = false;
    const double value = QLocale().toDouble(text.trimmed(), &read);
    if (ok)
        *ok = read;
    return read ? value : 0;
}

double toDouble(const QLineEdit* edit, bool* ok)
{
    bool read = false;
    double value = 0;
    if (edit && !edit->text().trimmed().isEmpty() && validatorTakes(edit))
        value = localeOf(edit).toDouble(edit->text().trimmed(), &read);
    if (ok)
        *ok = read;
    return read ? value : 0;
}

int toInt(const QLineEdit* edit, bool* ok)
{
    bool read = false;
    int value = 0;
    if (edit && !edit->text().trimmed().isEmpty() && validatorTakes(edit))
        value = localeOf(edit).toInt(edit->text().trimmed(), &read);
    if (ok)
        *ok = read;
    return read ? value : 0;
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
    QString copy = typed.trimmed();
    int position = 0;
    bool ok = !kind || kind->validate(copy, position) == QValidator::Acceptable;
    const double read = ok ? readDouble(copy, &ok) : 0;
    if (!ok) {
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
