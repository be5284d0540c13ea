/*
 * Asks the logged-in user's account for the named privilege and shows the caller's refusal text
 * only when it is missing.
 */
#include "privilegecheck.h"

#include "usermodel.h"
#include "xinfodlg.h"

#include <QCoreApplication>

bool checkPrivilege(QWidget* parent, const QString& privilegeName, const QString& text)
{
    if (UserModel::currentUser()->hasPrivilege(privilegeName))
        return true;
    XInfoDlg::information(parent, QCoreApplication::translate("PrivilegeCheck", "提示"), text);
    return false;
}
