#include "queuedfaxengine.h"

void QueuedFaxEngine::start(const FaxEventSink& sink, std::function<void()> body)
{
    m_sink = sink;
    m_stop = false;
    m_abort = false;
    m_ended = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_commands.clear();
    }
    m_thread = std::thread(std::move(body));
}

void QueuedFaxEngine::close()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void QueuedFaxEngine::queue(Command command)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_commands.push_back(std::move(command));
    }
    m_wake.notify_all();
}

void QueuedFaxEngine::signalIdle()
{
    queue({ Command::Idle, {}, {} });
}

void QueuedFaxEngine::sendFax(const QString& number, const QString& file)
{
    queue({ Command::Send, number, file });
}

void QueuedFaxEngine::receiveFax(const QString& file)
{
    queue({ Command::Receive, {}, file });
}

void QueuedFaxEngine::abortFax()
{
    m_abort = true;
    queue({ Command::Abort, {}, {} });
}

void QueuedFaxEngine::post(int code, const QString& text, int result, int percent)
{
    FaxEngineEvent e;
    e.code = code;
    e.text = text;
    e.result = result;
    e.percent = percent;
    m_sink(e);
}

bool QueuedFaxEngine::pause(std::chrono::milliseconds period)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, period, [this] { return m_stop.load(); });
    return !m_stop;
}

void QueuedFaxEngine::serve()
{
    while (!m_stop && !m_ended) {
        Command command;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_commands.empty())
                m_wake.wait_until(lock, lookDue(), [this] { return m_stop || !m_commands.empty(); });
            if (m_stop)
                break;
            if (m_commands.empty()) {
                lock.unlock();
                lookAtLine();
                continue;
            }
            command = m_commands.front();
            m_commands.pop_front();
        }
        switch (command.kind) {
        case Command::Idle:
            post(FaxEngineEvent::Idle);
            break;
        case Command::Send:
            m_abort = false;
            doSend(command.number, command.file);
            break;
        case Command::Receive:
            doReceive(command.file);
            break;
        case Command::Abort:
            m_abort = false;
            rejectCall();
            break;
        }
    }
}
