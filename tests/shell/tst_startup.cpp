#include "dbconfig.h"
#include "dbserverprocess.h"
#include "dbupgrade.h"
#include "localsetting.h"
#include "logindlg.h"
#include "mainwindow.h"
#include "programdir.h"
#include "testsupport.h"
#include "xsplashscreen.h"


#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include <signal.h>

namespace {

using TestSupport::alive;
using TestSupport::testDbConfig;

qint64 serverPid()
{
    QFile f(DbServerProcess::pidFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

// Logs in through the next modal dialog, or closes it without a login when name is empty.
void loginLater(const QString& name, const QString& password)
{
    DialogAnswer::handleNext<LoginDlg>([=](LoginDlg* login) {
        if (name.isEmpty()) {
            login->close();
            return;
        }
        login->findChild<QLineEdit*>("leUserName")->setText(name);
        login->findChild<QLineEdit*>("lePassWord")->setText(password);
        login->findChild<QPushButton*>("pbLogin")->click();
    });
}

} // namespace

// The program's start-up road: login dialog first, then the main window, and the database server
// stopped last, by the login dialog.
class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        DbConfig config = testDbConfig();
        config.setupPort = TestSupport::freePort();
        QVERIFY(int(config.setupPort) > 0);
        QVERIFY(config.save());
        LocalSetting::setValue("login_tip_not_show", true);
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void closedLoginBuildsNoMainWindow()
    {
        LoginDlg login;
        loginLater(QString(), QString());
        QVERIFY(login.exec() != QDialog::Accepted);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<MainWindow*>(w));
    }

    void loginThenMainWindowThenServerStopsLast()
    {
        QVERIFY(QSqlQuery().exec("DELETE FROM `parameter` WHERE `pname` = 'upgrade_database_v'"));
        QFile::remove(MainWindow::layoutPath());
        qint64 pid = 0;
        {
            LoginDlg login;
            login.move(400, 150);
            loginLater("tramb", "tramb");
            QCOMPARE(login.exec(), int(QDialog::Accepted));
            // The login used the shared database; the local server may still be starting.
            QVERIFY(login.server()->waitForReady(TestSupport::kServerStartMs));
            pid = serverPid();
            QVERIFY(alive(pid));
            {
                MainWindow window;
                // The login opened the default connection that the window upgrades and reads.
                QCOMPARE(databaseSchemaVersion(), CurrentSchemaVersion);
                window.showMaximized();
                QVERIFY(window.isMaximized());
                QVERIFY(!window.splash->isVisible());
                DialogAnswer::press("是(Y)");
                QTimer::singleShot(0, &window, &QWidget::close);
                QCOMPARE(QApplication::exec(), 0);
            }
            // The confirmed exit saved the layout; the server outlives the main window.
            QVERIFY(QFile::exists(MainWindow::layoutPath()));
            QVERIFY(alive(pid));
        }
        QVERIFY(!alive(pid));
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
