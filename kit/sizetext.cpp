#include "sizetext.h"

#include "globalparam.h"
#include "moneytext.h"
#include "numberfield.h"

#include <QStringList>

#include <cmath>

namespace SizeText {

QString plain(const QString& typed)
{
    QString out = typed;
    for (QChar& c : out) {
        char16_t u = c.unicode();
        // The full-width forms of the ASCII characters sit at a fixed distance from them; a full-width x is an x.
        if (u >= 0xFF01 && u <= 0xFF5E)
            u = char16_t(u - 0xFEE0);
        if (u == 0x3000)
            c = QLatin1Char(' ');
        else if (u == 0x00D7 || u == u'x' || u == u'X')
            c = QLatin1Char('*');
        else
            c = QChar(u);
    }
    return out;
}

bool length(const QString& typed, double* millimetres)
{
    QString text = plain(typed).trimmed();
    for (const QString& unit : { QStringLiteral("毫米"), QStringLiteral("mm") })
        if (text.endsWith(unit, Qt::CaseInsensitive)) {
            text.chop(unit.size());
            text = text.trimmed();
            break;
        }
    bool ok = false;
    const double value = text.isEmpty() ? 0 : NumberField::readDouble(text, &ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return false;
    if (millimetres)
        *millimetres = value;
    return true;
}

bool widthHeight(const QString& typed, double* width, double* height)
{
    const QStringList parts = plain(typed).split(QLatin1Char('*'));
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
