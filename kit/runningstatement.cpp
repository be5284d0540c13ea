/*
 * Lets a window leave a worker thread behind while a database statement is still running. One
 * mutex orders begin, end and cut, so the window either cuts the link of a statement under way or
 * makes the next begin refuse. Threads left behind are kept in a locked set until they finish, and
 * an exit routine waits for those remaining.
 */
#include "runningstatement.h"

#include <atomic>

#include <QCoreApplication>
#include <QSet>
#include <QThread>

namespace {
LinkCutRoad& linkCutRoad()
{
    static LinkCutRoad road;
    return road;
}

// The threads ended without waiting that may still run: the program waits for them as it ends, so that none
// outlives the connections' registry.
std::mutex lingeringLock;
QSet<QThread*>& lingering()
{
    static QSet<QThread*> threads;
    return threads;
}

void waitForLingering()
{
    // Waits on a copy with the lock released: an ending thread takes the same lock to remove
    // itself, so waiting under it would deadlock.
    QSet<QThread*> threads;
    {
        const std::lock_guard<std::mutex> guard(lingeringLock);
        threads = lingering();
    }
    // A thread that ended meanwhile is only deleted by this thread's event loop, which runs no more.
    for (QThread* thread : std::as_const(threads))
        thread->wait();
}
}

bool RunningStatement::begin(const QSqlDatabase& db)
{
    const std::lock_guard<std::mutex> guard(lock);
    if (going)
        return false;
    const LinkCutRoad road = linkCutRoad();
    cutter = road ? road(db) : std::function<void()>();
    return true;
}

void RunningStatement::end()
{
    const std::lock_guard<std::mutex> guard(lock);
    cutter = nullptr;
}

bool RunningStatement::gone() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return going;
}

bool RunningStatement::whileOwnerLives(const std::function<void()>& hand)
{
    const std::lock_guard<std::mutex> guard(lock);
    if (going)
        return false;
    // Runs under the lock, so hand must not call back into this object: the mutex is not
    // recursive.
    hand();
    return true;
}

void RunningStatement::cut()
{
    const std::lock_guard<std::mutex> guard(lock);
    going = true;
    if (cutter)
        cutter();
    cutter = nullptr;
}

void setLinkCutRoad(const LinkCutRoad& road)
{
    linkCutRoad() = road;
}

void endWithoutWaiting(QThread* thread, QObject* worker, const std::function<void()>& last)
{
    // A parent destroyed with the window would delete the thread while it still runs.
    thread->setParent(nullptr);
    {
        const std::lock_guard<std::mutex> guard(lingeringLock);
        static bool waitsAtExit = false;
        if (!waitsAtExit && QCoreApplication::instance()) {
            qAddPostRoutine(waitForLingering);
            waitsAtExit = true;
        }
        lingering().insert(thread);
    }
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    // Direct, so the removal happens on the ending thread without needing the window's event loop.
    QObject::connect(
        thread, &QThread::finished, thread,
        [thread] {
            {
                const std::lock_guard<std::mutex> guard(lingeringLock);
                lingering().remove(thread);
            }
            thread->deleteLater();
        },
        Qt::DirectConnection);
    // Queued behind the work already posted to the worker, so last and quit come after it.
    QMetaObject::invokeMethod(worker, [last] {
        if (last)
            last();
        QThread::currentThread()->quit();
    });
}

QString workerConnectionName(const QString& kind)
{
    static std::atomic<quint64> made { 0 };
    return QStringLiteral("%1-%2").arg(kind).arg(++made);
}
