/*
 * Tests how roles and their privilege names are stored, read back and edited, using a test
 * database and a program directory made for the run. A role is usually stored through RoleModel,
 * changed through the model or a dialog, then read back from the database, so the checks cover
 * what was saved and not just what a widget shows. The names a dialog offers come from priv.dll in
 * the program directory, which the tests rewrite to suit. Both tables and that file are reset
 * before each test, so no test relies on roles left by another.
 */
#include "createusertables.h"
#include "privilegenames.h"
#include "privilegesettingdlg.h"
#include "privilegestore.h"
#include "programdir.h"
#include "roledlg.h"
#include "roleform.h"
#include "rolemodel.h"
#include "roleview.h"
#include "testsupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

namespace {
// Truncates the old content, so the file holds exactly these bytes; the QFile destructor closes it
// before the caller reads it back. Literals passed here go in as UTF-8 without a byte order mark.
void writePrivFile(const QByteArray& data)
{
    QFile f(programDir() + "/priv.dll");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Counts straight from the table, so it also works for a role whose own row is gone. A failed
// query gives -1, which cannot pass for "no rows".
int privilegeRows(int roleId)
{
    QSqlQuery q;
    q.prepare("SELECT COUNT(*) FROM `privilege` WHERE `role_id` = ?");
    q.addBindValue(roleId);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// The id -1 marks a record not stored yet; save() fills in the id that the tests go on with. The
// fixed note is compared by tests that check a note survives an edit.
int addRole(const QString& name, const QStringList& privileges = {})
{
    RoleModel role(-1);
    role.role = name;
    role.note = QStringLiteral("备注");
    role.setPrivileges(privileges);
    return role.save() ? role.id : -1;
}

QStringList texts(QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}
}

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name.
class TstRoles : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function and each data row, so a failure here is counted against the
    // test that has just run.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase();
    void cleanupTestCase();
    void init();
    void shippedNamesFile();
    void namesFile_data();
    void namesFile();
    void createUserTablesIsIdempotent();
    void createUserTablesMakesTheShippedTables();
    void roleRecord();
    void saveReplacesPrivilegeSet();
    void namesWithQuotesAreStored();
    void removeLeavesPrivilegeRows();
    void sameNameTakesFirst();
    void privilegeDialogForMissingRoleCreatesIt();
    void privilegeDialogMovesAndSaves();
    void privilegeDialogDuplicatesAndStrayNames();
    void privilegeDialogCloseWritesNothing();
    void roleFormRequiresName();
    void roleFormEditKeepsPrivileges();
    void roleViewDeletes();
    void shippedNamesAreTheBuiltInOnes();
    void garbageNamesFile_data();
    void garbageNamesFile();
    void rolesLoadById();
    void unstorableNameKeepsTheStoredSet();
};

void TstRoles::initTestCase()
{
    QString error;
    QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    QVERIFY(!TestSupport::makeProgramDir().isEmpty());
}

void TstRoles::cleanupTestCase()
{
    TestDb::tearDown();
}

// Both tables have to be emptied, because removing a role leaves its privilege rows behind. The
// file has no final line end: with one, the list would gain an empty fourth name.
void TstRoles::init()
{
    QSqlQuery q;
    QVERIFY(q.exec("DELETE FROM `role`"));
    QVERIFY(q.exec("DELETE FROM `privilege`"));
    writePrivFile("管理->客户\n文件->备份\n用户管理");
}

void TstRoles::shippedNamesFile()
{
    const QString stage = qEnvironmentVariable("QUARN_STAGE");
    const QString saved = programDir();
    setProgramDir(stage);
    const QStringList names = allPrivilegeNames();
    // Put back before the first comparison: a failing check returns from the function at once and
    // would leave later tests with the wrong directory.
    setProgramDir(saved);
    // Every name the program tests is offered once, and no empty line.
    for (const char* name :
        { "工具栏->添加订单", "文件->导出Excel", "右键菜单->财务确认", "公式->修改公式", "客户->导出", "产品列表->编辑",
            "加工环节->右键操作", "仓库->余料库存", "报表->管理模板", "用户管理", "特殊权限" })
        QCOMPARE(names.count(QString::fromUtf8(name)), 1);
    QCOMPARE(names.size(), 66);
    // A final line end yields an empty last name, so this also requires that the shipped file ends
    // without one.
    QVERIFY(!names.contains(QString()));
    for (const QString& name : names)
        QVERIFY(name.size() <= 20);
}

// The rows fix the reading rules: a line end separates names rather than closing them, so "c\n"
// gives "c" and an empty name, and blanks around a name are kept.
void TstRoles::namesFile_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("final line end") << QByteArray("a->b\nc\n") << QStringList { "a->b", "c", "" };
    QTest::newRow("no final line end") << QByteArray("a->b\nc") << QStringList { "a->b", "c" };
    QTest::newRow("crlf") << QByteArray("a->b\r\nc\r\n") << QStringList { "a->b", "c", "" };
    QTest::newRow("empty line and blanks") << QByteArray("a\n\n b ") << QStringList { "a", "", " b " };
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF用户管理\n特殊权限")
                                     << QStringList { "用户管理", "特殊权限" };
    // The mark FF FE means the low byte comes first, so 28 75 is U+7528. The length is passed
    // because UTF-16 text can hold zero bytes, at which QByteArray would otherwise stop, as in the
    // next row.
    QTest::newRow("utf-16 with mark") << QByteArray("\xFF\xFE\x28\x75\x37\x62", 6) << QStringList { "用户" };
    // "不" holds a carriage-return byte in UTF-16; the line end is a carriage return and a line feed.
    QTest::newRow("utf-16 with line ends")
        << QByteArray("\xFF\xFE\x0D\x4E\x3E\x00\x0D\x00\x0A\x00\x28\x75", 12) << QStringList { "不>", "用" };
}

