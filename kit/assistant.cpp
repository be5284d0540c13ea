/*
 * Runs a single help viewer process on demand and steers it through its standard input. A page
 * request first makes sure the process runs, then writes a command naming the page by its qthelp
 * address. The process object is created at the first start and reused for later ones.
 */
#include "assistant.h"

#include "programdir.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>

namespace {
QString g_program;
}

Assistant* Assistant::instance()
{
    static Assistant assistant;
    return &assistant;
}

Assistant::~Assistant()
{
    if (process && process->state() == QProcess::Running) {
        process->terminate();
        process->waitForFinished(3000);
    }
    // Deleting a QProcess that still runs kills it, so a viewer that outlasts the three seconds
    // ends here.
    delete process;
}

QString Assistant::helpNamespace()
{
    return QStringLiteral("com.korvel.quarn");
}

QString Assistant::program()
{
    if (!g_program.isEmpty())
        return g_program;
    return QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/assistant");
}

void Assistant::setProgram(const QString& path)
{
    // A path set while the viewer runs takes effect only at the next start.
    g_program = path;
}

bool Assistant::startAssistant()
{
    if (!process)
        process = new QProcess;
    if (process->state() == QProcess::Running)
        return true;
    const QString app = program();
    // The collection is named by its full path, so the viewer finds it whatever folder the program was started from.
    const QStringList args { QStringLiteral("-collectionFile"), programDir() + QStringLiteral("/doc/manual.qhc"),
        QStringLiteral("-enableRemoteControl") };
    process->start(app, args, QIODevice::ReadWrite);
    // Blocks for up to 30 seconds; after a failure the next call tries again.
    if (!process->waitForStarted(30000)) {
        QMessageBox::critical(nullptr, tr("Vantrel软件"), tr("无法启动Vantrel文档助手(%1)").arg(app), QMessageBox::Ok);
        return false;
    }
    return true;
}

void Assistant::showPage(const QString& page)
{
    if (!startAssistant())
        return;
    QByteArray command("SetSource ");
    command += "qthelp://" + helpNamespace().toLatin1() + "/doc/";
    command += page.toLocal8Bit();
    command += '\0';
    // The viewer reads its commands line by line.
    command += '\n';
    process->write(command);
}
