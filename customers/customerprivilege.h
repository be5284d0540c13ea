#pragma once

#include <QString>
#include <functional>

// The privilege test of the logged-in user, as the customer windows see it. The users and
// roles live in a module above this one, so the program installs the test at start-up;
// until it does, every privilege is refused.
class CustomerPrivilege {
public:
    using Check = std::function<bool(const QString& privilegeName)>;

    static void setCheck(const Check& check);
    static bool has(const QString& privilegeName);
};
