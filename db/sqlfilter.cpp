/*
 * Builds SQL condition texts in which values stand as literals quoted by the default connection's
 * driver, so that connection must exist before a value is quoted.
 */
#include "sqlfilter.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>

QString SqlFilter::literal(const QString& value)
{
    QSqlField field(QString(), QMetaType(QMetaType::QString));
    field.setValue(value);
    return QSqlDatabase::database().driver()->formatValue(field);
}

QString SqlFilter::likeEscaped(const QString& keyword)
{
    // '!' rather than the backslash, whose meaning in literals depends on the server's SQL mode.
    QString pattern = keyword;
    // The escape character goes first: doubled later, it would also double the marks put before %
    // and _. So 5%! becomes 5%!!, then 5!%!!.
    pattern.replace(QLatin1Char('!'), QLatin1String("!!"));
    pattern.replace(QLatin1Char('%'), QLatin1String("!%"));
    pattern.replace(QLatin1Char('_'), QLatin1String("!_"));
    return pattern;
}

QString SqlFilter::contains(const QStringList& columns, const QString& keyword)
{
    const QString like = QStringLiteral(" LIKE %1 ESCAPE '!'")
                             .arg(literal(QLatin1Char('%') + likeEscaped(keyword) + QLatin1Char('%')));
    QStringList parts;
    for (const QString& column : columns)
        parts << column + like;
    return parts.join(QLatin1String(" OR "));
}

QString SqlFilter::equals(const QString& column, const QString& value)
{
    // One arg() call fills both places, so a %1 or %2 inside the value is not taken for a
    // placeholder.
    return QStringLiteral("`%1` = %2").arg(column, literal(value));
}

QString SqlFilter::inList(const QString& column, const QStringList& values)
{
    // MariaDB rejects an empty IN () as a syntax error.
    if (values.isEmpty())
        return matchNothing();
    QStringList literals;
    for (const QString& v : values)
        literals << literal(v);
    return QStringLiteral("`%1` IN (%2)").arg(column, literals.join(QLatin1String(", ")));
}

QString SqlFilter::matchNothing()
{
    return QStringLiteral("1 = 0");
}
