#pragma once

#include <QItemDelegate>

// An item delegate whose cells of one line of text are drawn as that line (LineCell), not laid out as
// paragraphs; a cell with a picture, a check or several lines is painted as the item delegate paints it.
class LineItemDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit LineItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // The text a cell shows; the item delegate's own by default.
    virtual QString cellText(const QModelIndex& index, const QStyleOptionViewItem& option) const;
};
