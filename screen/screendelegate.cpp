/*
 * Draws the step columns as icons and provides the cell editor for all columns. Painting turns a
 * cell's value into an icon path through iconOf() and then picks one of two pixmaps loaded once in
 * the constructor. Editing runs from createEditor() through setEditorData() to
 * commitAndCloseEditor(), whose signals let the view call setModelData().
 */
#include "screendelegate.h"

#include "moneytext.h"
#include "screenmodel.h"

#include <QCompleter>
#include <QDateTime>
#include <QLineEdit>
#include <QPainter>

namespace workshop {

ScreenDelegate::ScreenDelegate(QObject* parent)
    : LineItemDelegate(parent)
    , okIcon(QStringLiteral(":/images/ok_s.png"))
    , questionIcon(QStringLiteral(":/images/question.png"))
{
}

QString ScreenDelegate::iconOf(const QVariant& value)
{
    // The model may hand over a date-time or its text; both become a QDateTime here, and text that
    // does not parse, such as an empty cell, counts as unfinished.
    const QDateTime time = value.metaType().id() == QMetaType::QDateTime
        ? value.toDateTime()
        : QDateTime::fromString(value.toString(), ScreenModel::timeFormat());
    if (!time.isValid())
        return QStringLiteral(":/images/question.png");
    // Compared as text, so that a date-time and a string meet the marker in the same form.
    if (time.toString(ScreenModel::timeFormat()) == ScreenModel::noStepMarker())
        return QString();
    return QStringLiteral(":/images/ok_s.png");
}

void ScreenDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() < ScreenModel::ColExt1 || index.column() > ScreenModel::ColExt9) {
        LineItemDelegate::paint(painter, option, index);
        return;
    }
    // The base class does not paint these columns, so selection, focus and grid lines have to be
    // drawn here.
    if (option.state & QStyle::State_Selected) {
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
            : (option.state & QStyle::State_Active)                                ? QPalette::Active
                                                                                   : QPalette::Inactive;
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    }
    const QString icon = iconOf(index.data(Qt::DisplayRole));
    if (!icon.isEmpty()) {
        const QPixmap& pixmap = icon == QLatin1String(":/images/ok_s.png") ? okIcon : questionIcon;
        // The pixmap is stretched to the reduced cell: a cell of 60 by 40 gives an icon of 34 by
        // 30.
        painter->drawPixmap(option.rect.adjusted(13, 5, -13, -5), pixmap);
    }
    // One pixel short at the right and bottom, where the grid lines run.
    drawFocus(painter, option, option.rect.adjusted(0, 0, -1, -1));
    const QPen pen = painter->pen();
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    // The view paints its other cells with the same painter, so the pen is put back.
    painter->setPen(pen);
}

QWidget* ScreenDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    QStringList texts;
    if (const QAbstractItemModel* model = index.model()) {
        for (int row = 1; row < model->rowCount(index.parent()); ++row) {
            const QString text = model->index(row, index.column(), index.parent()).data(Qt::EditRole).toString();
            // Case counts: "Oak" and "oak" are both offered.
            if (!texts.contains(text, Qt::CaseSensitive))
                texts << text;
        }
    }
    // The editor owns the completer, which goes away with it.
    editor->setCompleter(new QCompleter(texts, editor));
    connect(editor, &QLineEdit::editingFinished, this, &ScreenDelegate::commitAndCloseEditor);
    return editor;
}

void ScreenDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // A number as a field shows it, not the "1e-07" or binary noise of its plain text.
        const QVariant value = index.data(Qt::EditRole);
        line->setText(value.typeId() == QMetaType::Double ? MoneyText::text(value.toDouble()) : value.toString());
    }
}

void ScreenDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

void ScreenDelegate::commitAndCloseEditor()
{
    // One slot serves every open editor; sender() tells which one finished and is null on a direct
    // call.
    auto* editor = qobject_cast<QLineEdit*>(sender());
    if (!editor)
        return;
    // Commit comes before close, because the view reads the text from the editor while it still
    // exists.
    emit commitData(editor);
    emit closeEditor(editor);
}

} // namespace workshop
