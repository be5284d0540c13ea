#pragma once

#include <QObject>
#include <QTimer>

class DbServerProcess;

// Watches the default database connection. When it breaks it says so, starts this workstation's
// own server again when that is the one that stopped, and reopens the connection as soon as the
// server answers; every model sharing the connection works again afterwards.
class ConnectionWatch : public QObject {
    Q_OBJECT
public:
    // server: this workstation's server, or null when the program runs none.
    explicit ConnectionWatch(DbServerProcess* server, QObject* parent = nullptr);

    ~ConnectionWatch() override;
    // The watch of the program's connection, or null when none runs.
    static ConnectionWatch* current();

    // How often the connection is checked.
    void setInterval(int ms) { m_timer.setInterval(ms); }
    bool isLost() const { return m_lost; }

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

    DbServerProcess* m_server;
    QTimer m_timer;
    bool m_lost = false;
    bool m_checking = false;
};
