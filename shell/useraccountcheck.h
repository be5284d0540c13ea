#pragma once

#include "accountcheck.h"

// Checks logins against the accounts of table `user` and fills the logged-in account.
class UserAccountCheck : public AccountCheck {
public:
    bool login(const QString& name, const QString& password) override;
    void loginWithoutAccount(const QString& name) override;
    void logout() override;

    // The checker the program hands to its login dialog.
    static UserAccountCheck* instance();
};
