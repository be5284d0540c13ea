#include "logindlg.h"

#include "connectionsecrets.h"
#include "dbconfig.h"
#include "dbconnection.h"
#include "dbserverprocess.h"
#include "localsetting.h"
#include "loginoption.h"
#include "shippedschema.h"
#include "usermodel.h"
#include "xinfodlg.h"
#include "xinputdlg.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QStyleFactory>
#include <QUrl>

namespace {

const char* const kSiteAddress = "https://www.quarn.example";
const char* const kProductTitle = "quarn 门窗生产管理系统";
const char* const kVersion = "2.6.0";
}

LoginDlg::LoginDlg(QWidget* parent)
    : QDialog(parent)
    , m_config(new DbConfig)
    , m_server(new DbServerProcess)
    , m_classicStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
        | Qt::WindowCloseButtonHint);
    connect(pbLogin, &QPushButton::clicked, this, &LoginDlg::login);
    connect(pbOption, &QPushButton::clicked, this, &LoginDlg::option);
    connect(pbGetHelp, &QPushButton::clicked, this, &LoginDlg::getSupport);
    connect(pbDownload, &QPushButton::clicked, this, &LoginDlg::downloadLatest);
    connect(lePassWord, &QLineEdit::returnPressed, this, &LoginDlg::checkValidInput);
    connect(leUserName, &QLineEdit::returnPressed, this, &LoginDlg::checkValidInput);
    if (m_classicStyle) {
        m_classicStyle->setParent(this);
        for (QWidget* w :
            std::initializer_list<QWidget*> { pbLogin, pbGetHelp, pbDownload, pbOption, pbHistory, groupBox })
            w->setStyle(m_classicStyle);
    }

    // The server folder comes first: on a new machine making it also writes the connection
    // settings that point at this workstation's server.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_server->restoreServerFolder();
    QApplication::restoreOverrideCursor();
    loadLoginOptions();
    m_server->start(m_config->setupPort());

    setWindowTitle(
        QStringLiteral("%1 --V%2  ").arg(QString::fromUtf8(kProductTitle) + QLatin1Char(' '), QLatin1String(kVersion)));
}

LoginDlg::~LoginDlg()
{
    m_server->stop();
    delete m_server;
    delete m_config;
}

bool LoginDlg::isSampleAccount(const QString& text)
{
    const QString sample = LocalSetting::value(QStringLiteral("sample_account"), QStringLiteral("vesk")).toString();
    // The demonstration account never stands for the super-user.
    return !sample.isEmpty() && sample != ShippedSchema::superUserName() && text == sample;
}

void LoginDlg::loadLoginOptions()
{
    if (!m_config->load()) {
        lInfo->setText(tr("需要设置登录选项"));
        lInfo->show();
    } else {
        lInfo->clear();
    }
    buildRecentOptionsMenu();
    const QString user = LocalSetting::getUser();
    leUserName->setText(user);
    cbRemeberUsername->setChecked(!user.isEmpty());
    const QString password = LocalSetting::getPassword();
    lePassWord->setText(password);
    cbRememberPassword->setChecked(!password.isEmpty());
    lDb->setText(m_config->database);
    lServerName->setText(m_config->serverName);
    lServerIp->setText(m_config->ip);
    lPort->setText(QString::number(m_config->port));
}

void LoginDlg::buildRecentOptionsMenu()
{
    auto* menu = new QMenu(this);
    const QStringList names = LocalSetting::getLoginHistory();
    pbHistory->setEnabled(!names.isEmpty());
    if (!names.isEmpty()) {
        for (const QString& name : names) {
            QAction* action = menu->addAction(name);
            connect(action, &QAction::triggered, this, &LoginDlg::selectRecentOptions);
        }
        menu->addSeparator();
        QAction* clear = menu->addAction(tr("清除(&C)"));
        clear->setObjectName(QStringLiteral("__xt_action_clear_menu_"));
        connect(clear, &QAction::triggered, this, &LoginDlg::clearRecentOptions);
    }
    QMenu* old = pbHistory->menu();
    pbHistory->setMenu(menu);
    if (old)
        old->deleteLater();
}

void LoginDlg::selectRecentOptions()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    m_chosenName = action->text();
    const QStringList details = LocalSetting::getStringList(m_chosenName);
    if (details.size() != 5)
        return;
    m_config->ip = details.at(0);
    m_config->database = details.at(1);
    m_config->dbuser = details.at(2);
    m_config->dbpwd = details.at(3).isEmpty() ? ConnectionSecrets::read(m_chosenName) : details.at(3);
    m_config->dbdriver = details.at(4);
    showChosenServer();
}

void LoginDlg::showChosenServer()
{
    lInfo->hide();
    lServerName->setText(m_config->ip);
    lPort->setText(QString::number(m_config->port));
}