void TstRoles::namesFile()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, names);
    writePrivFile(data);
    QCOMPARE(allPrivilegeNames(), names);
    PrivilegeNames file;
    QCOMPARE(file.names(), names);
    QVERIFY(file.contains(names.first()));
    // For "a->b" this asks for "A->Bx". The added x matters for Chinese names, which toUpper()
    // leaves as they are.
    QVERIFY(!file.contains(names.first().toUpper() + "x"));
    // A missing file gives an empty list, unlike an existing but unusable one, for which
    // garbageNamesFile expects the built-in names.
    QFile::remove(programDir() + "/priv.dll");
    QVERIFY(allPrivilegeNames().isEmpty());
    file.reload();
    QVERIFY(file.names().isEmpty());
}

// The tables already exist here, so both calls must leave them and their rows alone; a call that
// recreated them would lose the role stored first.
void TstRoles::createUserTablesIsIdempotent()
{
    const int id = addRole("keep", { "管理->客户" });
    QVERIFY(createUserTables());
    QVERIFY(createUserTables());
    QCOMPARE(RoleModel(id).privileges(), QStringList { "管理->客户" });
}

void TstRoles::createUserTablesMakesTheShippedTables()
{
    const auto definition = [](const QString& table) {
        QSqlQuery q;
        if (!q.exec("SHOW CREATE TABLE `" + table + "`") || !q.next())
            return QString();
        // The counter in the table's definition depends on how many rows earlier tests inserted,
        // so it is cut out before the two definitions are compared.
        return q.value(1).toString().remove(QRegularExpression(" AUTO_INCREMENT=\\d+"));
    };
    const QStringList tables { "user", "privilege", "role" };
    QStringList shipped;
    for (const QString& table : tables)
        shipped << definition(table);
    QSqlQuery q;
    for (const QString& table : tables)
        QVERIFY(q.exec("DROP TABLE `" + table + "`"));
    // The tables were dropped just above, so this call has to build all three from nothing. The
    // new ones stay in place for the tests that follow.
    QVERIFY(createUserTables());
    for (int i = 0; i < tables.size(); ++i) {
        // definition() returns an empty string on failure, so without this check two failed reads
        // would compare as equal.
        QVERIFY(!shipped.at(i).isEmpty());
        QCOMPARE(definition(tables.at(i)), shipped.at(i));
    }
}

