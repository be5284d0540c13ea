#pragma once

#include "moneydelegate.h"

// The editors of a step table edited in place: a date editor for the two time columns, a line edit
// offering the column's other texts for every other column. Money shows as money, and the cells' sizes
// are remembered for fitting the columns.
class StepItemDelegate : public MoneyDelegate {
    Q_OBJECT
public:
    explicit StepItemDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private slots:
    void commitAndCloseEditor();
};
