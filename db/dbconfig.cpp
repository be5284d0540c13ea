#include "dbconfig.h"

#include "adminconnection.h"

#include "programdir.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTcpServer>

namespace {
QString settingsFile()
{
    return programDir() + QStringLiteral("/server.cfg.dll");
}
QString legacyFile()
{
    return programDir() + QStringLiteral("/server.dll");
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString randomPassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString out;
    for (int i = 0; i < 24; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return out;
}

// The port the server of the program folder listens on while it runs; 0 when none runs.
int runningServerPort()
{
    AdminConnection admin;
    if (!admin.isOpen())
        return 0;
    QSqlQuery q(admin.database());
    return q.exec(QStringLiteral("SELECT @@port")) && q.next() ? q.value(0).toInt() : 0;
}

int portOf(const QDomElement& e, const QString& name)
{
    bool ok = false;
    const int port = e.attribute(name).toInt(&ok, 10);
    return ok ? port : 0;
}
}

DbConfig::DbConfig()
    : dbdriver(QStringLiteral("QMYSQL"))
{
}

bool DbConfig::load()
{
    const QString path = settingsFile();
    if (!QFile::exists(path) && QFile::rename(legacyFile(), path))
        QFile::setPermissions(path, kOwnerOnly);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument doc;
    if (!doc.setContent(&file, false))
        return false;
    file.close();
    for (QDomNode node = doc.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        const QDomElement e = node.toElement();
        ip = e.attribute(QStringLiteral("ip"));
        port = portOf(e, QStringLiteral("port"));
        database = e.attribute(QStringLiteral("database"));
        dbuser = e.attribute(QStringLiteral("dbuser"));
        dbpwd = e.attribute(QStringLiteral("dbpwd"));
        dbdriver = e.attribute(QStringLiteral("dbdriver"));
        serverName = e.attribute(QStringLiteral("serverName"));
        setupPort = portOf(e, QStringLiteral("setupPort"));
    }
    return true;
}

bool DbConfig::save()
{
    QDomImplementation impl;
    QDomDocument doc(impl.createDocumentType(QStringLiteral("server"), QString(), QString()));
    QDomElement root = doc.createElement(QStringLiteral("serverinfo"));
    doc.appendChild(root);
    QDomElement basic = doc.createElement(QStringLiteral("basicinfo"));
    basic.setAttribute(QStringLiteral("ip"), ip);
    basic.setAttribute(QStringLiteral("port"), QString::number(port));
    basic.setAttribute(QStringLiteral("database"), database);
    basic.setAttribute(QStringLiteral("dbuser"), dbuser);
    basic.setAttribute(QStringLiteral("dbpwd"), dbpwd);
    basic.setAttribute(QStringLiteral("dbdriver"), dbdriver);
    basic.setAttribute(QStringLiteral("serverName"), serverName);
    basic.setAttribute(QStringLiteral("setupPort"), QString::number(setupPort.value));
    root.appendChild(basic);

    // The file holds the database password: readable by its owner only, also before the
    // first byte is written.
    const QString path = settingsFile();
    if (QFile::exists(path))
        QFile::setPermissions(path, kOwnerOnly);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly))
        return false;
    const QByteArray text = doc.toString(4).toUtf8();
    const bool written = file.write(text) == text.size();
    file.close();
    return written;
}

bool DbConfig::isLocal() const
{
    return ip == QLatin1String("127.0.0.1");
}

bool DbConfig::isThisWorkstation() const
{
    const QString address = ip.trimmed();
    if (address.isEmpty() || address.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || address == QLatin1String("127.0.0.1") || address == QLatin1String("::1"))
        return true;
    const QHostAddress host(address);
    if (host.isNull())
        return false;
    // Other loopback addresses (127.0.0.2, ...) count as other machines: they are not where
    // this workstation's server is reached.
    for (const QHostAddress& own : QNetworkInterface::allAddresses())
        if (own.isEqual(host, QHostAddress::TolerantConversion))
            return true;
    return false;
}

int DbConfig::defaultPort()
{
    // The preferred port unless something else holds it: a default must work.
    for (int port = preferredPort; port < preferredPort + 100; ++port) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, quint16(port)))
            return port;
    }
    return preferredPort;
}

