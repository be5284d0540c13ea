#include "fitdelegate.h"

#include "linecell.h"
#include "moneytext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

FitDelegate::FitDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void FitDelegate::install(QAbstractItemView* view)
{
    view->setItemDelegate(new FitDelegate(view));
}

QString FitDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return MoneyText::significant(value.toDouble());
    return QStyledItemDelegate::displayText(value, locale);
}

bool FitDelegate::isLine(const QStyleOptionViewItem& option, const QRect& rect)
{
    const auto others = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    return (option.features & QStyleOptionViewItem::HasDisplay) && !(option.features & others)
        && !(option.state & QStyle::State_Editing) && LineCell::isOneLine(option, option.text, rect);
}

void FitDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (!isLine(cell, cell.rect)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The style paints the cell without its text (background, selection, focus), then the text as a line.
    const QString text = cell.text;
    cell.text.clear();
    const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    LineCell::drawText(painter, cell, cell.rect, text);
}

QSize FitDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // A size the model gives, or a cell wrapped to a width, is the style's to measure.
    const bool wrappedToWidth = (cell.features & QStyleOptionViewItem::WrapText) && cell.rect.isValid();
    if (index.data(Qt::SizeHintRole).isValid() || wrappedToWidth)
        return QStyledItemDelegate::sizeHint(option, index);
    // Without a width to wrap to, a text without a break is the one line it is, however long: measured as
    // that line, not laid out as a paragraph first.
    cell.features &= ~QStyleOptionViewItem::WrapText;
    if (!isLine(cell, QRect()))
        return QStyledItemDelegate::sizeHint(option, index);
    // The style's measure of the cell without its text, widened by the text's line.
    const QString text = cell.text;
    cell.text.clear();
    const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), cell.widget);
    size.rwidth() += LineCell::width(cell, text);
    return size;
}
