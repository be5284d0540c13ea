#pragma once

#include "lineitemdelegate.h"

namespace workshop {

// Paints the nine step columns of the screen as icons: OK for a finished step, a question mark for an
// unfinished one, nothing where the item has no step of that name. The other columns are painted as
// text. Every cell is edited in a line edit that offers the column's other texts.
class ScreenDelegate : public LineItemDelegate {
    Q_OBJECT
public:
    explicit ScreenDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A line edit whose completer offers the texts of the index's column, each once, from the second row on.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The icon of a step cell's value: ":/images/ok_s.png", ":/images/question.png", or empty for none.
    static QString iconOf(const QVariant& value);

private slots:
    // The line edit's editing finished: its text goes to the model and the editor closes.
    void commitAndCloseEditor();

private:
    QPixmap okIcon;
    QPixmap questionIcon;
};

} // namespace workshop
