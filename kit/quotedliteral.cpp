/*
 * Escapes text one character at a time in a single pass, so an added backslash is not escaped
 * again: it's becomes it\'s.
 */
#include "quotedliteral.h"

QString quotedLiteralBody(const QString& text, const std::function<QString(QChar)>& special)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            continue;
        case '\'':
            out += QLatin1String("\\'");
            continue;
        case '\n':
            out += QLatin1String("\\n");
            continue;
        case '\r':
            out += QLatin1String("\\r");
            continue;
        default:
            break;
        }
        // Only characters outside the four above get here, so special cannot change their escapes;
        // without special, each is kept.
        const QString escaped = special ? special(c) : QString();
        if (escaped.isEmpty())
            out += c;
        else
            out += escaped;
    }
    return out;
}
