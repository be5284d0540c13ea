/*
 * Tests the login dialog by driving a real one with set texts, clicks and key presses, against a
 * test database and a database server that the dialog starts itself. Most tests share the one
 * dialog in m_dlg, built by initTestCase, while some build a second one for a short time. Qt Test
 * runs the slots in the order of their declaration, and state passes between them: the port in
 * m_setupPort, the saved settings, and the record that the last test reads from the first start.
 * Answers to messages have to be armed before the step that opens the message.
 */
#include "dbconfig.h"
#include "dbserverprocess.h"
#include "deliverywatch.h"
#include "localsetting.h"
#include "logindlg.h"
#include "passwordhash.h"
#include "programdir.h"
#include "rolemodel.h"
#include "systemparam.h"
#include "testsupport.h"
#include "usermodel.h"
#include "version.h"
#include "xsplashscreen.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

namespace {
using TestSupport::alive;

// Stops the whole run through qFatal when the widget is missing or has another type, so callers
// may use the result without a null check. QVERIFY cannot serve here because it returns no value
// from the function it leaves.
template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no widget %s", name);
    return c;
}

// What the first start shows while it builds the database.
class FirstStartWatch : public QObject {
public:
    // Taken at the moment the splash is shown. It stays false when no splash appears, so the last
    // test fails in that case as well.
    bool shownBeforeServerFolder = false;
    QStringList messages;

protected:
    // Installed on the application object, so it sees events for other objects too; the cast and
    // the object name pick out the one splash. It returns false throughout, so watching swallows
    // no event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* splash = qobject_cast<XSplashScreen*>(watched);
        if (splash && splash->objectName() == QLatin1String("firstStartSplash")) {
            if (event->type() == QEvent::Show)
                shownBeforeServerFolder = !QFileInfo::exists(DbServerProcess::serverFolder());
            // A message counts when a paint event comes for it, not when it is set. A text
            // replaced before any painting would be missing from the list, which is the point: the
            // user would not have seen it. Repaints of the same text add nothing.
            if (event->type() == QEvent::Paint && !messages.contains(splash->message()))
                messages << splash->message();
        }
        return false;
    }
};
// Lives outside the test class and is filled during initTestCase, then read by
// firstStartSaysItBuildsTheDatabase at the very end.
FirstStartWatch g_firstStart;

// Two ports are at work here. The port argument is where a login looks for its database, by
// default the test database; setupPort is where the workstation's own server listens. A failed
// save marks the test as failed but leaves this helper alone, so the caller runs on.
void writeSettings(int setupPort, int port = TestDb::port())
{
    DbConfig config;
    config.ip = QStringLiteral("127.0.0.1");
    config.port = port;
    config.database = TestDb::database();
    config.dbuser = TestDb::user();
    config.dbpwd = TestDb::password();
    config.dbdriver = QStringLiteral("QMYSQL");
    config.serverName = QStringLiteral("测试");
    config.setupPort = setupPort;
    QVERIFY(config.save());
}
}

class TstLogin : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function and each data row, so an answer left over is reported with the
    // row that caused it and does not spill into the next.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase();
    void cleanupTestCase();
    void init();
    void showsSettingsAndStartsServer();
    void attempts_data();
    void attempts();
    void olderClearTextPasswordLogsInOnce();
    void sampleAccount_data();
    void sampleAccount();
    void unreachableDatabase();
    void remembersEntries();
    void defaultLoginTip();
    void escapeDoesNotClose();
    void keypadEnter_data();
    void keypadEnter();
    void listenPortKey();
    void refusalComesAfterTheKey_data();
    void refusalComesAfterTheKey();
    void recentConnections();
    void lanAccessRestartsServer();
    void destructorStopsServer();
    void loginRunsOnceAtATime();
    void loginClosesTheLinkItReplaces();
    void firstStartSaysItBuildsTheDatabase();

private:
    void attempt(const QString& name, const QString& password);

    // Shared by the tests and replaced by destructorStopsServer, so a widget pointer taken from it
    // must not be kept from one test to the next.
    std::unique_ptr<LoginDlg> m_dlg;
    // Has to match the port that the server of m_dlg listens on. initTestCase picks it and
    // listenPortKey moves it.
    int m_setupPort = 0;
};

