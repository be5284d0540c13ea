#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

// A fax server that answers the login, the modem list, the received list and the jobs it is given as a real one
// does, and misbehaves where a test tells it to. It serves one client after the other on a thread of its own.
class FakeFaxServer {
public:
    enum Misbehaviour {
        None,
        Trickle, // the reply to the received list's format comes one byte at a time
        EndlessReply, // the reply to the received list's format never ends its lines
        EndlessListing, // the received list never ends
        EndlessFile, // a received fax never ends
        DropAtPoll, // the connection is dropped at the received list's format, at every look
    };

    explicit FakeFaxServer(Misbehaviour misbehaviour, const QByteArray& received = "fax00001.tif| |1|0579-1234\n")
        : m_misbehaviour(misbehaviour)
        , m_received(received)
    {
        std::atomic<bool> started { false };
        m_thread = std::thread([this, &started] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost);
            m_port = server.serverPort();
            started = true;
            while (!m_stop) {
                if (!server.waitForNewConnection(50))
                    continue;
                std::unique_ptr<QTcpSocket> client(server.nextPendingConnection());
                serve(client.get());
            }
        });
        while (!started)
            QThread::yieldCurrentThread();
    }
    ~FakeFaxServer()
    {
        m_stop = true;
        m_thread.join();
    }
    int port() const { return m_port; }
    // The client met the misbehaviour.
    bool misbehaving() const { return m_misbehaving; }
    void setMisbehaviour(Misbehaviour misbehaviour) { m_misbehaviour = misbehaviour; }
    // The logins and the looks at the received list the server answered so far.
    int logins() const { return m_logins; }
    int receivedLists() const { return m_receivedLists; }
    // A job the server knows, by the values of its parameters (STATE, STATUS, TOTDIALS, …).
    void setJob(const QByteArray& id, const QHash<QByteArray, QByteArray>& parameters)
    {
        QMutexLocker lock(&m_mutex);
        m_jobs.insert(id, parameters);
    }

private:
    bool send(QTcpSocket* socket, const QByteArray& bytes)
    {
        socket->write(bytes);
        while (socket->bytesToWrite() > 0 && !m_stop && socket->state() == QAbstractSocket::ConnectedState)
            socket->waitForBytesWritten(50);
        return !m_stop && socket->state() == QAbstractSocket::ConnectedState;
    }
    // Sends chunk after chunk until the client goes away or the test ends.
    void flood(QTcpSocket* socket, const QByteArray& chunk)
    {
        m_misbehaving = true;
        while (send(socket, chunk)) { }
    }
    void transfer(QTcpSocket* control, std::unique_ptr<QTcpServer>& passive, const QByteArray& data, bool endless)
    {
        if (!passive || !send(control, "150 Opening data connection\r\n"))
            return;
        while (!m_stop && !passive->waitForNewConnection(50)) { }
        std::unique_ptr<QTcpSocket> socket(passive->nextPendingConnection());
        if (socket)
            socket->setParent(nullptr);
        passive.reset();
        if (!socket)
            return;
        if (endless)
            flood(socket.get(), data);
        else
            send(socket.get(), data);
        socket->disconnectFromHost();
        while (!m_stop && socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(50);
        send(control, "226 Transfer complete\r\n");
    }
    QByteArray jobParameter(const QByteArray& job, const QByteArray& name)
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_jobs.constFind(job);
        if (it == m_jobs.constEnd())
            return name == "STATE" ? "213 UNDEFINED\r\n" : "213 \r\n";
        return "213 " + it->value(name) + "\r\n";
    }
    void serve(QTcpSocket* socket)
    {
        std::unique_ptr<QTcpServer> passive;
        QByteArray job;
        if (!send(socket, "220 fake fax server ready\r\n"))
            return;
        while (!m_stop && socket->state() == QAbstractSocket::ConnectedState) {
            if (!socket->canReadLine()) {
                socket->waitForReadyRead(50);
                continue;
            }
            const QByteArray line = socket->readLine().trimmed();
            const QByteArray verb = line.split(' ').value(0).toUpper();
            const QByteArray argument = line.mid(verb.size()).trimmed();
            if (verb == "USER") {
                send(socket, "331 Password required\r\n");
            } else if (verb == "PASS") {
                ++m_logins;
                send(socket, "230 User logged in\r\n");
            } else if (verb == "TYPE" || verb == "MDMFMT") {
                send(socket, "200 Ok\r\n");
            } else if (verb == "RCVFMT") {
                if (m_misbehaviour == Trickle) {
                    m_misbehaving = true;
                    for (char c : QByteArray("200 Format set\r\n")) {
                        // One byte every little while: every wait of the client is short, the reply never ends in
                        // its time.
                        for (int i = 0; i < 10 && !m_stop; ++i)
                            socket->waitForReadyRead(50);
                        if (!send(socket, QByteArray(1, c)))
                            return;
                    }
                } else if (m_misbehaviour == EndlessReply) {
                    flood(socket, "200-a line of a reply that has no end\r\n");
                    return;
                } else if (m_misbehaviour == DropAtPoll) {
                    m_misbehaving = true;
                    ++m_receivedLists;
                    return;
                } else {
                    send(socket, "200 Format set\r\n");
                }
            } else if (verb == "PASV") {
                passive = std::make_unique<QTcpServer>();
                passive->listen(QHostAddress::LocalHost);
                const int p = passive->serverPort();
                send(socket,
                    QStringLiteral("227 Entering Passive Mode (127,0,0,1,%1,%2)\r\n")
                        .arg(p / 256)
                        .arg(p % 256)
                        .toLatin1());
            } else if (verb == "LIST" && line.endsWith("status")) {
                transfer(socket, passive, "ttyS0|Running and idle\n", false);
            } else if (verb == "LIST") {
                ++m_receivedLists;
                transfer(socket, passive, m_received, m_misbehaviour == EndlessListing);
            } else if (verb == "RETR") {
                transfer(socket, passive, QByteArray(64 * 1024, 'x'), m_misbehaviour == EndlessFile);
            } else if (verb == "JOB") {
                job = argument;
                send(socket, "200 Current job: " + job + ".\r\n");
            } else if (verb == "JPARM") {
                send(socket, jobParameter(job, argument.toUpper()));
            } else if (verb == "QUIT") {
                send(socket, "221 Goodbye\r\n");
                return;
            } else {
                send(socket, "500 Unknown command\r\n");
            }
        }
    }

    std::atomic<Misbehaviour> m_misbehaviour;
    QByteArray m_received;
    std::thread m_thread;
    std::atomic<int> m_port { 0 };
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_misbehaving { false };
    std::atomic<int> m_logins { 0 };
    std::atomic<int> m_receivedLists { 0 };
    QMutex m_mutex;
    QHash<QByteArray, QHash<QByteArray, QByteArray>> m_jobs;
};
