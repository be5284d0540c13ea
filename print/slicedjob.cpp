/*
 * Runs queued steps in short slices on the owner's event loop, each slice posting the next until
 * the queue is empty or cancelled.
 */
#include "slicedjob.h"

#include <QElapsedTimer>
#include <QTimer>

SlicedJob::SlicedJob(QObject* parent)
    : QObject(parent)
{
}

void SlicedJob::add(std::function<void()> step)
{
    m_steps.push_back(std::move(step));
}

void SlicedJob::start()
{
    m_running = true;
    m_stopped = false;
    QTimer::singleShot(0, this, &SlicedJob::slice);
}

void SlicedJob::cancel()
{
    if (!m_running)
        return;
    m_stopped = true;
    m_steps.clear();
    if (!m_inSlice)
        end();
}

void SlicedJob::slice()
{
    if (!m_running)
        return;
    QElapsedTimer clock;
    clock.start();
    m_inSlice = true;
    while (!m_steps.empty() && !m_stopped && clock.elapsed() < SliceMilliseconds) {
        // Taken out of the queue before it runs, since the step may call add() or cancel(), and
        // cancel() clears the queue.
        const std::function<void()> step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
    }
    m_inSlice = false;
    if (m_stopped || m_steps.empty())
        end();
    else
        QTimer::singleShot(0, this, &SlicedJob::slice);
}

void SlicedJob::end()
{
    m_running = false;
    emit finished();
}
