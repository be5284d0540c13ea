#include "fakefaxserver.h"
#include "faxserverclient.h"
#include "serverfaxengine.h"

#include <QFileInfo>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

#include <sys/resource.h>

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
Q_DECLARE_METATYPE(FakeFaxServer::ReplyStyle)

// What a fax server sends is bounded, and a server that misbehaves neither grows the program nor keeps it from
// quitting: each misbehaviour ends the call with its reason, and the engine closes at once while it lasts.
class TestFaxServerLimits : public QObject {
    Q_OBJECT

private slots:
    // However the server cuts, delays or batches its replies, whatever line that answers nothing it sends between
    // them, and whatever fails on the way, each command reads its own reply: a queued fax carries its number, a job's
    // state is that job's, a fetch that fails half way leaves nothing for the next command to take as its answer.
    void repliesInStep_data()
    {
        QTest::addColumn<FakeFaxServer::ReplyStyle>("style");
        QTest::newRow("whole replies") << FakeFaxServer::Whole;
        QTest::newRow("replies split and delayed") << FakeFaxServer::Split;
        QTest::newRow("preliminary reply batched with the final one") << FakeFaxServer::Preliminary;
        QTest::newRow("replies of several lines") << FakeFaxServer::MultiLine;
        QTest::newRow("warning before the greeting") << FakeFaxServer::WarningFirst;
        QTest::newRow("connection closed after the login") << FakeFaxServer::ClosedAfterLogin;
        QTest::newRow("a stray reply after the current job") << FakeFaxServer::StrayLine;
        QTest::newRow("a stray line of words after the current job") << FakeFaxServer::StrayWords;
    }
    void repliesInStep()
    {
        QFETCH(FakeFaxServer::ReplyStyle, style);
        QTemporaryDir work;
        const QString document = work.filePath("fax.tif");
        QFile f(document);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(100000, 'f')) == 100000);
        f.close();
        FakeFaxServer server(FakeFaxServer::None);
        server.setReplyStyle(style);
        server.setJob("5",
            { { "STATE", "SLEEPING" }, { "STATUS", "Busy signal detected" }, { "TOTDIALS", "1" },
                { "MAXDIALS", "12" } });
        FaxServerClient client;
        // No bound of time takes part: every row fails on its replies alone.
        client.setTimeout(600000);
        const auto login = [&] { return client.connectTo("127.0.0.1", server.port(), "clerk", "secret"); };
        const auto sleeping = [&] {
            FaxServerClient::Job job;
            return client.job("5", &job) && job.found && job.state == "SLEEPING" && job.status == "Busy signal detected"
                && job.dials == 1 && job.maxDials == 12;
        };
        QVERIFY2(login(), qPrintable(client.error()));
        if (style == FakeFaxServer::ClosedAfterLogin) {
            // The server's farewell answers no command: the next one fails for want of a connection.
            FaxServerClient::Job job;
            QVERIFY(!client.job("5", &job));
            QVERIFY(!client.isConnected());
            QVERIFY2(login(), qPrintable(client.error()));
        }
        QStringList modems;
        QVERIFY2(client.modems(&modems), qPrintable(client.error()));
        QCOMPARE(modems, QStringList { "ttyS0: Running and idle" });
        QList<FaxServerClient::Received> faxes;
        QVERIFY2(client.received(&faxes), qPrintable(client.error()));
        QCOMPARE(faxes.size(), 1);
        QCOMPARE(faxes.first().file, QString("fax00001.tif"));
        QCOMPARE(faxes.first().callerNumber, QString("0579-1234"));

        // The server refuses a job without its number, as a real one does.
        const QString id = client.submit("0571-1234", document, QString());
        QVERIFY2(id == "7", qPrintable(id + " " + client.error()));
        FaxServerClient::Job queued;
        QVERIFY2(client.job(id, &queued), qPrintable(client.error()));
        QVERIFY(queued.found);
        QCOMPARE(queued.state, QString("PENDING"));
        QVERIFY2(sleeping(), qPrintable(client.error()));

        // A fetch whose file cannot be written fails half way through the transfer: the files this process writes
        // may grow to 16 KB for the while.
        {
            rlimit limit {};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
            const rlimit small { 16 * 1024, limit.rlim_max };
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            const bool fetched = client.retrieve("fax00001.tif", work.filePath("full.tif"));
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, previous);
            QVERIFY(!fetched);
            QVERIFY2(client.error().startsWith("无法写入传真文件"), qPrintable(client.error()));
            QVERIFY(!QFile::exists(work.filePath("full.tif")));
        }
        if (!client.isConnected())
            QVERIFY2(login(), qPrintable(client.error()));
        QVERIFY2(sleeping(), qPrintable(client.error()));
        const QString local = work.filePath("received.tif");
        QVERIFY2(client.retrieve("fax00001.tif", local), qPrintable(client.error()));
        QCOMPARE(QFileInfo(local).size(), qint64(64 * 1024));

        QVERIFY2(client.removeJob(id), qPrintable(client.error()));
        QVERIFY(client.job(id, &queued));
        QCOMPARE(queued.state, QString("FAILED"));
        QCOMPARE(queued.status, QString("Job aborted by request"));
        QVERIFY(client.isConnected());
    }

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
