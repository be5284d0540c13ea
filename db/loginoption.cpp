#include "loginoption.h"

#include "assistant.h"
#include "connectionsecrets.h"
#include "dbconfig.h"
#include "dbconnection.h"
#include "dbserverprocess.h"
#include "editguard.h"
#include "localsetting.h"
#include "moneytext.h"
#include "newdatabasedlg.h"
#include "numberfield.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QThread>

#include <memory>

LoginOption::LoginOption(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    m_edits = new EditGuard(this);
    loadConfig();
    connect(pbSave, &QPushButton::clicked, this, &LoginOption::save);
    connect(pbTest, &QPushButton::clicked, this, &LoginOption::test);
    connect(cbLocal, &QCheckBox::clicked, this, &LoginOption::switchServerState);
    connect(pbRemote, &QPushButton::clicked, this, &LoginOption::showRemoteInfo);
    connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pbCopyJoin, &QPushButton::clicked, this, &LoginOption::copyJoinInfo);
    connect(cbShowJoinPassword, &QCheckBox::toggled, this,
        [this](bool on) { leJoinPassword->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
    connect(cbLanServer, &QCheckBox::toggled, this, &LoginOption::showJoinInfo);
    initServerState();
    cbLanServer->setChecked(DbServerProcess::lanAccess());
    lUsername->hide();
    leDbUsername->hide();
    lPassword->hide();
    leDbPassword->hide();
    cbDatabase->setEnabled(false);
    lePort->setEnabled(false);
    // The ports a server can listen on; the refusal says so, as the fax server's port does.
    lePort->setValidator(new NumberField::WholeValidator(1, 65535, lePort));
    showRemoteFields();
    showJoinInfo();
}

void LoginOption::setServerPort(int port)
{
    m_serverPort = port;
}

void LoginOption::showRemoteFields()
{
    // Another workstation's server needs its port, database and account: no hidden key for that.
    const bool open = m_adminMode || !cbLocal->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*> { lUsername, leDbUsername, lPassword, leDbPassword })
        w->setVisible(open);
    cbDatabase->setEnabled(open);
    lePort->setEnabled(open);
}

QString LoginOption::joinAddresses() const
{
    const QStringList addresses = DbServerProcess::lanAddresses();
    return addresses.isEmpty() ? tr("（本机没有局域网地址）") : addresses.join(tr(" 或 "));
}

void LoginOption::showJoinInfo()
{
    // Only a workstation that runs its own server can be another one's server; one being pointed at
    // another workstation's server is not.
    const bool own = m_ownServer && (m_adminMode || cbLocal->isChecked());
    gbJoin->setVisible(own);
    if (!own)
        return;
    QString text = tr("服务器IP地址：%1\n端口：%2\n数据库：%3\n数据库用户名：%4")
                       .arg(joinAddresses(), QString::number(DbServerProcess::listenPort(m_own.setupPort.value)),
                           m_own.database, m_own.dbuser);
    if (!cbLanServer->isChecked())
        text += QLatin1Char('\n') + tr("请先勾选“允许局域网内其他电脑连接本机数据库”并保存，其他电脑才能连接。");
    lJoinInfo->setText(text);
    leJoinPassword->setText(m_own.dbpwd);
}

void LoginOption::copyJoinInfo()
{
    QGuiApplication::clipboard()->setText(
        tr("服务器IP地址：%1\n端口：%2\n数据库：%3\n数据库用户名：%4\n数据库密码：%5")
            .arg(joinAddresses(), QString::number(DbServerProcess::listenPort(m_own.setupPort.value)), m_own.database,
                m_own.dbuser, m_own.dbpwd));
}

LoginOption::~LoginOption()
{
    // A test still running ends within its time limit; its result is no longer shown.
    if (m_testThread) {
        disconnect(m_testThread, nullptr, this, nullptr);
        m_testThread->wait();
        delete m_testThread;
    }
    delete m_config;
}

