#pragma once

#include <QList>
#include <QStyledItemDelegate>

class QAbstractItemView;

// Shows the money columns of a list as the money fields do: fixed two decimals, never "1.23457E+06".
// Editing in place keeps the stored number.
class MoneyDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MoneyDelegate(QObject* parent);

    // Gives the view a delegate for these columns of its model.
    static void install(QAbstractItemView* view, const QList<int>& moneyColumns);

    QString displayText(const QVariant& value, const QLocale& locale) const override;
};
