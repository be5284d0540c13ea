#include "logindlg.h"

#include "appstyle.h"
#include "connectionsecrets.h"
#include "dbconfig.h"
#include "dbconnection.h"
#include "dbserverprocess.h"
#include "localsetting.h"
#include "loginoption.h"
#include "numberfield.h"
#include "programdir.h"
#include "serverwaitlimit.h"
#include "shippedschema.h"
#include "usermodel.h"
#include "version.h"
#include "xinfodlg.h"
#include "xinputdlg.h"
#include "xquestiondlg.h"
#include "xsplashscreen.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QInputDialog>
#include <QIntValidator>
#include <QKeyEvent>
#include <QMenu>
#include <QSqlDatabase>
#include <QThread>
#include <QUrl>

LoginDlg::LoginDlg(QWidget* parent)
    : QDialog(parent)
    , m_config(new DbConfig)
    , m_server(new DbServerProcess)
    , m_classicStyle(ownedStyle(QStringLiteral("Fusion"), this))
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
        for (QWidget* w :
            std::initializer_list<QWidget*> { pbLogin, pbGetHelp, pbDownload, pbOption, pbHistory, groupBox })
            w->setStyle(m_classicStyle);
    }

    // The server folder comes first: on a new machine making it also writes the connection
    // settings that point at this workstation's server. A workstation set to another
    // workstation's server needs none.
    {
        DbConfig settings;
        if (!settings.load() || settings.isThisWorkstation())
            prepareServerFolder();
    }
    loadLoginOptions();
    startOwnServer();

    setWindowTitle(
        QStringLiteral("%1 --V%2  ")
            .arg(QString::fromUtf8(Version::productTitle) + QLatin1Char(' '), QLatin1String(Version::number)));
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

void LoginDlg::prepareServerFolder()
{
    const QString dir = programDir();
    if (QFileInfo::exists(dir + QStringLiteral("/server")) || QFileInfo::exists(dir + QStringLiteral("/server_b"))) {
        m_server->restoreServerFolder();
        return;
    }
    // The first start builds the database, which takes seconds: the splash screen says so while
    // the work runs beside it.
    XSplashScreen splash;
    splash.setObjectName(QStringLiteral("firstStartSplash"));
    splash.show();
    splash.setProgress(5, tr("第一次启动，正在建立数据库，请稍候..."));
    int value = 5;
    const std::function<void(const QString&)> step = [&splash, &value](const QString& text) {
        QMetaObject::invokeMethod(
            &splash,
            [&splash, &value, text] {
                value += 25;
                splash.setProgress(value, text);
            },
            Qt::QueuedConnection);
    };
    QThread* worker = QThread::create([this, &step] { m_server->restoreServerFolder(step); });
    QEventLoop loop;
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    QCoreApplication::sendPostedEvents(&splash);
    splash.setProgress(100, QString());
}

void LoginDlg::startOwnServer()
{
    if (!m_config->isThisWorkstation()) {
        m_server->stop();
    } else {
        if (!QFileInfo::exists(DbServerProcess::serverFolder()))
            prepareServerFolder();
        m_server->start(m_config->setupPort());
    }
    showNotice();
}

void LoginDlg::showNotice()
{
    QStringList lines;
    if (!m_notice.isEmpty())
        lines << m_notice;
    if (m_config->isThisWorkstation()) {
        if (!m_server->problem().isEmpty())
            lines << m_server->problem();
        else if (m_server->isShared())
            lines << tr("本程序的另一个副本正在这台电脑上运行，两者共用本机的数据库服务器。");
    }
    lInfo->setText(lines.join(QLatin1Char('\n')));
    lInfo->setVisible(!lines.isEmpty());
}

