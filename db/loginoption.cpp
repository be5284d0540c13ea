#include "loginoption.h"

#include "connectionsecrets.h"
#include "dbconfig.h"
#include "dbconnection.h"
#include "dbserverprocess.h"
#include "localsetting.h"
#include "newdatabasedlg.h"
#include "xinfodlg.h"

#include <QKeyEvent>

LoginOption::LoginOption(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    loadConfig();
    connect(pbSave, &QPushButton::clicked, this, &LoginOption::save);
    connect(pbTest, &QPushButton::clicked, this, &LoginOption::test);
    connect(cbLocal, &QCheckBox::clicked, this, &LoginOption::switchServerState);
    connect(pbRemote, &QPushButton::clicked, this, &LoginOption::showRemoteInfo);
    connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);
    initServerState();
    cbLanServer->setChecked(DbServerProcess::lanAccess());
    lUsername->hide();
    leDbUsername->hide();
    lPassword->hide();
    leDbPassword->hide();
    cbDatabase->setEnabled(false);
    lePort->setEnabled(false);
}

LoginOption::~LoginOption()
{
    delete m_config;
}

void LoginOption::loadConfig()
{
    m_config = new DbConfig;
    if (!m_config->load())
        return;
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
        return;
    }
    leIpAddress->setEchoMode(QLineEdit::Normal);
    leIpAddress->setEnabled(true);
    const QString lan = DbServerProcess::lanAddress();
    const int dot = lan.lastIndexOf(QLatin1Char('.'));
    leIpAddress->setText(dot < 0 ? lan : lan.left(dot));
    leIpAddress->setFocus();
}

void LoginOption::readInputs()
{
    if (!m_config)
        m_config = new DbConfig;
    m_config->database = cbDatabase->currentText();
    m_config->dbpwd = leDbPassword->text();
    m_config->dbuser = leDbUsername->text();
    m_config->ip = leIpAddress->text();
    m_config->port = lePort->text().toInt();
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
    readInputs();
    DbConnection connection(m_config);
    if (connection.test())
        XInfoDlg::information(this, tr("成功"), tr("测试数据库连接成功"));
    else
        XInfoDlg::information(this, tr("失败"),
            tr("测试数据库连接失败，请检查信息是否正确") + QLatin1Char('\n') + connection.errorText());
}

void LoginOption::save()
{
    if (!checkServerName())
        return;
    readInputs();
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
    XInfoDlg::message(
        tr("要连到本机，请将对方服务器IP地址改为%1.\n注意：本软件必须保存开启状态").arg(DbServerProcess::lanAddress()),
        this, tr("友情提示"));
}

void LoginOption::toAdminMode()
{
    lUsername->show();
    leDbUsername->show();
    lPassword->show();
    leDbPassword->show();
    cbDatabase->setEnabled(true);
    lePort->setEnabled(true);
}

void LoginOption::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F12) {
        NewDatabaseDlg dlg(this);
        dlg.exec();
    } else if (event->key() == Qt::Key_F11) {
        toAdminMode();
    }
    // Every other key is swallowed: Escape does not close the dialog, Enter presses no button.
}
