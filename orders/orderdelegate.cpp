/*
 * Draws and edits the cells of the order list. paint() draws the payment and process columns as
 * bars itself and hands the rest to LineItemDelegate, while cellText() decides how numbers are
 * written. Editing goes through createEditor(), setEditorData() and setModelData(); a line edit
 * finishes through commitAndCloseEditor(), a date editor is left to the view. Reading and writing
 * a date share one text format, so a stored date can be read back into the editor.
 */
#include "orderdelegate.h"

#include "datefield.h"
#include "localsetting.h"
#include "moneydelegate.h"
#include "moneytext.h"
#include "ordermodel.h"
#include "xinfodlg.h"

#include <QCompleter>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPainter>

namespace {
const QString dateFormat = QStringLiteral("yyyy-MM-dd");

bool isDateColumn(int column)
{
    return column == OrderModel::ColOrderDate || column == OrderModel::ColDueDate;
}
}

OrderDelegate::OrderDelegate(QObject* parent)
    : LineItemDelegate(parent)
{
}

QString OrderDelegate::cellText(const QModelIndex& index, const QStyleOptionViewItem& option) const
{
    // Numbers as the lists show them: the plain painter writes "1.23457E+06".
    const QVariant value = index.data(Qt::DisplayRole);
    // The money test comes first: a money value held as a double would otherwise take the general
    // number format below.
    if (MoneyDelegate::isMoney(index))
        return MoneyDelegate::text(value);
    if (value.typeId() == QMetaType::Double)
        return MoneyText::significant(value.toDouble());
    return LineItemDelegate::cellText(index, option);
}

// int() cuts the fraction off, so 0.5 of an 81 pixel cell is 40 pixels; 1.3 gives the full width
// and -0.2 a bar of no width.
QRect OrderDelegate::barRect(const QRect& cell, double value)
{
    const double clamped = qBound(0.0, value, 1.0);
    return QRect(cell.left(), cell.top(), int(clamped * cell.width()), cell.height());
}

// The share is not clamped here as it is in barRect(): 1.25 fills the cell but its text says 125%.
QString OrderDelegate::barText(double value)
{
    return MoneyText::significant(value * 100) + QLatin1Char('%');
}

void OrderDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int column = index.column();
    if (column != OrderModel::ColPayStatus && column != OrderModel::ColProcessStatus) {
        QStyleOptionViewItem inner = option;
        // The right and bottom pixel lines are kept out of the base painter's rectangle because
        // drawBorder() draws there.
        inner.rect.adjust(0, 0, -1, -1);
        LineItemDelegate::paint(painter, inner, index);
        drawBorder(painter, option);
        return;
    }
    // The value comes with the row the model already holds: painting costs no query.
    if (option.state & QStyle::State_Selected) {
        // The bar columns bypass the base painter, so the selection background is filled here.
        // Disabled is tested before active, and the bar goes on top, leaving the highlight visible
        // in the rest of the cell.
        QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
            : (option.state & QStyle::State_Active)                          ? QPalette::Active
                                                                             : QPalette::Inactive;
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    }
    const double value = index.data(Qt::DisplayRole).toDouble();
    const QRect bar = barRect(option.rect, value);
    const QColor color = column == OrderModel::ColPayStatus ? LocalSetting::getPayStatusBgColor()
                                                            : LocalSetting::getProcessStatusBgColor();
    painter->fillRect(bar, QBrush(color, Qt::SolidPattern));
    painter->save();
    painter->setPen(Qt::yellow);
    painter->drawText(bar, Qt::AlignLeft | Qt::AlignTop, barText(value));
    painter->restore();
    drawFocus(painter, option, option.rect.adjusted(0, 0, -1, -1));
    drawBorder(painter, option);
}

// Draws the right and bottom edges; the cells to the left and above supply the other two. The pen
// is put back because the same painter goes on to other cells.
void OrderDelegate::drawBorder(QPainter* painter, const QStyleOptionViewItem& option) const
{
    const QPen pen = painter->pen();
    painter->setPen(option.palette.color(QPalette::Mid));
    const QRect r = option.rect;
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->setPen(pen);
}

QWidget* OrderDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (isDateColumn(index.column())) {
        auto* edit = new QDateTimeEdit(parent);
        edit->setDisplayFormat(dateFormat);
        edit->setCalendarPopup(true);
        return edit;
    }
    QStringList words;
    const QAbstractItemModel* model = index.model();
    for (int row = 1; row < model->rowCount(); ++row) {
        const QString text = model->data(model->index(row, index.column()), Qt::EditRole).toString();
        // A text already collected is skipped, so a customer on several rows is offered once.
        if (!words.contains(text))
            words << text;
    }
    auto* edit = new QLineEdit(parent);
    // The completer is a child of the line edit and is deleted with it.
    edit->setCompleter(new QCompleter(words, edit));
    connect(edit, &QLineEdit::editingFinished, this, &OrderDelegate::commitAndCloseEditor);
    return edit;
}

// A QDate in the model converts to ISO text, which matches dateFormat. Text that does not parse,
// such as that of an empty cell, leaves the date editor as it was created.
void OrderDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(editor)) {
        const QDate d = QDate::fromString(text, dateFormat);
        if (d.isValid())
            date->setDate(d);
    }
}

void OrderDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::EditRole);
    else if (auto* date = qobject_cast<QDateTimeEdit*>(editor)) {
        // A date the cell cannot read keeps the stored one, and the user hears which.
        DateField::setName(date, model->headerData(index.column(), Qt::Horizontal).toString());
        // Told once the editor's commit is done: the editor closes meanwhile.
        if (DateField::unreadable(date))
            XInfoDlg::informationLater(date, tr("提示"), DateField::refusalText(date));
        else
            model->setData(index, date->date().toString(dateFormat), Qt::EditRole);
    }
}

// sender() is the line edit connected in createEditor(), so this slot works only when called
// through that signal. commitData has to go first: the view answers it by calling setModelData(),
// and closeEditor then lets the view drop the widget.
void OrderDelegate::commitAndCloseEditor()
{
    auto* editor = qobject_cast<QLineEdit*>(sender());
    emit commitData(editor);
    emit closeEditor(editor);
}
