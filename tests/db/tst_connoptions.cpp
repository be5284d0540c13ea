#include "dbconfig.h"
#include "localsetting.h"
#include "loginoption.h"
#include "newdatabasedlg.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {
DbConfig testServerConfig(const QString& ip = QStringLiteral("127.0.0.1"))
{
    DbConfig config;
    config.ip = ip;
    config.port = TestDb::port();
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
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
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
    void escapeDoesNotClose();
    void newDatabase_data();
    void newDatabase();

private:
    QStringList m_created;
};

void TstConnOptions::initTestCase()
{
    QString error;
    QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    QVERIFY(!TestSupport::makeProgramDir().isEmpty());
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
        QCOMPARE(int(config.setupPort), TestDb::port());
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
    QTest::newRow("right") << TestDb::password() << QStringLiteral("成功");
    QTest::newRow("wrong") << QStringLiteral("x' OR '1'='1") << QStringLiteral("失败");
}

void TstConnOptions::testReportsResult()
{
    QFETCH(QString, password);
    QFETCH(QString, title);
    LoginOption dlg;
    QTest::keyClick(&dlg, Qt::Key_F11);
    child<QLineEdit>(&dlg, "leDbPassword")->setText(password);
    DialogAnswer::press(QStringLiteral("确定"));
    child<QPushButton>(&dlg, "pbTest")->click();
    QCOMPARE(DialogAnswer::lastTitle(), title);
    // Testing writes nothing.
    DbConfig config;
    QVERIFY(config.load());
    QCOMPARE(config.dbpwd, TestDb::password());
    TestDb::tearDown();
    QVERIFY(TestDb::setUp());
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

QTEST_MAIN(TstConnOptions)
#include "tst_connoptions.moc"
