#pragma once

#include <QString>
#include <QStringList>

// Conditions on table `customer` as they follow WHERE, for the list's filter. Every typed text
// enters them as a literal quoted by the database driver; a keyword's LIKE wildcards match
// themselves.
class CustomerFilterText {
public:
    // Any of the columns contains the keyword.
    static QString contains(const QStringList& columns, const QString& keyword);
    // The column equals the value.
    static QString equals(const QString& column, const QString& value);
    // The value as a string literal of the default connection's driver.
    static QString literal(const QString& value);
};
