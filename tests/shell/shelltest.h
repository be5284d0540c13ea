#pragma once

// Small helpers the shell tests share.

#include "dbconfig.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTimer>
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

// Runs fn on the next modal dialog of type T once it is shown (and, when a name is given,
// only on one with that object name).
template <typename T = QWidget, typename Fn> void onNextModal(Fn fn, const QString& objectName = QString())
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn, objectName]() {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal || (!objectName.isEmpty() && modal->objectName() != objectName))
            return;
        timer->stop();
        timer->deleteLater();
        fn(modal);
    });
    timer->start(20);
}

} // namespace ShellTest
