#include "dbtools.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

QString findDatabaseTool(const QString& name)
{
    for (const char* dir : { "/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin" }) {
        const QString path = QLatin1String(dir) + QLatin1Char('/') + name;
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return QStandardPaths::findExecutable(name);
}

bool isPlainDatabaseName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return re.match(name).hasMatch();
}
