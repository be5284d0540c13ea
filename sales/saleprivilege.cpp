/*
 * Tests the current user's privilege anew on every call; with no current user the answer is no,
 * and check() then shows the dialog.
 */
#include "saleprivilege.h"

#include "usermodel.h"
#include "xinfodlg.h"

#include <QCoreApplication>

namespace SalePrivilege {

bool allowed()
{
    UserModel* user = UserModel::currentUser();
    return user && user->hasPrivilege(QString::fromUtf8(Name));
}

bool check(QWidget* parent)
{
    if (allowed())
        return true;
    XInfoDlg::information(parent, QCoreApplication::translate("SalePrivilege", "提示"),
        QCoreApplication::translate("SalePrivilege", "您没有“%1”的权限").arg(QString::fromUtf8(Name)));
    return false;
}
}
