/*
 * Finds the caption a user sees beside a field by looking around the field's parent. A cell editor
 * is settled first, from its column's heading; after that come a label whose buddy is the field,
 * and then the layouts that hold the field. The first label found wins, and no match gives an
 * empty text.
 */
#include "fieldlabel.h"

#include <QAbstractItemView>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>

namespace {
QString fieldLabelText(const QLabel* label)
{
    QString text = label->text().trimmed();
    // Every ampersand goes, the mnemonic marker included, and then the closing colons, ASCII or
    // full-width, one at a time: "&Name::" gives "Name".
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A)))
        text.chop(1);
    return text;
}
}

namespace FieldLabel {

QString of(const QWidget* field)
{
    const QWidget* parent = field ? field->parentWidget() : nullptr;
    if (!parent)
        return QString();
    // A cell's editor sits over its cell in the list's viewport: it is known by its column's heading.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(parent->parentWidget());
        view && view->viewport() == parent && view->model()) {
        const QModelIndex cell = view->indexAt(field->geometry().center());
        return cell.isValid() ? view->model()->headerData(cell.column(), Qt::Horizontal).toString().trimmed()
                              : QString();
    }
    // Looking up a form's label takes a non-const widget; the field itself is not changed.
    auto* widget = const_cast<QWidget*>(field);
    for (const QLabel* label : parent->findChildren<QLabel*>()) {
        if (label->buddy() == field)
            return fieldLabelText(label);
    }
    for (QLayout* layout : parent->findChildren<QLayout*>()) {
        // The search also returns nested layouts; the index is negative for a layout that does not
        // hold the field directly.
        const int at = layout->indexOf(widget);
        if (at < 0)
            continue;
        if (auto* form = qobject_cast<QFormLayout*>(layout)) {
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(widget)))
                return fieldLabelText(label);
        } else if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int row = 0;
            int column = 0;
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
            // Walks left from the field's first cell, passing empty cells and other widgets: a
            // field in column 2 finds the label in column 0 although an edit stands in column 1.
            for (int c = column - 1; c >= 0; --c) {
                QLayoutItem* item = grid->itemAtPosition(row, c);
                if (auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr)
                    return fieldLabelText(label);
            }
        } else {
            for (int i = at - 1; i >= 0; --i) {
                QLayoutItem* item = layout->itemAt(i);
                if (auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr)
                    return fieldLabelText(label);
            }
        }
    }
    return QString();
}

}