void LoginOption::loadConfig()
{
    m_config = new DbConfig;
    if (!m_config->load())
        return;
    m_ownServer = m_config->isThisWorkstation();
    if (m_ownServer)
        m_own = *m_config;
    cbDatabase->clear();
    cbDatabase->addItem(m_config->database);
    leIpAddress->setText(m_config->ip);
    lePort->setText(QString::number(m_config->port));
    leDbUsername->setText(m_config->dbuser);
    leDbPassword->setText(m_config->dbpwd);
    leServerName->setText(m_config->serverName);
    cbLocal->setChecked(m_config->ip.contains(QLatin1String("127.0.0")));
}

void LoginOption::initServerState()
{
    if (m_config->isLocal()) {
        cbLocal->setChecked(true);
        leIpAddress->setEchoMode(QLineEdit::Password);
    }
}

void LoginOption::setOptions(const QString& serverName, DbConfig* config)
{
    if (serverName.isEmpty() || !config)
        return;
    leServerName->setText(serverName);
    cbDatabase->clear();
    cbDatabase->addItem(config->database);
    leIpAddress->setText(config->ip);
    lePort->setText(QString::number(config->port));
    leDbUsername->setText(config->dbuser);
    leDbPassword->setText(config->dbpwd);
}

void LoginOption::switchServerState()
{
    if (cbLocal->isChecked()) {
        leIpAddress->setEchoMode(QLineEdit::Password);
        leIpAddress->setEnabled(false);
        leIpAddress->setText(QStringLiteral("127.0.0.1"));
        if (m_ownServer) {
            lePort->setText(QString::number(m_own.port));
            leDbPassword->setText(m_own.dbpwd);
        }
        showRemoteFields();
        showJoinInfo();
        return;
    }
    leIpAddress->setEchoMode(QLineEdit::Normal);
    leIpAddress->setEnabled(true);
    // The office network's part of this workstation's address starts the server's address.
    const QString lan = DbServerProcess::officeAddress(DbServerProcess::lanAddresses());
    const int dot = lan.lastIndexOf(QLatin1Char('.'));
    leIpAddress->setText(dot < 0 ? lan : lan.left(dot + 1));
    // This workstation's own port and password are no use for another one's server: they are
    // typed from what the server's workstation shows.
    if (m_ownServer) {
        if (lePort->text() == QString::number(m_own.port))
            lePort->clear();
        if (leDbPassword->text() == m_own.dbpwd)
            leDbPassword->clear();
    }
    leIpAddress->setFocus();
    showRemoteFields();
    showJoinInfo();
}

void LoginOption::readInputs()
{
    if (!m_config)
        m_config = new DbConfig;
    m_config->database = cbDatabase->currentText();
    m_config->dbpwd = leDbPassword->text();
    m_config->dbuser = leDbUsername->text();
    m_config->ip = leIpAddress->text();
    // A port that does not read is no port: the save refuses it as one.
    m_config->port = NumberField::toInt(lePort);
    m_config->serverName = leServerName->text();
    if (m_config->isLocal())
        m_config->setupPort = m_config->port;
}

bool LoginOption::checkServerName()
{
    if (leServerName->text().simplified().remove(QLatin1Char(' ')).isEmpty()) {
        leServerName->setStyleSheet(QStringLiteral("background-color: rgb(255, 176, 178);"));
        return false;
    }
    leServerName->setStyleSheet(QString());
    return true;
}

