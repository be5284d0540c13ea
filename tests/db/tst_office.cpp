#include "adminconnection.h"
#include "connectionnotice.h"
#include "connectionwatch.h"
#include "dbconfig.h"
#include "dbserverprocess.h"
#include "localsetting.h"
#include "logindlg.h"
#include "loginoption.h"
#include "programdir.h"
#include "testsupport.h"
#include "xquestiondlg.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {
// The address workstation B reaches workstation A at: a loopback address that is not this
// workstation's own, so B takes A for another machine.
const char* const kOfficeAddress = "127.0.0.2";

// A program folder of its own, as a second installation has.
bool copyProgramFolder(const QString& target)
{
    const QString stage = qEnvironmentVariable("QUARN_STAGE");
    if (stage.isEmpty())
        return false;
    QDirIterator it(stage, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = QDir(stage).relativeFilePath(file);
        if (rel.startsWith(QLatin1String("server")))
            continue;
        QDir().mkpath(QFileInfo(target + QLatin1Char('/') + rel).absolutePath());
        if (!QFile::copy(file, target + QLatin1Char('/') + rel))
            return false;
    }
    return true;
}

class CountingModel : public QSqlTableModel {
public:
    using QSqlTableModel::QSqlTableModel;
    bool select() override
    {
        ++selects;
        return QSqlTableModel::select();
    }
    int selects = 0;
};

QString copied(const QString& text, const char* label)
{
    const QRegularExpression re(QString::fromUtf8(label) + QStringLiteral("：(.*)"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const auto m = re.match(line);
        if (m.hasMatch())
            return m.captured(1);
    }
    return QString();
}
}

// Two workstations of one office: A keeps the database, B joins it through the connection options.
class TstOffice : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void remoteAccountReachesOnlyTheBusinessData();
    void secondWorkstationJoins();

private:
    QTemporaryDir m_a;
    QTemporaryDir m_b;
    std::unique_ptr<DbServerProcess> m_serverA;
    int m_portA = 0;
    // What A's connection options tell the user of B.
    QString m_joinText;
};

void TstOffice::initTestCase()
{
    QVERIFY(copyProgramFolder(m_a.path()));
    QVERIFY(copyProgramFolder(m_b.path()));
    LocalSetting::setValue(QStringLiteral("login_tip_not_show"), true);
    LocalSetting::setLoginHistory({});

    // Workstation A: the office server, open to the network.
    setProgramDir(m_a.path());
    m_portA = TestSupport::freePort();
    DbConfig listen;
    listen.setupPort = m_portA;
    QVERIFY(listen.save());
    DbServerProcess::setLanAccess(true);
    m_serverA = std::make_unique<DbServerProcess>();
    m_serverA->restoreServerFolder();
    QCOMPARE(m_serverA->start(m_portA), DbServerProcess::StartResult::Started);
    QVERIFY(m_serverA->waitForReady(TestSupport::kServerStartMs));
    DbConfig a;
    QVERIFY(a.load());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "a_local");
        db.setHostName("127.0.0.1");
        db.setPort(m_portA);
        db.setUserName(a.dbuser);
        db.setPassword(a.dbpwd);
        db.setDatabaseName(a.database);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec("INSERT INTO `customer` (`name`) VALUES ('办公室的客户')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("a_local");

    // What A's options show another workstation, copied as its user would.
    LoginOption options;
    QVERIFY(!options.findChild<QWidget*>("gbJoin")->isHidden());
    QGuiApplication::clipboard()->clear();
    options.findChild<QPushButton*>("pbCopyJoin")->click();
    m_joinText = QGuiApplication::clipboard()->text();
    QCOMPARE(copied(m_joinText, "端口"), QString::number(m_portA));
    QCOMPARE(copied(m_joinText, "数据库密码"), a.dbpwd);
}

void TstOffice::cleanupTestCase()
{
    m_serverA.reset();
    DbServerProcess::setLanAccess(false);
}