void LoginDlg::loadLoginOptions()
{
    if (!m_config->loadChecked(&m_notice))
        m_notice = tr("需要设置登录选项");
    showNotice();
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
    QString password = details.at(3).isEmpty() ? ConnectionSecrets::read(m_chosenName) : details.at(3);
    if (password.isEmpty()) {
        // Without a keyring nothing was remembered: the connection in use keeps its own password.
        DbConfig current;
        if (current.load() && current.ip == details.at(0) && current.database == details.at(1)
            && current.dbuser == details.at(2))
            password = current.dbpwd;
    }
    if (password.isEmpty()) {
        bool given = false;
        password = QInputDialog::getText(this, tr("登录历史"),
            tr("没有记住连接“%1”的数据库密码，请输入数据库用户“%2”的密码：").arg(m_chosenName, details.at(2)),
            QLineEdit::Password, QString(), &given);
        if (!given)
            return;
    }
    m_config->ip = details.at(0);
    m_config->database = details.at(1);
    m_config->dbuser = details.at(2);
    m_config->dbpwd = password;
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
    const bool ownBefore = m_config->isThisWorkstation();
    {
        LoginOption dlg(this);
        dlg.setOptions(m_chosenName, m_config);
        dlg.setServerPort(m_server->isServing() ? m_server->port() : 0);
        dlg.exec();
    }
    loadLoginOptions();
    // A new listen port or address takes effect at once; a workstation now set to another
    // workstation's server stops its own, and one set back to its own starts it.
    if (DbServerProcess::lanAccess() != lanBefore || m_config->setupPort() != portBefore
        || m_config->isThisWorkstation() != ownBefore)
        startOwnServer();
    if (ownBefore && !m_config->isThisWorkstation())
        offerToRemoveServerFolder();
}

void LoginDlg::offerToRemoveServerFolder()
{
    const QString folder = DbServerProcess::serverFolder();
    if (!QFileInfo::exists(folder) || DbServerProcess::serverFolderInUse())
        return;
    XQuestionDlg question(tr("这台电脑已改为使用其他电脑的数据库，本机原来的数据库文件夹不再使用：\n%1（%2 MB）\n\n"
                             "要删除它吗？其中本机原来的数据会一起删除。不删除也可以，以后改回“本机”时会继续使用它。")
                              .arg(QDir::toNativeSeparators(folder),
                                  QString::number((DbServerProcess::serverFolderBytes() + 512 * 1024) / (1024 * 1024))),
        this);
    question.setWindowTitle(tr("提示"));
    if (!question.ask())
        return;
    // Asked again at the moment of removal: another copy of the program may have started its server
    // on the folder while the question was open.
    QString left;
    switch (DbServerProcess::removeServerFolder(&left)) {
    case DbServerProcess::RemoveResult::Removed:
        break;
    case DbServerProcess::RemoveResult::InUse:
        XInfoDlg::information(this, tr("提示"),
            tr("数据库文件夹正被本机的数据库服务器使用（可能本程序的另一个副本正在运行），没有删除：\n%1")
                .arg(QDir::toNativeSeparators(folder)));
        break;
    case DbServerProcess::RemoveResult::Failed:
        XInfoDlg::information(this, tr("提示"),
            tr("数据库文件夹没能全部删除，请关闭本程序后手动删除：\n%1").arg(QDir::toNativeSeparators(left)));
        break;
    }
}