// The order matters: the dialog's constructor starts a server in the program folder and shows the
// saved settings, so database, folder and settings must exist before it. A failure here makes Qt
// Test skip the test functions.
void TstLogin::initTestCase()
{
    QString error;
    QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    QVERIFY(!TestSupport::makeProgramDir().isEmpty());
    m_setupPort = TestSupport::freePort();
    writeSettings(m_setupPort);
    // The filter is in place for this one constructor, so dialogs built later cannot add to the
    // record of the first start.
    qApp->installEventFilter(&g_firstStart);
    m_dlg = std::make_unique<LoginDlg>();
    qApp->removeEventFilter(&g_firstStart);
    // The constructor can return before its server takes connections, so the tests wait for it
    // here.
    QVERIFY(m_dlg->server()->waitForReady(TestSupport::kServerStartMs));
}

// The dialog goes first, because its destructor stops the server it started; the test database is
// taken down after that.
void TstLogin::cleanupTestCase()
{
    m_dlg.reset();
    TestDb::tearDown();
}

// Runs before each test function and data row. It undoes what earlier ones leave in the shared
// state: the tip stays quiet unless a test turns it on, the demonstration name is back to vesk
// after the sampleAccount rows, and the last login result is gone.
void TstLogin::init()
{
    LocalSetting::setValue(QStringLiteral("login_tip_not_show"), true);
    LocalSetting::setValue(QStringLiteral("sample_account"), QStringLiteral("vesk"));
    m_dlg->setResult(0);
}

// Makes one login through the shared dialog and returns when it has ended. If the attempt will
// open a message, the caller has to arm the answer first, since the message appears during the
// wait below.
void TstLogin::attempt(const QString& name, const QString& password)
{
    // Clears an Accepted left by an earlier attempt. QDialog::Rejected is 0 too, so a test that
    // finds Rejected afterwards learns that the login was not accepted, not that the dialog was
    // closed.
    m_dlg->setResult(0);
    child<QLineEdit>(m_dlg.get(), "leUserName")->setText(name);
    child<QLineEdit>(m_dlg.get(), "lePassWord")->setText(password);
    auto* button = child<QPushButton>(m_dlg.get(), "pbLogin");
    // The wait below depends on the click having disabled the button before it returns. Were it
    // disabled later, the check would pass at once with the attempt still to come.
    button->click();
    // The attempt runs once the click is done; the button is back when it has ended.
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 60000);
}

void TstLogin::showsSettingsAndStartsServer()
{
    QCOMPARE(child<QLabel>(m_dlg.get(), "lDb")->text(), TestDb::database());
    QCOMPARE(child<QLabel>(m_dlg.get(), "lServerName")->text(), QStringLiteral("测试"));
    QCOMPARE(child<QLabel>(m_dlg.get(), "lServerIp")->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(child<QLabel>(m_dlg.get(), "lPort")->text(), QString::number(TestDb::port()));
    // The same product title as the main window's.
    const QString product = QString::fromUtf8(Version::productTitle);
    // The version is written out here and in the next check, and the blanks count in the
    // comparison, so a new version number means changing both.
    QCOMPARE(m_dlg->windowTitle(), product + QStringLiteral("  --V2.6.0  "));
    QVERIFY(SystemParam::appTitle().startsWith(product + QStringLiteral(" 2.6.0")));
    // The workstation's own server came up on the set-up port from a spare copy made at this first start.
    QCOMPARE(m_dlg->server()->port(), m_setupPort);
    QVERIFY(QFileInfo::exists(programDir() + "/server/data"));
    QVERIFY(!QFileInfo::exists(programDir() + "/server_b"));
}

// An empty title marks a login that should succeed. Otherwise the title tells the two refusals
// apart: 提示 when an entry is missing, 登录错误 when name and password were checked and did not match.
// The text of the message is the same for both.
void TstLogin::attempts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("superUser");
    QTest::newRow("super-user") << "tramb"
                                << "tramb" << QString() << true;
    // an account name matches exactly or not at all
    QTest::newRow("name in other case") << "TRAMB"
                                        << "tramb"
                                        << "登录错误" << false;
    QTest::newRow("name with trailing blank") << "tramb "
                                              << "tramb"
                                              << "登录错误" << false;
    QTest::newRow("empty name") << ""
                                << "tramb"
                                << "提示" << false;
    QTest::newRow("empty password") << "tramb"
                                    << ""
                                    << "提示" << false;
    QTest::newRow("wrong password") << "tramb"
                                    << "Tramb"
                                    << "登录错误" << false;
    QTest::newRow("unknown user") << "nobody"
                                  << "tramb"
                                  << "登录错误" << false;
    QTest::newRow("injection in name") << "x' OR '1'='1"
                                       << "x' OR '1'='1"
                                       << "登录错误" << false;
    QTest::newRow("injection in password") << "tramb"
                                           << "' OR ''='"
                                           << "登录错误" << false;
    QTest::newRow("comment in name") << "tramb'-- "
                                     << "tramb"
                                     << "登录错误" << false;
    // A marker that attempts() swaps for the hash stored for tramb, which is known only once the
    // database exists. The row shows that the stored value itself does not work as a password.
    QTest::newRow("stored hash as password") << "tramb"
                                             << "$hash"
                                             << "登录错误" << false;
}

