/*
 * Decides whether the text of a style attribute may stand. The text is first decoded into the form
 * a browser would act on, then cut into declarations, and each one's property is looked up in a
 * fixed list and its value held against a narrow pattern. One refused declaration refuses the
 * whole style: nothing is stripped or repaired, and the caller learns only yes or no.
 */
#include "reportstyle.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

// The style as a browser reads it: escapes (\75 for u) decoded, comments gone.
QString cssDecoded(const QString& style)
{
    QString out;
    const qsizetype n = style.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = style.at(i);
        if (c == QLatin1Char('/') && i + 1 < n && style.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = style.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        char32_t code = 0;
        qsizetype j = i + 1;
        // An escape takes at most six hex digits. For "\75rl" the digits 7 and 5 give 0x75, which
        // is u, and the r ends the number, so "url" comes out.
        while (j < n && j < i + 7) {
            const char16_t h = style.at(j).unicode();
            const int digit = h >= '0' && h <= '9' ? h - '0'
                : h >= 'a' && h <= 'f'             ? h - 'a' + 10
                : h >= 'A' && h <= 'F'             ? h - 'A' + 10
                                                   : -1;
            if (digit < 0)
                break;
            code = code * 16 + char32_t(digit);
            ++j;
        }
        if (j > i + 1) {
            // One blank after the digits belongs to the escape.
            if (j < n && style.at(j).isSpace())
                ++j;
            out += code == 0 || code > 0x10FFFF ? QString(QChar(0xFFFD)) : QString::fromUcs4(&code, 1);
            i = j - 1;
        } else if (j < n) {
            out += style.at(j);
            i = j;
        }
    }
    return out;
}

// The lookup is exact and the list is in lower case, so the caller must trim and lower the name
// first.
bool allowedProperty(const QString& name)
{
    static const QSet<QString> names { "color", "background-color", "background", "font", "font-family", "font-size",
        "font-weight", "font-style", "font-variant", "text-align", "text-decoration", "text-indent", "text-transform",
        "vertical-align", "line-height", "letter-spacing", "word-spacing", "white-space", "width", "height",
        "min-width", "max-width", "min-height", "max-height", "margin", "margin-top", "margin-right", "margin-bottom",
        "margin-left", "padding", "padding-top", "padding-right", "padding-bottom", "padding-left", "border",
        "border-top", "border-right", "border-bottom", "border-left", "border-width", "border-style", "border-color",
        "border-top-width", "border-right-width", "border-bottom-width", "border-left-width", "border-top-style",
        "border-right-style", "border-bottom-style", "border-left-style", "border-top-color", "border-right-color",
        "border-bottom-color", "border-left-color", "border-collapse", "border-spacing", "page-break-before",
        "page-break-after", "page-break-inside", "float", "clear", "display", "visibility", "table-layout",
        "empty-cells", "caption-side", "list-style-type", "direction" };
    return names.contains(name);
}

// Words, numbers with their units, colours by name or #, quoted font names, and the colour functions with numbers.
bool allowedValue(const QString& value)
{
    static const QRegularExpression colour(
        QStringLiteral("\\b(rgb|rgba|hsl|hsla)\\(\\s*[-+0-9.,%\\s/]*\\)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plain(QStringLiteral("^[\\p{L}\\p{N}\\s#.,%+\\-_/\"'!]*$"));
    QString rest = value;
    // Colour functions are blanked out before the test. The plain pattern has no parentheses or
    // colon, so any function still there fails: "1px rgb(1,2,3)" passes, "url(a)" does not.
    rest.replace(colour, QStringLiteral(" "));
    return plain.match(rest).hasMatch();
}
}

bool ReportStyle::allowed(const QString& style)
{
    const QString decoded = cssDecoded(style);
    // Anything that is no declaration (an @rule, a block, a quote left open to swallow a semicolon) goes.
    if (decoded.contains(QLatin1Char('@')) || decoded.contains(QLatin1Char('{')) || decoded.contains(QLatin1Char('}'))
        || decoded.count(QLatin1Char('"')) % 2 != 0 || decoded.count(QLatin1Char('\'')) % 2 != 0)
        return false;
    // The split ignores quotes: "font-family:'a;b'" leaves the piece "b'", which has no colon and
    // so refuses the style.
    for (const QString& declaration : decoded.split(QLatin1Char(';'))) {
        // Empty pieces are skipped, so a closing semicolon or an empty style is allowed.
        if (declaration.trimmed().isEmpty())
            continue;
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return false;
        if (!allowedProperty(declaration.left(colon).trimmed().toLower()) || !allowedValue(declaration.mid(colon + 1)))
            return false;
    }
    return true;
}
