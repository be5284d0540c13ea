#include "htmlfill.h"

#include "moneytext.h"

#include <QLocale>
#include <QRegularExpression>

namespace {
bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
}
}

namespace HtmlFill {

QString fill(const QString& text, const Values& values)
{
    // A placeholder is "$", a word of lower-case letters and digits, and any further words each after one
    // "-"; the scan goes on after the whole of it, whether the values know it or not.
    const QChar* const d = text.constData();
    const qsizetype n = text.size();
    QString out;
    out.reserve(n * 2);
    qsizetype done = 0;
    qsizetype at = 0;
    while ((at = text.indexOf(QLatin1Char('$'), at)) >= 0) {
        qsizetype end = at + 1;
        while (end < n && isWordChar(d[end]))
            ++end;
        if (end == at + 1) {
            ++at;
            continue;
        }
        while (end + 1 < n && d[end] == QLatin1Char('-') && isWordChar(d[end + 1])) {
            end += 2;
            while (end < n && isWordChar(d[end]))
                ++end;
        }
        // The longest name the values know wins: "$pdt-1" inside "$pdt-1-x" is not taken for it.
        qsizetype length = end - at;
        Values::const_iterator found = values.constEnd();
        for (;;) {
            found = values.constFind(text.mid(at, length));
            if (found != values.constEnd())
                break;
            const qsizetype dash = QStringView(d + at, length).lastIndexOf(QLatin1Char('-'));
            if (dash <= 1)
                break;
            length = dash;
        }
        if (found != values.constEnd()) {
            out += QStringView(d + done, at - done);
            out += *found;
            done = at + length;
        }
        at = end;
    }
    out += QStringView(d + done, n - done);
    return out;
}

bool splitAt(const QString& text, const QString& name, QString* head, QString* tail)
{
    // A character no template holds marks the place.
    const QChar mark(0xFDD0);
    if (text.contains(mark))
        return false;
    const QString filled = fill(text, { { name, QString(mark) } });
    const qsizetype at = filled.indexOf(mark);
    if (at < 0 || filled.indexOf(mark, at + 1) >= 0)
        return false;
    *head = filled.left(at);
    *tail = filled.mid(at + 1);
    return true;
}

QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

QString money(double value)
{
    // A balance that comes to nothing but binary noise (1000.3 - 1000.1 - 0.2) is no debt.
    return MoneyText::amount(value);
}

QString plain(double value)
{
    return MoneyText::text(value);
}

QString phoneLines(const QString& telephone)
{
    static const QRegularExpression separators(QStringLiteral("(\\s+)|(\\s*,)"));
    QString out;
    qsizetype done = 0;
    QRegularExpressionMatchIterator it = separators.globalMatch(telephone);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += esc(telephone.mid(done, m.capturedStart() - done)) + QStringLiteral("<br />");
        done = m.capturedEnd();
    }
    return out + esc(telephone.mid(done));
}

QString pageBreak()
{
    return QStringLiteral("<p style=\"page-break-after:always;\" > </p><br />");
}

QString tagPageBreak()
{
    return QStringLiteral("</fieldset><p style=\"page-break-after:always;\" > </p> <fieldset> <br /> ");
}
}
