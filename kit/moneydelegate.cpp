/*
 * Swaps in formatted text while a cell's style option is filled, so the model keeps its number.
 * The base class fills the option first, then a cell whose field name is on a fixed list has its
 * text replaced.
 */
#include "moneydelegate.h"

#include "moneytext.h"

#include <QAbstractItemView>
#include <QSqlQueryModel>
#include <QSqlRecord>

MoneyDelegate::MoneyDelegate(QObject* parent)
    : FitDelegate(parent)
{
}

void MoneyDelegate::install(QAbstractItemView* view)
{
    view->setItemDelegate(new MoneyDelegate(view));
}

bool MoneyDelegate::isMoney(const QModelIndex& index)
{
    // Every amount of money in the tables is held in a field of one of these names.
    static const QStringList names
        = { QStringLiteral("price"), QStringLiteral("money"), QStringLiteral("cost"), QStringLiteral("price_in"),
              QStringLiteral("price_out"), QStringLiteral("money_sum"), QStringLiteral("money_get"),
              QStringLiteral("money_cut"), QStringLiteral("pay_money"), QStringLiteral("money_left") };
    const auto* model = qobject_cast<const QSqlQueryModel*>(index.model());
    // Indexes of a proxy model fail the cast, so their cells are not treated as money.
    return model && names.contains(model->record().fieldName(index.column()));
}

QString MoneyDelegate::text(const QVariant& value)
{
    if (value.isNull())
        return QString();
    bool ok = false;
    const double amount = value.toDouble(&ok);
    return ok ? MoneyText::money(amount) : value.toString();
}

void MoneyDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    FitDelegate::initStyleOption(option, index);
    if (isMoney(index))
        option->text = text(index.data(Qt::DisplayRole));
}
