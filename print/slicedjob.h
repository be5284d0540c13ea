#pragma once

#include <QObject>

#include <deque>
#include <functional>

// Work that has to stay on the window's thread (the records read through the program's connection, which
// belongs to that thread), cut into steps: a slice runs steps until SliceMilliseconds have gone by, and the
// next slice waits behind the events that came meanwhile, so the window paints and answers between them and
// a dialog opened meanwhile (its own event loop) does not hold the work. There is no event loop of its own:
// finished() says when the last step has run or cancel() ended the job.
class SlicedJob : public QObject {
    Q_OBJECT
public:
    static constexpr int SliceMilliseconds = 20;

    explicit SlicedJob(QObject* parent = nullptr);

    // Queues a step after those already queued; a step may queue further steps.
    void add(std::function<void()> step);
    // Runs the first slice after the events waiting now.
    void start();
    // No step runs after this one. Outside a step finished() comes before this returns; inside one, when
    // that step has returned.
    void cancel();
    bool isRunning() const { return m_running; }
    bool stopped() const { return m_stopped; }

signals:
    void finished();

private:
    void slice();
    void end();

    std::deque<std::function<void()>> m_steps;
    bool m_running = false;
    bool m_inSlice = false;
    bool m_stopped = false;
};
