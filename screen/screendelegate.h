#pragma once

#include <QItemDelegate>

namespace workshop {

// Paints the nine step columns of the screen as icons: OK for a finished step, a question mark for an
// unfinished one, nothing where the item has no step of that name. The other columns are painted as
// text.
class ScreenDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit ScreenDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The icon of a step cell's value: ":/images/ok_s.png", ":/images/question.png", or empty for none.
    static QString iconOf(const QVariant& value);

private:
    QPixmap okIcon;
    QPixmap questionIcon;
};

} // namespace workshop
