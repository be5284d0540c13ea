#pragma once

#include <QString>

// How the login dialog checks an account. The accounts live above this module; the program
// hands the login dialog its checker before showing it.
class AccountCheck {
public:
    virtual ~AccountCheck() = default;
    // Makes the account of that name the logged-in one when the password is its password.
    // Whatever came before, nobody is logged in when this returns false.
    virtual bool login(const QString& name, const QString& password) = 0;
    // Leaves nobody logged in.
    virtual void logout() = 0;
    // Makes the logged-in account a record of that name that holds no account and no privilege.
    virtual void loginWithoutAccount(const QString& name) = 0;
};
