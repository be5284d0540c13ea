#pragma once

#include <QPalette>
#include <QString>

class QPainter;
class QRect;
class QSize;
class QStyleOptionViewItem;
class QVariant;
class QLocale;

// A list's cell holding one line of text, drawn and measured as that line. The plain delegates lay every
// cell's text out as a paragraph (wrapped to the cell, then elided line by line), which costs most of a
// list's painting; one line shows the same without it: elided to the cell's width and aligned as the cell
// says, in the cell's font and colours.
class LineCell {
public:
    // Whether the text shows as one line in the rect: it holds no line break, and where the view wraps its
    // texts, it fits the width.
    static bool isOneLine(const QStyleOptionViewItem& option, const QString& text, const QRect& rect);
    // Draws the text inside the rect, less the style's text margins, as the style draws a cell's text: in
    // the highlighted text colour when selected, dimmed when disabled or inactive.
    static void drawText(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect, const QString& text);
    // The same for a cell of an item delegate, which fills the rect with the highlight first when selected.
    static void drawItemText(
        QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect, const QString& text);
    // The width of the text on one line, in whole pixels, as the style measures a cell's text.
    static int width(const QStyleOptionViewItem& option, const QString& text);
    // The text the plain delegates show for a value (numbers, dates and times in the locale's short form).
    static QString plainText(const QVariant& value, const QLocale& locale);
    // The style's margin each side of a cell's text.
    static int textMargin(const QStyleOptionViewItem& option);

private:
    static bool hasBreak(const QString& text);
    static QPalette::ColorGroup colorGroup(const QStyleOptionViewItem& option);
};
