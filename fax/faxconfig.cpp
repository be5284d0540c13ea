#include "faxconfig.h"

#include "programdir.h"

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

FaxConfig::FaxConfig()
{
    load();
}

QString FaxConfig::filePath()
{
    return programDir() + QStringLiteral("/fax.dll");
}

QString FaxConfig::legacyFilePath()
{
    return programDir() + QStringLiteral("/fax.cfg.dll");
}

bool FaxConfig::load()
{
    if (!QFile::exists(filePath()))
        QFile::rename(legacyFilePath(), filePath());
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument doc;
    if (!doc.setContent(&file))
        return false;
    for (QDomNode n = doc.documentElement().firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        if (e.isNull())
            continue;
        port = e.attribute(QStringLiteral("port"));
        initString = e.attribute(QStringLiteral("initString"));
        faxClass = e.attribute(QStringLiteral("faxClass"));
        engine = e.attribute(QStringLiteral("engine"));
        serverHost = e.attribute(QStringLiteral("serverHost"));
        serverPort = e.attribute(QStringLiteral("serverPort"), QStringLiteral("4559")).toInt();
        if (serverPort <= 0 || serverPort > 65535)
            serverPort = 4559;
        serverUser = e.attribute(QStringLiteral("serverUser"));
        serverPassword = e.attribute(QStringLiteral("serverPassword"));
        serverModem = e.attribute(QStringLiteral("serverModem"));
    }
    return true;
}

bool FaxConfig::save() const
{
    QDomDocument doc(QStringLiteral("faxconfig"));
    QDomElement root = doc.createElement(QStringLiteral("faxconfig"));
    doc.appendChild(root);
    QDomElement e = doc.createElement(QStringLiteral("faxconfig"));
    e.setAttribute(QStringLiteral("port"), port);
    e.setAttribute(QStringLiteral("initString"), initString);
    e.setAttribute(QStringLiteral("faxClass"), faxClass);
    e.setAttribute(QStringLiteral("engine"), engine);
    e.setAttribute(QStringLiteral("serverHost"), serverHost);
    e.setAttribute(QStringLiteral("serverPort"), serverPort);
    e.setAttribute(QStringLiteral("serverUser"), serverUser);
    e.setAttribute(QStringLiteral("serverPassword"), serverPassword);
    e.setAttribute(QStringLiteral("serverModem"), serverModem);
    root.appendChild(e);
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // It may hold the fax server's password.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QTextStream out(&file);
    doc.save(out, 4);
    out.flush();
    return file.commit();
}

QString FaxConfig::enginePort() const
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]+$"));
    const QString p = port.left(5);
    return safe.match(p).hasMatch() ? p : QString();
}
