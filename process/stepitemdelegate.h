#pragma once

#include <QItemDelegate>

// The editors of a step table edited in place: a date editor for the two time columns, a line edit
// offering the column's other texts for every other column.
class StepItemDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit StepItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private slots:
    void commitAndCloseEditor();
};
