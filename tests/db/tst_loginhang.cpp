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

namespace {
qint64 serverPid()
{
    QFile f(DbServerProcess::pidFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

// Tries a login with an account that does not exist and answers the box it ends with; its title and text.
QPair<QString, QString> refusal(LoginDlg& dlg)
{
    dlg.findChild<QLineEdit*>(QStringLiteral("leUserName"))->setText(QStringLiteral("nobody_at_all"));
    dlg.findChild<QLineEdit*>(QStringLiteral("lePassWord"))->setText(QStringLiteral("x"));
    // A limit on the wait for the box, not a pause: the login's own limits end it well before.
    DialogAnswer::press(QStringLiteral("确定"), 240000);
    dlg.findChild<QPushButton*>(QStringLiteral("pbLogin"))->click();
    return { DialogAnswer::lastTitle(), DialogAnswer::lastText() };
}
}

// A login on the server's computer while the server hangs (the process stopped, not killed) or while another
// session holds the table of the accounts: every wait of the login ends within the login's limits, the user is told
// that the server did not answer, and once the server answers again a login goes through.
class TstLoginHang : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void serverHangs_data();
    void serverHangs();

private:
    DbConfig m_settings;
};

void TstLoginHang::initTestCase()
{
    QVERIFY(TestSupport::makeOwnServerProgramDir(&m_settings));
}

void TstLoginHang::serverHangs_data()
{
    // Where the login meets the hang: a first login, whose first step gives the program's account its rights; a
    // login after one that reached the server (that step done), whose first wait is the connection's; the table of
    // the accounts held by another session, which the login's own statements wait for.
    QTest::addColumn<bool>("firstLogin");
    QTest::addColumn<bool>("heldTable");
    QTest::addColumn<QString>("said");
    QTest::newRow("first login, server stopped") << true << false << "没有回答";
    QTest::newRow("later login, server stopped") << false << false << "没有回答";
    QTest::newRow("accounts held by another session") << false << true << "没有回答";
}

void TstLoginHang::serverHangs()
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
        holder = std::make_unique<AdminConnection>(m_settings.database);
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

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TstLoginHang test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loginhang.moc"
