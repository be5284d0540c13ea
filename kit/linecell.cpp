#include "linecell.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QtMath>

int LineCell::textMargin(const QStyleOptionViewItem& option)
{
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
}

bool LineCell::hasBreak(const QString& text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

QPalette::ColorGroup LineCell::colorGroup(const QStyleOptionViewItem& option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return (option.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}

bool LineCell::isOneLine(const QStyleOptionViewItem& option, const QString& text, const QRect& rect)
{
    if (hasBreak(text))
        return false;
    if (!(option.features & QStyleOptionViewItem::WrapText))
        return true;
    // Where the view wraps its texts, a text wider than its cell is wrapped, then elided line by line.
    return width(option, text) <= rect.width() - 2 * textMargin(option);
}

int LineCell::width(const QStyleOptionViewItem& option, const QString& text)
{
    return qCeil(QFontMetricsF(option.font).horizontalAdvance(text));
}

void LineCell::drawText(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect, const QString& text)
{
    if (text.isEmpty())
        return;
    const int margin = textMargin(option);
    const QRect inner = rect.adjusted(margin, 0, -margin, 0);
    const QFontMetricsF metrics(option.font);
    QString shown = text;
    qreal advance = metrics.horizontalAdvance(shown);
    if (advance > inner.width() && option.textElideMode != Qt::ElideNone) {
        shown = metrics.elidedText(text, option.textElideMode, inner.width());
        advance = metrics.horizontalAdvance(shown);
    }
    const QSize size(qCeil(advance), qCeil(metrics.height()));
    const QRect line = QStyle::alignedRect(option.direction, option.displayAlignment, size, inner);
    const QPalette::ColorGroup group = colorGroup(option);
    const QPen pen = painter->pen();
    const QFont font = painter->font();
    painter->setPen(option.palette.color(
        group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    // A text not elided and wider than its cell stays inside the cell.
    const bool clip = advance > inner.width();
    if (clip) {
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
    }
    painter->drawText(QPointF(line.left(), line.top() + metrics.ascent()), shown);
    if (clip)
        painter->restore();
    painter->setFont(font);
    painter->setPen(pen);
}

void LineCell::drawItemText(
    QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect, const QString& text)
{
    if (option.state & QStyle::State_Selected)
        painter->fillRect(rect, option.palette.brush(colorGroup(option), QPalette::Highlight));
    drawText(painter, option, rect, text);
}

QString LineCell::plainText(const QVariant& value, const QLocale& locale)
{
    // The plain delegate's own text: what a cell of that value shows anywhere else.
    static const QStyledItemDelegate plain;
    return plain.displayText(value, locale);
}
