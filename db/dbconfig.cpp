#include "dbconfig.h"

#include "programdir.h"

#include <QDomDocument>
#include <QFile>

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