void LoginDlg::openSitePage(const QString& path)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + QLatin1String(Version::webAddress) + path));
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
    // A login waits for the server and the keyring; a second click or Enter meanwhile must not start another.
    if (m_loggingIn)
        return;
    m_loggingIn = true;
    pbLogin->setEnabled(false);
    // Asked by Enter (in a field, on the button, or the dialog's own key) as by a click: the attempt and its
    // messages come once that event is done, since a message's own loop inside the key's delivery lets the
    // widget that got it go while the key still goes on to it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            loginOnce();
            m_loggingIn = false;
            pbLogin->setEnabled(true);
        },
        Qt::QueuedConnection);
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
    const DbConfig& settings = *connection.config();
    // Settings that name this workstation's own server: it is the one to use, and no other
    // server that happens to answer on its port.
    const bool own = settings.isThisWorkstation() && m_server->port() != 0 && settings.port == m_server->port();
    if (own) {
        if (!m_server->problem().isEmpty()) {
            XInfoDlg::information(this, tr("数据库错误"), m_server->problem());
            return;
        }
        // The local server may still be starting; a login typed at once need not fail for that.
        m_server->waitForReady(15000);
        // The program's account gets the password of the settings (a settings file written
        // anew would otherwise lock everyone out) and no more than the privileges it needs.
        if (!m_accountChecked) {
            QString why;
            bool unanswered = false;
            m_accountChecked = m_server->repairAccount(settings, &why, &unanswered);
            if (!m_accountChecked)
                qWarning("database account not checked: %s", qPrintable(why));
            if (unanswered) {
                XInfoDlg::information(
                    this, tr("数据库错误"), ServerWaitLimit::noAnswerText(DbServerProcess::AccountWaitSeconds));
                return;
            }
        }
        // What a restore killed midway left behind: its loading account, its loading database, its files. A
        // restore that runs now is left alone, and nobody logs in to data about to be replaced.
        if (!m_restoreCleared) {
            if (!DbConnection::cleanUpRestore(settings.database)) {
                XInfoDlg::information(this, tr("提示"),
                    tr("数据库服务器上正在还原数据（备份中的数据将替换现在的数据），请等还原结束后再登录。"));
                return;
            }
            m_restoreCleared = true;
        }
    }
    if (!connection.connect()) {
        XInfoDlg::information(this, connection.errorTitle(), connection.errorText());
        return;
    }
    // The connection stays open for the program, with no limit on its statements; the login's own are limited.
    bool loggedIn = false;
    bool serves = true;
    bool expired = false;
    {
        const ServerWaitLimit limit(QSqlDatabase::database(), LoginWaitSeconds);
        serves = !own || m_server->serves(QSqlDatabase::database());
        loggedIn = serves && user->login(name, password);
        expired = limit.expired();
    }
    if (expired) {
        user->clearAccount();
        ProgramLink::closing();
        QSqlDatabase::database().close();
        XInfoDlg::information(this, tr("数据库错误"), ServerWaitLimit::noAnswerText(LoginWaitSeconds));
        return;
    }
    if (!serves) {
        ProgramLink::closing();
        QSqlDatabase::database().close();
        XInfoDlg::information(this, tr("数据库错误"),
            tr("端口 %1 上答话的数据库服务器不是本程序自己的（它的数据不在本程序的文件夹里），"
               "为了不把数据写进别的数据库，程序没有登录。请在登录窗口按 F11 换一个空闲的监听端口。")
                .arg(settings.port));
        return;
    }
    if (loggedIn) {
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
    // Refused in the words the connection options use for a port.
    const QIntValidator ports(1, 65535);
    QString typed = input.text().trimmed();
    int at = 0;
    bool number = ports.validate(typed, at) == QValidator::Acceptable;
    const int port = number ? int(NumberField::readDouble(typed, &number)) : 0;
    if (!number || !DbConfig::isValidPort(port)) {
        XInfoDlg::information(this, tr("提示"),
            NumberField::refusalText(tr("端口"), typed, &ports) + QLatin1Char('\n') + tr("监听端口没有改变。"));
        return;
    }
    // A port someone else holds would leave this workstation without its server.
    const int listen = DbServerProcess::listenPort(port);
    const bool current = m_server->isServing() && m_server->port() == listen;
    if (!current && !DbServerProcess::portFree(listen)) {
        XInfoDlg::information(this, tr("提示"), DbServerProcess::portTakenText(listen));
        return;
    }
    // Settings that connect to this workstation's server follow it to its new port.
    const bool follows = m_config->isThisWorkstation() && m_config->port == m_config->setupPort();
    m_server->stop();
    m_config->setupPort = port;
    if (follows)
        m_config->port = listen;
    m_config->save();
    startOwnServer();
    lPort->setText(QString::number(m_config->port));
}

void LoginDlg::keyPressEvent(QKeyEvent* event)
{
    // The port's prompt and messages come once the key is done.
    if (event->key() == Qt::Key_F11)
        QMetaObject::invokeMethod(this, &LoginDlg::changeListenPort, Qt::QueuedConnection);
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
