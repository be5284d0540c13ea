#include "fitdelegate.h"

#include "numberfield.h"

#include <QAbstractItemView>

FitDelegate::FitDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void FitDelegate::install(QAbstractItemView* view)
{
    view->setItemDelegate(new FitDelegate(view));
}

QString FitDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return NumberField::significant(value.toDouble());
    return QStyledItemDelegate::displayText(value, locale);
}
