#pragma once

#include "faxengine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// An engine that runs the device thread's commands on a thread of its own, one at a time in the order given,
// and looks at its line whenever no command came for a while. What a command does and what looking at the
// line means is the engine's own.
class QueuedFaxEngine : public FaxEngine {
public:
    void signalIdle() override;
    void sendFax(const QString& number, const QString& file) override;
    void receiveFax(const QString& file) override;
    void abortFax() override;
    void close() override;

protected:
    // Starts the engine thread afresh with that body, no commands waiting and the line not ended.
    void start(const FaxEventSink& sink, std::function<void()> body);
    // The engine thread's loop: each command as it comes, the line looked at when none came by lookDue().
    void serve();
    // Waits up to that long for close(); false when the engine closes.
    bool pause(std::chrono::milliseconds period);
    // An event to the device thread.
    virtual void post(int code, const QString& text = QString(), int result = 0, int percent = 0);

    // Engine thread only: when the line is next looked at, what looking does, and the commands.
    virtual std::chrono::steady_clock::time_point lookDue() = 0;
    virtual void lookAtLine() = 0;
    virtual void doSend(const QString& number, const QString& file) = 0;
    virtual void doReceive(const QString& file) = 0;
    // The user refused the ringing call (the abort command while no fax is in progress).
    virtual void rejectCall() = 0;

    FaxEventSink m_sink;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_abort { false };
    bool m_ended = false; // engine thread only once started

private:
    struct Command {
        enum Kind { Idle, Send, Receive, Abort } kind;
        QString number;
        QString file;
    };
    void queue(Command command);

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Command> m_commands;
};
