#include "adminconnection.h"
#include "arthurstyle.h"
#include "assistant.h"
#include "dbconfig.h"
#include "dbconnection.h"
#include "dbserverprocess.h"
#include "localsetting.h"
#include "loginoption.h"
#include "newdatabasedlg.h"
#include "programdir.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
// Settings of a server that is not running: a local address with them may be saved, since
// this workstation's server could listen on that port.
int g_freePort = 0;

DbConfig testServerConfig(const QString& ip = QStringLiteral("127.0.0.1"))
{
    DbConfig config;
    config.ip = ip;
    config.port = g_freePort;
    config.database = TestDb::database();
    config.dbuser = TestDb::user();
    config.dbpwd = TestDb::password();
    config.dbdriver = QStringLiteral("QMYSQL");
    config.serverName = QStringLiteral("测试");
    config.setupPort = 4000;
    return config;
}

template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no widget %s", name);
    return c;
}

// A server that accepts and never answers: a socket that listens and takes no connection (the system completes each
// connection into its queue), on a local port or on a file socket. close() (from any thread) ends every connection
// queued: the client reads its end.
class SilentServer {
public:
    explicit SilentServer(const QString& path = QString())
    {
        if (path.isEmpty()) {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in any {};
            any.sin_family = AF_INET;
            any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t size = sizeof(any);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof(any)) == 0 && ::listen(fd, 16) == 0
                && ::getsockname(fd, reinterpret_cast<sockaddr*>(&any), &size) == 0)
                listening = ntohs(any.sin_port);
            return;
        }
        file = path;
        QFile::remove(path);
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un at {};
        at.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (size_t(name.size()) >= sizeof(at.sun_path))
            return;
        std::memcpy(at.sun_path, name.constData(), size_t(name.size()));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0 && ::listen(fd, 16) == 0)
            listening = 1;
    }
    ~SilentServer()
    {
        close();
        if (!file.isEmpty())
            QFile::remove(file);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    bool isListening() const { return listening > 0; }
    int port() const { return listening; }
    void close()
    {
        const int was = fd.exchange(-1);
        if (was >= 0)
            ::close(was);
    }

private:
    std::atomic<int> fd { -1 };
    int listening = 0;
    QString file;
};

bool databaseExists(const QString& name)
{
    QSqlQuery q;
    q.prepare("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = ?");
    q.addBindValue(name);
    return q.exec() && q.next() && q.value(0).toInt() == 1;
}
}

class TstConnOptions : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QVERIFY(DialogAnswer::settled());
    }
    void initTestCase();
    void cleanupTestCase();
    void init();
    void localAddressIsMasked();
    void addressNearLocalIsNotMasked();
    void serverNameRequired_data();
    void serverNameRequired();
    void saveRecordsHistoryWithoutPassword();
    void adminModeUnlocksDatabaseAndPort();
    void setOptionsWithEmptyNameKeepsForm();
    void testReportsResult_data();
    void testReportsResult();
    void silentServerKeepsWindowAlive();
    void escapeDoesNotClose();
    void portsAreChecked_data();
    void portsAreChecked();
    void anotherServerNeedsNoHiddenKey();
    void officeServerShowsWhatOthersNeed();
    void joinHintFitsAboveThePassword_data();
    void joinHintFitsAboveThePassword();
    void pointingElsewhereStartsBlank();
    void officeAddressOfAPrivateNetwork_data();
    void officeAddressOfAPrivateNetwork();
    void newDatabase_data();
    void newDatabase();
    void openingsOnASilentServerComeBack_data();
    void openingsOnASilentServerComeBack();

private:
    QStringList m_created;
};

void TstConnOptions::initTestCase()
{
    QString error;
    QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    QVERIFY(!TestSupport::makeProgramDir().isEmpty());
    g_freePort = TestSupport::freePort();
}

void TstConnOptions::cleanupTestCase()
{
    QSqlQuery q;
    for (const QString& name : std::as_const(m_created))
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    TestDb::tearDown();
}

void TstConnOptions::init()
{
    DbConfig config = testServerConfig();
    QVERIFY(config.save());
    LocalSetting::setLoginHistory({});
}

