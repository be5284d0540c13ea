/*
 * Keeps four process-wide handlers, each empty until its install function fills it, and forwards
 * calls to them. With an empty handler, run() calls the work directly and exec() prepares and runs
 * the statement itself, while saveGrid() refuses and failureText() returns an empty string. The
 * handlers have no lock, so an install must not overlap a use on another thread.
 */
#include "sqltransaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// Built at first use, so an install during another file's static initialisation finds it ready.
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

SqlTransaction::Statement& installedStatement()
{
    static SqlTransaction::Statement statement;
    return statement;
}

SqlTransaction::FailureText& installedFailureText()
{
    static SqlTransaction::FailureText text;
    return text;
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
    // why must point to a string here.
    if (!save) {
        *why = QString();
        return false;
    }
    return save(grid, why);
}

void SqlTransaction::installStatement(const Statement& statement)
{
    installedStatement() = statement;
}

bool SqlTransaction::exec(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* why)
{
    const Statement& statement = installedStatement();
    if (statement)
        return statement(q, sql, values, why);
    bool ok = q.prepare(sql);
    // Values bind by position, so their order must match the placeholders.
    for (const QVariant& v : values)
        q.addBindValue(v);
    ok = ok && q.exec();
    if (!ok && why)
        *why = q.lastError().text();
    return ok;
}

void SqlTransaction::installFailureText(const FailureText& text)
{
    installedFailureText() = text;
}

QString SqlTransaction::failureText()
{
    const FailureText& text = installedFailureText();
    return text ? text() : QString();
}