void TstRoles::roleRecord()
{
    const int id = addRole("店长");
    QVERIFY(id > 0);
    RoleModel byId(id);
    QCOMPARE(byId.role, QStringLiteral("店长"));
    QCOMPARE(byId.note, QStringLiteral("备注"));
    RoleModel byName(QStringLiteral("店长"));
    QCOMPARE(byName.id, id);
    RoleModel missing(QStringLiteral("nobody"));
    QCOMPARE(missing.id, -1);
    QVERIFY(missing.privileges().isEmpty());
    QCOMPARE(RoleModel::idByName("店长"), id);
    // The text must be matched as a name. Spliced into the statement, its OR part would hold for
    // every row and the id of 店长 would come back instead of -1.
    QCOMPARE(RoleModel::idByName("x' OR '1'='1"), -1);
    addRole("会计");
    QCOMPARE(RoleModel::names(), (QStringList { "店长", "会计" }));
}

// A save replaces the whole set instead of adding to it, and the set is an ordered list: the
// repeated "b" is stored twice and comes back twice.
void TstRoles::saveReplacesPrivilegeSet()
{
    const int id = addRole("r", { "a", "b", "b" });
    QCOMPARE(privilegesOfRole(id), (QStringList { "a", "b", "b" }));
    {
        RoleModel role(id);
        role.setPrivileges({ "c" });
        QVERIFY(role.save());
    }
    QCOMPARE(privilegesOfRole(id), QStringList { "c" });
    {
        // A record loaded by id whose names were never read saves an empty set.
        RoleModel role(id);
        // Only the note is changed, yet the save also clears "c". Code that edits a role this way
        // must read its privileges first if they are to survive.
        role.note = "n";
        QVERIFY(role.save());
    }
    QCOMPARE(privilegeRows(id), 0);
    setPrivilegesOfRole(id, { "x", "y" });
    QCOMPARE(privilegesOfRole(id), (QStringList { "x", "y" }));
    setPrivilegesOfRole(id, {});
    QCOMPARE(privilegeRows(id), 0);
}

void TstRoles::namesWithQuotesAreStored()
{
    // The second name would end the statement and delete the roles if it were run as SQL; the
    // lookups below need the role still there.
    const int id = addRole("q'role", { "it's", "x'); DELETE FROM role; --" });
    QCOMPARE(privilegesOfRole(id), (QStringList { "it's", "x'); DELETE FROM role; --" }));
    QCOMPARE(RoleModel::idByName("q'role"), id);
    QCOMPARE(RoleModel::names(), QStringList { "q'role" });
}

void TstRoles::removeLeavesPrivilegeRows()
{
    const int id = addRole("gone", { "a" });
    QVERIFY(RoleModel::remove(id));
    QCOMPARE(RoleModel::idByName("gone"), -1);
    QCOMPARE(privilegeRows(id), 1);
    // Removing an id that does not exist counts as success, so true does not prove that a row was
    // deleted.
    QVERIFY(RoleModel::remove(99999));
}

// Role names are not unique: both saves succeed, and a lookup by name settles on the role stored
// first, along with its privileges.
void TstRoles::sameNameTakesFirst()
{
    const int first = addRole("twin", { "a" });
    addRole("twin", { "b" });
    QCOMPARE(RoleModel::idByName("twin"), first);
    QCOMPARE(RoleModel(QStringLiteral("twin")).privileges(), QStringList { "a" });
}