void TstLogin::attempts()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, title);
    QFETCH(bool, superUser);
    // Read before the logins below, through the connection that is open at this point.
    if (password == "$hash")
        password = UserModel(QStringLiteral("tramb")).password;
    // Whatever came before, a refused attempt leaves nobody logged in.
    attempt("tramb", "tramb");
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    QVERIFY(currentUser()->isSuperUser());

    // Armed just for rows that expect a refusal. An accepted login should open no message, and an
    // answer armed for it would be left unused.
    if (!title.isEmpty())
        DialogAnswer::press(QStringLiteral("确定"));
    attempt(name, password);
    QCOMPARE(m_dlg->result(), int(title.isEmpty() ? QDialog::Accepted : QDialog::Rejected));
    if (!title.isEmpty()) {
        QCOMPARE(DialogAnswer::lastTitle(), title);
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("用户名或密码错误"));
        // Rows refused for a missing entry skip this check of the emptied user. For them the two
        // checks at the end still hold: no super-user and no 用户管理 privilege, although tramb was
        // logged in a moment before.
        if (title == QLatin1String("登录错误")) {
            QCOMPARE(currentUser()->id, -1);
            QVERIFY(currentUser()->username.isEmpty());
        }
    } else {
        QVERIFY(currentUser()->id > 0);
    }
    QCOMPARE(currentUser()->isSuperUser(), superUser);
    QCOMPARE(currentUser()->hasPrivilege(QStringLiteral("用户管理")), superUser);
}

void TstLogin::olderClearTextPasswordLogsInOnce()
{
    QSqlQuery q;
    // Written with plain SQL because going through UserModel::setPlainPassword would not leave the
    // clear text in the column that this test needs.
    QVERIFY(q.exec("INSERT INTO `user` (`username`, `password`, `pri`, `role`) VALUES ('legacy', 'plain', -1, '')"));
    attempt("legacy", "plain");
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    QVERIFY(PasswordHash::isHash(UserModel(QStringLiteral("legacy")).password));
    // The first login has replaced the clear text by a hash. This second one shows that the hash
    // was made from the same password, so the account is not locked out by the change.
    attempt("legacy", "plain");
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    // A new query, because the first one belongs to the connection that was open before the
    // logins, and a login replaces the program's connection.
    QSqlQuery cleanup;
    QVERIFY(cleanup.exec("DELETE FROM `user` WHERE `username` = 'legacy'"));
}

