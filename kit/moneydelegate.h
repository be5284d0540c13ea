#pragma once

#include "fitdelegate.h"

class QAbstractItemView;

// Shows the money columns of a list as money: at the money precision with its fixed decimals, never
// "1.23457E+06". A money column is one whose field has a name the tables give amounts of money; the
// other columns show as the plain delegate shows them. Editing in place keeps the stored number.
class MoneyDelegate : public FitDelegate {
    Q_OBJECT
public:
    explicit MoneyDelegate(QObject* parent);

    // Makes a money delegate the view's delegate. Its model may change later: the columns are told by
    // the model each cell comes from.
    static void install(QAbstractItemView* view);
    // Whether the cell is in a money column of its (table or query) model.
    static bool isMoney(const QModelIndex& index);
    // The text a money cell shows; a cell holding no number shows as it is, an empty one empty.
    static QString text(const QVariant& value);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
