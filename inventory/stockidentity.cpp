#include "stockidentity.h"

namespace StockIdentity {

QString condition()
{
    return QStringLiteral("`name` = ? AND `spec` = ? AND `color` = ?");
}

QVariantList values(const QString& name, const QString& spec, const QString& color)
{
    // A null text would be bound as NULL, which equals nothing.
    return { text(name), text(spec), text(color) };
}

QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

}
