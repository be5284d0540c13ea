/*
 * Resolves the program folder anew at each call, from the override if one is set, else from the
 * executable's folder.
 */
#include "programdir.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& overridePath()
{
    static QString path;
    return path;
}
}

QString programDir()
{
    QString path = overridePath().isEmpty() ? QCoreApplication::applicationDirPath() : overridePath();
    path = QDir::fromNativeSeparators(path);
    // Stops at one character, so the root stays "/" instead of becoming empty.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString scratchDir()
{
    const QString dir = programDir() + QStringLiteral("/tmp");
    QDir().mkpath(dir);
    return dir;
}

void setProgramDir(const QString& path)
{
    overridePath() = path.isEmpty() ? QString() : QDir(path).absolutePath();
}
