#include "privilegestore.h"

#include "transactionguard.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QStringList privilegesOfRole(int roleId)
{
    QStringList out;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT `name` FROM `privilege` WHERE `role_id` = ? ORDER BY `id`"));
    q.addBindValue(roleId);
    if (!q.exec())
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool setPrivilegesOfRole(int roleId, const QStringList& names)
{
    // A server that is not strict would cut a long name short; it would then never match.
    for (const QString& name : names) {
        if (name.size() > MaxPrivilegeNameLength)
            return false;
    }
    TransactionGuard guard;
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM `privilege` WHERE `role_id` = ?"));
    q.addBindValue(roleId);
    if (!q.exec()) {
        qWarning("cannot clear privileges of role %d: %s", roleId, qPrintable(q.lastError().text()));
        return false;
    }
    q.prepare(QStringLiteral("INSERT INTO `privilege` (`role_id`, `name`) VALUES (?, ?)"));
    for (const QString& name : names) {
        q.addBindValue(roleId);
        q.addBindValue(name);
        if (!q.exec()) {
            qWarning("cannot grant privilege %s: %s", qPrintable(name), qPrintable(q.lastError().text()));
            return false;
        }
    }
    return guard.commit();
}