// The demonstration login takes the name in the setting with that same name as password: vesk with
// vesk is accepted, vesk with vesk! is refused. The last two rows cover a setting without a name
// and one that names the super-user.
void TstLogin::sampleAccount_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("default") << QStringLiteral("vesk") << QStringLiteral("vesk") << true;
    QTest::newRow("another password") << QStringLiteral("vesk") << QStringLiteral("vesk!") << false;
    QTest::newRow("switched off") << QString() << QStringLiteral("vesk") << false;
    QTest::newRow("never the super-user") << QStringLiteral("tramb") << QStringLiteral("tramb!") << false;
}

void TstLogin::sampleAccount()
{
    QFETCH(QString, setting);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    LocalSetting::setValue(QStringLiteral("sample_account"), setting);
    // An account of the demonstration name with privileges of its own: the demonstration login gets none of them.
    RoleModel role(-1);
    role.role = QStringLiteral("演示");
    role.setPrivileges({ QStringLiteral("用户管理") });
    QVERIFY(role.save());
    // The stored account has the password "other", so vesk with vesk cannot match it. When the
    // default row is accepted, it is the demonstration login that let the user in.
    UserModel account(-1);
    account.username = QStringLiteral("vesk");
    account.setPlainPassword(QStringLiteral("other"));
    account.role = QStringLiteral("演示");
    QVERIFY(account.save());
    // The switched-off row has no name in its setting, so it tries the usual vesk, which must now
    // be refused.
    const QString name = setting.isEmpty() ? QStringLiteral("vesk") : setting;
    if (name == QLatin1String("tramb"))
        QVERIFY(UserModel(QStringLiteral("tramb")).id > 0);

    // One answer fits both outcomes, since an accepted demonstration login opens a notice of its
    // own.
    DialogAnswer::press(QStringLiteral("确定"));
    attempt(name, password);
    QCOMPARE(m_dlg->result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    if (accepted) {
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("你正在使用一个演示账登录"));
        QCOMPARE(currentUser()->username, name);
        // No stored user has this id, so the session was not filled from the vesk account saved
        // above, nor from its role.
        QCOMPARE(currentUser()->id, -1);
    } else {
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("用户名或密码错误"));
    }
    QVERIFY(!currentUser()->isSuperUser());
    QVERIFY(!currentUser()->hasPrivilege(QStringLiteral("用户管理")));
    // Uses the ids that save() gave to the two records, which were created with -1. Leaving them
    // would have the next row save the same names again.
    QVERIFY(UserModel::remove(account.id));
    QVERIFY(RoleModel::remove(role.id));
}

void TstLogin::unreachableDatabase()
{
    // A free port has no server behind it. The dialog stays the same, so the new port must take
    // effect without building another one.
    writeSettings(m_setupPort, TestSupport::freePort());
    DialogAnswer::press(QStringLiteral("确定"));
    attempt("tramb", "tramb");
    QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
    QCOMPARE(DialogAnswer::lastTitle(), QStringLiteral("数据库错误"));
    writeSettings(m_setupPort);
    // This login also gives the following tests a working database connection again after the
    // failed one.
    attempt("tramb", "tramb");
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
}

void TstLogin::remembersEntries()
{
    child<QCheckBox>(m_dlg.get(), "cbRemeberUsername")->setChecked(true);
    child<QCheckBox>(m_dlg.get(), "cbRememberPassword")->setChecked(true);
    attempt("tramb", "tramb");
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    QCOMPARE(LocalSetting::getUser(), QStringLiteral("tramb"));
    // Without a keyring the password is not remembered, and the settings never hold it.
    QSettings settings(QStringLiteral("korvel"), QStringLiteral("quarn"));
    // Name and password are both "tramb" here, so the value is allowed under the key "user" and
    // nowhere else. On a failure the key that holds it is reported.
    for (const QString& key : settings.allKeys())
        QVERIFY2(
            settings.value(key).toString() != QLatin1String("tramb") || key == QLatin1String("user"), qPrintable(key));
    {
        LoginDlg next;
        QCOMPARE(child<QLineEdit>(&next, "leUserName")->text(), QStringLiteral("tramb"));
        QVERIFY(child<QCheckBox>(&next, "cbRemeberUsername")->isChecked());
        // Compared with what the store gives back instead of a fixed text, so the check holds
        // whether or not a password could be kept.
        QCOMPARE(child<QLineEdit>(&next, "lePassWord")->text(), LocalSetting::getPassword());
    }
    // The second dialog worked in the same program folder, so the test makes sure the shared
    // dialog's server is up before it logs in again.
    QVERIFY(m_dlg->server()->waitForReady(TestSupport::kServerStartMs));
    child<QCheckBox>(m_dlg.get(), "cbRemeberUsername")->setChecked(false);
    attempt("tramb", "tramb");
    QCOMPARE(LocalSetting::getUser(), QString());
    // A refused attempt remembers nothing.
    child<QCheckBox>(m_dlg.get(), "cbRemeberUsername")->setChecked(true);
    DialogAnswer::press(QStringLiteral("确定"));
    attempt("tramb", "wrong");
    QCOMPARE(LocalSetting::getUser(), QString());
}

