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

// A fax server that answers the login, the modem list, the received list, a fax queued and the jobs it is given
// as a real one does, and misbehaves where a test tells it to. It serves one client after the other on a thread
// of its own. How it cuts its replies is a style of its own: every style is a reply stream a client must read in
// step with its commands.
class FakeFaxServer {
public:
    enum ReplyStyle {
        Whole, // each reply in one piece
        Split, // each reply in three pieces, a little while apart
        Preliminary, // a preliminary reply before each final one that starts no transfer, sent together
        MultiLine, // each reply in several lines, one of them starting with another code
        WarningFirst, // a preliminary warning before the greeting, as a server that cannot name the client says
        ClosedAfterLogin, // the first connection is closed after its login, told by a reply nobody asked for
        StrayLine, // after each reply naming the current job, one reply that answers nothing comes before the next one
        StrayWords, // the same with a line of words without a code
    };

    enum Misbehaviour {
        None,
        Trickle, // the reply to the received list's format comes one byte at a time
        EndlessReply, // the reply to the received list's format never ends its lines
        EndlessListing, // the received list never ends
        EndlessFile, // a received fax never ends
        DropAtPoll, // the connection is dropped at the received list's format, at every look
    };

    // On the given port, or on a free one.
    explicit FakeFaxServer(
        Misbehaviour misbehaviour, const QByteArray& received = "fax00001.tif| |1|0579-1234\n", quint16 port = 0)
        : m_misbehaviour(misbehaviour)
        , m_received(received)
    {
        std::atomic<bool> started { false };
        m_thread = std::thread([this, &started, port] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, port);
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
    // The received faxes asked for.
    int retrievals() const { return m_retrievals; }
    void setReplyStyle(ReplyStyle style) { m_style = style; }
    // The command of that verb is answered with the reply (code and text) instead, as a server refusing it for the
    // moment does; a 421 reply closes the connection after it.
    void refuse(const QByteArray& verb, const QByteArray& reply)
    {
        QMutexLocker lock(&m_mutex);
        m_refusals.insert(verb, reply);
    }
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
    // One reply of the given code in the server's style.
    bool reply(QTcpSocket* socket, const QByteArray& code, const QByteArray& text)
    {
        const QByteArray whole = code + ' ' + text + "\r\n";
        switch (m_style.load()) {
        case Split: {
            const int third = qMax(1, int(whole.size() / 3));
            for (int at = 0; at < whole.size(); at += third) {
                if (at > 0) {
                    // Gives the client the time to read a piece without the rest.
                    socket->waitForReadyRead(20);
                }
                if (!send(socket, whole.mid(at, third)))
                    return false;
            }
            return true;
        }
        case Preliminary:
            return send(socket, code.startsWith('1') ? whole : "100 Working on it\r\n" + whole);
        case MultiLine:
            return send(socket,
                code + "-" + text + "\r\n  a line of free text\r\n" + (code == "200" ? "213" : "200")
                    + " a line that only looks like an end\r\n" + whole);
        default:
            return send(socket, whole);
        }
    }
    // Sends chunk after chunk until the client goes away or the test ends.
    void flood(QTcpSocket* socket, const QByteArray& chunk)
    {
        m_misbehaving = true;
        while (send(socket, chunk)) { }
    }
    // The client's data connection to the passive port, which closes then.
    std::unique_ptr<QTcpSocket> accept(std::unique_ptr<QTcpServer>& passive)
    {
        while (!m_stop && !passive->waitForNewConnection(50)) { }
        std::unique_ptr<QTcpSocket> socket(passive->nextPendingConnection());
        if (socket)
            socket->setParent(nullptr);
        passive.reset();
        return socket;
    }
    void transfer(QTcpSocket* control, std::unique_ptr<QTcpServer>& passive, const QByteArray& data, bool endless)
    {
        if (!passive || !reply(control, "150", "Opening data connection"))
            return;
        const std::unique_ptr<QTcpSocket> socket = accept(passive);
        if (!socket)
            return;
        if (endless)
            flood(socket.get(), data);
        else
            send(socket.get(), data);
        socket->disconnectFromHost();
        while (!m_stop && socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(50);
        reply(control, "226", "Transfer complete");
    }
    // Takes a document over the data connection, as a fax to queue.
    void upload(QTcpSocket* control, std::unique_ptr<QTcpServer>& passive)
    {
        if (!passive
            || !reply(control, "150",
                "FILE: /tmp/doc" + QByteArray::number(m_nextJob) + ".tif (Opening new data connection)."))
            return;
        const std::unique_ptr<QTcpSocket> socket = accept(passive);
        if (!socket)
            return;
        while (!m_stop && socket->state() == QAbstractSocket::ConnectedState) {
            socket->readAll();
            socket->waitForReadyRead(50);
        }
        reply(control, "226", "Transfer complete (FILE: /tmp/doc" + QByteArray::number(m_nextJob) + ".tif).");
    }
    QByteArray jobParameter(const QByteArray& job, const QByteArray& name)
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_jobs.constFind(job);
        if (it == m_jobs.constEnd())
            return name == "STATE" ? "UNDEFINED" : "";
        return it->value(name);
    }
    void serve(QTcpSocket* socket)
    {
        std::unique_ptr<QTcpServer> passive;
        QByteArray job;
        // The job being made: its id and the parameters given so far.
        QByteArray made;
        QHash<QByteArray, QByteArray> parameters;
        // What the server sends before its next reply, answering nothing.
        QByteArray stray;
        if (m_style == WarningFirst
            && !send(socket, "130 Warning, client address is not listed for its host name.\r\n"))
            return;
        if (!reply(socket, "220", "fake fax server ready"))
            return;
        while (!m_stop && socket->state() == QAbstractSocket::ConnectedState) {
            if (!socket->canReadLine()) {
                socket->waitForReadyRead(50);
                continue;
            }
            const QByteArray line = socket->readLine().trimmed();
            const QByteArray verb = line.split(' ').value(0).toUpper();
            const QByteArray argument = line.mid(verb.size()).trimmed();
            // Sent once the client has asked its next question, so that it comes before that question's reply.
            if (!stray.isEmpty() && !send(socket, stray))
                return;
            stray.clear();
            QMutexLocker refusals(&m_mutex);
            const QByteArray refusal = m_refusals.value(verb);
            refusals.unlock();
            if (!refusal.isEmpty()) {
                if (!reply(socket, refusal.left(3), refusal.mid(4)) || refusal.startsWith("421"))
                    return;
            } else if (verb == "USER") {
                reply(socket, "331", "Password required");
            } else if (verb == "PASS") {
                ++m_logins;
                reply(socket, "230", "User logged in");
            } else if (verb == "TYPE" && m_style == ClosedAfterLogin && !m_closedOnce) {
                m_closedOnce = true;
                send(socket, "200 Ok\r\n421 Timeout (900 seconds): closing control connection.\r\n");
                return;
            } else if (verb == "TYPE" || verb == "MDMFMT") {
                reply(socket, "200", "Ok");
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
                    reply(socket, "200", "Format set");
                }
            } else if (verb == "PASV") {
                passive = std::make_unique<QTcpServer>();
                passive->listen(QHostAddress::LocalHost);
                const int p = passive->serverPort();
                reply(socket, "227",
                    QStringLiteral("Entering Passive Mode (127,0,0,1,%1,%2)").arg(p / 256).arg(p % 256).toLatin1());
            } else if (verb == "LIST" && line.endsWith("status")) {
                transfer(socket, passive, "ttyS0|Running and idle\n", false);
            } else if (verb == "LIST") {
                ++m_receivedLists;
                transfer(socket, passive, m_received, m_misbehaviour == EndlessListing);
            } else if (verb == "RETR") {
                ++m_retrievals;
                transfer(socket, passive, QByteArray(64 * 1024, 'x'), m_misbehaviour == EndlessFile);
            } else if (verb == "STOT") {
                upload(socket, passive);
            } else if (verb == "JNEW") {
                made = QByteArray::number(m_nextJob++);
                parameters.clear();
                reply(socket, "200", "New job created: jobid: " + made + " groupid: " + made + ".");
            } else if (verb == "JPARM" && argument.contains(' ')) {
                const QByteArray name = argument.left(argument.indexOf(' ')).toUpper();
                QByteArray value = argument.mid(name.size()).trimmed();
                if (value.startsWith('"') && value.endsWith('"'))
                    value = value.mid(1, value.size() - 2);
                parameters.insert(name, value);
                reply(socket, "213", name + " set to " + value + ".");
            } else if (verb == "JSUBM") {
                if (made.isEmpty() || parameters.value("DIALSTRING").isEmpty()) {
                    reply(socket, "503", "Cannot submit job " + made + "; null or missing DIALSTRING parameter.");
                } else {
                    parameters.insert("STATE", "PENDING");
                    setJob(made, parameters);
                    reply(socket, "200", "Job " + made + " submitted.");
                }
            } else if (verb == "JKILL") {
                QMutexLocker lock(&m_mutex);
                const auto it = m_jobs.find(argument);
                if (it == m_jobs.end()) {
                    lock.unlock();
                    reply(socket, "500", "Cannot kill job " + argument + "; job does not exist.");
                } else {
                    it->insert("STATE", "FAILED");
                    it->insert("STATUS", "Job aborted by request");
                    lock.unlock();
                    reply(socket, "200", "Job " + argument + " killed.");
                }
            } else if (verb == "JOB") {
                job = argument;
                reply(socket, "200", "Current job: jobid: " + job + " groupid: " + job + ".");
                if (m_style == StrayLine)
                    stray = "213 STRAY-LINE\r\n";
                else if (m_style == StrayWords)
                    stray = "STRAY-LINE\r\n";
            } else if (verb == "JPARM") {
                reply(socket, "213", jobParameter(job, argument.toUpper()));
            } else if (verb == "NOOP") {
                reply(socket, "200", "NOOP command successful.");
            } else if (verb == "QUIT") {
                reply(socket, "221", "Goodbye");
                return;
            } else {
                reply(socket, "500", "Unknown command");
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
    std::atomic<int> m_retrievals { 0 };
    std::atomic<ReplyStyle> m_style { Whole };
    std::atomic<bool> m_closedOnce { false };
    std::atomic<int> m_nextJob { 7 };
    QMutex m_mutex;
    QHash<QByteArray, QHash<QByteArray, QByteArray>> m_jobs;
    QHash<QByteArray, QByteArray> m_refusals;
};