void TstConnOptions::localAddressIsMasked()
{
    LoginOption dlg;
    auto* local = child<QCheckBox>(&dlg, "cbLocal");
    auto* ip = child<QLineEdit>(&dlg, "leIpAddress");
    QVERIFY(local->isChecked());
    QCOMPARE(ip->echoMode(), QLineEdit::Password);
    QVERIFY(ip->isEnabled());
    local->click();
    local->click();
    QVERIFY(local->isChecked());
    QCOMPARE(ip->echoMode(), QLineEdit::Password);
    QVERIFY(!ip->isEnabled());
    QCOMPARE(ip->text(), QStringLiteral("127.0.0.1"));
}

void TstConnOptions::addressNearLocalIsNotMasked()
{
    DbConfig config = testServerConfig(QStringLiteral("127.0.0.5"));
    QVERIFY(config.save());
    LoginOption dlg;
    QVERIFY(child<QCheckBox>(&dlg, "cbLocal")->isChecked());
    QCOMPARE(child<QLineEdit>(&dlg, "leIpAddress")->echoMode(), QLineEdit::Normal);
    DialogAnswer::press(QStringLiteral("确定"));
    child<QPushButton>(&dlg, "pbSave")->click();
    DbConfig saved;
    QVERIFY(saved.load());
    QCOMPARE(int(saved.setupPort), 4000);
}

void TstConnOptions::serverNameRequired_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");
    QTest::newRow("blanks") << QStringLiteral("   ") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blank inside") << QStringLiteral("总 店") << true;
}

void TstConnOptions::serverNameRequired()
{
    QFETCH(QString, name);
    QFETCH(bool, saved);
    LoginOption dlg;
    auto* edit = child<QLineEdit>(&dlg, "leServerName");
    edit->setText(name);
    if (saved)
        DialogAnswer::press(QStringLiteral("确定"));
    child<QPushButton>(&dlg, "pbSave")->click();
    QCOMPARE(dlg.result() == QDialog::Accepted, saved);
    QCOMPARE(edit->styleSheet().isEmpty(), saved);
    DbConfig config;
    QVERIFY(config.load());
    QCOMPARE(config.serverName, saved ? name : QStringLiteral("测试"));
    // A local address carries its port over to the port the local server listens on.
    if (saved)
        QCOMPARE(int(config.setupPort), g_freePort);
}

void TstConnOptions::saveRecordsHistoryWithoutPassword()
{
    DbConfig config = testServerConfig();
    config.dbpwd = QStringLiteral("geheim-123");
    QVERIFY(config.save());
    LoginOption dlg;
    child<QLineEdit>(&dlg, "leServerName")->setText(QStringLiteral("分店"));
    DialogAnswer::press(QStringLiteral("确定"));
    child<QPushButton>(&dlg, "pbSave")->click();
    QCOMPARE(DialogAnswer::lastText(), QStringLiteral("保存成功"));
    QCOMPARE(LocalSetting::getLoginHistory(), QStringList { QStringLiteral("分店") });
    const QStringList details = LocalSetting::getStringList(QStringLiteral("分店"));
    QCOMPARE(details,
        (QStringList { "127.0.0.1", TestDb::database(), TestDb::user(), QString(), QStringLiteral("QMYSQL") }));
    // The settings store never holds the database password.
    QSettings settings(QStringLiteral("korvel"), QStringLiteral("quarn"));
    for (const QString& key : settings.allKeys())
        QVERIFY(!settings.value(key).toStringList().join(' ').contains(QStringLiteral("geheim-123")));
}

void TstConnOptions::adminModeUnlocksDatabaseAndPort()
{
    LoginOption dlg;
    auto* db = child<QComboBox>(&dlg, "cbDatabase");
    auto* user = child<QLineEdit>(&dlg, "leDbUsername");
    QVERIFY(!db->isEnabled());
    QVERIFY(user->isHidden());
    QTest::keyClick(&dlg, Qt::Key_F11);
    QVERIFY(db->isEnabled());
    QVERIFY(child<QLineEdit>(&dlg, "lePort")->isEnabled());
    QVERIFY(!user->isHidden());
    QVERIFY(!child<QLineEdit>(&dlg, "leDbPassword")->isHidden());
    db->setEditText(QStringLiteral("another_db"));
    DialogAnswer::press(QStringLiteral("确定"));
    child<QPushButton>(&dlg, "pbSave")->click();
    DbConfig config;
    QVERIFY(config.load());
    QCOMPARE(config.database, QStringLiteral("another_db"));
}