void TstLogin::defaultLoginTip()
{
    // init() has switched the tip off, so it is turned on again for this test.
    LocalSetting::setValue(QStringLiteral("login_tip_not_show"), false);
    bool shown = false;
    // Runs while showDefaultLoginTip has the tip open. Ticking cbNotShow before accepting is what
    // must store the setting that silences the second call.
    DialogAnswer::handleNext([&shown](QWidget* tip) {
        shown = tip->findChild<QLabel*>("lInfo")->text().contains(QStringLiteral("tramb"));
        tip->findChild<QCheckBox*>("cbNotShow")->setChecked(true);
        qobject_cast<QDialog*>(tip)->accept();
    });
    m_dlg->showDefaultLoginTip();
    QVERIFY(shown);
    QVERIFY(LocalSetting::value(QStringLiteral("login_tip_not_show")).toBool());
    // Now nothing is shown: this returns without a dialog to answer.
    m_dlg->showDefaultLoginTip();
}

void TstLogin::escapeDoesNotClose()
{
    // Has a dialog of its own, so that closing it leaves the shared one as it was.
    LoginDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    dlg.close();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(m_dlg->server()->waitForReady(TestSupport::kServerStartMs));
}

void TstLogin::keypadEnter_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("attempts");
    // In a field the field's Return action asks for the login, and the dialog's own key asks again while that
    // one is waiting: one key, one attempt.
    QTest::newRow("in the user name") << QStringLiteral("leUserName") << 1;
    QTest::newRow("in the password") << QStringLiteral("lePassWord") << 1;
    QTest::newRow("on the options button") << QStringLiteral("pbOption") << 1;
}

// Counts the refusals that one key press causes. It polls with a timer and does not use the answer
// script, so that a second message would be answered and counted, giving 2 against the expected 1,
// and would not block the test.
void TstLogin::keypadEnter()
{
    QFETCH(QString, focus);
    QFETCH(int, attempts);
    LoginDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    child<QLineEdit>(&dlg, "leUserName")->setText(QStringLiteral("tramb"));
    child<QLineEdit>(&dlg, "lePassWord")->setText(QStringLiteral("wrong"));
    QWidget* target = dlg.findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    // Every refusal is answered; they are counted.
    int refusals = 0;
    QTimer answer;
    connect(&answer, &QTimer::timeout, &answer, [&refusals]() {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Matches on the refusal's own text, so another modal window is neither counted nor
        // closed.
        if (modal && modal->findChild<QLabel*>("lInfo")
            && modal->findChild<QLabel*>("lInfo")->text() == QStringLiteral("用户名或密码错误")) {
            ++refusals;
            modal->done(QDialog::Accepted);
        }
    });
    answer.start(20);
    QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
    auto* button = child<QPushButton>(&dlg, "pbLogin");
    QTRY_VERIFY_WITH_TIMEOUT(refusals == attempts && button->isEnabled(), 60000);
    // A second attempt may still be queued when the first has ended. These two calls let it begin
    // before the timer stops, and the count is then compared once more.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    answer.stop();
    QCOMPARE(refusals, attempts);
    QVERIFY(dlg.isVisible());
    QVERIFY(m_dlg->server()->waitForReady(TestSupport::kServerStartMs));
}

