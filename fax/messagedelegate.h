#pragma once

#include "lineitemdelegate.h"

// Paints the message list: a state cell holding "<caption>~<percent>" as a progress bar with the caption on it
// (its start where it is wider than the cell, the whole caption in the cell's tip), every other cell the
// standard way.
class MessageDelegate : public LineItemDelegate {
    Q_OBJECT
public:
    explicit MessageDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // Whether a state text is a progress value, with its caption and value.
    static bool progressOf(const QString& state, QString* caption, int* value);
};
