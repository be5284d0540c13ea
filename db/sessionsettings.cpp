/*
 * Builds one SET SESSION statement from the header's constants and the SQL mode and runs it on the
 * given connection; a refusal is logged and returned as false, and the connection is not closed
 * here.
 */
#include "sessionsettings.h"

#include <QSqlError>
#include <QSqlQuery>

QString SessionSettings::sqlMode()
{
    return QStringLiteral("STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION");
}

bool SessionSettings::apply(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    // All from code, never from input: one round trip.
    if (q.exec(QStringLiteral("SET SESSION sql_mode = '%1', SESSION innodb_lock_wait_timeout = %2, SESSION "
                              "group_concat_max_len = %3")
                   .arg(sqlMode(), QString::number(kLockWaitSeconds), QString::number(kListBytes))))
        return true;
    qWarning("session settings not applied: %s", qPrintable(q.lastError().text()));
    return false;
}