void TstConnOptions::setOptionsWithEmptyNameKeepsForm()
{
    LoginOption dlg;
    DbConfig other = testServerConfig(QStringLiteral("10.1.2.3"));
    other.database = QStringLiteral("elsewhere");
    dlg.setOptions(QString(), &other);
    QCOMPARE(child<QLineEdit>(&dlg, "leIpAddress")->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(child<QComboBox>(&dlg, "cbDatabase")->currentText(), TestDb::database());
    dlg.setOptions(QStringLiteral("远程"), &other);
    QCOMPARE(child<QLineEdit>(&dlg, "leIpAddress")->text(), QStringLiteral("10.1.2.3"));
    QCOMPARE(child<QComboBox>(&dlg, "cbDatabase")->currentText(), QStringLiteral("elsewhere"));
    QCOMPARE(child<QLineEdit>(&dlg, "leServerName")->text(), QStringLiteral("远程"));
}

void TstConnOptions::testReportsResult_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("why");
    QTest::newRow("right") << TestDb::password() << QStringLiteral("成功") << QStringLiteral("测试数据库连接成功");
    QTest::newRow("wrong") << QStringLiteral("x' OR '1'='1") << QStringLiteral("失败")
                           << QStringLiteral("数据库用户名或数据库密码不正确");
}

void TstConnOptions::testReportsResult()
{
    QFETCH(QString, password);
    QFETCH(QString, title);
    QFETCH(QString, why);
    LoginOption dlg;
    QTest::keyClick(&dlg, Qt::Key_F11);
    child<QLineEdit>(&dlg, "lePort")->setText(QString::number(TestDb::port()));
    child<QLineEdit>(&dlg, "leDbPassword")->setText(password);
    if (!password.isEmpty())
        child<QLineEdit>(&dlg, "leDbUsername")->setText(QStringLiteral("nobody_here"));
    DialogAnswer::press(QStringLiteral("确定"));
    child<QPushButton>(&dlg, "pbTest")->click();
    QCOMPARE(DialogAnswer::lastTitle(), title);
    // A failed test says why, in Chinese.
    QVERIFY2(DialogAnswer::lastText().contains(why), qPrintable(DialogAnswer::lastText()));
    // Testing writes nothing.
    DbConfig config;
    QVERIFY(config.load());
    QCOMPARE(config.dbpwd, TestDb::password());
    // Testing other settings leaves the program's own connection as it was.
    QVERIFY(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
    QCOMPARE(QSqlDatabase::database().databaseName(), TestDb::database());
}

// A program on the port that takes the connection and never answers: the window keeps working while
// the test waits, and the test gives up after its stated limit with a sentence saying so.
void TstConnOptions::silentServerKeepsWindowAlive()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    LoginOption dlg;
    QTest::keyClick(&dlg, Qt::Key_F11);
    child<QLineEdit>(&dlg, "lePort")->setText(QString::number(silent.serverPort()));
    auto* test = child<QPushButton>(&dlg, "pbTest");
    DialogAnswer::press(QStringLiteral("确定"));
    test->click();
    // The click came back at once: the test is still under way and says how long it may take.
    QVERIFY(!test->isEnabled());
    QVERIFY2(test->text().contains(QString::number(DbConnection::TestTimeoutSeconds)), qPrintable(test->text()));
    // The window's thread takes events meanwhile: the silent server sees the connection arrive.
    QTRY_VERIFY(silent.hasPendingConnections());
    QVERIFY(!test->isEnabled());
    QCOMPARE(DialogAnswer::lastTitle(), QStringLiteral("失败"));
    QVERIFY2(DialogAnswer::lastText().contains(QStringLiteral("%1 秒内没有回答").arg(DbConnection::TestTimeoutSeconds)),
        qPrintable(DialogAnswer::lastText()));
    QVERIFY(test->isEnabled());
    QCOMPARE(test->text(), QStringLiteral("测试连接(&T)"));
}

