/*
 * Turns typed size text into millimetres and back. length() and widthHeight() both parse what
 * plain() returns, so every multiplication sign reaches them as '*'.
 */
#include "sizetext.h"

#include "globalparam.h"
#include "moneytext.h"
#include "numbertext.h"

#include <QStringList>

namespace SizeText {

QString plain(const QString& typed)
{
    QString out = NumberText::plain(typed);
    for (QChar& c : out)
        if (c == QChar(0x00D7) || c == QLatin1Char('x') || c == QLatin1Char('X'))
            c = QLatin1Char('*');
    return out;
}

bool length(const QString& typed, double* millimetres)
{
    static const QStringList units = NumberText::unitsOf(QStringLiteral("(mm)"));
    double value = 0;
    // Zero and negatives are refused here, and millimetres stays untouched on failure.
    if (!NumberText::read(plain(typed), &value, units) || value <= 0)
        return false;
    if (millimetres)
        *millimetres = value;
    return true;
}

bool widthHeight(const QString& typed, double* width, double* height)
{
    const QStringList parts = plain(typed).split(QLatin1Char('*'));
    // "1250x800" gives two parts; "1250*800*5" gives three and is refused. When only the second
    // part fails, width is already written.
    return parts.size() == 2 && length(parts.at(0), width) && length(parts.at(1), height);
}

double paneArea(double width, double height)
{
    return roundByPrecision(width * height * 0.001 * 0.001, AreaPrecision);
}

QString lengthText(double millimetres)
{
    return MoneyText::text(millimetres);
}
}