void TstLogin::listenPortKey()
{
    const int newPort = TestSupport::freePort();
    QString shownValue;
    // The handler writes to locals of this test by reference, so shownValue is read only after
    // settled() has confirmed that the prompt was dealt with.
    DialogAnswer::handleNext([&](QWidget* input) {
        auto* edit = input->findChild<QLineEdit*>("leValue");
        shownValue = edit->text();
        edit->setText(QString::number(newPort));
        input->findChild<QAbstractButton*>("pbOk")->click();
    });
    // The prompt comes once the key is done.
    DeliveryWatch watch;
    const QStringList inside = watch.during([&] { QTest::keyClick(m_dlg.get(), Qt::Key_F11); });
    QVERIFY2(inside.isEmpty(), qPrintable(inside.join(QLatin1Char('\n'))));
    QVERIFY(DialogAnswer::settled());
    QCOMPARE(shownValue, QString::number(m_setupPort));
    QCOMPARE(m_dlg->server()->port(), newPort);
    QVERIFY(m_dlg->server()->waitForReady(TestSupport::kServerStartMs));
    // Loaded afresh from the saved settings, to show that the new port was stored and not just
    // used by the running server.
    DbConfig config;
    QVERIFY(config.load());
    QCOMPARE(int(config.setupPort), newPort);
    // The later tests take the port from this member, so it has to follow the server. Saving the
    // settings again puts all fields back to known values.
    m_setupPort = newPort;
    writeSettings(m_setupPort);
}

void TstLogin::refusalComesAfterTheKey_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("Return in the user name, wrong password") << "leUserName" << int(Qt::Key_Return) << "tramb"
                                                             << "登录错误"
                                                             << "用户名或密码错误";
    QTest::newRow("Return in the password, unknown user") << "lePassWord" << int(Qt::Key_Return) << "nobody"
                                                          << "登录错误"
                                                          << "用户名或密码错误";
    QTest::newRow("Return on the login button") << "pbLogin" << int(Qt::Key_Return) << "tramb"
                                                << "登录错误"
                                                << "用户名或密码错误";
    QTest::newRow("Space on the login button") << "pbLogin" << int(Qt::Key_Space) << "tramb"
                                               << "登录错误"
                                               << "用户名或密码错误";
    QTest::newRow("keypad Enter on the options button") << "pbOption" << int(Qt::Key_Enter) << "tramb"
                                                        << "登录错误"
                                                        << "用户名或密码错误";
}

// Enter (or Space on the login button) asks for the login; its refusal, like every message of the attempt,
// opens once the key is done: a message's own loop inside the key's delivery lets the widget that got the key
// go while the key still goes on to it. The dialog stays with what was typed.
void TstLogin::refusalComesAfterTheKey()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // Zero is what the result must still be at the end: a refusal closes its message but must not
    // finish the dialog.
    m_dlg->setResult(0);
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
    auto* user = child<QLineEdit>(m_dlg.get(), "leUserName");
    auto* password = child<QLineEdit>(m_dlg.get(), "lePassWord");
    user->setText(name);
    password->setText(QStringLiteral("wrong"));
    QWidget* target = m_dlg->findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    // Focus can arrive some time after the request, and the rows differ just in which widget has
    // it when the key comes.
    QTRY_VERIFY(target->hasFocus());
    DialogAnswer::press(QStringLiteral("确定"), 60000);
    DeliveryWatch watch;
    const QStringList inside = watch.during(
        [&] { QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier); });
    QVERIFY2(inside.isEmpty(), qPrintable(inside.join(QLatin1Char('\n'))));
    QCOMPARE(DialogAnswer::lastTitle(), title);
    QCOMPARE(DialogAnswer::lastText(), text);
    // The message is answered before the attempt has fully ended, so the checks on the dialog wait
    // for the button.
    QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(m_dlg.get(), "pbLogin")->isEnabled(), 60000);
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(m_dlg->result(), 0);
    QCOMPARE(user->text(), name);
    QCOMPARE(password->text(), QStringLiteral("wrong"));
    // The shared dialog is hidden again so that it takes no focus from the windows of later tests.
    m_dlg->hide();
}