void TstOffice::remoteAccountReachesOnlyTheBusinessData()
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "remote");
    db.setHostName(kOfficeAddress);
    db.setPort(m_portA);
    db.setUserName(copied(m_joinText, "数据库用户名"));
    db.setPassword(copied(m_joinText, "数据库密码"));
    db.setDatabaseName(copied(m_joinText, "数据库"));
    QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    QSqlQuery q(db);
    // The business data is there to work with.
    QVERIFY(q.exec("SELECT COUNT(*) FROM `customer` WHERE `name` = '办公室的客户'") && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // Rows, temporary tables and locks are what the program's statements need, and all it gets.
    QVERIFY(q.exec("CREATE TEMPORARY TABLE scratch (id INT)") && q.exec("DROP TEMPORARY TABLE scratch"));
    QVERIFY(q.exec("SHOW GRANTS"));
    while (q.next()) {
        const QString grant = q.value(0).toString();
        for (const char* right : { "DROP", "ALTER", "INDEX", "TRIGGER", "REFERENCES", "CREATE VIEW", "ALL PRIVILEGES" })
            QVERIFY2(!grant.contains(QLatin1String(right)), qPrintable(grant));
        QVERIFY2(!grant.contains("CREATE") || grant.count("CREATE") == grant.count("CREATE TEMPORARY TABLES"),
            qPrintable(grant));
    }
    // Reading a file of the server's machine gives nothing.
    QVERIFY(q.exec("SELECT LOAD_FILE('/etc/hostname')") && q.next());
    QVERIFY(q.value(0).isNull());
    const QString outfile
        = QDir::tempPath() + QStringLiteral("/quarn_remote_%1.txt").arg(QCoreApplication::applicationPid());
    const QStringList refused { QStringLiteral("SELECT 1 INTO OUTFILE '%1'").arg(outfile), QStringLiteral("SHUTDOWN"),
        QStringLiteral("SELECT COUNT(*) FROM mysql.user"), QStringLiteral("CREATE DATABASE quarn_elsewhere"),
        QStringLiteral("GRANT SELECT ON quarn.* TO 'other'@'%'"), QStringLiteral("SET GLOBAL max_connections = 10"),
        QStringLiteral("CREATE TABLE scratch (id INT)"), QStringLiteral("ALTER TABLE `customer` ADD `x` INT"),
        QStringLiteral("DROP TABLE `customer`"), QStringLiteral("TRUNCATE TABLE `customer`"),
        QStringLiteral("CREATE INDEX idx_x ON `customer` (`name`)"), QStringLiteral("DROP DATABASE quarn") };
    for (const QString& statement : refused)
        QVERIFY2(!q.exec(statement), qPrintable(statement));
    QVERIFY(!QFile::exists(outfile));
    QVERIFY(q.exec("SELECT COUNT(*) FROM `customer`") && q.next() && q.value(0).toInt() > 0);
    QVERIFY(m_serverA->waitForReady(5000));
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("remote");

    // The account holds the same rights from every address it may come from, as A's administrator
    // sees them.
    {
        AdminConnection admin;
        QVERIFY(admin.isOpen());
        for (const char* host : { "localhost", "127.0.0.1", "%" }) {
            QSqlQuery grants(admin.database());
            QVERIFY(grants.exec(QStringLiteral("SHOW GRANTS FOR '%1'@'%2'")
                                    .arg(copied(m_joinText, "数据库用户名"), QLatin1String(host))));
            int rows = 0;
            while (grants.next()) {
                ++rows;
                const QString grant = grants.value(0).toString();
                QVERIFY2(!grant.contains("DROP") && !grant.contains("ALTER") && !grant.contains("ALL PRIVILEGES"),
                    qPrintable(grant));
            }
            QVERIFY(rows > 1);
        }
    }
    QVERIFY(m_serverA->waitForReady(5000));

    // The administrator of A's server is not reachable over the network.
    {
        QSqlDatabase root = QSqlDatabase::addDatabase("QMYSQL", "remote_root");
        root.setHostName(kOfficeAddress);
        root.setPort(m_portA);
        root.setUserName("root");
        QVERIFY(!root.open());
    }
    QSqlDatabase::removeDatabase("remote_root");
}

