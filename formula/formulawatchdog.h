#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class QJSEngine;

// Interrupts a formula that runs longer than the time limit: a thread of its own waits for the
// deadline and calls QJSEngine::setInterrupted, the only way to stop a script from outside.
// Time the user spends in a dialog opened by the formula does not count.
class FormulaWatchdog {
public:
    explicit FormulaWatchdog(QJSEngine* engine);
    ~FormulaWatchdog();

    // Starts watching a run of limitMs milliseconds; finish() ends it.
    void start(int limitMs);
    void finish();
    // Whether the run that finish() ended was interrupted.
    bool fired() const { return hasFired; }

    // The watchdog of the run in progress on the GUI thread, if any.
    static FormulaWatchdog* current();

    // Stops the clock while the formula waits for the user; nests.
    class Pause {
    public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        FormulaWatchdog* watchdog;
    };

private:
    void loop();
    void pause();
    void resume();

    QJSEngine* engine;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool running = false;
    int paused = 0;
    std::chrono::steady_clock::time_point deadline;
    std::chrono::steady_clock::duration remaining {};
    std::atomic<bool> hasFired { false };
    FormulaWatchdog* outer = nullptr;
};
