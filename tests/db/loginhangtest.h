#pragma once

// What the tests of a login while the server hangs share: the login tried and its box answered, and the case run.

#include "adminconnection.h"
#include "dbconfig.h"
#include "dbserverprocess.h"
#include "logindlg.h"
#include "programdir.h"
#include "testsupport.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>
#include <memory>

namespace LoginHangTest {
inline qint64 serverPid()
{
    QFile f(DbServerProcess::pidFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

// Tries a login with an account that does not exist and answers the box it ends with; its title and text.
inline QPair<QString, QString> refusal(LoginDlg& dlg)
{
    dlg.findChild<QLineEdit*>(QStringLiteral("leUserName"))->setText(QStringLiteral("nobody_at_all"));
    dlg.findChild<QLineEdit*>(QStringLiteral("lePassWord"))->setText(QStringLiteral("x"));
    // A limit on the wait for the box, not a pause: the login's own limits end it well before.
    DialogAnswer::press(QStringLiteral("确定"), 240000);
    dlg.findChild<QPushButton*>(QStringLiteral("pbLogin"))->click();
    return { DialogAnswer::lastTitle(), DialogAnswer::lastText() };
}

// Where the login meets the hang: a first login, whose first step gives the program's account its rights; a
// login after one that reached the server (that step done), whose first wait is the connection's; the table of
// the accounts held by another session, which the login's own statements wait for.
inline void hangColumns()
{
    QTest::addColumn<bool>("firstLogin");
    QTest::addColumn<bool>("heldTable");
    QTest::addColumn<QString>("said");
}

// A login while the server hangs: a first login or a later one (firstLogin), with the server stopped or the table of
// the accounts held by another session (heldTable); the login ends with a box saying said.
inline void serverHangs(const DbConfig& settings)
{
    QFETCH(bool, firstLogin);
    QFETCH(bool, heldTable);
    QFETCH(QString, said);
    LoginDlg dlg;
    QVERIFY(dlg.server()->waitForReady(TestSupport::kServerStartMs));
    if (!firstLogin)
        QCOMPARE(refusal(dlg).first, QStringLiteral("登录错误"));
    const pid_t pid = pid_t(serverPid());
    QVERIFY(pid > 0);
    std::unique_ptr<AdminConnection> holder;
    bool stopped = false;
    // The server goes on however the test ends.
    const auto resume = qScopeGuard([&] {
        if (stopped)
            ::kill(pid, SIGCONT);
        if (holder)
            QSqlQuery(holder->database()).exec(QStringLiteral("UNLOCK TABLES"));
    });
    if (heldTable) {
        holder = std::make_unique<AdminConnection>(settings.database);
        QVERIFY(holder->isOpen());
        QSqlQuery lock(holder->database());
        QVERIFY2(lock.exec(QStringLiteral("LOCK TABLES `user` WRITE")), qPrintable(lock.lastError().text()));
    } else {
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        stopped = true;
    }

    const QPair<QString, QString> told = refusal(dlg);
    QCOMPARE(told.first, QStringLiteral("数据库错误"));
    QVERIFY2(told.second.contains(said), qPrintable(told.second));
    QVERIFY(!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());

    // Once the server answers again (the table let go), the same window logs in: the account is refused, not the
    // connection.
    if (stopped) {
        QCOMPARE(::kill(pid, SIGCONT), 0);
        stopped = false;
    }
    if (holder)
        QVERIFY(QSqlQuery(holder->database()).exec(QStringLiteral("UNLOCK TABLES")));
    holder.reset();
    QCOMPARE(refusal(dlg).first, QStringLiteral("登录错误"));
}
} // namespace LoginHangTest
