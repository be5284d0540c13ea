/*
 * Runs a timer thread beside a formula and interrupts the script engine once the deadline passes.
 * start and finish bracket one run, and outer keeps the previous g_current so that runs can nest.
 * The mutex guards the clock fields, which the thread checks again after each wake.
 */
#include "formulawatchdog.h"

#include <QJSEngine>

namespace {
FormulaWatchdog* g_current = nullptr;
}

FormulaWatchdog::FormulaWatchdog(QJSEngine* engine)
    : engine(engine)
{
    thread = std::thread([this] { loop(); });
}

FormulaWatchdog::~FormulaWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    // The lock is released before the join, because the thread needs the mutex to see stopping.
    wake.notify_all();
    thread.join();
}

FormulaWatchdog* FormulaWatchdog::current()
{
    return g_current;
}

void FormulaWatchdog::start(int limitMs)
{
    hasFired = false;
    engine->setInterrupted(false);
    outer = g_current;
    g_current = this;
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = true;
        paused = 0;
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    }
    wake.notify_all();
}

void FormulaWatchdog::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
    }
    wake.notify_all();
    g_current = outer;
    outer = nullptr;
    // The thread interrupts while holding the mutex, so once running is false no late interrupt
    // can follow this reset.
    engine->setInterrupted(false);
}

void FormulaWatchdog::pause()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (paused++ == 0)
        remaining = deadline - std::chrono::steady_clock::now();
}

void FormulaWatchdog::resume()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // With 5000 ms allowed and 2000 used, a dialog open for a minute still leaves 3000 ms from
        // here.
        if (--paused == 0)
            deadline = std::chrono::steady_clock::now() + remaining;
    }
    wake.notify_all();
}

void FormulaWatchdog::loop()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        if (!running || paused > 0) {
            wake.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            hasFired = true;
            engine->setInterrupted(true);
            running = false;
            continue;
        }
        wake.wait_until(lock, deadline);
    }
}

FormulaWatchdog::Pause::Pause()
    : watchdog(g_current)
{
    if (watchdog)
        watchdog->pause();
}

FormulaWatchdog::Pause::~Pause()
{
    if (watchdog)
        watchdog->resume();
}
