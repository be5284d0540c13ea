/*
 * Tests accounts, roles and privileges from the stored row up to the dialogs that edit them.
 * Before each test init() cuts the tables back to the one super-user and clears the logged-in
 * account, so the expected counts can be worked out from what the test adds. Small helpers create
 * accounts and roles through the models and read passwords and counts directly by SQL. The dialog
 * tests queue an answer or a script first and then click, because a modal box keeps the click from
 * returning until it is answered.
 */
#include "passwordhash.h"
#include "privilegecheck.h"
#include "privilegesettingdlg.h"
#include "roledlg.h"
#include "rolemodel.h"
#include "testsupport.h"
#include "userdlg.h"
#include "userform.h"
#include "usermodel.h"
#include "userview.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace {
// Saves through the model, not by SQL, so the password takes the same path as in the program. Id
// -1 belongs to no row, which makes save() add one. Returns the new id, or -1 if saving failed.
// Without a role pri is -1, as the user form also writes it.
int addUser(const QString& name, const QString& password, const QString& role = QString())
{
    UserModel user(-1);
    user.username = name;
    user.setPlainPassword(password);
    user.role = role;
    user.pri = role.isEmpty() ? -1 : 0;
    return user.save() ? user.id : -1;
}

// Returns the new role's id or -1. An empty list gives a role that exists but grants nothing,
// which is a different case from an account naming a role that does not exist.
int addRole(const QString& name, const QStringList& privileges)
{
    RoleModel role(-1);
    role.role = name;
    role.setPrivileges(privileges);
    return role.save() ? role.id : -1;
}

// Shows the column as written, which the tests need to tell a hash from clear text. An unknown id
// gives a null string.
QString storedPassword(int id)
{
    QSqlQuery q;
    q.prepare("SELECT `password` FROM `user` WHERE `id` = ?");
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// -1 on failure can never equal an expected count, so a broken query is not mistaken for an empty
// table.
int userCount()
{
    QSqlQuery q("SELECT COUNT(*) FROM `user`");
    return q.next() ? q.value(0).toInt() : -1;
}

// Compares column 1, the user name, exactly and with case, so "Tramb" and "tramb" are different
// rows. When no row fits, QFAIL records the failure but returns only from this helper, not from
// the calling test.
void selectRow(UserView* view, const QString& name)
{
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (view->model()->index(row, 1).data().toString() == name) {
            view->setCurrentIndex(view->model()->index(row, 1));
            return;
        }
    QFAIL(qPrintable("no row " + name));
}
}

class TstUsers : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase();
    void cleanupTestCase();
    void init();
    void passwordsAreHashed();
    void olderClearTextPasswordIsRehashed();
    void lookupTakesNamesAsValues_data();
    void lookupTakesNamesAsValues();
    void lookupIsExact();
    void privilegeTest();
    void roleLessAccountHoldsNothing();
    void checkPrivilegeTellsTheUser();
    void removeMissingIdSucceeds();
    void userViewShowsNameAndRole();
    void deleteProtectsSuperUser();
    void deleteAsksFirst();
    void addFormStoresHashAndRole();
    void addFormRejectsMismatch();
    void changePasswordNeedsCurrentOne_data();
    void changePasswordNeedsCurrentOne();
    void passwordModeWithoutAccountAddsNothing();
    void editModeFollowsEditedAccountsPrivileges();
    void privilegeManageForRoleLessAccountRefused();
    void privilegeManageOpensRoleOfAccount();
    void noCurrentRow_data();
    void noCurrentRow();
    void roleListRefillsRoleBox();
};

void TstUsers::initTestCase()
{
    QString error;
    QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    QVERIFY(!TestSupport::makeProgramDir().isEmpty());
}

void TstUsers::cleanupTestCase()
{
    TestDb::tearDown();
}

