#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// The plain item delegate of a list, measuring and painting as the style does, which shows numbers as people
// read them. Fitting a list's columns asks it only for the rows on screen (see ColumnFitter). A cell of one
// line of text is drawn and measured as that line (LineCell), not laid out as a paragraph.
class FitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit FitDelegate(QObject* parent);

    // A number of a list as people read it: six significant digits, never the style's "1.23457E+06".
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Makes a fitting delegate the view's delegate.
    static void install(QAbstractItemView* view);

private:
    // Whether the cell, its options taken from the index, is text alone on one line.
    static bool isLine(const QStyleOptionViewItem& option, const QRect& rect);
};