void TstLogin::recentConnections()
{
    // With an empty history the button must be disabled. The dialog for this check is gone before
    // the entry is added, and a second one is built afterwards to pick it up.
    LocalSetting::setLoginHistory({});
    {
        LoginDlg dlg;
        QVERIFY(!child<QPushButton>(&dlg, "pbHistory")->isEnabled());
    }
    QVERIFY(m_dlg->server()->waitForReady(TestSupport::kServerStartMs));
    // The list holds address, database, user, password and driver in that order. The password is
    // left out on purpose, which leads to the question answered below.
    LocalSetting::addLoginHistory(QStringLiteral("分店"),
        { QStringLiteral("10.9.8.7"), QStringLiteral("branch"), QStringLiteral("u"), QString(),
            QStringLiteral("QMYSQL") });
    LoginDlg dlg;
    auto* history = child<QPushButton>(&dlg, "pbHistory");
    QVERIFY(history->isEnabled());
    const QList<QAction*> actions = history->menu()->actions();
    // One entry makes three actions: the connection at 0 and the clearing action at 2, with one
    // more between them. A second entry would shift these positions.
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("分店"));
    QCOMPARE(actions.at(2)->objectName(), QStringLiteral("__xt_action_clear_menu_"));
    // Nothing remembered its password (no keyring here): it is asked for, not left empty.
    DialogAnswer::handleNext<QInputDialog>([](QInputDialog* ask) {
        ask->setTextValue(QStringLiteral("branch-pw"));
        ask->accept();
    });
    actions.at(0)->trigger();
    QCOMPARE(child<QLabel>(&dlg, "lServerName")->text(), QStringLiteral("10.9.8.7"));
    QCOMPARE(dlg.config()->database, QStringLiteral("branch"));
    QCOMPARE(dlg.config()->dbpwd, QStringLiteral("branch-pw"));
    // The choice changes the dialog's record only.
    DbConfig file;
    QVERIFY(file.load());
    QCOMPARE(file.ip, QStringLiteral("127.0.0.1"));
    history->menu()->actions().at(2)->trigger();
    QVERIFY(!history->isEnabled());
    // Clearing has to remove both parts of an entry: the name in the history and the connection
    // list stored under that name.
    QVERIFY(LocalSetting::getLoginHistory().isEmpty());
    QVERIFY(LocalSetting::getStringList(QStringLiteral("分店")).isEmpty());
}

namespace {
// Asks the running server which address it is bound to, so the answer reflects a real restart and
// not just a saved setting. It returns an empty string when the connection or the query fails,
// which then fails the caller's comparison. The connection has a name of its own and leaves the
// program's default one alone.
QString bindAddress(int port)
{
    QString address;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "local");
        db.setHostName("127.0.0.1");
        db.setPort(port);
        db.setUserName("root");
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT @@bind_address") && q.next())
                address = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("local");
    return address;
}
}

void TstLogin::lanAccessRestartsServer()
{
    // Settings that name this workstation's own server.
    writeSettings(m_setupPort, m_setupPort);
    QCOMPARE(bindAddress(m_setupPort), QStringLiteral("127.0.0.1"));
    for (bool lan : { true, false }) {
        DialogAnswer::handleNext([lan](QWidget* options) {
            QCOMPARE(options->windowTitle(), QStringLiteral("登录选项设置"));
            options->findChild<QCheckBox*>("cbLanServer")->setChecked(lan);
            // Armed inside the handler because saving opens another message while the options
            // dialog is still up. Armed earlier, it would be ahead of the options dialog in the
            // script.
            DialogAnswer::press(QStringLiteral("确定"));
            options->findChild<QPushButton*>("pbSave")->click();
        });
        child<QPushButton>(m_dlg.get(), "pbOption")->click();
        QCOMPARE(DbServerProcess::lanAccess(), lan);
        QVERIFY(m_dlg->server()->waitForReady(TestSupport::kServerStartMs));
        QCOMPARE(bindAddress(m_setupPort), lan ? QStringLiteral("0.0.0.0") : QStringLiteral("127.0.0.1"));
    }
    // Points logins back at the test database; for this test they were directed to the
    // workstation's own server.
    writeSettings(m_setupPort);
}