void TstConnOptions::portsAreChecked_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("refusal");
    // In the words the fax server's port uses for the same range.
    QTest::newRow("too big") << "70000"
                             << "“端口”只能是1到65535之间的整数:70000";
    QTest::newRow("zero") << "0"
                          << "“端口”只能是1到65535之间的整数:0";
    QTest::newRow("no number") << "abc"
                               << "“端口”只能是1到65535之间的整数:abc";
    QTest::newRow("empty") << ""
                           << "“端口”只能是1到65535之间的整数:";
    QTest::newRow("held by another program") << "held"
                                             << "已被其他程序占用";
    QTest::newRow("free") << "free" << QString();
}

void TstConnOptions::portsAreChecked()
{
    QFETCH(QString, port);
    QFETCH(QString, refusal);
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost));
    const QString typed = port == "held" ? QString::number(holder.serverPort())
        : port == "free"                 ? QString::number(TestSupport::freePort())
                                         : port;
    LoginOption dlg;
    QTest::keyClick(&dlg, Qt::Key_F11);
    child<QLineEdit>(&dlg, "lePort")->setText(typed);
    DialogAnswer::press(QStringLiteral("确定"));
    child<QPushButton>(&dlg, "pbSave")->click();
    DbConfig config;
    QVERIFY(config.load());
    if (refusal.isEmpty()) {
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(config.port, typed.toInt());
        QCOMPARE(int(config.setupPort), typed.toInt());
        return;
    }
    QVERIFY2(DialogAnswer::lastText().contains(refusal), qPrintable(DialogAnswer::lastText()));
    if (port == "held")
        QVERIFY(DialogAnswer::lastText().contains(typed));
    QVERIFY(dlg.result() != QDialog::Accepted);
    QCOMPARE(config.port, g_freePort);
    QCOMPARE(int(config.setupPort), 4000);
}

void TstConnOptions::anotherServerNeedsNoHiddenKey()
{
    LoginOption dlg;
    auto* local = child<QCheckBox>(&dlg, "cbLocal");
    QVERIFY(local->isChecked());
    QVERIFY(child<QLineEdit>(&dlg, "leDbPassword")->isHidden());
    local->click();
    for (const char* name : { "leDbUsername", "leDbPassword" })
        QVERIFY2(!child<QLineEdit>(&dlg, name)->isHidden(), name);
    QVERIFY(child<QLineEdit>(&dlg, "lePort")->isEnabled());
    QVERIFY(child<QComboBox>(&dlg, "cbDatabase")->isEnabled());
    local->click();
    QVERIFY(child<QLineEdit>(&dlg, "leDbPassword")->isHidden());
    QVERIFY(!child<QLineEdit>(&dlg, "lePort")->isEnabled());
    // Settings that already name another workstation open with its fields shown.
    QVERIFY(testServerConfig(QStringLiteral("10.20.30.40")).save());
    LoginOption remote;
    QVERIFY(!child<QLineEdit>(&remote, "leDbPassword")->isHidden());
    QVERIFY(child<QLineEdit>(&remote, "lePort")->isEnabled());
}

// A workstation pointed at another one's server starts with nothing of its own: no port, no
// password, and no box telling others how to reach it.
void TstConnOptions::pointingElsewhereStartsBlank()
{
    DbConfig own = testServerConfig();
    own.dbpwd = QStringLiteral("Own-Secret-1");
    QVERIFY(own.save());
    LoginOption dlg;
    auto* local = child<QCheckBox>(&dlg, "cbLocal");
    auto* join = child<QGroupBox>(&dlg, "gbJoin");
    QVERIFY(local->isChecked());
    QVERIFY(!join->isHidden());
    local->click();
    QVERIFY(!local->isChecked());
    QCOMPARE(child<QLineEdit>(&dlg, "lePort")->text(), QString());
    QCOMPARE(child<QLineEdit>(&dlg, "leDbPassword")->text(), QString());
    QVERIFY(join->isHidden());
    // Back to this workstation: its own values return.
    local->click();
    QCOMPARE(child<QLineEdit>(&dlg, "lePort")->text(), QString::number(own.port));
    QCOMPARE(child<QLineEdit>(&dlg, "leDbPassword")->text(), QStringLiteral("Own-Secret-1"));
    QVERIFY(!join->isHidden());
}