void TstRoles::privilegeDialogForMissingRoleCreatesIt()
{
    PrivilegeSettingDlg dlg;
    QCOMPARE(texts(dlg.twFrom), (QStringList { "管理->客户", "文件->备份", "用户管理" }));
    QVERIFY(dlg.twFrom->header()->isHidden());
    // A name that is not found is stored as a new role at once, before OK is pressed, with no
    // privileges.
    dlg.setRole("新角色");
    const int id = RoleModel::idByName("新角色");
    QVERIFY(id > 0);
    QCOMPARE(dlg.roleId(), id);
    QCOMPARE(dlg.leRole->text(), QStringLiteral("新角色"));
    QVERIFY(dlg.twTo->topLevelItemCount() == 0);
    QCOMPARE(privilegeRows(id), 0);
    dlg.setUsers("a  b  ");
    QCOMPARE(dlg.leUsers->text(), QStringLiteral("a  b  "));
}

// Of the three names in the file the role holds 文件->备份, so item 1 on the left is 用户管理. Assigning
// that and handing back 文件->备份 leaves 用户管理 as the only name to save.
void TstRoles::privilegeDialogMovesAndSaves()
{
    const int id = addRole("r", { "文件->备份" });
    PrivilegeSettingDlg dlg;
    dlg.setRole("r");
    QCOMPARE(dlg.assignedNames(), QStringList { "文件->备份" });
    QCOMPARE(dlg.unassignedNames(), (QStringList { "管理->客户", "用户管理" }));
    dlg.twFrom->topLevelItem(1)->setSelected(true);
    dlg.assign();
    QCOMPARE(dlg.assignedNames(), (QStringList { "文件->备份", "用户管理" }));
    dlg.twTo->topLevelItem(0)->setSelected(true);
    dlg.back();
    QCOMPARE(dlg.unassignedNames(), (QStringList { "管理->客户", "文件->备份" }));
    dlg.pbOk->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(privilegesOfRole(id), QStringList { "用户管理" });
    // Saving the privileges must not disturb the role's name or note.
    RoleModel saved(id);
    QCOMPARE(saved.role, QStringLiteral("r"));
    QCOMPARE(saved.note, QStringLiteral("备注"));

    // Starts from the one name saved above and takes it back, to show that an empty set is saved
    // too and clears the stored rows.
    PrivilegeSettingDlg empty;
    empty.setRole("r");
    empty.twTo->topLevelItem(0)->setSelected(true);
    empty.back();
    empty.pbOk->click();
    QCOMPARE(privilegeRows(id), 0);
}

void TstRoles::privilegeDialogDuplicatesAndStrayNames()
{
    // The file offers a, b, a and an empty name. The assigned "a" takes away just one of the two,
    // leaving b, a and the empty one; "stray" is not in the file but stays assigned and is saved
    // again.
    writePrivFile("a\nb\na\n");
    const int id = addRole("r", { "a", "stray" });
    PrivilegeSettingDlg dlg;
    dlg.setRole("r");
    QCOMPARE(dlg.assignedNames(), (QStringList { "a", "stray" }));
    QCOMPARE(dlg.unassignedNames(), (QStringList { "b", "a", "" }));
    dlg.pbOk->click();
    QCOMPARE(privilegesOfRole(id), (QStringList { "a", "stray" }));
}

void TstRoles::privilegeDialogCloseWritesNothing()
{
    const int id = addRole("r", { "用户管理" });
    PrivilegeSettingDlg dlg;
    dlg.setRole("r");
    dlg.twFrom->topLevelItem(0)->setSelected(true);
    dlg.assign();
    // The move was made in the lists alone, so closing leaves the stored set as it was.
    dlg.pbClose->click();
    QCOMPARE(privilegesOfRole(id), QStringList { "用户管理" });
}

