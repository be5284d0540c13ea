#include "lineitemdelegate.h"

#include "linecell.h"

LineItemDelegate::LineItemDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

QString LineItemDelegate::cellText(const QModelIndex& index, const QStyleOptionViewItem& option) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    return value.isNull() ? QString() : LineCell::plainText(value, option.locale);
}

void LineItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStyleOptionViewItem cell = setOptions(index, option);
    const QString text = cellText(index, cell);
    if (index.data(Qt::DecorationRole).isValid() || index.data(Qt::CheckStateRole).isValid()) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    drawBackground(painter, cell, index);
    if (LineCell::isOneLine(cell, text, cell.rect))
        LineCell::drawItemText(painter, cell, cell.rect, text);
    else
        drawDisplay(painter, cell, cell.rect, text);
    drawFocus(painter, cell, cell.rect);
}
