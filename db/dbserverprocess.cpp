#include "dbserverprocess.h"

#include "adminconnection.h"
#include "dbconfig.h"
#include "dbtools.h"
#include "jobconnection.h"
#include "localsetting.h"
#include "programdir.h"
#include "recordsql.h"
#include "reportaccount.h"
#include "shippedschema.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <functional>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
const char* const kLanAccessKey = "server_lan_access";
const char* const kSuperUserPasswordKey = "superuser_initial_password";

void dieWithParent()
{
    // The server stops in an orderly way when the program that started it dies.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

QStringList userArgs()
{
    // mariadbd refuses to run as root unless told to.
    return ::geteuid() == 0 ? QStringList { QStringLiteral("--user=root") } : QStringList();
}

bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid, 0) == 0;
}

// Whether pid is a database server working on the given folder.
bool isOurServer(qint64 pid, const QString& folder)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString cmd = QString::fromLocal8Bit(f.readAll().replace('\0', ' '));
    return (cmd.contains(QLatin1String("mariadbd")) || cmd.contains(QLatin1String("mysqld")))
        && cmd.contains(folder + QLatin1Char('/'));
}

bool waitForExit(qint64 pid, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (processAlive(pid)) {
        // A zombie left for its parent to reap no longer holds the data folder.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray s = stat.readAll();
            const int close = s.lastIndexOf(')');
            if (close > 0 && s.mid(close + 2, 1) == "Z")
                return true;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

qint64 parentOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = f.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}

QString exeOf(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

// The live server that the pid file in folder names, or 0.
qint64 serverOf(const QString& folder, const QString& pidFile)
{
    QFile f(pidFile);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const qint64 pid = f.readAll().trimmed().toLongLong();
    return processAlive(pid) && isOurServer(pid, folder) ? pid : 0;
}

// Whether a running program (this one, or another copy of it) owns the server; otherwise it
// is left over from a run that ended without stopping it.
bool ownedByRunningProgram(qint64 pid)
{
    const qint64 parent = parentOf(pid);
    if (parent == QCoreApplication::applicationPid())
        return true;
    return parent > 1 && processAlive(parent) && exeOf(parent) == exeOf(QCoreApplication::applicationPid());
}

// Whether the server on the socket serves connections: it greets a new one. The socket takes
// connections as soon as it exists, before the server is ready to answer them.
bool socketAccepts(const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    const bool ok = socket.waitForConnected(200) && socket.waitForReadyRead(1000);
    socket.abort();
    return ok;
}

// Whether any database server works on the folder: the one its pid file names, any process started on
// it (a pid file can be gone), or whoever answers on its socket.
bool serverUses(const QString& folder)
{
    if (serverOf(folder, folder + QStringLiteral("/mysqld.pid")) != 0)
        return true;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (number && isOurServer(pid, folder))
            return true;
    }
    return socketAccepts(folder + QStringLiteral("/mysqld.sock"));
}

// A server that is asked to stop while it is still starting up can hang for good, so a stop
// waits until the server serves connections. One that never gets there is killed.
bool waitUntilServing(const QString& socket, const std::function<bool()>& alive, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (alive()) {
        if (socketAccepts(socket))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return false;
}

// Stops the server whose pid file lies in folder, when it is still running there.
void stopServerOf(const QString& folder, const QString& pidFile, const QString& socket)
{
    const qint64 pid = serverOf(folder, pidFile);
    if (pid == 0)
        return;
    if (waitUntilServing(
            socket, [pid] { return processAlive(pid); }, 10000)) {
        ::kill(pid, SIGTERM);
        if (waitForExit(pid, 30000))
            return;
    } else if (waitForExit(pid, 0)) {
        // It ended on its own (it was already shutting down); its pid may belong to another process by now.
        return;
    }
    qWarning("database server %lld did not stop, killing it", pid);
    ::kill(pid, SIGKILL);
    waitForExit(pid, 5000);
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    qWarning("database server: %s", qPrintable(text));
    return false;
}

bool runSql(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error)
{
    if (RecordSql::run(q, sql, values))
        return true;
    return fail(error, q.lastError().text());
}

// The program's account from every address, with its password and with the privileges the
// program needs on its databases and no others.
bool grantAccount(QSqlQuery& q, const DbConfig& config, QString* error)
{
    for (const char* host : { "localhost", "127.0.0.1", "%" }) {
        const QString account = QStringLiteral("'%1'@'%2'").arg(config.dbuser, QLatin1String(host));
        if (!runSql(
                q, QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY ?").arg(account), { config.dbpwd }, error)
            || !runSql(q, QStringLiteral("ALTER USER %1 IDENTIFIED BY ?").arg(account), { config.dbpwd }, error)
            || !runSql(q, QStringLiteral("REVOKE ALL PRIVILEGES, GRANT OPTION FROM %1").arg(account), {}, error))
            return false;
        for (const QString& grant : accountGrants(config.database, account))
            if (!runSql(q, grant, {}, error))
                return false;
    }
    // Report templates read through an account of their own that can only read the business tables.
    return ReportAccount::grant(q, config.database, config.dbuser, config.dbpwd, error);
}

bool fillSpare(const QString& socket, const DbConfig& config, bool withAccount, QString* error)
{
    const QString name = QStringLiteral("quarn_spare_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        db.setUserName(QStringLiteral("root"));
        db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socket);
        if (!db.open()) {
            QSqlDatabase::removeDatabase(name);
            return fail(error, db.lastError().text());
        }
        QSqlQuery q(db);
        // Names go into the statements as identifiers, so only plain ones are taken.
        ok = runSql(q,
                 QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                     .arg(config.database),
                 {}, error)
            && runSql(q, QStringLiteral("USE `%1`").arg(config.database), {}, error);
        if (ok) {
            QString message;
            const QString superPassword
                = LocalSetting::value(QLatin1String(kSuperUserPasswordKey), QStringLiteral("tramb")).toString();
            ok = ShippedSchema::create(db, superPassword, &message);
            if (!ok)
                fail(error, message);
        }
        if (ok && withAccount && config.dbuser != QLatin1String("root"))
            ok = grantAccount(q, config, error);
        // The machine's own user administers the server on the local socket (repairs the
        // program's account); the database's root, which has no password, is kept for the
        // socket only as well.
        if (ok && withAccount) {
            const QString user = AdminConnection::user();
            if (user != QLatin1String("root") && isPlainDatabaseName(user)) {
                const QString admin = QStringLiteral("'%1'@'localhost'").arg(user);
                ok = runSql(q, QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED VIA unix_socket").arg(admin), {},
                         error)
                    && runSql(
                        q, QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO %1 WITH GRANT OPTION").arg(admin), {}, error);
            }
            if (ok && config.dbuser != QLatin1String("root")) {
                ok = runSql(q,
                         QStringLiteral(
                             "DELETE FROM mysql.global_priv WHERE `User` = 'root' AND `Host` <> 'localhost'"),
                         {}, error)
                    && runSql(q, QStringLiteral("FLUSH PRIVILEGES"), {}, error)
                    && runSql(q, QStringLiteral("ALTER USER 'root'@'localhost' IDENTIFIED VIA unix_socket"), {}, error);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
}

DbServerProcess::DbServerProcess()
    : m_dir(programDir())
    , m_process(new QProcess)
    , m_runLock(std::make_unique<QLockFile>(m_dir + QStringLiteral("/server.lock")))
{
    // Held as long as the server runs, whatever its age; a lock of a program that is gone is taken over.
    m_runLock->setStaleLockTime(0);
}

DbServerProcess::~DbServerProcess()
{
    stop();
    delete m_process;
}

QString DbServerProcess::serverFolder()
{
    return programDir() + QStringLiteral("/server");
}
bool DbServerProcess::serverFolderInUse()
{
    // The copy of the program that runs the folder's server holds the run lock.
    QLockFile running(programDir() + QStringLiteral("/server.lock"));
    running.setStaleLockTime(0);
    return !running.tryLock(0) || serverUses(serverFolder());
}

qint64 DbServerProcess::serverFolderBytes()
{
    qint64 bytes = 0;
    for (QDirIterator it(serverFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext();) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

DbServerProcess::RemoveResult DbServerProcess::removeServerFolder(QString* left)
{
    const QString folder = serverFolder();
    if (!QFileInfo::exists(folder))
        return RemoveResult::Removed;
    // Held while the folder goes, so that no copy of the program starts a server on it meanwhile.
    QLockFile running(programDir() + QStringLiteral("/server.lock"));
    running.setStaleLockTime(0);
    if (!running.tryLock(0)) {
        if (running.error() == QLockFile::LockFailedError)
            return RemoveResult::InUse;
        qWarning("cannot take the lock %s of the database server", qPrintable(running.fileName()));
        if (left)
            *left = folder;
        return RemoveResult::Failed;
    }
    if (serverUses(folder))
        return RemoveResult::InUse;
    // Moved aside first, so that a removal cut short never leaves a half folder that the next start
    // would take for the server's.
    const QString aside = folder + QStringLiteral(".removed");
    QDir(aside).removeRecursively();
    if (!QDir().rename(folder, aside)) {
        qWarning("cannot move %s aside", qPrintable(folder));
        if (left)
            *left = folder;
        return RemoveResult::Failed;
    }
    if (!QDir(aside).removeRecursively()) {
        qWarning("cannot remove all of %s", qPrintable(aside));
        if (left)
            *left = aside;
        return RemoveResult::Failed;
    }
    return RemoveResult::Removed;
}

QString DbServerProcess::socketPath()
{
    return serverFolder() + QStringLiteral("/mysqld.sock");
}
QString DbServerProcess::pidFilePath()
{
    return serverFolder() + QStringLiteral("/mysqld.pid");
}

bool DbServerProcess::lanAccess()
{
    return LocalSetting::value(QLatin1String(kLanAccessKey), false).toBool();
}

void DbServerProcess::setLanAccess(bool on)
{
    LocalSetting::setValue(QLatin1String(kLanAccessKey), on);
}

void DbServerProcess::restoreServerFolder(const std::function<void(const QString&)>& step)
{
    if (QFileInfo::exists(m_dir + QStringLiteral("/server")))
        return;
    if (!QFileInfo::exists(m_dir + QStringLiteral("/server_b")) && !prepareSpareFolder(nullptr, step))
        return;
    if (!QDir().rename(m_dir + QStringLiteral("/server_b"), m_dir + QStringLiteral("/server")))
        qWarning("rename failed");
}

void DbServerProcess::writeMyIni()
{
    QFile tpl(m_dir + QStringLiteral("/myconf.dll"));
    if (!tpl.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QString text = QString::fromLocal8Bit(tpl.readAll());
    tpl.close();
    text.replace(QLatin1String("$app"), m_dir, Qt::CaseInsensitive);
    QFile ini(folder() + QStringLiteral("/my.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    ini.write(text.toLocal8Bit());
}

int DbServerProcess::listenPort(int requested)
{
    return requested < 3306 ? 3306 : requested;
}

QStringList DbServerProcess::arguments(int port) const
{
    // The defaults file must come first, or the system's own configuration is read as well.
    QStringList args { QStringLiteral("--defaults-file=") + folder() + QStringLiteral("/my.ini") };
    args << userArgs() << QStringLiteral("--port=%1").arg(listenPort(port))
         << QStringLiteral("--bind-address=") + QLatin1String(lanAccess() ? "0.0.0.0" : "127.0.0.1")
         << QStringLiteral("--socket=") + socket() << QStringLiteral("--pid-file=") + pidFile();
    return args;
}

QStringList DbServerProcess::serverArguments(int port)
{
    return DbServerProcess().arguments(port);
}

bool DbServerProcess::portFree(int port)
{
    QTcpServer probe;
    return probe.listen(lanAccess() ? QHostAddress::AnyIPv4 : QHostAddress::LocalHost, quint16(port));
}

QString DbServerProcess::portTakenText(int port)
{
    int free = 0;
    for (int p = qMax(port, 3306) + 1; p <= 65535 && free == 0; ++p)
        if (portFree(p))
            free = p;
    return QCoreApplication::translate("DbServerProcess",
        "端口 %1 已被其他程序占用（可能是本软件的另一套安装或其他数据库服务器），本机的数据库服务器无法启动。"
        "请在登录窗口按 F11 把监听端口换成一个空闲的端口，例如 %2。")
        .arg(port)
        .arg(free);
}

DbServerProcess::StartResult DbServerProcess::start(int port)
{
    writeMyIni();
    stop();
    m_port = listenPort(port);
    m_problem.clear();
    // Copies of the program on this folder that start at the same moment would each see no server
    // yet and start one: the copy that runs the server holds the folder's run lock, and another copy
    // waits for that server and shares it.
    QDeadlineTimer deadline(OtherCopyWaitMs);
    while (!m_runLock->tryLock(0)) {
        if (m_runLock->error() != QLockFile::LockFailedError) {
            qWarning("cannot take the lock %s of the database server", qPrintable(m_runLock->fileName()));
            break;
        }
        m_shared = serverOf(folder(), pidFile());
        if (m_shared != 0) {
            qWarning("database server already run by process %lld", parentOf(m_shared));
            return StartResult::Shared;
        }
        if (deadline.hasExpired()) {
            m_problem = QCoreApplication::translate("DbServerProcess",
                "本程序的另一个副本正在这台电脑上启动数据库服务器，但服务器没有运行起来。请关闭所有副本后重新启动本程序"
                "。");
            return StartResult::OtherCopyFailed;
        }
        QThread::msleep(50);
    }
    // A copy that ran the server before the run lock existed is shared as well.
    m_shared = serverOf(folder(), pidFile());
    if (m_shared != 0 && ownedByRunningProgram(m_shared)) {
        qWarning("database server already run by process %lld", parentOf(m_shared));
        m_runLock->unlock();
        return StartResult::Shared;
    }
    m_shared = 0;
    stopServerOf(folder(), pidFile(), socket());
    // A server that can't listen on its port would leave the port to whoever holds it, and the
    // program would log in there.
    if (!portFree(m_port)) {
        m_problem = portTakenText(m_port);
        qWarning("port %d is taken; the database server is not started", m_port);
        m_runLock->unlock();
        return StartResult::PortTaken;
    }
    QDir().mkpath(folder() + QStringLiteral("/tmp"));
    m_process->setProgram(findDatabaseTool(QStringLiteral("mariadbd")));
    m_process->setArguments(arguments(m_port));
    m_process->setWorkingDirectory(QFileInfo::exists(folder()) ? folder() : m_dir);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->setChildProcessModifier(dieWithParent);
    m_process->start(QIODevice::ReadWrite);
    m_process->waitForStarted(1000);
    return StartResult::Started;
}

void DbServerProcess::stop()
{
    m_shared = 0;
    stopProcess();
    // The server is gone: another copy of the program may run it now.
    if (m_runLock->isLocked())
        m_runLock->unlock();
}

void DbServerProcess::stopProcess()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    const bool serving = waitUntilServing(
        socket(),
        [this] {
            m_process->waitForFinished(0);
            return m_process->state() != QProcess::NotRunning;
        },
        10000);
    if (serving) {
        m_process->terminate();
        if (m_process->waitForFinished(30000))
            return;
    }
    if (m_process->state() != QProcess::NotRunning) {
        qWarning("database server did not stop, killing it");
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool DbServerProcess::isRunning() const
{
    m_process->waitForFinished(0);
    return m_process->state() != QProcess::NotRunning;
}

bool DbServerProcess::isServing() const
{
    return isRunning() || (m_shared != 0 && processAlive(m_shared) && serverOf(folder(), pidFile()) == m_shared);
}

bool DbServerProcess::waitForReady(int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    const QString path = socket();
    while (true) {
        if (!isServing())
            return false;
        if (socketAccepts(path))
            return true;
        if (deadline.hasExpired())
            return false;
        m_process->waitForFinished(20);
    }
}

bool DbServerProcess::serves(const QSqlDatabase& db) const
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT @@datadir")) || !q.next())
        return false;
    const QString theirs = QFileInfo(q.value(0).toString()).canonicalFilePath();
    const QString ours = QFileInfo(folder() + QStringLiteral("/data")).canonicalFilePath();
    return !ours.isEmpty() && theirs == ours;
}

bool DbServerProcess::repairAccount(const DbConfig& config, QString* error, bool* unanswered) const
{
    if (unanswered)
        *unanswered = false;
    if (config.dbuser == QLatin1String("root") || !isPlainDatabaseName(config.dbuser)
        || !isPlainDatabaseName(config.database))
        return fail(error, QStringLiteral("the account or database name is not plain"));
    // A login runs this first: a server that stopped answering must not hold it for as long as it stays stopped.
    JobAccount admin = JobAccount::administrator();
    admin.socket = socket();
    PrivateConnection connection(admin, AccountWaitSeconds);
    bool ok = false;
    if (connection.isOpen()) {
        QSqlQuery q(connection.database());
        ok = grantAccount(q, config, error);
        if (!ok && isConnectionLoss(q.lastError().nativeErrorCode().toInt()) && unanswered)
            *unanswered = true;
    } else {
        fail(error, connection.error().text());
        if (unanswered)
            *unanswered = isConnectionLoss(connection.error().nativeErrorCode().toInt());
    }
    return ok;
}

QString DbServerProcess::pickLanAddress(const QList<QHostAddress>& addresses)
{
    QString found;
    for (const QHostAddress& a : addresses) {
        const QString text = a.toString();
        if (text.contains(QLatin1String("192.168")))
            found = text;
    }
    return found;
}

QString DbServerProcess::officeAddress(const QStringList& addresses)
{
    for (const QString& text : addresses) {
        const QHostAddress address(text);
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const quint32 ip = address.toIPv4Address();
        if ((ip >> 24) == 10 || (ip >> 20) == ((172u << 4) | 1u) || (ip >> 16) == ((192u << 8) | 168u))
            return text;
    }
    return QString();
}

QStringList DbServerProcess::lanAddresses()
{
    QStringList out;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (!(iface.flags() & QNetworkInterface::IsUp) || (iface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
                out << entry.ip().toString();
    }
    return out;
}

QString DbServerProcess::lanAddress()
{
    return pickLanAddress(QNetworkInterface::allAddresses());
}

bool DbServerProcess::prepareSpareFolder(QString* error, const std::function<void(const QString&)>& step)
{
    const QString dir = programDir();
    const QString spare = dir + QStringLiteral("/server_b");
    const QString tmp = dir + QStringLiteral("/server_b.tmp");

    DbConfig config;
    const bool loaded = config.load();
    // Settings that name another workstation's server stay as they are; the local copy then
    // only gets the business database.
    const bool local = !loaded || config.isThisWorkstation();
    auto report = [&step](const char* text) {
        if (step)
            step(QCoreApplication::translate("DbServerProcess", text));
    };
    if (!local)
        config = DbConfig();
    const DbConfig before = config;
    config.fillLocalDefaults();
    if (!isPlainDatabaseName(config.database) || !isPlainDatabaseName(config.dbuser))
        return fail(
            error, QStringLiteral("database or account name is not plain: %1 %2").arg(config.database, config.dbuser));
    if (local
        && (!loaded || int(before.setupPort) != int(config.setupPort) || before.ip != config.ip
            || before.port != config.port || before.database != config.database || before.dbuser != config.dbuser
            || before.dbpwd != config.dbpwd || before.dbdriver != config.dbdriver
            || before.serverName != config.serverName)) {
        if (!config.save())
            return fail(error, QStringLiteral("cannot write the connection settings"));
    }

    // A half-made copy from an interrupted first start is thrown away.
    stopServerOf(tmp, tmp + QStringLiteral("/mysqld.pid"), tmp + QStringLiteral("/mysqld.sock"));
    QDir(tmp).removeRecursively();
    // Each server keeps its temporary files in its own folder: a server that starts clears the
    // temporary tables it finds in its temporary folder, including those of another running server.
    if (!QDir().mkpath(tmp + QStringLiteral("/data")) || !QDir().mkpath(tmp + QStringLiteral("/tmp")))
        return fail(error, QStringLiteral("cannot create ") + tmp);

    report("正在初始化本机的数据库...");
    QProcess install;
    install.setProgram(findDatabaseTool(QStringLiteral("mariadb-install-db")));
    install.setArguments(QStringList { QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + tmp + "/data",
                             QStringLiteral("--tmpdir=") + tmp + "/tmp" }
        + userArgs()
        + QStringList { QStringLiteral("--auth-root-authentication-method=normal"), QStringLiteral("--skip-test-db"),
            QStringLiteral("--skip-name-resolve"),
            // A workstation whose own host name does not resolve must still get its database.
            QStringLiteral("--force") });
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start();
    if (!install.waitForFinished(180000) || install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0)
        return fail(error, QStringLiteral("mariadb-install-db failed: ") + QString::fromLocal8Bit(install.readAll()));

    report("正在启动数据库服务器...");
    const QString socket = tmp + QStringLiteral("/mysqld.sock");
    QProcess server;
    server.setProgram(findDatabaseTool(QStringLiteral("mariadbd")));
    server.setArguments(QStringList { QStringLiteral("--no-defaults") } + userArgs()
        + QStringList { QStringLiteral("--datadir=") + tmp + "/data", QStringLiteral("--tmpdir=") + tmp + "/tmp",
            QStringLiteral("--socket=") + socket, QStringLiteral("--pid-file=") + tmp + "/mysqld.pid",
            QStringLiteral("--skip-networking"), QStringLiteral("--log-error=") + tmp + "/error.log",
            QStringLiteral("--character-set-server=utf8mb4"),
            QStringLiteral("--collation-server=utf8mb4_unicode_ci") });
    server.setStandardInputFile(QProcess::nullDevice());
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    server.setChildProcessModifier(dieWithParent);
    server.start();
    if (!server.waitForStarted(10000))
        return fail(error, QStringLiteral("mariadbd did not start: ") + server.errorString());
    QDeadlineTimer ready(60000);
    while (!socketAccepts(socket) && server.state() != QProcess::NotRunning && !ready.hasExpired())
        server.waitForFinished(20);
    bool ok = server.state() != QProcess::NotRunning && socketAccepts(socket);
    if (!ok)
        fail(error, QStringLiteral("the new server did not come up"));
    else {
        report("正在建立数据表...");
        ok = fillSpare(socket, config, local, error);
    }
    server.terminate();
    if (!server.waitForFinished(60000)) {
        server.kill();
        server.waitForFinished(5000);
    }
    if (!ok)
        return false;
    QFile::remove(socket);
    if (!QDir().rename(tmp, spare))
        return fail(error, QStringLiteral("cannot rename ") + tmp);
    return true;
}