void TstRoles::roleFormRequiresName()
{
    RoleForm form;
    form.leRole->clear();
    form.pbOk->click();
    QCOMPARE(form.leRole->styleSheet(), QStringLiteral("background-color: rgb(255, 176, 178);"));
    QVERIFY(RoleModel::names().isEmpty());
    // Only an empty name is refused. Two blanks are not trimmed: they pass, are stored as they
    // are, and the red background goes.
    form.leRole->setText("  ");
    form.leNote->setText("空白");
    form.pbOk->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(form.leRole->styleSheet().isEmpty());
    QCOMPARE(RoleModel::names(), QStringList { "  " });
}

// The form shows no privileges, but its save must carry them along, since saving a record whose
// names were never read would clear them. The new name goes to the same id.
void TstRoles::roleFormEditKeepsPrivileges()
{
    const int id = addRole("old", { "a", "b" });
    RoleForm form;
    form.loadRoleByName("old");
    QCOMPARE(form.roleId(), id);
    QCOMPARE(form.leNote->text(), QStringLiteral("备注"));
    form.leRole->setText("new");
    form.pbOk->click();
    QCOMPARE(RoleModel(id).role, QStringLiteral("new"));
    QCOMPARE(privilegesOfRole(id), (QStringList { "a", "b" }));
}

void TstRoles::roleViewDeletes()
{
    const int id = addRole("victim", { "a" });
    RoleDlg dlg;
    QCOMPARE(dlg.view->model()->rowCount(), 1);
    QVERIFY(dlg.view->isColumnHidden(0));
    QCOMPARE(dlg.view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("角色"));
    QCOMPARE(dlg.view->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("备注"));
    // The answer is set up before the click that opens the message, and the button is chosen by
    // its label. The three clicks cover no row selected, the question answered no, and the
    // question answered yes.
    DialogAnswer::press("确定");
    dlg.pbDel->click();
    QCOMPARE(DialogAnswer::lastText(), QStringLiteral("请选择要删除的行"));
    dlg.view->setCurrentIndex(dlg.view->model()->index(0, 1));
    DialogAnswer::press("否(N)");
    dlg.pbDel->click();
    QCOMPARE(RoleModel::idByName("victim"), id);
    DialogAnswer::press("是(Y)");
    dlg.pbDel->click();
    QCOMPARE(RoleModel::idByName("victim"), -1);
    QCOMPARE(dlg.view->model()->rowCount(), 0);
}

void TstRoles::shippedNamesAreTheBuiltInOnes()
{
    const QString saved = programDir();
    setProgramDir(qEnvironmentVariable("QUARN_STAGE"));
    const PrivilegeNameFile shipped = readPrivilegeNames();
    setProgramDir(saved);
    // An unusable file also yields the built-in names, with the problem filled in. Without this
    // check the comparison below would pass for a damaged shipped file.
    QVERIFY2(shipped.problem.isEmpty(), qPrintable(shipped.problem));
    QCOMPARE(shipped.names, builtInPrivilegeNames());
}

// Several rows also hold the good name 用户管理, yet the built-in names are expected alone: one bad
// line rejects the whole file, and nothing is salvaged from it.
void TstRoles::garbageNamesFile_data()
{
    QTest::addColumn<QByteArray>("data");
    QByteArray binary;
    // 97 shares no factor with 256, so the 512 steps give every byte value exactly twice, starting
    // 13, 110, 207, 48, the same on each run.
    for (int i = 0; i < 512; ++i)
        binary.append(char((i * 97 + 13) % 256));
    QTest::newRow("binary") << binary;
    QTest::newRow("control characters") << QByteArray("管理->客户\x01\x02\n用户管理\n");
    // C3 opens a two-byte sequence, but 28 cannot continue one.
    QTest::newRow("invalid utf-8") << QByteArray("\xC3\x28\xA0\xA1\n用户管理\n");
    QTest::newRow("line longer than a name") << QByteArray(200, 'x') + "\n用户管理";
    // Empty lines are accepted beside a real name, as in namesFile_data; a file with no name at
    // all is not.
    QTest::newRow("nothing but line ends") << QByteArray("\n\n\n");
    QTest::newRow("empty") << QByteArray();
}

