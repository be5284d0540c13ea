#pragma once

#include <QString>

#include <functional>

// The body of a single-quoted literal in a language that reads backslash escapes: the formula scripts and the
// server's SQL both read a backslash, the quote, a line feed and a carriage return escaped alike. Whatever else a
// language wants escaped, special writes for a character; an empty answer keeps the character as it is.
QString quotedLiteralBody(const QString& text, const std::function<QString(QChar)>& special = {});
