#include "moneydelegate.h"

#include "numberfield.h"

#include <QAbstractItemModel>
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
    return model && names.contains(model->record().fieldName(index.column()));
}

QString MoneyDelegate::text(const QVariant& value)
{
    if (value.isNull())
        return QString();
    bool ok = false;
    const double amount = value.toDouble(&ok);
    return ok ? NumberField::money(amount) : value.toString();
}

bool MoneyDelegate::moneyColumn(const QModelIndex& index) const
{
    const QAbstractItemModel* model = index.model();
    if (!model)
        return false;
    if (model != columnsModel) {
        auto* self = const_cast<MoneyDelegate*>(this);
        if (columnsModel)
            disconnect(columnsModel, nullptr, self, nullptr);
        moneyColumns.clear();
        columnsModel = model;
        // Every change that can give a column another field.
        const auto forget = [self] { self->moneyColumns.clear(); };
        connect(model, &QAbstractItemModel::modelReset, self, forget);
        connect(model, &QAbstractItemModel::layoutChanged, self, forget);
        connect(model, &QAbstractItemModel::headerDataChanged, self, forget);
        connect(model, &QAbstractItemModel::columnsInserted, self, forget);
        connect(model, &QAbstractItemModel::columnsRemoved, self, forget);
        connect(model, &QAbstractItemModel::columnsMoved, self, forget);
    }
    const int column = index.column();
    if (column >= moneyColumns.size())
        moneyColumns.resize(column + 1, -1);
    signed char& money = moneyColumns[column];
    if (money < 0)
        money = isMoney(index) ? 1 : 0;
    return money == 1;
}

void MoneyDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    FitDelegate::initStyleOption(option, index);
    if (moneyColumn(index))
        option->text = text(index.data(Qt::DisplayRole));
}
