#include "dbconfig.h"
#include "dbserverprocess.h"
#include "localsetting.h"
#include "logindlg.h"
#include "loginoption.h"
#include "programdir.h"
#include "testsupport.h"
#include "xquestiondlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

// A workstation set to another workstation's server no longer uses its own server folder: it is
// offered for removal, which never touches a folder a server uses and says when it fails.
class TstServerFolder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void offeredAfterJoining_data();
    void offeredAfterJoining();
};

void TstServerFolder::initTestCase()
{
    QVERIFY(!TestSupport::makeProgramDir().isEmpty());
    LocalSetting::setValue(QStringLiteral("login_tip_not_show"), true);
    LocalSetting::setLoginHistory({});
    DbServerProcess::setLanAccess(false);
}

void TstServerFolder::cleanup()
{
    QVERIFY(DialogAnswer::settled());
    QFile::remove(DbServerProcess::serverFolder() + QStringLiteral(".removed"));
}

void TstServerFolder::offeredAfterJoining_data()
{
    QTest::addColumn<QString>("situation");
    // The button pressed on the question; empty: no question may come.
    QTest::addColumn<QString>("answer");
    // What the user is told after the answer; empty: nothing.
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("removed");

    QTest::newRow("removed") << ""
                             << "pbYes"
                             << "" << true;
    QTest::newRow("kept") << ""
                          << "pbNo"
                          << "" << false;
    // Another copy of the program runs the folder's server and holds its run lock.
    QTest::newRow("server of another copy") << "otherCopy"
                                            << ""
                                            << "" << false;
    // A server still runs on the folder although nobody holds the run lock (its program crashed).
    QTest::newRow("server left running") << "leftover"
                                         << ""
                                         << "" << false;
    QTest::newRow("server started while asked") << "startedWhileAsked"
                                                << "pbYes"
                                                << "没有删除" << false;
    // Something in the way of the removal: the folder stays whole and the user learns where it is.
    QTest::newRow("removal fails") << "blocked"
                                   << "pbYes"
                                   << "手动删除" << false;
}

void TstServerFolder::offeredAfterJoining()
{
    QFETCH(QString, situation);
    QFETCH(QString, answer);
    QFETCH(QString, told);
    QFETCH(bool, removed);

    // This workstation runs its own server, on a port of its own.
    DbConfig own;
    own.setupPort = TestSupport::freePort();
    QVERIFY(own.save());
    const QString folder = DbServerProcess::serverFolder();
    const QString aside = folder + QStringLiteral(".removed");
    DbServerProcess other;
    if (situation == QLatin1String("otherCopy") || situation == QLatin1String("leftover")) {
        other.restoreServerFolder();
        QCOMPARE(other.start(own.setupPort()), DbServerProcess::StartResult::Started);
        QVERIFY(other.waitForReady(TestSupport::kServerStartMs));
        if (situation == QLatin1String("leftover"))
            QVERIFY(QFile::remove(programDir() + QStringLiteral("/server.lock")));
    }
    if (situation == QLatin1String("blocked")) {
        QFile inTheWay(aside);
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
    }

    LoginDlg dlg;
    QVERIFY(dlg.server()->waitForReady(TestSupport::kServerStartMs));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/data/mysql")));

    // The user points this workstation at another one's server.
    QString offered;
    DialogAnswer::handleNext<LoginOption>([&](LoginOption* options) {
        options->findChild<QCheckBox*>("cbLocal")->click();
        options->findChild<QLineEdit*>("leServerName")->setText(QStringLiteral("办公室"));
        options->findChild<QLineEdit*>("leIpAddress")->setText(QStringLiteral("127.0.0.2"));
        options->findChild<QLineEdit*>("lePort")->setText(QString::number(TestSupport::freePort()));
        options->findChild<QComboBox*>("cbDatabase")->setEditText(QStringLiteral("quarn"));
        options->findChild<QLineEdit*>("leDbUsername")->setText(QStringLiteral("quarn"));
        options->findChild<QLineEdit*>("leDbPassword")->setText(QStringLiteral("secret"));
        DialogAnswer::press(QStringLiteral("确定"));
        if (!answer.isEmpty()) {
            DialogAnswer::handleNext<XQuestionDlg>([&](XQuestionDlg* question) {
                offered = question->findChild<QTextEdit*>("teInfo")->toPlainText();
                if (situation == QLatin1String("startedWhileAsked")) {
                    QCOMPARE(other.start(own.setupPort()), DbServerProcess::StartResult::Started);
                    QVERIFY(other.waitForReady(TestSupport::kServerStartMs));
                }
                if (!told.isEmpty())
                    DialogAnswer::press(QStringLiteral("确定"));
                question->findChild<QPushButton*>(answer)->click();
            });
        }
        options->findChild<QPushButton*>("pbSave")->click();
    });
    dlg.findChild<QPushButton*>("pbOption")->click();
    QVERIFY(DialogAnswer::settled());
    QVERIFY(!dlg.server()->isServing());

    if (!answer.isEmpty())
        QVERIFY2(offered.contains(QDir::toNativeSeparators(folder)), qPrintable(offered));
    if (!told.isEmpty()) {
        QVERIFY2(DialogAnswer::lastText().contains(told), qPrintable(DialogAnswer::lastText()));
        QVERIFY2(
            DialogAnswer::lastText().contains(QDir::toNativeSeparators(folder)), qPrintable(DialogAnswer::lastText()));
    }
    QCOMPARE(QFileInfo::exists(folder), !removed);
    // A folder that stays is whole, and a server that used it still runs.
    if (!removed)
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/data/mysql")));
    QCOMPARE(QFileInfo::exists(aside), situation == QLatin1String("blocked"));
    if (other.isRunning())
        QVERIFY(other.waitForReady(5000));
}

QTEST_MAIN(TstServerFolder)
#include "tst_serverfolder.moc"
