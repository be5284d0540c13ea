#include "faxserverclient.h"
#include "serverfaxengine.h"

#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {
// A fax server that answers the login and the modem list as a real one does, and then misbehaves where a row
// tells it to. It serves one client after the other on a thread of its own.
class FakeFaxServer {
public:
    enum Misbehaviour {
        Trickle, // the reply to the received list's format comes one byte at a time
        EndlessReply, // the reply to the received list's format never ends its lines
        EndlessListing, // the received list never ends
        EndlessFile, // a received fax never ends
    };

    explicit FakeFaxServer(Misbehaviour misbehaviour)
        : m_misbehaviour(misbehaviour)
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
    void serve(QTcpSocket* socket)
    {
        std::unique_ptr<QTcpServer> passive;
        if (!send(socket, "220 fake fax server ready\r\n"))
            return;
        while (!m_stop && socket->state() == QAbstractSocket::ConnectedState) {
            if (!socket->canReadLine()) {
                socket->waitForReadyRead(50);
                continue;
            }
            const QByteArray line = socket->readLine().trimmed();
            const QByteArray verb = line.split(' ').value(0).toUpper();
            if (verb == "USER") {
                send(socket, "331 Password required\r\n");
            } else if (verb == "PASS") {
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
                if (m_misbehaviour == EndlessListing)
                    transfer(socket, passive, "fax00001.tif| |1|0579-1234\n", true);
                else
                    transfer(socket, passive, "fax00001.tif| |1|0579-1234\n", false);
            } else if (verb == "RETR") {
                transfer(socket, passive, QByteArray(64 * 1024, 'x'), m_misbehaviour == EndlessFile);
            } else if (verb == "QUIT") {
                send(socket, "221 Goodbye\r\n");
                return;
            } else {
                send(socket, "500 Unknown command\r\n");
            }
        }
    }

    Misbehaviour m_misbehaviour;
    std::thread m_thread;
    std::atomic<int> m_port { 0 };
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_misbehaving { false };
};

struct Events {
    QMutex mutex;
    QList<FaxEngineEvent> list;
    int count(int code)
    {
        QMutexLocker lock(&mutex);
        return int(
            std::count_if(list.cbegin(), list.cend(), [code](const FaxEngineEvent& e) { return e.code == code; }));
    }
    QString lastResult()
    {
        QMutexLocker lock(&mutex);
        for (auto it = list.crbegin(); it != list.crend(); ++it)
            if (it->code == FaxEngineEvent::Result)
                return it->text;
        return QString();
    }
};
}

Q_DECLARE_METATYPE(FakeFaxServer::Misbehaviour)

// What a fax server sends is bounded, and a server that misbehaves neither grows the program nor keeps it from
// quitting: each misbehaviour ends the call with its reason, and the engine closes at once while it lasts.
class TestFaxServerLimits : public QObject {
    Q_OBJECT

private slots:
    void misbehavingServer_data()
    {
        QTest::addColumn<FakeFaxServer::Misbehaviour>("misbehaviour");
        QTest::addColumn<int>("commandMs");
        QTest::addColumn<QString>("reason");
        QTest::newRow("one byte at a time") << FakeFaxServer::Trickle << 1500 << "没有在 1.5 秒内应答";
        QTest::newRow("endless reply") << FakeFaxServer::EndlessReply << 600000 << "应答超过 500 行";
        QTest::newRow("endless received list") << FakeFaxServer::EndlessListing << 600000 << "recvq 列表超过 8 MB";
        QTest::newRow("endless received fax") << FakeFaxServer::EndlessFile << 600000 << "超过 64 MB";
    }
    void misbehavingServer()
    {
        QFETCH(FakeFaxServer::Misbehaviour, misbehaviour);
        QFETCH(int, commandMs);
        QFETCH(QString, reason);
        QTemporaryDir work;
        const QString target = work.filePath("fax.tif");
        {
            FakeFaxServer server(misbehaviour);
            FaxServerClient client;
            client.setTimeout(commandMs);
            QVERIFY2(client.connectTo("127.0.0.1", server.port(), "clerk", "secret"), qPrintable(client.error()));
            QList<FaxServerClient::Received> faxes;
            const bool ok = misbehaviour == FakeFaxServer::EndlessFile ? client.retrieve("fax00001.tif", target)
                                                                       : client.received(&faxes);
            QVERIFY(!ok);
            QVERIFY2(client.error().contains(reason), qPrintable(client.error()));
            QVERIFY(!client.isConnected());
            // Nothing of an unfinished fax stays behind.
            QVERIFY(!QFile::exists(target));
        }

        // The engine meets the same server with no limit of time in sight, and closes at once all the same.
        FakeFaxServer server(misbehaviour);
        ServerFaxEngine::Settings settings;
        settings.host = "127.0.0.1";
        settings.port = server.port();
        settings.user = "clerk";
        settings.password = "secret";
        settings.pollMs = 50;
        settings.commandMs = 3600 * 1000;
        ServerFaxEngine engine(settings);
        Events events;
        QVERIFY(engine.open(
            [&](const FaxEngineEvent& e) {
                QMutexLocker lock(&events.mutex);
                events.list << e;
            },
            false));
        if (misbehaviour == FakeFaxServer::EndlessFile) {
            QTRY_COMPARE_WITH_TIMEOUT(events.count(FaxEngineEvent::Ring), 1, 30000);
            engine.receiveFax(target);
            QTRY_COMPARE_WITH_TIMEOUT(events.count(FaxEngineEvent::HangUp), 1, 30000);
            QVERIFY2(events.lastResult().contains(reason), qPrintable(events.lastResult()));
            QVERIFY(!QFile::exists(target));
        }
        QTRY_VERIFY_WITH_TIMEOUT(server.misbehaving(), 30000);
        std::atomic<bool> closed { false };
        std::thread closer([&] {
            engine.close();
            closed = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(closed, 30000);
        closer.join();
    }
};

QTEST_GUILESS_MAIN(TestFaxServerLimits)
#include "tst_faxserverlimits.moc"
