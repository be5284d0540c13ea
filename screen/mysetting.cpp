/*
 * Stores the screen program's step names as a list and its colours as text in the per-user
 * settings.
 */
#include "mysetting.h"

namespace workshop {

void MySetting::setStepNames(const QStringList& names) const
{
    setValue(QStringLiteral("step_names"), QVariant(names));
}

QStringList MySetting::stepNames() const
{
    return value(QStringLiteral("step_names")).toStringList();
}

void MySetting::setColor(const QString& key, const QColor& color) const
{
    // name() leaves out the alpha channel, so a half-transparent colour reads back opaque.
    setValue(key, color.name());
}

QColor MySetting::color(const QString& key) const
{
    const QVariant stored = value(key);
    if (!stored.isValid())
        return QColor(Qt::white);
    return QColor::fromString(stored.toString());
}

} // namespace workshop
