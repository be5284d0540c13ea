/*
 * Builds the in-place editors of a step table, fills them from the cell and writes their value
 * back. The column decides which editor is built, but filling and storing go by the editor's
 * class, so an editor of a third class would be neither filled nor stored. Line edits commit and
 * close themselves when editing finishes.
 */
#include "stepitemdelegate.h"

#include "datefield.h"
#include "moneytext.h"
#include "xinfodlg.h"

#include <QCompleter>
#include <QDateTimeEdit>
#include <QLineEdit>

StepItemDelegate::StepItemDelegate(QObject* parent)
    : MoneyDelegate(parent)
{
}

QWidget* StepItemDelegate::createEditor(
    QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(option);
    // The positions of start_time and end_time in the step table; a column put before them would
    // shift both numbers.
    if (index.column() == 4 || index.column() == 5) {
        auto* editor = new QDateTimeEdit(parent);
        editor->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        const QDateTime shown = index.data().toDateTime();
        editor->setDateTime(shown.isValid() ? shown : QDateTime::currentDateTime());
        return editor;
    }
    auto* editor = new QLineEdit(parent);
    QStringList texts;
    const QAbstractItemModel* model = index.model();
    for (int row = 1; row < model->rowCount(); ++row) {
        const QString text = model->index(row, index.column()).data(Qt::EditRole).toString();
        // The comparison is case-sensitive like the completer below, so "A" and "a" are offered as
        // two texts.
        if (!texts.contains(text))
            texts << text;
    }
    auto* completer = new QCompleter(texts, editor);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    editor->setCompleter(completer);
    connect(editor, &QLineEdit::editingFinished, this, &StepItemDelegate::commitAndCloseEditor);
    return editor;
}

void StepItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // A number as a field shows it, not the "1e-07" or binary noise of its plain text.
        const QVariant value = index.data(Qt::EditRole);
        line->setText(value.typeId() == QMetaType::Double ? MoneyText::text(value.toDouble()) : value.toString());
    } else if (auto* time = qobject_cast<QDateTimeEdit*>(editor)) {
        time->setCalendarPopup(true);
        const QDateTime value = index.data(Qt::EditRole).toDateTime();
        // An invalid time leaves the current time that createEditor has put in.
        if (value.isValid())
            time->setDateTime(value);
    }
}

void StepItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::EditRole);
    else if (auto* time = qobject_cast<QDateTimeEdit*>(editor)) {
        // A time the cell cannot read keeps the stored one, and the user hears which.
        DateField::setName(time, model->headerData(index.column(), Qt::Horizontal).toString());
        // Told once the editor's commit is done: the editor closes meanwhile.
        if (DateField::unreadable(time))
            XInfoDlg::informationLater(time, tr("提示"), DateField::refusalText(time));
        else
            model->setData(index, time->dateTime(), Qt::EditRole);
    }
}

void StepItemDelegate::commitAndCloseEditor()
{
    // The line edit is known only as the sender, so this slot works only when a line edit's signal
    // calls it.
    auto* editor = qobject_cast<QLineEdit*>(sender());
    // commitData makes the view call setModelData, so it has to come before closeEditor, which
    // gives the editor up.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