void TstConnOptions::officeAddressOfAPrivateNetwork_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("office");
    QTest::newRow("10.x") << QStringList { "10.0.0.5" } << "10.0.0.5";
    QTest::newRow("172.16-31.x") << QStringList { "172.31.4.2" } << "172.31.4.2";
    QTest::newRow("172.32 is public") << QStringList { "172.32.0.1" } << "";
    QTest::newRow("192.168.x after a public one") << QStringList { "8.8.8.8", "192.168.1.20" } << "192.168.1.20";
    QTest::newRow("none") << QStringList {} << "";
}

void TstConnOptions::officeAddressOfAPrivateNetwork()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, office);
    QCOMPARE(DbServerProcess::officeAddress(addresses), office);
}

void TstConnOptions::officeServerShowsWhatOthersNeed()
{
    DbConfig own = testServerConfig();
    own.dbuser = QStringLiteral("quarn");
    own.dbpwd = QStringLiteral("Office-Secret-7");
    own.database = QStringLiteral("quarn");
    own.setupPort = 4321;
    QVERIFY(own.save());
    {
        LoginOption dlg;
        QVERIFY(!child<QGroupBox>(&dlg, "gbJoin")->isHidden());
        const QString info = child<QLabel>(&dlg, "lJoinInfo")->text();
        for (const QString& part : { QStringLiteral("4321"), QStringLiteral("quarn") })
            QVERIFY2(info.contains(part), qPrintable(info));
        auto* password = child<QLineEdit>(&dlg, "leJoinPassword");
        QCOMPARE(password->text(), QStringLiteral("Office-Secret-7"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        child<QCheckBox>(&dlg, "cbShowJoinPassword")->click();
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QGuiApplication::clipboard()->clear();
        child<QPushButton>(&dlg, "pbCopyJoin")->click();
        const QString copied = QGuiApplication::clipboard()->text();
        for (const QString& part :
            { QStringLiteral("端口：4321"), QStringLiteral("数据库用户名：quarn"), QStringLiteral("Office-Secret-7") })
            QVERIFY2(copied.contains(part), qPrintable(copied));
        // The help names the port and the account, not only an address, and offers the help page.
        DialogAnswer::press(QStringLiteral("否(N)"));
        child<QPushButton>(&dlg, "pbRemote")->click();
        QVERIFY2(
            DialogAnswer::lastText().contains(QStringLiteral("端口填 4321")), qPrintable(DialogAnswer::lastText()));
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("数据库用户名填 quarn")));
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("第二台电脑联机")));

        // Yes shows that page in the help viewer (a stand-in that keeps what it is told).
        QTemporaryDir viewerDir;
        const QString viewer = viewerDir.filePath("viewer.sh");
        QFile script(viewer);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\nexec cat >> '%1'\n").arg(viewerDir.filePath("commands")).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Assistant::setProgram(viewer);
        DialogAnswer::press(QStringLiteral("是(Y)"));
        child<QPushButton>(&dlg, "pbRemote")->click();
        QVERIFY(DialogAnswer::settled());
        const auto told = [&viewerDir]() {
            QFile commands(viewerDir.filePath("commands"));
            return commands.open(QIODevice::ReadOnly) ? commands.readAll() : QByteArray();
        };
        QTRY_VERIFY(told().contains("/doc/lan.html"));
        Assistant::instance()->process->kill();
        Assistant::instance()->process->waitForFinished(3000);
        Assistant::setProgram(QString());
    }
    // A workstation set to another one's server is nobody's server.
    QVERIFY(testServerConfig(QStringLiteral("10.20.30.40")).save());
    LoginOption remote;
    QVERIFY(child<QGroupBox>(&remote, "gbJoin")->isHidden());
}

void TstConnOptions::joinHintFitsAboveThePassword_data()
{
    QTest::addColumn<QString>("style");
    // What the user did: "open" (the window as it opens), "allow"/"disallow" (others' access ticked or
    // unticked while it is open, the hint losing or gaining its last line), "elsewhere" (pointed at
    // another server and back, the hint coming back into a window laid out without it).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("lan");
    // The program's own look packs the rows of a group box without spacing; the others keep it.
    for (const char* style : { "arthur", "Fusion" }) {
        QTest::addRow("%s, opened, others not allowed yet", style) << style << "open" << false;
        QTest::addRow("%s, opened, others may connect", style) << style << "open" << true;
        QTest::addRow("%s, others allowed while open", style) << style << "allow" << false;
        QTest::addRow("%s, others disallowed while open", style) << style << "disallow" << true;
        QTest::addRow("%s, pointed elsewhere and back", style) << style << "elsewhere" << false;
    }
}

