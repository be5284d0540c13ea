/*
 * Converts between cutting-list millimetres, metres and bars, and sets the rounding of stored
 * lengths and quantities. Units are compared with their translated text.
 */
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
    // 12000 mm of a profile with 6 m bars gives 2. Testing barLength first also prevents a
    // division by zero.
    if (unit == bar() && profile && barLength > 0)
        return quantity * 0.001 / barLength;
    return quantity;
}

double fromBars(int bars, const QString& unit, double barLength)
{
    // Three bars of 6 m give 18 metres, 18000 millimetres or, in another unit, 3.
    if (unit == metre())
        return bars * barLength;
    if (unit == millimetre())
        return bars * barLength * 1000.0;
    return bars;
}

int lengthDecimals()
{
    return 3;
}

int sumDecimals()
{
    return 6;
}

QString pieceLength()
{
    return QStringLiteral("ROUND(`length_left`, %1)").arg(sumDecimals());
}

double metres(double length)
{
    return std::round(length * 1000.0) / 1000.0;
}

double lengthTolerance()
{
    return 0.0005;
}

int quantityDecimals()
{
    return 4;
}

double quantity(double value)
{
    // The factor is ten to the power of quantityDecimals, so both must change together.
    return std::round(value * 10000.0) / 10000.0;
}
}
