#pragma once

#include "xsetting.h"

#include <QColor>
#include <QString>
#include <QStringList>

namespace workshop {

// The screen program's per-user settings: organisation korvel, application "quarn_screen".
class MySetting : public XSetting {
public:
    QString applicationName() const override { return QStringLiteral("quarn_screen"); }

    // The day labels of the overdue colours.
    void setStepNames(const QStringList& names) const;
    QStringList stepNames() const;
    // The colour stored under key as its name ("#rrggbb"); white when nothing is stored, invalid when
    // the stored text names no colour.
    void setColor(const QString& key, const QColor& color) const;
    QColor color(const QString& key) const;
};

} // namespace workshop
