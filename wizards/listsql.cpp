/*
 * Builds SQL text for one table at a time and runs it on the default connection. Each public
 * function makes its own query object and passes it to run(), which prepares the text, binds the
 * values and executes. A failure is logged as a warning and comes back as false or an empty list.
 * Values are bound by position, so their order has to match the order of the columns.
 */
#include "listsql.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ListSql {

namespace {
    // After a true result q is still open, so the caller can fetch rows or the new id from it.
    bool run(QSqlQuery& q, const QString& sql, const QVariantList& values)
    {
        if (!q.prepare(sql)) {
            qWarning("prepare failed: %s", qPrintable(q.lastError().text()));
            return false;
        }
        // A text never set is stored as an empty text, as the user would have left it.
        for (const QVariant& v : values)
            q.addBindValue(
                v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QStringLiteral("")) : v);
        if (!q.exec()) {
            qWarning("statement failed: %s", qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    }

    QString quotedList(const QStringList& columns)
    {
        QStringList quoted;
        for (const QString& c : columns)
            quoted << QLatin1Char('`') + c + QLatin1Char('`');
        return quoted.join(QStringLiteral(", "));
    }
}

bool load(const QString& table, const QStringList& columns, int id, QStringList* values)
{
    QSqlQuery q;
    if (!run(q, QStringLiteral("SELECT %1 FROM `%2` WHERE `id` = ?").arg(quotedList(columns), table), { id })
        || !q.next())
        return false;
    values->clear();
    // Result column i belongs to columns[i], because the SELECT names them in that order.
    for (int i = 0; i < columns.size(); ++i)
        values->append(q.value(i).toString());
    return true;
}

bool save(const QString& table, const QStringList& columns, const QVariantList& values, int* id)
{
    QSqlQuery q;
    // Once the insert has set *id, a second save of the same record takes the UPDATE path below.
    if (*id < 0) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        if (!run(q,
                QStringLiteral("INSERT INTO `%1` (%2) VALUES (%3)")
                    .arg(table, quotedList(columns), marks.join(QStringLiteral(", "))),
                values))
            return false;
        *id = q.lastInsertId().toInt();
        return true;
    }
    QStringList sets;
    for (const QString& c : columns)
        sets << QLatin1Char('`') + c + QStringLiteral("` = ?");
    QVariantList bound = values;
    // The id comes last because its mark is the last one: two columns give the marks value 1,
    // value 2, id.
    bound << *id;
    return run(
        q, QStringLiteral("UPDATE `%1` SET %2 WHERE `id` = ?").arg(table, sets.join(QStringLiteral(", "))), bound);
}

bool remove(const QString& table, int id)
{
    QSqlQuery q;
    return run(q, QStringLiteral("DELETE FROM `%1` WHERE `id` = ?").arg(table), { id });
}

QStringList column(const QString& sql, const QVariantList& values)
{
    QStringList out;
    QSqlQuery q;
    if (!run(q, sql, values))
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

}