void TstOffice::secondWorkstationJoins()
{
    // Workstation B: a fresh installation with its own server at first.
    setProgramDir(m_b.path());
    {
        // B's own server on a port of its own, so it never meets another run's server on the default port.
        DbConfig own;
        own.setupPort = TestSupport::freePort();
        QVERIFY(own.save());
    }
    LoginDlg b;
    QVERIFY(b.server()->isServing());
    QVERIFY(b.server()->waitForReady(TestSupport::kServerStartMs));

    // B's own server folder is no longer used once B joins: the user is told where it is and may remove it.
    const QString ownFolder = DbServerProcess::serverFolder();
    QVERIFY(QFileInfo::exists(ownFolder));
    QString offered;

    // B's user types what A's options showed, with no hidden key.
    QString testTitle;
    QString testText;
    DialogAnswer::handleNext<LoginOption>([&](LoginOption* options) {
        options->findChild<QCheckBox*>("cbLocal")->click();
        options->findChild<QLineEdit*>("leServerName")->setText(QStringLiteral("办公室"));
        options->findChild<QLineEdit*>("leIpAddress")->setText(QString::fromLatin1(kOfficeAddress));
        options->findChild<QLineEdit*>("lePort")->setText(copied(m_joinText, "端口"));
        options->findChild<QComboBox*>("cbDatabase")->setEditText(copied(m_joinText, "数据库"));
        options->findChild<QLineEdit*>("leDbUsername")->setText(copied(m_joinText, "数据库用户名"));
        options->findChild<QLineEdit*>("leDbPassword")->setText(copied(m_joinText, "数据库密码"));
        DialogAnswer::press(QStringLiteral("确定"), 30000);
        options->findChild<QPushButton*>("pbTest")->click();
        testTitle = DialogAnswer::lastTitle();
        testText = DialogAnswer::lastText();
        DialogAnswer::press(QStringLiteral("确定"));
        // Asked once the options are saved and B's server has stopped.
        DialogAnswer::handleNext<XQuestionDlg>([&](XQuestionDlg* question) {
            offered = question->findChild<QTextEdit*>("teInfo")->toPlainText();
            question->findChild<QPushButton*>("pbYes")->click();
        });
        options->findChild<QPushButton*>("pbSave")->click();
    });
    b.findChild<QPushButton*>("pbOption")->click();
    QVERIFY2(testTitle == QStringLiteral("成功"), qPrintable(testText));
    QVERIFY(DialogAnswer::settled());
    QVERIFY2(offered.contains(QDir::toNativeSeparators(ownFolder)), qPrintable(offered));
    QVERIFY(!QFileInfo::exists(ownFolder));
    QVERIFY(!QFileInfo::exists(ownFolder + QStringLiteral(".removed")));
    DbConfig saved;
    QVERIFY(saved.load());
    QCOMPARE(saved.ip, QString::fromLatin1(kOfficeAddress));
    QCOMPARE(saved.port, m_portA);
    // Set to A's server, B runs none of its own.
    QVERIFY(!b.server()->isServing());
    QCOMPARE(TestSupport::loginTitle(b), QStringLiteral("登录错误"));
    {
        QSqlQuery q;
        QVERIFY(q.exec("SELECT COUNT(*) FROM `customer` WHERE `name` = '办公室的客户'") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }
    {
        // Started again, B still starts no server.
        LoginDlg again;
        QVERIFY(!again.server()->isServing());
        QVERIFY(!QFile::exists(DbServerProcess::pidFilePath()));

        // A recent connection keeps its password without a keyring.
        const QList<QAction*> recent = again.findChild<QPushButton*>("pbHistory")->menu()->actions();
        QVERIFY(!recent.isEmpty());
        QCOMPARE(recent.at(0)->text(), QStringLiteral("办公室"));
        recent.at(0)->trigger();
        QCOMPARE(again.config()->dbpwd, copied(m_joinText, "数据库密码"));
        QCOMPARE(TestSupport::loginTitle(again), QStringLiteral("登录错误"));
    }

    // A's program restarts: B says so, reconnects when A is back, and its lists refresh.
    QWidget window;
    auto* list = new CountingModel(&window);
    list->setTable(QStringLiteral("customer"));
    QVERIFY(list->select());
    const int selects = list->selects;
    ConnectionWatch watch(b.server());
    watch.setInterval(50);
    ConnectionNotice notice(&watch, &window);
    QSignalSpy lost(&watch, &ConnectionWatch::connectionLost);
    QSignalSpy restored(&watch, &ConnectionWatch::connectionRestored);
    m_serverA->stop();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 30000);
    QVERIFY(notice.dialog() && notice.dialog()->isVisible());
    QVERIFY(lost.at(0).at(0).toString().contains(QString::fromLatin1(kOfficeAddress)));
    // B does not start a server of its own meanwhile.
    QVERIFY(!b.server()->isServing());
    QCOMPARE(m_serverA->start(m_portA), DbServerProcess::StartResult::Started);
    QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 90000);
    QVERIFY(list->selects > selects);
    QSqlQuery q;
    QVERIFY2(q.exec("INSERT INTO `customer` (`name`) VALUES ('重新连接之后')"), qPrintable(q.lastError().text()));
    QVERIFY(!b.server()->isServing());
}

QTEST_MAIN(TstOffice)
#include "tst_office.moc"
