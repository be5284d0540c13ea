#pragma once

// Small row helpers the record tests share.

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QtTest>

namespace RowTest {

inline bool exec(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    qWarning("%s: %s", qPrintable(sql.left(80)), qPrintable(q.lastError().text()));
    return false;
}

inline QVariant scalar(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

inline int insert(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql.left(80)), qPrintable(q.lastError().text()));
        return -1;
    }
    return q.lastInsertId().toInt();
}

// Runs the statement with its values bound; a statement the server refuses is printed.
inline QSqlQuery query(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        qWarning("%s: %s", qPrintable(sql.left(80)), qPrintable(q.lastError().text()));
    return q;
}

// Every row the statement yields as "a|b|c", numbers in their shortest form.
inline QStringList rows(const QString& sql, const QVariantList& values = {})
{
    QStringList out;
    QSqlQuery q = query(sql, values);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The whole content of the tables, each in the order of its ids, to compare before and after.
inline QStringList snapshot(const QStringList& tables)
{
    QStringList out;
    for (const QString& table : tables)
        out << table + QLatin1Char(':')
                + rows(QStringLiteral("SELECT * FROM `%1` ORDER BY `id`").arg(table)).join(QLatin1Char(';'));
    return out;
}

}
