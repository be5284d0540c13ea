#include "editguard.h"

#include "leaveagreed.h"
#include "xquestiondlg.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlTableModel>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {
// What a field holds as the user sees it; false for a widget that holds nothing typed or chosen.
bool fieldValue(const QWidget* widget, QString* value)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        // A spin box's or an editable box's own line is read through its owner.
        if (line->isReadOnly() || qobject_cast<const QAbstractSpinBox*>(line->parentWidget())
            || qobject_cast<const QComboBox*>(line->parentWidget()))
            return false;
        *value = line->text();
        return true;
    }
    if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
        *value = box->currentText();
        return true;
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) {
        if (spin->isReadOnly())
            return false;
        *value = spin->text();
        return true;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (!button->isCheckable())
            return false;
        *value = button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        if (!group->isCheckable())
            return false;
        *value = group->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        if (plain->isReadOnly())
            return false;
        *value = plain->toPlainText();
        return true;
    }
    // The lines a form holds in a list of its own (a document's picked lines).
    if (const auto* tree = qobject_cast<const QTreeWidget*>(widget)) {
        *value = QString::number(tree->topLevelItemCount());
        return true;
    }
    if (const auto* table = qobject_cast<const QTableWidget*>(widget)) {
        *value = QString::number(table->rowCount());
        return true;
    }
    // Entries whose colour or text the form sets before it stores them.
    if (const auto* list = qobject_cast<const QListWidget*>(widget)) {
        for (int i = 0; i < list->count(); ++i)
            *value += list->item(i)->text() + QLatin1Char('|') + list->item(i)->background().color().name()
                + QLatin1Char('\n');
        return true;
    }
    // Cells typed into a table that the form stores at its save.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        const auto* table = qobject_cast<const QSqlTableModel*>(view->model());
        if (!table || table->editStrategy() != QSqlTableModel::OnManualSubmit)
            return false;
        *value = table->isDirty() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        if (rich->isReadOnly())
            return false;
        *value = rich->toHtml();
        return true;
    }
    return false;
}
}

EditGuard::EditGuard(QDialog* form, QWidget* fields)
    : QObject(form)
    , m_form(form)
    , m_root(fields ? fields : form)
{
    form->installEventFilter(this);
}

bool EditGuard::eventFilter(QObject* watched, QEvent* event)
{
    // The opener loads the record before it shows the form: what it shows is the unchanged state, also
    // for a form shown again for the next record. A window brought back from the task bar keeps what was
    // typed.
    if (watched == m_form && event->type() == QEvent::Show && !event->spontaneous())
        remember();
    return false;
}

void EditGuard::remember()
{
    m_remembered = true;
    m_fields.clear();
    for (QWidget* widget : m_root->findChildren<QWidget*>()) {
        // A picker or message window of its own that the form owns is not the form's.
        if (widget->window() != m_form || m_leftOut.contains(widget))
            continue;
        QString value;
        if (fieldValue(widget, &value))
            m_fields << qMakePair(QPointer<QWidget>(widget), value);
    }
}

void EditGuard::leaveOut(QWidget* field)
{
    m_leftOut << field;
    for (int i = m_fields.size() - 1; i >= 0; --i)
        if (m_fields.at(i).first == field)
            m_fields.removeAt(i);
}

bool EditGuard::changed() const
{
    for (const auto& field : m_fields) {
        QString value;
        if (field.first && fieldValue(field.first, &value) && value != field.second)
            return true;
    }
    return false;
}

bool EditGuard::mayLeave(bool otherChanges, const QString& question)
{
    if (m_agreed || (!otherChanges && (!m_remembered || !changed())))
        return true;
    // A question's own loop inside the leaving key or close would let the form go under the event.
    XQuestionDlg::askLater(m_form, question.isEmpty() ? questionText() : question, [this](bool yes) {
        if (!yes || !m_form->isVisible())
            return;
        leaveOnceAgreed(this, m_agreed, [this] { m_form->reject(); });
    });
    return false;
}

QString EditGuard::questionText()
{
    return QCoreApplication::translate("EditGuard", "输入的内容未保存，退出将不保存,是否要退出?");
}
