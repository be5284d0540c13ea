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

}
