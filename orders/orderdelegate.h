#pragma once

#include "lineitemdelegate.h"

// Paints the order list: the payment and production columns as bars with their percentage, in
// colours each workstation sets, the other cells' single lines as lines, and a thin border on every cell; edits dates
// in a calendar and other cells in a line edit that completes from the column's values.
class OrderDelegate : public LineItemDelegate {
    Q_OBJECT
public:
    explicit OrderDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The bar of a progress value in a cell rectangle: clamped to 0..1, whole pixels.
    static QRect barRect(const QRect& cell, double value);
    // The percentage written on a bar: the share times 100, never in exponent form.
    static QString barText(double value);

protected:
    QString cellText(const QModelIndex& index, const QStyleOptionViewItem& option) const override;

private slots:
    void commitAndCloseEditor();

private:
    void drawBorder(QPainter* painter, const QStyleOptionViewItem& option) const;
};