bool DbConfig::isValidPort(int port)
{
    return port >= 1 && port <= 65535;
}

void DbConfig::fillLocalDefaults()
{
    if (ip.isEmpty()) {
        ip = QStringLiteral("127.0.0.1");
        if (serverName.isEmpty())
            serverName = QStringLiteral("本机");
    }
    // Settings that already name a port for this workstation's server keep it: the server must
    // listen where the connection goes. Otherwise not 3306: a machine may already run its own
    // MariaDB service there.
    if (setupPort.value < 3306 || !isValidPort(setupPort.value))
        setupPort = port >= 3306 && isValidPort(port) ? port : defaultPort();
    if (!isValidPort(port))
        port = setupPort.value;
    if (database.isEmpty())
        database = QStringLiteral("quarn");
    if (dbdriver.isEmpty())
        dbdriver = QStringLiteral("QMYSQL");
    if (dbuser.isEmpty())
        dbuser = QStringLiteral("quarn");
    // The program's account may be reachable from the office network: never without a password.
    if (dbpwd.isEmpty() && dbuser != QLatin1String("root"))
        dbpwd = randomPassword();
}

QString DbConfig::connectHost() const
{
    const QString address = ip.trimmed();
    if (address.isEmpty() || address.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("127.0.0.1");
    return address;
}

bool DbConfig::loadChecked(QString* notice)
{
    if (notice)
        notice->clear();
    const QString path = settingsFile();
    const bool exists = QFile::exists(path) || QFile::exists(legacyFile());
    if (load()) {
        // A file that reads but lacks settings would send the login to a blank address.
        if (ip.trimmed().isEmpty() || database.isEmpty() || dbuser.isEmpty() || dbdriver.isEmpty()) {
            if (ip.trimmed().isEmpty()) {
                ip.clear();
                fillLocalDefaults();
            } else {
                if (database.isEmpty())
                    database = QStringLiteral("quarn");
                if (dbuser.isEmpty())
                    dbuser = QStringLiteral("quarn");
                if (dbdriver.isEmpty())
                    dbdriver = QStringLiteral("QMYSQL");
            }
            save();
            if (notice)
                *notice = QCoreApplication::translate("DbConfig",
                    "连接设置文件 server.cfg.dll "
                    "中缺少部分设置，已补上默认设置。如果连接不上，请点击“登录选项”重新设置。");
        }
        // A port out of range locks every login out; working values take its place.
        const bool badPort = !isValidPort(port);
        const bool badSetup = setupPort.value < 0 || setupPort.value > 65535;
        if (!badPort && !badSetup)
            return true;
        const QString missing = notice ? *notice : QString();
        if (badSetup)
            setupPort = isThisWorkstation() && !badPort && port >= 3306 ? port : defaultPort();
        if (badPort)
            port = isThisWorkstation() ? setupPort() : defaultPort();
        save();
        if (notice)
            *notice = QCoreApplication::translate("DbConfig",
                "连接设置中的端口不在 1 到 65535 之间，已改用端口 %1。如果连接不上，请点击“登录选项”重新设置。")
                          .arg(badPort ? port : setupPort.value);
        if (notice && !missing.isEmpty())
            *notice = missing + QLatin1Char('\n') + *notice;
        return true;
    }
    if (!exists)
        return false;
    // Kept for whoever wants to see what was in it; the program carries on with its own server.
    const QString aside = path + QStringLiteral(".bad");
    QFile::remove(aside);
    QFile::rename(path, aside);
    *this = DbConfig();
    // This folder's server may already run, the other workstations connecting to its port: the
    // settings made afresh keep that port rather than choose another.
    if (const int running = runningServerPort(); running >= 3306 && isValidPort(running)) {
        setupPort = running;
        port = running;
    }
    fillLocalDefaults();
    save();
    if (notice)
        *notice = QCoreApplication::translate("DbConfig",
            "连接设置文件 server.cfg.dll 已损坏，已改用本机数据库的默认设置（原文件另存为 server.cfg.dll.bad）。"
            "如需连接其他电脑上的数据库，请点击“登录选项”重新设置。");
    return true;
}