void LoginDlg::clearRecentOptions()
{
    for (const QString& name : LocalSetting::getLoginHistory()) {
        LocalSetting::addLoginHistory(name, QStringList());
        ConnectionSecrets::write(name, QString());
    }
    LocalSetting::setLoginHistory(QStringList());
    buildRecentOptionsMenu();
}

void LoginDlg::option()
{
    const bool lanBefore = DbServerProcess::lanAccess();
    const int portBefore = m_config->setupPort();
    {
        LoginOption dlg(this);
        dlg.setOptions(m_chosenName, m_config);
        dlg.exec();
    }
    loadLoginOptions();
    // A new listen port or address takes effect at once.
    if (DbServerProcess::lanAccess() != lanBefore || m_config->setupPort() != portBefore) {
        m_server->stop();
        m_server->start(m_config->setupPort());
    }
}

void LoginDlg::openSitePage(const QString& path)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QDesktopServices::openUrl(QUrl(QLatin1String(kSiteAddress) + path));
    QApplication::restoreOverrideCursor();
}

void LoginDlg::getSupport()
{
    openSitePage(QStringLiteral("/server.php"));
}

void LoginDlg::downloadLatest()
{
    openSitePage(QStringLiteral("/downs.php"));
}

void LoginDlg::checkValidInput()
{
    if (leUserName->text().isEmpty()) {
        leUserName->setFocus();
        return;
    }
    if (lePassWord->text().isEmpty()) {
        lePassWord->setFocus();
        return;
    }
    login();
}

void LoginDlg::login()
{
    // A login waits for the server and the keyring; a second click meanwhile must not start another.
    if (m_loggingIn)
        return;
    m_loggingIn = true;
    pbLogin->setEnabled(false);
    loginOnce();
    m_loggingIn = false;
    pbLogin->setEnabled(true);
}

void LoginDlg::loginOnce()
{
    const QString name = leUserName->text();
    const QString password = lePassWord->text();
    // Whatever came before, an attempt that is refused leaves nobody logged in.
    UserModel* user = UserModel::currentUser();
    user->clearAccount();
    if (name.isEmpty() || password.isEmpty()) {
        XInfoDlg::information(this, tr("提示"), tr("用户名或密码错误"));
        showDefaultLoginTip();
        return;
    }
    DbConnection connection;
    // The local server may still be starting; a login typed at once need not fail for that.
    if (connection.config()->isLocal() && connection.config()->port == m_server->port())
        m_server->waitForReady(15000);
    if (!connection.connect()) {
        XInfoDlg::information(this, connection.errorTitle(), connection.errorText());
        return;
    }
    if (user->login(name, password)) {
        rememberLogin();
        accept();
        return;
    }
    if (isSampleAccount(name) && isSampleAccount(password)) {
        user->loginWithoutAccount(name);
        XInfoDlg::information(this, tr("提示"), tr("你正在使用一个演示账登录"));
        accept();
        return;
    }
    XInfoDlg::information(this, tr("登录错误"), tr("用户名或密码错误"));
    showDefaultLoginTip();
}

void LoginDlg::rememberLogin()
{
    rememberPassword();
    rememberUser();
}

void LoginDlg::rememberPassword()
{
    LocalSetting::setPassword(cbRememberPassword->isChecked() ? lePassWord->text() : QString());
}

void LoginDlg::rememberUser()
{
    LocalSetting::setUser(cbRemeberUsername->isChecked() ? leUserName->text() : QString());
}

void LoginDlg::showDefaultLoginTip()
{
    if (LocalSetting::value(QStringLiteral("login_tip_not_show"), false).toBool())
        return;
    XInfoDlg tip(this);
    tip.setText(tr(
        "尊敬的用户,系统默认用户名和密码均为 tramb,为了您的数据安全，登录后请点击【用户管理】进行用户名和密码的修改"));
    tip.enableNotShowAgain();
    tip.exec();
    if (tip.notShowAgain())
        LocalSetting::setValue(QStringLiteral("login_tip_not_show"), true);
}

void LoginDlg::changeListenPort()
{
    XInputDlg input(this);
    input.setLabelText(tr("更换监听端口"));
    input.setValue(m_config->setupPort());
    input.exec();
    const int port = input.text().toInt();
    m_server->stop();
    m_server->start(port);
    m_config->setupPort = port;
    m_config->save();
}

void LoginDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F11)
        changeListenPort();
    else if (event->key() == Qt::Key_Enter)
        login();
    // Every other key is swallowed: Escape does not close the dialog.
}

void LoginDlg::closeEvent(QCloseEvent* event)
{
    event->accept();
}

void LoginDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    leUserName->setFocus();
}
