/*
 * Fills and empties the one current UserModel: a login loads the named account into it, then
 * checks the password against what was loaded.
 */
#include "useraccountcheck.h"

#include "usermodel.h"

bool UserAccountCheck::login(const QString& name, const QString& password)
{
    UserModel* user = UserModel::currentUser();
    user->loadByName(name);
    if (user->checkPassword(password))
        return true;
    // The account was loaded before the check, so a refusal has to empty it again.
    user->clearAccount();
    return false;
}

void UserAccountCheck::loginWithoutAccount(const QString& name)
{
    UserModel* user = UserModel::currentUser();
    user->clearAccount();
    user->username = name;
}

void UserAccountCheck::logout()
{
    UserModel::currentUser()->clearAccount();
}

UserAccountCheck* UserAccountCheck::instance()
{
    static UserAccountCheck check;
    return &check;
}
