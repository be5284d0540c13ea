/*
 * Works on table `user` in two ways: as a list model with captioned columns, and as one account
 * loaded by row id or by name. login() runs loadByName() and then checkPassword(), and empties the
 * record again when the password does not match. Privileges come from the account's role and are
 * read when hasPrivilege() finds the list empty. currentUser() hands out one record shared by the
 * whole process, so a login through it decides what later privilege checks see.
 */
#include "usermodel.h"

#include "passwordhash.h"
#include "recordsql.h"
#include "rolemodel.h"
#include "shippedschema.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

UserModel::UserModel(QObject* parent)
    : QSqlTableModel(parent)
{
    setTable(QStringLiteral("user"));
    // Sections are column positions in the table, so a column added before them shifts the
    // captions. The table has to be set first, since the model refuses a header for a column it
    // does not have yet.
    setHeaderData(1, Qt::Horizontal, tr("用户名"));
    setHeaderData(4, Qt::Horizontal, tr("角色"));
}

UserModel::UserModel(int rowId)
    : QSqlTableModel(nullptr)
    , id(rowId)
{
    // A negative id sends no statement, which is how currentUser() gets its empty record.
    if (rowId < 0)
        return;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT `username`, `password`, `pri`, `role` FROM `user` WHERE `id` = ?"));
    q.addBindValue(rowId);
    if (q.exec() && q.next()) {
        username = q.value(0).toString();
        password = q.value(1).toString();
        pri = q.value(2).toInt();
        role = q.value(3).toString();
    }
}

UserModel::UserModel(const QString& name)
    : QSqlTableModel(nullptr)
{
    loadByName(name);
}

UserModel::~UserModel() = default;

void UserModel::clearAccount()
{
    username.clear();
    password.clear();
    pri = -1;
    role.clear();
    id = -1;
    privileges.clear();
}

void UserModel::loadByName(const QString& name)
{
    // Clearing comes before the lookup, so a failed statement or an unknown name leaves id at -1,
    // which checkPassword() refuses. Only the name asked for stays in the record.
    clearAccount();
    username = name;
    QSqlQuery q;
    // Names may repeat; the oldest account of a name is the one that logs in. The column's collation
    // ignores case and trailing blanks, so the byte comparison makes the name match exactly or not at all.
    q.prepare(QStringLiteral("SELECT `id`, `password`, `pri`, `role` FROM `user` WHERE `username` = ? "
                             "AND CAST(`username` AS BINARY) = CAST(? AS BINARY) ORDER BY `id` LIMIT 1"));
    q.addBindValue(name);
    q.addBindValue(name);
    if (!q.exec()) {
        qWarning("account lookup failed: %s", qPrintable(q.lastError().text()));
        return;
    }
    if (q.next()) {
        id = q.value(0).toInt();
        password = q.value(1).toString();
        pri = q.value(2).toInt();
        role = q.value(3).toString();
    }
}

bool UserModel::checkPassword(const QString& typed)
{
    if (id < 0)
        return false;
    if (PasswordHash::isHash(password))
        return PasswordHash::verify(password, typed);
    if (password != typed)
        return false;
    const QString hashed = PasswordHash::hash(typed);
    // An empty hash is not written, so the stored password stays usable. A failed UPDATE does not
    // turn the user away either: the member keeps the old text, and the next matching check tries
    // again.
    if (!hashed.isEmpty()) {
        if (RecordSql::exec(QStringLiteral("UPDATE `user` SET `password` = ? WHERE `id` = ?"), { hashed, id }))
            password = hashed;
        else
            qWarning("cannot hash an older password: %s", qPrintable(RecordSql::lastError()));
    }
    return true;
}

void UserModel::setPlainPassword(const QString& plain)
{
    password = PasswordHash::hash(plain);
}

bool UserModel::save()
{
    // The write works on a copy of the id, so the record's own id changes only when the result is
    // Done. All four columns are written together, so load an account before changing a single
    // field of it.
    int stored = id;
    if (RecordSql::writeColumns(QStringLiteral("user"),
            { QStringLiteral("username"), QStringLiteral("password"), QStringLiteral("pri"), QStringLiteral("role") },
            { username, password, pri, role }, &stored)
        != RecordSql::Done)
        return false;
    id = stored;
    return true;
}

bool UserModel::remove()
{
    return remove(id);
}

bool UserModel::remove(int rowId)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `user` WHERE `id` = ?"), { rowId });
}

QString UserModel::superUserName()
{
    return ShippedSchema::superUserName();
}

bool UserModel::isSuperUser() const
{
    return username == superUserName();
}

void UserModel::loadPrivileges()
{
    // An account without a role holds nothing: the role of the empty name is nobody's.
    if (role.isEmpty()) {
        privileges.clear();
        return;
    }
    // The role is found by its name and its privileges are copied here, so a later change of the
    // role is not seen until this runs again.
    RoleModel r(role);
    privileges = r.privileges();
}

bool UserModel::checkPrivilege(QWidget* parent, const QString& name, const QString& text)
{
    if (hasPrivilege(name))
        return true;
    QMessageBox::information(parent, QCoreApplication::translate("PrivilegeCheck", "提示"), text, QMessageBox::Ok);
    return false;
}

bool UserModel::hasPrivilege(const QString& name)
{
    if (isSuperUser())
        return true;
    // An empty list means not loaded yet. An account whose role grants nothing therefore reads its
    // role at each check, while a filled list is kept until it is cleared or loaded again.
    if (privileges.isEmpty())
        loadPrivileges();
    return privileges.contains(name);
}

bool UserModel::login(const QString& name, const QString& typed)
{
    loadByName(name);
    if (checkPassword(typed))
        return true;
    // loadByName() has already filled the record, so without this a wrong password would leave
    // that account and its role in place. The account loaded before the attempt is gone as well.
    clearAccount();
    return false;
}

void UserModel::loginWithoutAccount(const QString& name)
{
    clearAccount();
    username = name;
}

UserModel* UserModel::currentUser()
{
    static UserModel* user = new UserModel(-1);
    return user;
}

UserModel* currentUser()
{
    return UserModel::currentUser();
}
