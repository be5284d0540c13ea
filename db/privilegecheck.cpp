#include "privilegecheck.h"

#include "usermodel.h"

bool checkPrivilege(QWidget* parent, const QString& privilegeName, const QString& text)
{
    return UserModel::currentUser()->checkPrivilege(parent, privilegeName, text);
}
