/*
 * Runs an external program on one file through a single QProcess, made at the first start and used
 * again by later ones. The command is read from the local settings at each start. The process's
 * end is passed on as finished(); stop() cuts that link while it ends the process, and
 * releaseWhenDone() ties the launcher's own life to that end.
 */
#include "imageeditorlauncher.h"

#include "localsetting.h"

#include <QProcess>

namespace {
const char* const kEditorKey = "image_editor";
}

ImageEditorLauncher::ImageEditorLauncher(QObject* parent)
    : QObject(parent)
{
}

ImageEditorLauncher::~ImageEditorLauncher()
{
    stop();
}

QStringList ImageEditorLauncher::defaultEditorCommand()
{
    return { QStringLiteral("mtpaint") };
}

// Blank leading entries are dropped and an empty list gives the default, so start() can take the
// first entry as the program.
QStringList ImageEditorLauncher::editorCommand()
{
    QStringList command = LocalSetting::value(QLatin1String(kEditorKey)).toStringList();
    while (!command.isEmpty() && command.first().trimmed().isEmpty())
        command.removeFirst();
    return command.isEmpty() ? defaultEditorCommand() : command;
}

void ImageEditorLauncher::setEditorCommand(const QStringList& command)
{
    LocalSetting::setValue(QLatin1String(kEditorKey), command);
}

bool ImageEditorLauncher::start(const QString& filePath)
{
    m_error.clear();
    if (isRunning())
        return true;
    QStringList arguments = editorCommand();
    const QString program = arguments.takeFirst();
    arguments << filePath;
    if (!m_process) {
        m_process = new QProcess(this);
        // Connected once, with the process: connecting at each start would report one end several
        // times.
        connect(m_process, &QProcess::finished, this, &ImageEditorLauncher::finished);
    }
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->start();
    if (!m_process->waitForStarted(1000)) {
        m_error = tr("无法启动画图程序 %1: %2").arg(program, m_process->errorString());
        return false;
    }
    return true;
}

bool ImageEditorLauncher::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

void ImageEditorLauncher::stop()
{
    if (!isRunning())
        return;
    // The editor is told apart from the window's own signals: its end after a stop is no news.
    m_process->disconnect(this);
    m_process->terminate();
    if (!m_process->waitForFinished(1000)) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
    // Restored for the next start, which reuses the process without connecting it.
    connect(m_process, &QProcess::finished, this, &ImageEditorLauncher::finished);
}

void ImageEditorLauncher::releaseWhenDone()
{
    // Without a parent, the launcher is not deleted with the window; its destructor would stop the
    // editor.
    setParent(nullptr);
    if (!isRunning()) {
        deleteLater();
        return;
    }
    connect(m_process, &QProcess::finished, this, &QObject::deleteLater);
}
