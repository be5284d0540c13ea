/*
 * Reads and replaces the privilege rows of one role. A replacement checks the name lengths first,
 * then deletes the old rows and inserts the new ones inside one transaction.
 */
#include "privilegestore.h"

#include "recordsql.h"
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
    // A failed read gives the same empty list as a role without privileges.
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
    // The returns below that come before commit() leave the old set in place.
    TransactionGuard guard;
    if (!guard.isActive()
        || !RecordSql::exec(QStringLiteral("DELETE FROM `privilege` WHERE `role_id` = ?"), { roleId }))
        return false;
    for (const QString& name : names)
        if (!RecordSql::exec(
                QStringLiteral("INSERT INTO `privilege` (`role_id`, `name`) VALUES (?, ?)"), { roleId, name }))
            return false;
    return guard.commit();
}
