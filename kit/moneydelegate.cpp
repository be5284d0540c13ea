#include "moneydelegate.h"

#include "money.h"

#include <QAbstractItemView>

MoneyDelegate::MoneyDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void MoneyDelegate::install(QAbstractItemView* view, const QList<int>& moneyColumns)
{
    auto* delegate = new MoneyDelegate(view);
    for (int column : moneyColumns)
        view->setItemDelegateForColumn(column, delegate);
}

QString MoneyDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    if (value.isNull())
        return QString();
    bool ok = false;
    const double amount = value.toDouble(&ok);
    return ok ? Money::text(amount) : QStyledItemDelegate::displayText(value, locale);
}
