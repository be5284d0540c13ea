#include "htmlfill.h"

#include <QLocale>
#include <QRegularExpression>

namespace HtmlFill {

QString fill(const QString& text, const Values& values)
{
    static const QRegularExpression token(QStringLiteral("\\$[a-z0-9]+(?:-[a-z0-9]+)*"));
    QString out;
    out.reserve(text.size() * 2);
    qsizetype done = 0;
    QRegularExpressionMatchIterator it = token.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() < done)
            continue;
        // The longest name the values know wins: "$pdt-1" inside "$pdt-1-x" is not taken for it.
        QString name = m.captured();
        while (!values.contains(name)) {
            const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
            if (dash <= 1) {
                name.clear();
                break;
            }
            name.truncate(dash);
        }
        if (name.isEmpty())
            continue;
        out += QStringView(text).mid(done, m.capturedStart() - done);
        out += values.value(name);
        done = m.capturedStart() + name.size();
    }
    out += QStringView(text).mid(done);
    return out;
}

QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

QString money(double value)
{
    // A balance that comes to nothing but binary noise (1000.3 - 1000.1 - 0.2) is no debt.
    const QString text = QString::number(value, 'f', 2);
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

QString plain(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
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