void LoginOption::test()
{
    if (m_testThread)
        return;
    readInputs();
    // A server that takes the connection and never answers would hold the window for the whole time
    // limit: the test runs on a thread of its own, with a copy of the settings.
    struct Outcome {
        bool ok = false;
        QString error;
    };
    auto outcome = std::make_shared<Outcome>();
    auto settings = std::make_shared<DbConfig>(*m_config);
    m_testThread = QThread::create([outcome, settings]() {
        DbConnection connection(settings.get());
        outcome->ok = connection.test();
        outcome->error = connection.errorText();
    });
    const QString caption = pbTest->text();
    pbTest->setEnabled(false);
    pbTest->setText(tr("正在测试（最多 %1 秒）...").arg(DbConnection::TestTimeoutSeconds));
    connect(m_testThread, &QThread::finished, this, [this, outcome, caption]() {
        m_testThread->wait();
        delete m_testThread;
        m_testThread = nullptr;
        pbTest->setText(caption);
        pbTest->setEnabled(true);
        if (outcome->ok)
            XInfoDlg::information(this, tr("成功"), tr("测试数据库连接成功"));
        else
            XInfoDlg::information(
                this, tr("失败"), tr("测试数据库连接失败，请检查信息是否正确") + QLatin1Char('\n') + outcome->error);
    });
    m_testThread->start();
}

void LoginOption::save()
{
    if (!checkServerName())
        return;
    readInputs();
    if (!DbConfig::isValidPort(m_config->port)) {
        lePort->setStyleSheet(MoneyText::markStyle());
        XInfoDlg::message(NumberField::refusalText(tr("端口"), lePort->text(), lePort->validator()), this, tr("提示"));
        return;
    }
    lePort->setStyleSheet(QString());
    // This workstation's server will listen on the port: it must be free, or be the port it
    // already listens on.
    if (m_config->isLocal()) {
        const int listen = DbServerProcess::listenPort(m_config->port);
        if (listen != m_serverPort && !DbServerProcess::portFree(listen)) {
            XInfoDlg::message(DbServerProcess::portTakenText(listen), this, tr("提示"));
            return;
        }
    }
    if (!m_config->save()) {
        XInfoDlg::message(tr("保存失败"), this, tr("提示"));
        return;
    }
    DbServerProcess::setLanAccess(cbLanServer->isChecked());
    XInfoDlg::message(tr("保存成功"), this, tr("提示"));
    addToLoginHistory();
    accept();
}

void LoginOption::addToLoginHistory()
{
    // The password goes to the keyring; the history keeps its place empty.
    ConnectionSecrets::write(leServerName->text(), m_config->dbpwd);
    LocalSetting::addLoginHistory(leServerName->text(),
        QStringList { m_config->ip, m_config->database, m_config->dbuser, QString(), m_config->dbdriver });
}

void LoginOption::showRemoteInfo()
{
    const DbConfig& own = m_ownServer ? m_own : *m_config;
    XQuestionDlg question(
        tr("要连到本机，请在其他电脑的“登录选项”中取消“本机”，把服务器IP地址改为%1，端口填 %2，"
           "数据库填 %3，数据库用户名填 %4，数据库密码填本窗口“其他电脑连接本机数据库时需要填写”"
           "一栏中的密码（可点“复制连接信息”）。\n注意：本机要勾选“允许局域网内其他电脑连接本机数据库”，"
           "并且本软件必须保存开启状态\n\n是否打开帮助“第二台电脑联机”查看详细步骤？")
            .arg(joinAddresses(), QString::number(DbServerProcess::listenPort(own.setupPort.value)), own.database,
                own.dbuser),
        this);
    question.setWindowTitle(tr("友情提示"));
    if (question.ask())
        Assistant::instance()->showPage(QStringLiteral("lan.html"));
}

void LoginOption::toAdminMode()
{
    m_adminMode = true;
    lUsername->show();
    leDbUsername->show();
    lPassword->show();
    leDbPassword->show();
    cbDatabase->setEnabled(true);
    lePort->setEnabled(true);
}

void LoginOption::keyPressEvent(QKeyEvent* event)
{
    // The window the key opens comes once the key is done.
    if (event->key() == Qt::Key_F12) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                NewDatabaseDlg dlg(this);
                dlg.exec();
            },
            Qt::QueuedConnection);
    } else if (event->key() == Qt::Key_F11) {
        toAdminMode();
    }
    // Every other key is swallowed: Escape does not close the dialog, Enter presses no button.
}

void LoginOption::reject()
{
    if (m_edits->mayLeave())
        QDialog::reject();
}
