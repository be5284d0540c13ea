#include "datefield.h"

#include "fieldlabel.h"
#include "xinfodlg.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QValidator>

namespace {

const char* const dateFieldNameProperty = "dateFieldName";
const QString dateFieldMark = QStringLiteral("background-color: rgb(255, 176, 178);");

// The value a text stands for in the field's format: a date keeps the field's time, a time its date;
// invalid when the text is no such value.
QDateTime readAs(const QDateTimeEdit* edit, const QString& typed)
{
    const QString text = typed.trimmed();
    const QLocale locale = edit->locale();
    const QString format = edit->displayFormat();
    if (!(edit->displayedSections() & QDateTimeEdit::TimeSections_Mask)) {
        const QDate date = locale.toDate(text, format);
        return date.isValid() ? QDateTime(date, edit->time()) : QDateTime();
    }
    if (!(edit->displayedSections() & QDateTimeEdit::DateSections_Mask)) {
        const QTime time = locale.toTime(text, format);
        return time.isValid() ? QDateTime(edit->date(), time) : QDateTime();
    }
    return locale.toDateTime(text, format);
}

// The watch of one field. Typed keys go into the field's text as typed, as in a line edit: the date edit
// itself reads them section by section and drops or moves on a digit its section cannot take, and a
// separator typed after a section it closed by itself skips the next one. A separator typed where the
// text holds it steps over it and selects the next section, so typing a whole value over the first
// section reads as typed. The text is read when it is complete; text it cannot read stays as typed.
class DateFieldWatch : public QObject {
public:
    explicit DateFieldWatch(QDateTimeEdit* edit)
        : QObject(edit)
        , edit(edit)
        , line(edit->findChild<QLineEdit*>())
    {
        setObjectName(QStringLiteral("dateFieldWatch"));
        edit->installEventFilter(this);
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
            // A value picked, stepped to or set by the program stands.
            if (!typing) {
                pending = false;
                forget();
            }
        });
    }

    bool unreadable()
    {
        read();
        return left;
    }
    QString typed() const { return left ? leftText : pending ? line->text() : QString(); }

    void forget()
    {
        left = false;
        leftText.clear();
        if (marked) {
            edit->setStyleSheet(QString());
            edit->setToolTip(QString());
            marked = false;
        }
    }
    void mark()
    {
        edit->setStyleSheet(dateFieldMark);
        edit->setToolTip(DateField::refusalText(edit));
        marked = true;
    }

    // The text typed since the field last held a value, read as a whole in the field's display format:
    // it becomes the value, or it is refused and the field shows its value again.
    void read()
    {
        if (!line)
            return;
        if (!pending) {
            // Text put there otherwise that the field cannot read: it would put its last value back.
            if (!edit->hasAcceptableInput() && !left) {
                left = true;
                leftText = line->text();
                mark();
            }
            return;
        }
        pending = false;
        const QLocale locale = edit->locale();
        const QString format = edit->displayFormat();
        const QDateTime value = readAs(edit, line->text());
        if (value.isValid() && value >= edit->minimumDateTime() && value <= edit->maximumDateTime()) {
            forget();
            edit->setDateTime(value);
            return;
        }
        left = true;
        leftText = line->text();
        mark();
        // The field's own reading would take the text for some other value: it shows its value again.
        typing = true;
        const bool blank = !edit->specialValueText().isEmpty() && edit->dateTime() == edit->minimumDateTime();
        line->setText(blank ? edit->specialValueText() : locale.toString(edit->dateTime(), format));
        typing = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A field losing the focus as its window is destroyed is a date field no more: nothing of it is read.
        if (watched != edit || !line || !qobject_cast<QDateTimeEdit*>(watched))
            return false;
        if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) {
            read();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            read();
            return false;
        }
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            edited([this, key] { key->key() == Qt::Key_Backspace ? line->backspace() : line->del(); });
            return true;
        }
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;
        const QChar typedChar = text.at(0);
        // A blank field (its special value) starts from nothing.
        if (!edit->specialValueText().isEmpty() && edit->dateTime() == edit->minimumDateTime()
            && edit->text() == edit->specialValueText())
            line->selectAll();
        // The separator the field stepped over by itself after a full section, typed now: taken already.
        if (!stepped.isEmpty() && stepped.startsWith(typedChar)) {
            stepped.remove(0, 1);
            return true;
        }
        stepped.clear();
        const int at = line->cursorPosition();
        if (!typedChar.isDigit() && !line->hasSelectedText() && at < line->text().size()
            && line->text().at(at) == typedChar) {
            selectSectionFrom(at + 1);
            return true;
        }
        edited([this, &text] { line->insert(text); });
        if (typedChar.isDigit())
            stepOverFullSection();
        return true;
    }

