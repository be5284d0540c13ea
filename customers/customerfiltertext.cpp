/*
 * Builds SQL conditions from typed text: contains() escapes the LIKE wildcards, and both
 * conditions pass their text through literal(), where the default connection's driver quotes it.
 */
#include "customerfiltertext.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>

QString CustomerFilterText::literal(const QString& value)
{
    QSqlField field(QString(), QMetaType(QMetaType::QString));
    field.setValue(value);
    return QSqlDatabase::database().driver()->formatValue(field);
}

QString CustomerFilterText::contains(const QStringList& columns, const QString& keyword)
{
    // '!' rather than the backslash, whose meaning in literals depends on the server's SQL mode.
    QString pattern = keyword;
    // The escape character is doubled first; done last, it would also double the marks put before
    // % and _. The keyword 5%! becomes 5!%!!.
    pattern.replace(QLatin1Char('!'), QLatin1String("!!"));
    pattern.replace(QLatin1Char('%'), QLatin1String("!%"));
    pattern.replace(QLatin1Char('_'), QLatin1String("!_"));
    const QString like
        = QStringLiteral(" LIKE %1 ESCAPE '!'").arg(literal(QLatin1Char('%') + pattern + QLatin1Char('%')));
    QStringList parts;
    for (const QString& column : columns)
        parts << column + like;
    return parts.join(QLatin1String(" OR "));
}

QString CustomerFilterText::equals(const QString& column, const QString& value)
{
    return QStringLiteral("`%1` = %2").arg(column, literal(value));
}
