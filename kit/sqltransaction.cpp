#include "sqltransaction.h"

namespace {
SqlTransaction::Road& installed()
{
    static SqlTransaction::Road road;
    return road;
}

SqlTransaction::GridSave& installedGridSave()
{
    static SqlTransaction::GridSave save;
    return save;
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

void SqlTransaction::installGridSave(const GridSave& save)
{
    installedGridSave() = save;
}

bool SqlTransaction::saveGrid(QSqlTableModel* grid, QString* why)
{
    const GridSave& save = installedGridSave();
    if (!save) {
        *why = QString();
        return false;
    }
    return save(grid, why);
}
