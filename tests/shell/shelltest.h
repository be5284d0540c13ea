#pragma once

// Small helpers the shell tests share.

#include "dbconfig.h"
#include "testsupport.h"

#include <QFile>
#include <QSqlQuery>
#include <QWidget>

#include <csignal>

namespace ShellTest {

inline bool exec(const QString& statement)
{
    QSqlQuery q;
    return q.exec(statement);
}

// Connection settings for this test program's database.
inline DbConfig testDbConfig()
{
    DbConfig config;
    config.ip = TestDb::host();
    config.port = TestDb::port();
    config.database = TestDb::database();
    config.dbuser = TestDb::user();
    config.dbpwd = TestDb::password();
    return config;
}

// A process that ended but was not reaped (its parent is gone) counts as ended.
inline bool alive(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = f.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2, 1) != "Z";
}

} // namespace ShellTest
