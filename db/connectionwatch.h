#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class DbServerProcess;

// Watches the default database connection. When it breaks it says so, starts this workstation's
// own server again when that is the one that stopped, and reopens the connection as soon as the
// server answers; every model sharing the connection works again afterwards.
// Whether the server answers at all is asked from a thread of the watch's own, on a connection of its own: a
// server that gives no answer within DbConnection::ConnectSeconds (stopped, or its machine gone from the network)
// has the program's connection cut, so that a statement the window's thread waits in fails as a lost link instead
// of holding the whole program, and the window's thread neither checks nor reopens the connection until the server
// answers again.
class ConnectionWatch : public QObject {
    Q_OBJECT
public:
    // server: this workstation's server, or null when the program runs none.
    explicit ConnectionWatch(DbServerProcess* server, QObject* parent = nullptr);

    ~ConnectionWatch() override;
    // The watch of the program's connection, or null when none runs.
    static ConnectionWatch* current();

    // How often the connection is checked.
    void setInterval(int ms)
    {
        m_timer.setInterval(ms);
        m_askInterval = ms;
    }
    bool isLost() const { return m_lost; }
    // Whether the last question from the watch's own thread found a server that gave no answer in time.
    bool serverSilent() const { return m_silent; }

public slots:
    // Checks the connection now and, when it is broken, tries to bring it back.
    void check();

signals:
    // The connection broke; text says so and what happens next.
    void connectionLost(const QString& text);
    // The connection works again; lists should read their rows anew.
    void connectionRestored(const QString& text);
    // A check found the connection working.
    void connectionAlive();

private:
    bool reconnect();
    // The watch's own thread: asks the server every interval until the watch goes.
    void askServer();

    DbServerProcess* m_server;
    QTimer m_timer;
    bool m_lost = false;
    bool m_checking = false;
    std::atomic<bool> m_silent { false };
    std::atomic<int> m_askInterval { 2000 };
    std::mutex m_askLock;
    std::condition_variable m_askWake;
    bool m_stopping = false;
    // The client handle of the question's own connection while one is open (guarded by m_askLock), cut when
    // the watch goes so that it never waits out a question.
    void* m_askHandle = nullptr;
    std::thread m_asker;
};
