#include "faxdisplaythread.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaObject>

namespace {
QMutex openerLock;
FaxDisplayThread::UrlOpener& installedOpener()
{
    static FaxDisplayThread::UrlOpener opener;
    return opener;
}
}

FaxDisplayThread::FaxDisplayThread()
    : QThread(nullptr)
{
}

FaxDisplayThread::~FaxDisplayThread()
{
    wait();
}

QString FaxDisplayThread::fileName() const
{
    QMutexLocker lock(&m_lock);
    return m_fileName;
}

void FaxDisplayThread::setUrlOpener(const UrlOpener& opener)
{
    QMutexLocker lock(&openerLock);
    installedOpener() = opener;
}

bool FaxDisplayThread::openUrl(const QUrl& url)
{
    UrlOpener opener;
    {
        QMutexLocker lock(&openerLock);
        opener = installedOpener();
    }
    if (opener)
        return opener(url);
    // The desktop services belong to the GUI thread.
    QMetaObject::invokeMethod(
        qApp, [url] { QDesktopServices::openUrl(url); }, Qt::QueuedConnection);
    return true;
}

void FaxDisplayThread::display(const QString& fileName)
{
    {
        QMutexLocker lock(&m_lock);
        m_fileName = fileName;
    }
    if (!isRunning())
        start();
}

void FaxDisplayThread::run()
{
    openUrl(QUrl::fromLocalFile(fileName()));
}
