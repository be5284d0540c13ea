#include "stockunits.h"

#include "globalparam.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace StockUnits {

QString metre()
{
    return QCoreApplication::translate("StockUnits", "米");
}

QString millimetre()
{
    return QCoreApplication::translate("StockUnits", "毫米");
}

QString bar()
{
    return QCoreApplication::translate("StockUnits", "支");
}

double fromCutList(double quantity, const QString& unit, bool profile, double barLength)
{
    if (unit == metre())
        return quantity * 0.001;
    if (unit == bar() && profile && barLength > 0)
        return quantity * 0.001 / barLength;
    return quantity;
}

double fromBars(int bars, const QString& unit, double barLength)
{
    if (unit == metre())
        return bars * barLength;
    if (unit == millimetre())
        return bars * barLength * 1000.0;
    return bars;
}

int lengthDecimals()
{
    // As the shared rounding counts them: 0 whole, 1 (or less) one decimal, else that many.
    const int p = g_length_precision;
    if (p == 0)
        return 0;
    return p >= 2 ? p : 1;
}

double lengthTolerance()
{
    // Never finer than the six significant digits a plan writes a length with.
    return std::max(0.5 * std::pow(10.0, -lengthDecimals()), 5e-5);
}
}