// Every line of the join hint is shown in full, above the password row, however the window came to
// show it; no row of the window lies over another or is squeezed.
void TstConnOptions::joinHintFitsAboveThePassword()
{
    QFETCH(QString, style);
    QFETCH(QString, steps);
    QFETCH(bool, lan);
    if (style == QLatin1String("arthur"))
        QApplication::setStyle(new ArthurStyle);
    else
        QApplication::setStyle(style);
    DbConfig own = testServerConfig();
    own.database = QStringLiteral("quarn");
    QVERIFY(own.save());
    DbServerProcess::setLanAccess(lan);
    LoginOption dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    if (steps == QLatin1String("allow") || steps == QLatin1String("disallow")) {
        child<QCheckBox>(&dlg, "cbLanServer")->click();
    } else if (steps == QLatin1String("elsewhere")) {
        auto* local = child<QCheckBox>(&dlg, "cbLocal");
        local->click();
        QVERIFY(child<QGroupBox>(&dlg, "gbJoin")->isHidden());
        local->click();
        // Made as small as the window allows.
        dlg.resize(1, 1);
    }
    QVERIFY(!child<QGroupBox>(&dlg, "gbJoin")->isHidden());
    auto* info = child<QLabel>(&dlg, "lJoinInfo");
    QVERIFY(info->text().count(QLatin1Char('\n')) >= 3);
    QCOMPARE(info->text().contains(QStringLiteral("请先勾选")), !child<QCheckBox>(&dlg, "cbLanServer")->isChecked());
    const auto problems = [&dlg, info]() {
        QStringList found;
        // The hint has the height its lines need at its width, and ends above the password row.
        if (info->height() < info->heightForWidth(info->width()))
            found << QStringLiteral("hint %1 px high, needs %2")
                         .arg(info->height())
                         .arg(info->heightForWidth(info->width()));
        auto* password = child<QLineEdit>(&dlg, "leJoinPassword");
        if (info->mapTo(&dlg, QPoint(0, info->height())).y() > password->mapTo(&dlg, QPoint(0, 0)).y())
            found << QStringLiteral("hint reaches below the top of the password row");
        for (auto* box : dlg.findChildren<QGroupBox*>()) {
            if (!box->isVisible())
                continue;
            QList<QWidget*> rows;
            for (QWidget* w : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (w->isVisible())
                    rows << w;
            for (int i = 0; i < rows.size(); ++i)
                for (int j = i + 1; j < rows.size(); ++j)
                    if (rows.at(i)->geometry().intersects(rows.at(j)->geometry()))
                        found << rows.at(i)->objectName() + QStringLiteral(" over ") + rows.at(j)->objectName();
            const int needs
                = box->hasHeightForWidth() ? box->heightForWidth(box->width()) : box->minimumSizeHint().height();
            if (box->height() < needs)
                found << QStringLiteral("%1 %2 px high, needs %3").arg(box->objectName()).arg(box->height()).arg(needs);
        }
        return found;
    };
    QTRY_VERIFY2(problems().isEmpty(), qPrintable(problems().join(QStringLiteral("; "))));
}

void TstConnOptions::escapeDoesNotClose()
{
    LoginOption dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    child<QPushButton>(&dlg, "pbCancel")->click();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TstConnOptions::newDatabase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("created");
    const QString plain = QStringLiteral("n%1").arg(QCoreApplication::applicationPid());
    QTest::newRow("plain") << plain << true;
    QTest::newRow("again") << plain << false;
    QTest::newRow("back-quote") << QStringLiteral("a`b") << false;
    QTest::newRow("injection") << QStringLiteral("x`; DROP DATABASE `mysql") << false;
    QTest::newRow("blank") << QStringLiteral("a b") << false;
}

void TstConnOptions::newDatabase()
{
    QFETCH(QString, name);
    QFETCH(bool, created);
    const QString defaultDatabase = QSqlDatabase::database().databaseName();
    DbConfig settings = testServerConfig();
    settings.port = TestDb::port();
    QVERIFY(settings.save());
    NewDatabaseDlg dlg;
    child<QLineEdit>(&dlg, "leDbName")->setText(name);
    if (!created)
        DialogAnswer::press(QStringLiteral("确定"));
    child<QPushButton>(&dlg, "pbOk")->click();
    if (!created) {
        QCOMPARE(DialogAnswer::lastTitle(), QStringLiteral("Error"));
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("New database error"));
    } else {
        m_created << QStringLiteral("tavek_") + name;
    }
    QCOMPARE(
        databaseExists(QStringLiteral("tavek_") + name), created || QTest::currentDataTag() == QLatin1String("again"));
    QVERIFY(databaseExists(QStringLiteral("mysql")));
    // The program's own connection is left as it was.
    QCOMPARE(QSqlDatabase::database().databaseName(), defaultDatabase);
    QVERIFY(QSqlDatabase::database().isOpen());
}

