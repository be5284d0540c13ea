#include "period.h"

QDate Period::startBefore(const QDate& to, const QString& monthCount)
{
    bool ok = false;
    const int months = monthCount.toInt(&ok, 10);
    return to.addMonths(ok ? -months : 0);
}
