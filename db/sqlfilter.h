#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// Conditions as they follow WHERE, for the filter texts that search docks hand to their lists.
// Every typed text enters them as a literal quoted by the default connection's driver; a keyword's
// LIKE wildcards match themselves. Column names come from code, never from input.
class SqlFilter {
public:
    // Any of the columns contains the keyword.
    static QString contains(const QStringList& columns, const QString& keyword);
    // The column equals the value.
    static QString equals(const QString& column, const QString& value);
    // The column holds one of the values; with no values, matchNothing().
    static QString inList(const QString& column, const QStringList& values);
    // A condition no row meets: an empty selection filters to nothing, not to everything.
    static QString matchNothing();
    // The value as a string literal of the default connection's driver.
    static QString literal(const QString& value);
    // The keyword as a LIKE pattern with '!' as its escape character (use with ESCAPE '!').
    static QString likeEscaped(const QString& keyword);
};
