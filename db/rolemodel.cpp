/*
 * Reads and writes rows of table `role` along with the privilege names that belong to a role. One
 * constructor sets the object up as a table model with translated column headers; the other two
 * make it a single record, found by id or by name, whose fields save() and remove() work on.
 * Privilege names are fetched when first asked for and written by save() in the same transaction
 * as the row.
 */
#include "rolemodel.h"

#include "privilegestore.h"
#include "recordsql.h"
#include "transactionguard.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

RoleModel::RoleModel(QObject* parent)
    : QSqlTableModel(parent)
{
    // Comes before the headers: record() knows the table's columns only once the table is set, and
    // indexOf() would give -1 for both.
    setTable(QStringLiteral("role"));
    setHeaderData(record().indexOf(QStringLiteral("role")), Qt::Horizontal, tr("角色"));
    setHeaderData(record().indexOf(QStringLiteral("note")), Qt::Horizontal, tr("备注"));
}

RoleModel::RoleModel(int roleId)
    : QSqlTableModel(nullptr)
{
    if (roleId >= 0)
        load(roleId);
}

RoleModel::RoleModel(const QString& name)
    : QSqlTableModel(nullptr)
    , role(name)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT `id`, `note` FROM `role` WHERE `role` = ? ORDER BY `id` LIMIT 1"));
    q.addBindValue(name);
    if (q.exec() && q.next()) {
        id = q.value(0).toInt();
        note = q.value(1).toString();
    }
}

RoleModel::~RoleModel() = default;

void RoleModel::load(int roleId)
{
    // Set before the query, so the id stands even when no row is found; role and note then stay as
    // they were.
    id = roleId;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT `role`, `note` FROM `role` WHERE `id` = ?"));
    q.addBindValue(roleId);
    if (q.exec() && q.next()) {
        role = q.value(0).toString();
        note = q.value(1).toString();
    }
}

bool RoleModel::save()
{
    // The role and its privilege set are stored as one: a refused commit (a restore running) leaves neither.
    TransactionGuard guard;
    // Works on a copy of the id, so the member changes only after the commit and a failed save
    // leaves it as it was.
    int stored = id;
    if (!guard.isActive()
        || RecordSql::writeColumns(
               QStringLiteral("role"), { QStringLiteral("role"), QStringLiteral("note") }, { role, note }, &stored)
            != RecordSql::Done
        || !setPrivilegesOfRole(stored, m_privileges) || !guard.commit())
        return false;
    id = stored;
    return true;
}

bool RoleModel::remove()
{
    return remove(id);
}

bool RoleModel::remove(int roleId)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `role` WHERE `id` = ?"), { roleId });
}

QStringList RoleModel::privileges()
{
    // An empty list counts as not read yet, so a role without privileges is queried again on each
    // call.
    if (m_privileges.isEmpty())
        m_privileges = privilegesOfRole(id);
    return m_privileges;
}

void RoleModel::setPrivileges(const QStringList& names)
{
    m_privileges = names;
}

// Gives -1 both when no role has the name and when the query fails; among duplicates the lowest id
// wins.
int RoleModel::idByName(const QString& name)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT `id` FROM `role` WHERE `role` = ? ORDER BY `id` LIMIT 1"));
    q.addBindValue(name);
    if (q.exec() && q.next())
        return q.value(0).toInt();
    return -1;
}

QStringList RoleModel::names()
{
    return roleNames();
}

QStringList RoleModel::roleNames(AllRoles)
{
    QStringList out;
    QSqlQuery q;
    if (!q.exec(QStringLiteral("SELECT `role` FROM `role` ORDER BY `id`")))
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}
