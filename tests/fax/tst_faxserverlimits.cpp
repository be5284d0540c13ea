#include "fakefaxserver.h"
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