void TstUsers::init()
{
    QSqlQuery q;
    // The lowest id is needed because several rows can match: one test adds a second "tramb",
    // another a "Tramb", and the column's collation ignores case. The original account is the
    // oldest and must be the one that stays.
    QVERIFY(q.exec("SELECT MIN(`id`) FROM `user` WHERE `username` = 'tramb'") && q.next());
    const int super = q.value(0).toInt();
    QVERIFY(q.exec(QStringLiteral("DELETE FROM `user` WHERE `id` <> %1").arg(super)));
    QVERIFY(q.exec("DELETE FROM `role`"));
    QVERIFY(q.exec("DELETE FROM `privilege`"));
    // The current account is one object for the whole program, so a login made in one test would
    // otherwise still hold in the next.
    UserModel::currentUser()->clearAccount();
}

void TstUsers::passwordsAreHashed()
{
    const int id = addUser("小王", "s3cret");
    const QString stored = storedPassword(id);
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(!stored.contains("s3cret"));
    UserModel user(id);
    QCOMPARE(user.username, QStringLiteral("小王"));
    QVERIFY(user.checkPassword("s3cret"));
    // One letter in another case is enough to be refused, and a null password never passes.
    QVERIFY(!user.checkPassword("S3cret"));
    QVERIFY(!user.checkPassword(QString()));
    // The super-user of a new database starts with a hashed password too.
    UserModel super(QStringLiteral("tramb"));
    QVERIFY(super.id > 0);
    QVERIFY(PasswordHash::isHash(super.password));
    QVERIFY(super.checkPassword("tramb"));
}

void TstUsers::olderClearTextPasswordIsRehashed()
{
    QSqlQuery q;
    // Written by SQL on purpose: saving through the model would hash the password and there would
    // be no clear text left to test.
    QVERIFY(q.exec("INSERT INTO `user` (`username`, `password`, `pri`, `role`) VALUES ('old', 'plain', -1, '')"));
    const int id = q.lastInsertId().toInt();
    UserModel wrong(QStringLiteral("old"));
    // A failed check must leave the row untouched. Only the successful check further down replaces
    // the clear text with a hash, as a side effect of checkPassword.
    QVERIFY(!wrong.checkPassword("Plain"));
    QCOMPARE(storedPassword(id), QStringLiteral("plain"));
    UserModel user(QStringLiteral("old"));
    QVERIFY(user.checkPassword("plain"));
    QVERIFY(PasswordHash::isHash(storedPassword(id)));
    // A fresh model reads the hash now in the table, so this covers the normal check after the
    // conversion.
    UserModel again(QStringLiteral("old"));
    QVERIFY(again.checkPassword("plain"));
    // The stored hash must not pass as a password itself, which it would if a hash were still
    // compared as clear text.
    QVERIFY(!again.checkPassword(storedPassword(id)));
}

void TstUsers::lookupTakesNamesAsValues_data()
{
    QTest::addColumn<QString>("name");
    // Each name would change the statement if it were pasted into the SQL text: by closing the
    // quote, by commenting out the rest, by adding a second result, or by escaping the closing
    // quote.
    QTest::newRow("or") << QStringLiteral("x' OR '1'='1");
    QTest::newRow("comment") << QStringLiteral("tramb'-- ");
    QTest::newRow("union") << QStringLiteral("' UNION SELECT 1, 'x', 0, '' -- ");
    QTest::newRow("backslash") << QStringLiteral("tramb\\");
}

void TstUsers::lookupTakesNamesAsValues()
{
    QFETCH(QString, name);
    addUser("小王", "pw");
    UserModel user(name);
    // A lookup that finds nothing gives id -1 but keeps the name asked for, and no password fits
    // such a record.
    QCOMPARE(user.id, -1);
    QCOMPARE(user.username, name);
    QVERIFY(!user.checkPassword("x"));
    QVERIFY(!user.checkPassword(QString()));
    // Such a name is an ordinary name: it can be an account of its own.
    const int id = addUser(name, "pw");
    QCOMPARE(UserModel(name).id, id);
    // Three accounts: the super-user, 小王 and the one with the odd name.
    QCOMPARE(userCount(), 3);
}

