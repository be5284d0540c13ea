/*
 * Moves privilege names between two lists and stores the right-hand list as a role's set. The
 * constructor fills the left list from the names file; loading a role then puts its names on the
 * right and takes them off the left. Moving names changes only the lists: the set is handed to the
 * role in save(), from what the right list holds at that moment.
 */
#include "privilegesettingdlg.h"

#include "editguard.h"
#include "privilegenames.h"
#include "privilegestore.h"
#include "recordsql.h"
#include "rolemodel.h"
#include "xinfodlg.h"

#include <QTimer>

PrivilegeSettingDlg::PrivilegeSettingDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    twFrom->header()->hide();
    twTo->header()->hide();
    twFrom->setSelectionMode(QAbstractItemView::MultiSelection);
    twTo->setSelectionMode(QAbstractItemView::MultiSelection);
    loadAllNames();
    connect(tbAssign, &QToolButton::clicked, this, &PrivilegeSettingDlg::assign);
    connect(tbBack, &QToolButton::clicked, this, &PrivilegeSettingDlg::back);
    connect(pbOk, &QPushButton::clicked, this, &PrivilegeSettingDlg::save);
    connect(pbClose, &QPushButton::clicked, this, &QDialog::close);
}

PrivilegeSettingDlg::~PrivilegeSettingDlg() = default;

void PrivilegeSettingDlg::loadAllNames()
{
    const PrivilegeNameFile file = readPrivilegeNames();
    m_namesProblem = file.problem;
    for (const QString& name : file.names)
        twFrom->addTopLevelItem(new QTreeWidgetItem(QStringList { name }));
}

void PrivilegeSettingDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_namesProblem.isEmpty())
        return;
    const QString problem = m_namesProblem;
    // Cleared before the message is queued, so a second show does not repeat it.
    m_namesProblem.clear();
    // Told over the dialog once it is up, not from inside its show.
    QTimer::singleShot(0, this, [this, problem]() { XInfoDlg::information(this, tr("提示"), problem); });
}

void PrivilegeSettingDlg::setRole(const QString& name)
{
    if (RoleModel::idByName(name) < 0) {
        RoleModel role(-1);
        role.role = name;
        role.save();
    }
    leRole->setText(name);
    setRoleId(RoleModel::idByName(name));
}

void PrivilegeSettingDlg::setRoleId(int id)
{
    loadRole(id);
}

// Expects the lists as the constructor left them, since neither is cleared here. With A, B, C on
// the left and a role holding B and D, the left ends as A, C and the right as B, D: a name the
// file does not list still shows and is saved again.
void PrivilegeSettingDlg::loadRole(int id)
{
    RoleModel role(id);
    m_roleId = id;
    for (const QString& name : role.privileges()) {
        twTo->addTopLevelItem(new QTreeWidgetItem(QStringList { name }));
        for (int i = 0; i < twFrom->topLevelItemCount(); ++i) {
            if (twFrom->topLevelItem(i)->text(0) == name) {
                delete twFrom->takeTopLevelItem(i);
                break;
            }
        }
    }
    leRole->setText(role.role);
}

void PrivilegeSettingDlg::setUsers(const QString& users)
{
    leUsers->setText(users);
}

void PrivilegeSettingDlg::moveSelected(QTreeWidget* from, QTreeWidget* to)
{
    const QList<QTreeWidgetItem*> selected = from->selectedItems();
    for (QTreeWidgetItem* item : selected) {
        to->addTopLevelItem(new QTreeWidgetItem(QStringList { item->text(0) }));
        // The index is looked up for each item because a removal shifts those after it; a taken
        // item belongs to the caller, hence the delete.
        delete from->takeTopLevelItem(from->indexOfTopLevelItem(item));
    }
}

void PrivilegeSettingDlg::assign()
{
    moveSelected(twFrom, twTo);
}

void PrivilegeSettingDlg::back()
{
    moveSelected(twTo, twFrom);
}

QStringList PrivilegeSettingDlg::namesOf(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

QStringList PrivilegeSettingDlg::assignedNames() const
{
    return namesOf(twTo);
}

QStringList PrivilegeSettingDlg::unassignedNames() const
{
    return namesOf(twFrom);
}

void PrivilegeSettingDlg::save()
{
    const QStringList names = assignedNames();
    RoleModel role(m_roleId);
    role.setPrivileges(names);
    if (role.save()) {
        accept();
        return;
    }
    // The role keeps its stored names; the user learns why, or which one could not be kept.
    QString text = tr("保存出错");
    if (RecordSql::lastStatementFailed())
        text += QLatin1Char('\n') + RecordSql::failureText();
    for (const QString& name : names) {
        // A name of exactly the maximum length passes; the first longer one is reported and the
        // search ends.
        if (name.size() > MaxPrivilegeNameLength) {
            // The two-argument arg() fills both places in one pass, so a "%2" inside the name
            // stays as it is.
            text += QLatin1Char('\n')
                + tr("权限名称“%1”超过%2个字，无法保存。").arg(name, QString::number(MaxPrivilegeNameLength));
            break;
        }
    }
    XInfoDlg::information(this, tr("提示"), text);
}

// Escape and the close button both arrive here, and a refusal leaves the dialog open; accept()
// after a save does not, so nothing is asked then.
void PrivilegeSettingDlg::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
