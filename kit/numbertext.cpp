#include "numbertext.h"

#include <QRegularExpression>

#include <cmath>

namespace NumberText {

QString plain(const QString& typed)
{
    QString out = typed;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // The full-width forms of the ASCII characters sit at a fixed distance from them.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QLatin1Char(' ');
        // The point of Chinese punctuation, as the point key gives it, and the minus sign.
        else if (u == 0x3002)
            c = QLatin1Char('.');
        else if (u == 0x2212)
            c = QLatin1Char('-');
    }
    return out;
}

QStringList unitsOf(const QString& fieldName)
{
    // The spellings of one unit; the first of a group is matched against the name's bracket too.
    static const QList<QStringList> spellings {
        { QStringLiteral("元") },
        { QStringLiteral("米"), QStringLiteral("m") },
        { QStringLiteral("mm"), QStringLiteral("毫米") },
        { QStringLiteral("kg"), QStringLiteral("公斤"), QStringLiteral("千克") },
        { QStringLiteral("㎡"), QStringLiteral("m²"), QStringLiteral("m2"), QStringLiteral("平方米"),
            QStringLiteral("平方") },
    };
    static const QRegularExpression bracket(QStringLiteral("[(（]([^()（）]+)[)）]"));
    QStringList named;
    auto brackets = bracket.globalMatch(plain(fieldName));
    while (brackets.hasNext()) {
        const QString unit = brackets.next().captured(1).trimmed();
        // "(*)" marks a field that must be filled, "(&S)" a button's key.
        if (unit.isEmpty() || unit == QLatin1String("*") || unit.startsWith(QLatin1Char('&')))
            continue;
        named << unit;
    }
    if (fieldName.contains(QStringLiteral("面积")))
        named << QStringLiteral("㎡");
    QStringList units;
    for (const QString& unit : std::as_const(named)) {
        units << unit;
        for (const QStringList& same : spellings)
            if (same.contains(unit, Qt::CaseInsensitive))
                units << same;
    }
    units.removeDuplicates();
    // The longest first, so that "平方米" is taken whole before "米".
    std::sort(units.begin(), units.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return units;
}

bool read(const QString& typed, double* value, const QStringList& units, QString* number)
{
    QString text = plain(typed).trimmed();
    for (const QString& unit : units) {
        const QString form = plain(unit);
        if (text.size() > form.size() && text.endsWith(form, Qt::CaseInsensitive)) {
            text.chop(form.size());
            text = text.trimmed();
            break;
        }
    }
    // Digits with a point; a comma only between groups of three digits of the whole part.
    static const QRegularExpression shape(QStringLiteral("^([+-]?)(\\d{1,3}(?:,\\d{3})+|\\d*)(\\.\\d*)?$"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return false;
    QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    // A point alone is no number.
    if (whole.isEmpty() && fraction.size() < 2)
        return false;
    whole.remove(QLatin1Char(','));
    const QString digits = match.captured(1) + whole + fraction;
    bool ok = false;
    const double read = digits.toDouble(&ok);
    if (!ok || !std::isfinite(read))
        return false;
    if (value)
        *value = read;
    if (number)
        *number = digits;
    return true;
}
}