void TstUsers::lookupIsExact()
{
    // The name column's collation ignores case and trailing blanks; the account lookup does not.
    for (const QString& name : { QStringLiteral("TRAMB"), QStringLiteral("tramb "), QStringLiteral("Tramb") }) {
        // Each name differs from the super-user's only by case or a trailing blank. Taking it for
        // the same account would hand out every privilege.
        UserModel other(name);
        QCOMPARE(other.id, -1);
        QVERIFY(!other.isSuperUser());
        QVERIFY(!other.hasPrivilege("用户管理"));
        // The password is the right one, so the name alone must make the login fail. The current
        // account has to stay empty afterwards.
        QVERIFY(!UserModel::currentUser()->login(name, "tramb"));
        QVERIFY(UserModel::currentUser()->username.isEmpty());
    }
    QVERIFY(UserModel(QStringLiteral("tramb")).isSuperUser());
    // A later account of the same name never shadows the first one.
    addUser("tramb", "other");
    // The second "tramb" has the password "other"; that this one is refused shows that the lookup
    // settled on the older row.
    UserModel first(QStringLiteral("tramb"));
    QVERIFY(!first.checkPassword("other"));
    QVERIFY(first.checkPassword("tramb"));
}

void TstUsers::privilegeTest()
{
    addRole("店员", { "管理->客户", "文件->备份" });
    addRole("空", {});
    UserModel clerk(addUser("clerk", "pw", "店员"));
    QVERIFY(clerk.hasPrivilege("管理->客户"));
    QVERIFY(!clerk.hasPrivilege("管理->用户"));
    // Privilege names are compared whole; a trailing blank makes another name.
    QVERIFY(!clerk.hasPrivilege("管理->客户 "));
    QCOMPARE(clerk.privileges, (QStringList { "管理->客户", "文件->备份" }));
    // The names are kept once loaded: a later change reaches the account at the next start.
    {
        // The role is emptied through a second model after the clerk's privileges were loaded. The
        // clerk still passes the next check, so the change did not reach the list already in
        // memory.
        RoleModel role(QStringLiteral("店员"));
        role.setPrivileges({});
        QVERIFY(role.save());
    }
    QVERIFY(clerk.hasPrivilege("文件->备份"));
    UserModel none(addUser("none", "pw", "空"));
    QVERIFY(!none.hasPrivilege("管理->客户"));
    // The account names a role that has no row; this must count as no privileges and not as an
    // error or as everything.
    UserModel ghost(addUser("ghost", "pw", "不存在"));
    QVERIFY(!ghost.hasPrivilege("管理->客户"));
    UserModel super(QStringLiteral("tramb"));
    // The super-user has no role at all, so the right comes from the account itself and not from a
    // stored list.
    QVERIFY(super.role.isEmpty());
    QVERIFY(super.hasPrivilege("anything at all"));
}

void TstUsers::roleLessAccountHoldsNothing()
{
    // A role with the empty name, as an older privilege dialog left behind for a role-less account.
    addRole(QString(), { "用户管理", "管理->用户" });
    // Both accounts have an empty role name, and a role stored under the empty name would match
    // it. They must still get nothing, so an empty name may not be looked up as a role.
    UserModel first(addUser("a", "pw"));
    UserModel second(addUser("b", "pw"));
    QVERIFY(!first.hasPrivilege("用户管理"));
    QVERIFY(!second.hasPrivilege("管理->用户"));
}

void TstUsers::checkPrivilegeTellsTheUser()
{
    addRole("r", { "公式->修改公式" });
    addUser("yes", "pw", "r");
    addUser("no", "pw");
    UserModel* user = UserModel::currentUser();
    QVERIFY(user->login("yes", "pw"));
    QVERIFY(checkPrivilege(nullptr, "公式->修改公式", "权限不够"));
    QVERIFY(user->login("no", "pw"));
    // The refusal opens a box, so its answer is queued first. The granted check above needs none:
    // cleanup would complain if a box were expected and did not come.
    DialogAnswer::press("确定");
    QVERIFY(!checkPrivilege(nullptr, "公式->修改公式", "权限不够"));
    QCOMPARE(DialogAnswer::lastTitle(), QStringLiteral("提示"));
    QVERIFY(DialogAnswer::lastText().contains("权限不够"));
    // The account's own test tells the user in the framework's message box.
    DialogScript dialogs;
    dialogs.pressDefault();
    // Same question, asked through the account's method and not the free function. The two use
    // different boxes, which is why this one is answered by a script that also records the class.
    QVERIFY(!user->checkPrivilege(nullptr, "公式->修改公式", "权限不够"));
    QVERIFY(dialogs.finish());
    QCOMPARE(dialogs.seenClasses(), QStringList { "QMessageBox" });
    QCOMPARE(dialogs.lastTitle(), QStringLiteral("提示"));
    QVERIFY(dialogs.lastText().contains("权限不够"));
    QVERIFY(user->login("yes", "pw"));
    QVERIFY(user->checkPrivilege(nullptr, "公式->修改公式", "权限不够"));
    user->clearAccount();
}

