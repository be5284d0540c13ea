/*
 * Steps back by calendar months: one month before 31 March is the last day of February.
 */
#include "period.h"

QDate Period::startBefore(const QDate& to, int months)
{
    return to.addMonths(-months);
}
