#include "privilegesettingdlg.h"

#include "privilegenames.h"
#include "rolemodel.h"
#include "xinfodlg.h"

PrivilegeSettingDlg::PrivilegeSettingDlg(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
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
    for (const QString& name : allPrivilegeNames())
        twFrom->addTopLevelItem(new QTreeWidgetItem(QStringList { name }));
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
    RoleModel role(m_roleId);
    role.setPrivileges(assignedNames());
    if (role.save())
        accept();
    else
        XInfoDlg::information(this, tr("提示"), tr("保存出错"));
}