void TstUsers::removeMissingIdSucceeds()
{
    const int id = addUser("gone", "pw");
    // Deleting an id that has no row, such as 987654, also counts as success, so a caller need not
    // check first whether the account is still there.
    QVERIFY(UserModel::remove(id));
    QCOMPARE(UserModel(id).username, QString());
    QVERIFY(UserModel::remove(987654));
}

void TstUsers::userViewShowsNameAndRole()
{
    addUser("a", "pw", "店员");
    addUser("b", "pw", "会计");
    addUser("c", "pw", "店员");
    UserView view;
    // Four rows: the super-user and the three accounts added here.
    QCOMPARE(view.model()->rowCount(), 4);
    for (int column : { 0, 2, 3 })
        QVERIFY(view.isColumnHidden(column));
    QVERIFY(!view.isColumnHidden(1));
    QVERIFY(!view.isColumnHidden(4));
    QCOMPARE(view.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("用户名"));
    QCOMPARE(view.model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("角色"));
    // Each name is followed by two blanks, the last one included. The role must match as a whole:
    // "店" finds no one although "店员" begins with it.
    QCOMPARE(view.usersOfRole("店员"), QStringLiteral("a  c  "));
    QCOMPARE(view.usersOfRole("店"), QString());
}

void TstUsers::deleteProtectsSuperUser()
{
    UserDlg dlg;
    // First click with no row selected: the box only asks for a choice. The super-user is selected
    // after that, so the two refusals are told apart.
    DialogAnswer::press("确定");
    dlg.pbDel->click();
    QCOMPARE(DialogAnswer::lastTitle(), QStringLiteral("删除用户"));
    selectRow(dlg.view, "tramb");
    DialogAnswer::press("确定");
    dlg.pbDel->click();
    QCOMPARE(DialogAnswer::lastText(), QStringLiteral("tramb为超级管理员,不可删除"));
    QVERIFY(UserModel(QStringLiteral("tramb")).id > 0);
}

void TstUsers::deleteAsksFirst()
{
    // Differs from the super-user only by case, so it must be deletable, and deleting it must not
    // touch "tramb".
    addUser("Tramb", "pw");
    UserDlg dlg;
    selectRow(dlg.view, "Tramb");
    DialogAnswer::press("否(N)");
    dlg.pbDel->click();
    QCOMPARE(userCount(), 2);
    // The row is selected again so that the second attempt does not depend on what the refused one
    // left selected.
    selectRow(dlg.view, "Tramb");
    DialogAnswer::press("是(Y)");
    dlg.pbDel->click();
    QCOMPARE(userCount(), 1);
    // The list has to be reloaded after the deletion, not only the table changed.
    QCOMPARE(dlg.view->model()->rowCount(), 1);
}

void TstUsers::addFormStoresHashAndRole()
{
    addRole("店员", {});
    addRole("会计", {});
    UserForm form;
    QVERIFY(form.lePasswordPre->isHidden());
    // The roles come in the order they were added and the first is preselected; the test moves to
    // the second to show that the choice is what gets saved.
    QCOMPARE(form.cbRoles->currentText(), QStringLiteral("店员"));
    form.leUsername->setText("新人");
    form.lePassword->setText("pw1");
    form.lePassword2->setText("pw1");
    form.cbRoles->setCurrentIndex(1);
    DialogAnswer::press("确定");
    form.pbOk->click();
    QCOMPARE(DialogAnswer::lastTitle(), QStringLiteral("成功"));
    QCOMPARE(form.result(), int(QDialog::Accepted));
    UserModel user(QStringLiteral("新人"));
    QCOMPARE(user.role, QStringLiteral("会计"));
    // pri takes the index chosen in the box: 1 for the second role, and -1 when no listed role is
    // chosen.
    QCOMPARE(user.pri, 1);
    QVERIFY(PasswordHash::isHash(user.password));
    QVERIFY(user.checkPassword("pw1"));
}

