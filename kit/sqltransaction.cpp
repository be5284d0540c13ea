#include "sqltransaction.h"

namespace {
SqlTransaction::Road& installed()
{
    static SqlTransaction::Road road;
    return road;
}
}

void SqlTransaction::install(const Road& road)
{
    installed() = road;
}

bool SqlTransaction::run(const QSqlDatabase& db, const std::function<bool()>& work)
{
    const Road& road = installed();
    return road ? road(db, work) : work();
}