// The openings a window waits for, on a server that accepts and never answers (the workstations' server, or the
// administrator's socket of this workstation's server): each gives up within the connections' limit and the window
// comes back, saying so where the user asked for something.
void TstConnOptions::openingsOnASilentServerComeBack_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("adminSilent");
    QTest::newRow("新建数据库, the server silent") << "new database" << false;
    QTest::newRow("新建数据库, the administrator's socket silent") << "new database" << true;
    // A settings file that cannot be read is made afresh with the port this workstation's server runs on.
    QTest::newRow("a broken settings file, the administrator's socket silent") << "broken settings" << true;
}

void TstConnOptions::openingsOnASilentServerComeBack()
{
    QFETCH(QString, road);
    QFETCH(bool, adminSilent);
    QVERIFY(QDir().mkpath(QFileInfo(AdminConnection::socket()).absolutePath()));
    SilentServer silent(adminSilent ? AdminConnection::socket() : QString());
    QVERIFY(silent.isListening());
    DbConfig settings = testServerConfig();
    settings.port = adminSilent ? TestDb::port() : silent.port();
    QVERIFY(settings.save());
    // An opening without a limit never comes back by itself: a bound far past the limit ends the silent server's
    // connections then, and the test fails.
    std::atomic<bool> back { false };
    std::atomic<bool> ended { false };
    std::thread guard([&] {
        const QDeadlineTimer deadline((DbConnection::ConnectSeconds * 4 + 60) * 1000);
        while (!back && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!back) {
            ended = true;
            silent.close();
        }
    });
    const auto joined = qScopeGuard([&] {
        back = true;
        guard.join();
    });
    const QString name = QStringLiteral("s%1").arg(QCoreApplication::applicationPid());
    if (road == "new database") {
        LoginOption options;
        options.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        DialogAnswer::handleNext<NewDatabaseDlg>([name, adminSilent](NewDatabaseDlg* dlg) {
            child<QLineEdit>(dlg, "leDbName")->setText(name);
            if (!adminSilent)
                DialogAnswer::press(QStringLiteral("确定"));
            child<QPushButton>(dlg, "pbOk")->click();
            dlg->reject();
        });
        QTest::keyClick(&options, Qt::Key_F12);
        back = true;
        QVERIFY(DialogAnswer::settled());
        if (adminSilent) {
            // The administrator was not reached: the database is made by the workstations' account.
            m_created << QStringLiteral("tavek_") + name;
            QVERIFY(databaseExists(QStringLiteral("tavek_") + name));
        } else {
            QCOMPARE(DialogAnswer::lastTitle(), QStringLiteral("Error"));
            QVERIFY2(
                DialogAnswer::lastText().contains(QStringLiteral("没有回答")), qPrintable(DialogAnswer::lastText()));
        }
    } else {
        QFile file(programDir() + QStringLiteral("/server.cfg.dll"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not settings at all");
        file.close();
        DbConfig repaired;
        QString notice;
        QVERIFY(repaired.loadChecked(&notice));
        back = true;
        QVERIFY2(notice.contains(QStringLiteral("已损坏")), qPrintable(notice));
        QVERIFY(DbConfig::isValidPort(repaired.port));
    }
    QVERIFY2(!ended, "the window waited for a server that does not answer");
}

QTEST_MAIN(TstConnOptions)
#include "tst_connoptions.moc"
