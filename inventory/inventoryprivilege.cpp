/*
 * Answers whether the current user may run a warehouse command and tells them when not. name()
 * maps a command to its privilege, allowed() tests that against the current user, and check() adds
 * the message. The settings pair works alike but accepts either of two privileges.
 */
#include "inventoryprivilege.h"

#include "usermodel.h"
#include "xinfodlg.h"

#include <QCoreApplication>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("InventoryPrivilege", text);
}

bool holds(const QString& privilege)
{
    UserModel* user = UserModel::currentUser();
    // With nobody logged in no privilege is held, so just the commands without one stay allowed.
    return user && user->hasPrivilege(privilege);
}

void refuse(QWidget* parent, const QString& privilege)
{
    XInfoDlg::information(parent, tr("提示"), tr("您没有“%1”的权限").arg(privilege));
}

const char* const SettingPrivilege = "仓库->基础信息";
const char* const SystemSettingPrivilege = "系统->库存参数设置";
}

namespace InventoryPrivilege {

QString name(Command command)
{
    // Left null, this becomes an empty name, which allowed() takes as open to everybody. A new
    // command that needs a privilege must therefore get its case here.
    const char* privilege = nullptr;
    switch (command) {
    case Export:
    case Duplicates:
    case Statistic:
        break;
    case Import:
    case AddItem:
        privilege = "仓库->添加物品";
        break;
    case Setting:
        privilege = SettingPrivilege;
        break;
    case EditItem:
        privilege = "仓库->编辑物品";
        break;
    case DeleteItem:
        privilege = "仓库->删除物品";
        break;
    case FindItem:
        privilege = "仓库->查找物品";
        break;
    case StockOut:
    case ChangeStockOut:
        privilege = "仓库->出库";
        break;
    case StockIn:
    case ChangeStockIn:
        privilege = "仓库->入库";
        break;
    case Sale:
        privilege = "仓库->型材销售";
        break;
    case Leftover:
        privilege = "仓库->余料库存";
        break;
    case CheckLog:
    case Check:
        privilege = "仓库->盘点记录";
        break;
    case StockOutLog:
        privilege = "仓库->出库记录";
        break;
    case StockInLog:
        privilege = "仓库->入库记录";
        break;
    }
    return privilege ? QString::fromUtf8(privilege) : QString();
}

bool allowed(Command command)
{
    const QString privilege = name(command);
    return privilege.isEmpty() || holds(privilege);
}

bool check(QWidget* parent, Command command)
{
    if (allowed(command))
        return true;
    refuse(parent, name(command));
    return false;
}

bool mayChangeSettings()
{
    return holds(QString::fromUtf8(SettingPrivilege)) || holds(QString::fromUtf8(SystemSettingPrivilege));
}

bool checkSettings(QWidget* parent)
{
    if (mayChangeSettings())
        return true;
    // Either privilege would do, but the message names just the basic-information one.
    refuse(parent, QString::fromUtf8(SettingPrivilege));
    return false;
}
}