void TstLogin::destructorStopsServer()
{
    // The process id is read while the dialog lives, since the file need not outlast the server.
    QFile pidFile(DbServerProcess::pidFilePath());
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    QVERIFY(alive(pid));
    m_dlg.reset();
    // Checked once, without waiting: the destructor must not return before the server process has
    // ended.
    QVERIFY(!alive(pid));
    // The remaining tests need a shared dialog. Its server may still be starting when this
    // returns, so the next test waits for it.
    m_dlg = std::make_unique<LoginDlg>();
}

// While a login waits (here on its refusal message), the button is disabled and a second
// request starts no second login: the strict dialog script fails on a second message.
void TstLogin::loginRunsOnceAtATime()
{
    QVERIFY(m_dlg->server()->waitForReady(TestSupport::kServerStartMs));
    auto* button = child<QPushButton>(m_dlg.get(), "pbLogin");
    auto* password = child<QLineEdit>(m_dlg.get(), "lePassWord");
    bool disabledMeanwhile = false;
    // Runs while the refusal is open and tries both ways to ask for a login: the button, where
    // click() does nothing while it is disabled, and Return in the password field, which does not
    // go through the button.
    DialogAnswer::handleNext<QDialog>([&](QDialog* refusal) {
        disabledMeanwhile = !button->isEnabled();
        button->click();
        QTest::keyClick(password, Qt::Key_Return);
        refusal->accept();
    });
    attempt("tramb", "wrong");
    QVERIFY(DialogAnswer::settled());
    QVERIFY(disabledMeanwhile);
    QVERIFY(button->isEnabled());
    QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
}

// A login replaces the program's connection: the one it replaces is closed, not left open on the server (and its
// buffers in the program) until the program ends.
void TstLogin::loginClosesTheLinkItReplaces()
{
    // CONNECTION_ID() is the server's number for this link, by which it can be found again after
    // the login has replaced it.
    QSqlQuery id(QSqlDatabase::database());
    QVERIFY(id.exec("SELECT CONNECTION_ID()") && id.next());
    const qlonglong replaced = id.value(0).toLongLong();
    // Lets go of the old connection. A query still alive would hold on to it and could keep the
    // login from closing it.
    id = QSqlQuery();
    attempt("tramb", "tramb");
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    QSqlQuery now(QSqlDatabase::database());
    QVERIFY(now.exec("SELECT CONNECTION_ID()") && now.next());
    QVERIFY(now.value(0).toLongLong() != replaced);
    // The look from outside needs a separate connection, since the program's own is the one being
    // replaced.
    QSqlDatabase watch = TestSupport::openStation(QStringLiteral("login_watch"));
    QVERIFY(watch.isOpen());
    // Hides the process check of the same name within this test; here it tells whether the server
    // still lists the old connection.
    const auto alive = [&] {
        QSqlQuery q(watch);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ?"));
        q.addBindValue(replaced);
        return q.exec() && q.next() && q.value(0).toInt() > 0;
    };
    // The server can take a moment to drop a closed link from its list, so the check is repeated
    // for a while.
    QTRY_VERIFY(!alive());
}

// The first start (made by initTestCase on a new program folder) shows the splash screen with a
// message before the database is built, not only a wait cursor.
void TstLogin::firstStartSaysItBuildsTheDatabase()
{
    // Shown before the server folder existed means that the user saw the splash before the work
    // began.
    QVERIFY(g_firstStart.shownBeforeServerFolder);
    QVERIFY2(g_firstStart.messages.contains(QStringLiteral("第一次启动，正在建立数据库，请稍候...")),
        qPrintable(g_firstStart.messages.join('|')));
}

// The widgets need the QApplication that QTEST_MAIN creates. The moc file is included because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"