void TstRoles::garbageNamesFile()
{
    QFETCH(QByteArray, data);
    writePrivFile(data);
    const PrivilegeNameFile file = readPrivilegeNames();
    QVERIFY(file.problem.contains("priv.dll"));
    QCOMPARE(file.names, builtInPrivilegeNames());
    QCOMPARE(allPrivilegeNames(), builtInPrivilegeNames());

    // The dialog offers the built-in names and tells why, once it is up.
    const int id = addRole("r", { "用户管理" });
    PrivilegeSettingDlg dlg;
    dlg.loadRole(id);
    QCOMPARE(dlg.assignedNames(), QStringList { "用户管理" });
    // The role's one name is among the built-in ones, so exactly one is missing on the left.
    QCOMPARE(dlg.unassignedNames().size(), builtInPrivilegeNames().size() - 1);
    // Set up only now because the message comes with show(), not while the dialog is built or
    // loads the role.
    DialogAnswer::press("确定");
    dlg.show();
    QVERIFY(DialogAnswer::lastText().contains("已改用程序内置的权限名称"));
    dlg.close();
}

void TstRoles::rolesLoadById()
{
    const int shop = addRole("店长", { "管理->客户", "不在文件中" });
    addRole("会计");
    QCOMPARE(RoleModel::roleNames(), (QStringList { "店长", "会计" }));

    RoleForm form;
    form.load(shop);
    QCOMPARE(form.roleId(), shop);
    QCOMPARE(form.leRole->text(), QStringLiteral("店长"));
    QCOMPARE(form.leNote->text(), QStringLiteral("备注"));

    PrivilegeSettingDlg dlg;
    dlg.loadRole(shop);
    QCOMPARE(dlg.roleId(), shop);
    QCOMPARE(dlg.leRole->text(), QStringLiteral("店长"));
    QCOMPARE(dlg.assignedNames(), (QStringList { "管理->客户", "不在文件中" }));
    QCOMPARE(dlg.unassignedNames(), (QStringList { "文件->备份", "用户管理" }));
    // A name the file does not offer is kept when the role is saved.
    dlg.pbOk->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(privilegesOfRole(shop), (QStringList { "管理->客户", "不在文件中" }));
}

// Replacing a set is all or nothing: one name over the length limit makes the call fail, the valid
// name listed before it is not kept either, and the old set stays.
void TstRoles::unstorableNameKeepsTheStoredSet()
{
    const QString tooLong(MaxPrivilegeNameLength + 1, QChar(0x6743));
    const int id = addRole("r", { "用户管理" });
    QVERIFY(!setPrivilegesOfRole(id, { "管理->客户", tooLong }));
    QCOMPARE(privilegesOfRole(id), QStringList { "用户管理" });

    RoleModel role(id);
    role.setPrivileges({ "文件->备份", tooLong });
    QVERIFY(!role.save());
    QCOMPARE(privilegesOfRole(id), QStringList { "用户管理" });

    // The dialog says which name it could not keep, and the role keeps what it had.
    PrivilegeSettingDlg dlg;
    dlg.setRole("r");
    // Put straight into the list, which takes ownership, because a names file with an overlong
    // line is rejected and could not offer it.
    dlg.twTo->addTopLevelItem(new QTreeWidgetItem(QStringList { tooLong }));
    DialogAnswer::press("确定");
    dlg.pbOk->click();
    const QString text = DialogAnswer::lastText();
    QVERIFY2(text.startsWith("保存出错") && text.contains(tooLong), qPrintable(text));
    // The failed save must not accept the dialog, or the caller would take the change as stored.
    QVERIFY(dlg.result() != QDialog::Accepted);
    QCOMPARE(privilegesOfRole(id), QStringList { "用户管理" });
}

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TstRoles)
#include "tst_roles.moc"
