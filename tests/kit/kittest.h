#pragma once

// Small helpers the kit tests share.

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtTest>

namespace KitTest {

// Runs one statement on the default connection; a failure is logged with the statement.
inline bool exec(const QString& sql)
{
    QSqlQuery q;
    if (!q.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Adds one row to the parameter table.
inline void storeParameter(const QString& name, const QVariant& value)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO parameter (pname, pvalue) VALUES (?, ?)"));
    q.addBindValue(name);
    q.addBindValue(value);
    QVERIFY(q.exec());
}

} // namespace KitTest
