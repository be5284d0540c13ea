/*
 * Keeps a single process-wide test in a function-local static, built on first use.
 */
#include "customerprivilege.h"

namespace {
CustomerPrivilege::Check& check()
{
    static CustomerPrivilege::Check c;
    return c;
}
}

void CustomerPrivilege::setCheck(const Check& c)
{
    check() = c;
}

bool CustomerPrivilege::has(const QString& privilegeName)
{
    // An empty std::function throws when called, so its presence is checked first.
    return check() && check()(privilegeName);
}