void TstUsers::addFormRejectsMismatch()
{
    UserForm form;
    // init() removed all roles, so the box is empty and has no current entry.
    QCOMPARE(form.cbRoles->currentIndex(), -1);
    form.leUsername->setText("x");
    form.lePassword->setText("a");
    form.lePassword2->setText("b");
    DialogAnswer::press("确定");
    form.pbOk->click();
    QVERIFY(DialogAnswer::lastText().contains("密码不一致！"));
    // Only the super-user is left, so the mismatch stopped the form before anything was written.
    QCOMPARE(userCount(), 1);
}

void TstUsers::changePasswordNeedsCurrentOne_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("changed");
    QTest::newRow("right") << QStringLiteral("old") << true;
    QTest::newRow("wrong") << QStringLiteral("Old") << false;
    QTest::newRow("injection") << QStringLiteral("x' OR '1'='1") << false;
    // The hash is known only once the account exists, so this row leaves the text empty and the
    // test fills in the stored value.
    QTest::newRow("the stored hash") << QString() << false;
}

void TstUsers::changePasswordNeedsCurrentOne()
{
    QFETCH(QString, current);
    QFETCH(bool, changed);
    // The role "gone" has no row in the role table, so the box cannot show it and has no current
    // entry.
    const int id = addUser("worker", "old", "gone");
    if (current.isEmpty())
        current = storedPassword(id);
    UserForm form;
    form.setPasswordMode(id);
    QVERIFY(!form.leUsername->isEnabled());
    QVERIFY(!form.lePasswordPre->isHidden());
    QVERIFY(!form.cbRoles->isEnabled());
    QCOMPARE(form.windowTitle(), QStringLiteral("修改密码"));
    form.lePasswordPre->setText(current);
    form.lePassword->setText("new");
    form.lePassword2->setText("new");
    // One box appears in either case, the confirmation or the refusal, so the same answer serves
    // all rows.
    DialogAnswer::press("确定");
    form.pbOk->click();
    UserModel user(id);
    // The two checks mirror each other: after a change only the new password fits, after a refusal
    // only the old one.
    QCOMPARE(user.checkPassword("new"), changed);
    QCOMPARE(user.checkPassword("old"), !changed);
    if (changed) {
        // The role that is no longer listed is written back empty.
        QCOMPARE(user.role, QString());
        QCOMPARE(user.pri, -1);
    } else {
        QVERIFY(DialogAnswer::lastText().contains("原始密码不匹配！"));
    }
}

void TstUsers::passwordModeWithoutAccountAddsNothing()
{
    // The demonstration login's record has no row: its password form must not turn into an add form.
    UserForm form;
    // Id -1 is also what makes a model's save add a row, so the form must refuse before it gets
    // that far; the count below stays at 1.
    form.setPasswordMode(-1);
    QVERIFY(!form.leUsername->isEnabled());
    form.lePasswordPre->setText(QString());
    form.lePassword->setText("new");
    form.lePassword2->setText("new");
    DialogAnswer::press("确定");
    form.pbOk->click();
    QVERIFY(DialogAnswer::lastText().contains("原始密码不匹配！"));
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(userCount(), 1);
}

void TstUsers::editModeFollowsEditedAccountsPrivileges()
{
    addRole("admin", { "用户管理" });
    addRole("special", { "特殊权限" });
    addRole("plain", { "文件->备份" });
    // The expected look of the form for one role: whether the role box and its label are there,
    // and whether the button beside them can be used.
    struct Case {
        const char* role;
        bool roleShown;
        bool roleButton;
    };
    for (const Case& c :
        { Case { "admin", true, true }, Case { "special", false, false }, Case { "plain", true, false } }) {
        const int id = addUser(QStringLiteral("u_") + c.role, "pw", c.role);
        UserForm form;
        form.loadUser(id);
        QCOMPARE(form.cbRoles->currentText(), QString::fromLatin1(c.role));
        QCOMPARE(!form.cbRoles->isHidden(), c.roleShown);
        QCOMPARE(!form.lPri->isHidden(), c.roleShown);
        QCOMPARE(form.tbRole->isEnabled(), c.roleButton);
    }
    UserForm super;
    super.loadUser(UserModel(QStringLiteral("tramb")).id);
    // The super-user passes every privilege question, yet the box is not hidden by that test here;
    // what is checked is the usable button and the absence of a role.
    QVERIFY(super.tbRole->isEnabled());
    QCOMPARE(super.cbRoles->currentIndex(), -1);
}