private:
    // The line's own edit with the date edit's reading of each key out of the way.
    template <typename Change> void edited(Change change)
    {
        // Unheard by the date edit, which would read the text its own way and write its value back.
        const QSignalBlocker quiet(line);
        const QPointer<const QValidator> validator = line->validator();
        line->setValidator(nullptr);
        change();
        line->setValidator(validator);
        pending = true;
    }

    // Selects the digits from there on: the section typed over next.
    void selectSectionFrom(int from)
    {
        const QSignalBlocker quiet(line);
        int end = from;
        while (end < line->text().size() && line->text().at(end).isDigit())
            ++end;
        line->setSelection(from, end - from);
    }

    // The most digits the numeric sections of the display format take, in order (0: no limit known).
    QList<int> sectionDigits() const
    {
        QList<int> digits;
        const QString format = edit->displayFormat();
        for (int i = 0; i < format.size();) {
            const QChar c = format.at(i);
            int n = 1;
            while (i + n < format.size() && format.at(i + n) == c)
                ++n;
            i += n;
            if (c == QLatin1Char('y'))
                digits << (n == 2 ? 2 : 4);
            else if (c == QLatin1Char('z'))
                digits << 3;
            else if (QStringLiteral("MdHhms").contains(c))
                digits << (n <= 2 ? 2 : 0);
        }
        return digits;
    }

    // Digits typed to a section's full width move on to the next section, as the field does for digits
    // typed without separators.
    void stepOverFullSection()
    {
        const QString text = line->text();
        const int at = line->cursorPosition();
        if (line->hasSelectedText() || at >= text.size() || text.at(at).isDigit())
            return;
        int start = at;
        while (start > 0 && text.at(start - 1).isDigit())
            --start;
        int section = 0;
        for (int i = 0; i < start; ++i) {
            if (text.at(i).isDigit() && (i == 0 || !text.at(i - 1).isDigit()))
                ++section;
        }
        const QList<int> digits = sectionDigits();
        if (section >= digits.size() || digits.at(section) == 0 || at - start < digits.at(section))
            return;
        int next = at;
        while (next < text.size() && !text.at(next).isDigit())
            ++next;
        if (next >= text.size())
            return;
        stepped = text.mid(at, next - at);
        selectSectionFrom(next);
    }

    QDateTimeEdit* edit;
    QLineEdit* line;
    bool typing = false;
    bool marked = false;
    // Typed and not read yet.
    bool pending = false;
    // The separator stepped over after a full section, not yet typed.
    QString stepped;
    // Left holding text it could not read, as it was then.
    bool left = false;
    QString leftText;
};

DateFieldWatch* dateFieldWatchOf(const QDateTimeEdit* edit)
{
    return edit ? edit->findChild<DateFieldWatch*>(QStringLiteral("dateFieldWatch"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

// Every date and time field is watched from its first polish on.
class DateFieldPolish : public QObject {
public:
    // Owned by the application, so that it goes with it.
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto* edit = qobject_cast<QDateTimeEdit*>(watched))
                DateField::watch(edit);
        }
        return false;
    }
};

void watchDateFields()
{
    QCoreApplication::instance()->installEventFilter(new DateFieldPolish(QCoreApplication::instance()));
}

}

Q_COREAPP_STARTUP_FUNCTION(watchDateFields)

namespace DateField {

void watch(QDateTimeEdit* edit)
{
    if (edit && !dateFieldWatchOf(edit))
        new DateFieldWatch(edit);
}

bool unreadable(const QDateTimeEdit* edit)
{
    DateFieldWatch* watch = dateFieldWatchOf(edit);
    return watch && watch->unreadable();
}

QString typed(const QDateTimeEdit* edit)
{
    const DateFieldWatch* watch = dateFieldWatchOf(edit);
    return watch ? watch->typed() : QString();
}

QString name(const QDateTimeEdit* edit)
{
    const QString set = edit->property(dateFieldNameProperty).toString();
    if (!set.isEmpty())
        return set;
    const QString beside = FieldLabel::of(edit);
    if (!beside.isEmpty())
        return beside;
    return edit->accessibleName().isEmpty() ? edit->objectName() : edit->accessibleName();
}

void setName(QDateTimeEdit* edit, const QString& name)
{
    edit->setProperty(dateFieldNameProperty, name);
}

void forget(QDateTimeEdit* edit)
{
    if (DateFieldWatch* watch = dateFieldWatchOf(edit))
        watch->forget();
}

QString refusalText(const QDateTimeEdit* edit)
{
    const QString format = edit->displayFormat();
    // A value the field reads but does not take: it says between which values it must lie.
    if (readAs(edit, typed(edit)).isValid()) {
        const QLocale locale = edit->locale();
        return QCoreApplication::translate("DateField", "“%1”只能是%2到%3之间的值:%4")
            .arg(name(edit), locale.toString(edit->minimumDateTime(), format),
                locale.toString(edit->maximumDateTime(), format), typed(edit).trimmed());
    }
    return QCoreApplication::translate("DateField", "“%1”无法识别:%2\n请按“%3”的样式输入,例如 %4。")
        .arg(name(edit), typed(edit).trimmed(), format, QDateTime::currentDateTime().toString(format));
}

QDateTimeEdit* refuseUnreadable(QWidget* form)
{
    QList<QDateTimeEdit*> fields;
    if (auto* own = qobject_cast<QDateTimeEdit*>(form))
        fields << own;
    fields << form->findChildren<QDateTimeEdit*>();
    for (QDateTimeEdit* edit : std::as_const(fields)) {
        DateFieldWatch* watch = dateFieldWatchOf(edit);
        if (!watch || !watch->unreadable())
            continue;
        watch->mark();
        edit->setFocus();
        XInfoDlg::informationLater(form, QCoreApplication::translate("DateField", "提示"), refusalText(edit));
        return edit;
    }
    return nullptr;
}

}