void TstUsers::privilegeManageForRoleLessAccountRefused()
{
    addUser("norole", "pw");
    UserDlg dlg;
    selectRow(dlg.view, "norole");
    DialogAnswer::press("确定");
    dlg.pbPrivilege->click();
    QCOMPARE(DialogAnswer::lastText(), QStringLiteral("请选择要修改的角色"));
    // The refusal must come before the dialog that creates missing roles, or a role with an empty
    // name would be left in the table.
    QCOMPARE(RoleModel::idByName(QString()), -1);
}

void TstUsers::privilegeManageOpensRoleOfAccount()
{
    addUser("a", "pw", "新岗位");
    addUser("b", "pw", "新岗位");
    UserDlg dlg;
    selectRow(dlg.view, "b");
    // The dialog of a role that does not exist yet creates it; closing it writes no privilege.
    DialogScript dialogs;
    // The script runs while the dialog is open inside the click below, and has to close it so that
    // the click can return. The second field lists both accounts of the role, not only the
    // selected one.
    dialogs.then<PrivilegeSettingDlg>([](PrivilegeSettingDlg* priv) {
        QCOMPARE(priv->leRole->text(), QStringLiteral("新岗位"));
        QCOMPARE(priv->leUsers->text(), QStringLiteral("a  b  "));
        priv->pbClose->click();
    });
    dlg.pbPrivilege->click();
    QVERIFY(dialogs.finish());
    QVERIFY(RoleModel::idByName("新岗位") > 0);
}

void TstUsers::noCurrentRow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("edit") << "pbEdit"
                          << "修改用户"
                          << "请选择你要修改的用户.";
    QTest::newRow("delete") << "pbDel"
                            << "删除用户"
                            << "请选择你要删除的用户.";
    QTest::newRow("privileges") << "pbPrivilege"
                                << "提示"
                                << "请选择要修改的角色";
}

void TstUsers::noCurrentRow()
{
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(QString, text);
    addUser("a", "pw", "店员");
    UserDlg dlg;
    // A new dialog starts with no current row, which is the case under test; the account added
    // above makes sure that the list has rows to choose from.
    QVERIFY(!dlg.view->currentIndex().isValid());
    DialogAnswer::press("确定");
    dlg.findChild<QPushButton*>(button)->click();
    QCOMPARE(DialogAnswer::lastTitle(), title);
    QCOMPARE(DialogAnswer::lastText(), text);
    QCOMPARE(userCount(), 2);
    // Account a names the role "店员", but no such role is stored. It must still be missing after
    // the click, as nothing was selected to create it for.
    QCOMPARE(RoleModel::idByName("店员"), -1);
}

void TstUsers::roleListRefillsRoleBox()
{
    addRole("店员", {});
    addRole("会计", {});
    UserForm form;
    form.cbRoles->setCurrentIndex(1);
    QVERIFY(form.tbRole->isEnabled());
    // A role added while the role list is open is offered afterwards; the earlier choice is gone.
    DialogScript dialogs;
    // The role is added while the role list is open, so the form can learn of it only by reading
    // the roles again once the list closes.
    dialogs.then<RoleDlg>([](RoleDlg* roles) {
        addRole("仓管", {});
        roles->pbClose->click();
    });
    form.tbRole->click();
    QVERIFY(dialogs.finish());
    QCOMPARE(form.cbRoles->count(), 3);
    QCOMPARE(form.cbRoles->itemText(2), QStringLiteral("仓管"));
    // Refilling sets the box back to its first entry; the index 1 chosen before is not kept.
    QCOMPARE(form.cbRoles->currentIndex(), 0);
}

QTEST_MAIN(TstUsers)
#include "tst_users.moc"
