#include "customermodelfax.h"
#include "fakefaxserver.h"
#include "faxconfig.h"
#include "faxmessagebox.h"
#include "faxserverrecords.h"
#include "faxtest.h"
#include "faxthread.h"
#include "faxwindow.h"
#include "messagedelegate.h"
#include "messagemodel.h"
#include "navimenupanel.h"
#include "phonebookmodel.h"
#include "serverfaxengine.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QMutex>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace FaxTest;
using namespace TestSupport;

namespace {
// The lines the program logs, kept while a test looks.
QMutex logMutex;
QStringList logLines;
QtMessageHandler previousHandler = nullptr;
void keepLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        QMutexLocker lock(&logMutex);
        logLines << text;
    }
    previousHandler(type, context, text);
}
QStringList logged(const QString& start)
{
    QMutexLocker lock(&logMutex);
    QStringList out;
    for (const QString& line : std::as_const(logLines))
        if (line.startsWith(start))
            out << line;
    return out;
}

// The events of an engine, each with the time it came.
struct TimedEvents {
    QMutex mutex;
    QList<QPair<std::chrono::steady_clock::time_point, FaxEngineEvent>> list;
    void add(const FaxEngineEvent& e)
    {
        QMutexLocker lock(&mutex);
        list.append({ std::chrono::steady_clock::now(), e });
    }
    QList<QPair<std::chrono::steady_clock::time_point, FaxEngineEvent>> of(int code)
    {
        QMutexLocker lock(&mutex);
        QList<QPair<std::chrono::steady_clock::time_point, FaxEngineEvent>> out;
        for (const auto& e : std::as_const(list))
            if (e.second.code == code)
                out << e;
        return out;
    }
};
}

// A fax server that misbehaves where the office fax server cannot be made to: a job that waits for its next try,
// a received fax too large to fetch, a server that fails at every look.
class TestFaxServerFaults : public QObject {
    Q_OBJECT

private:
    QTemporaryDir work;
    QString fax;
    FaxThread* thread = nullptr;
    std::unique_ptr<Recorder> rec;

    void useServer(int port)
    {
        FaxConfig c;
        c.engine = "server";
        c.serverHost = "127.0.0.1";
        c.serverPort = port;
        c.serverUser = "clerk";
        c.serverPassword = "secret";
        QVERIFY(c.save());
    }
    static int lastMessage()
    {
        QSqlQuery q("SELECT MAX(id) FROM message");
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!makeProgramDir().isEmpty());
        fax = work.filePath("fax.tiff");
        QVERIFY(makeFaxTiff(fax));
        QVERIFY(exec("INSERT INTO customer (name, fax) VALUES ('金华门业', '0579-1234')"));
        PhoneBookModel::setDefaultModel(new CustomerModelFax(this));
        thread = FaxThread::instance();
        previousHandler = qInstallMessageHandler(keepLog);
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(previousHandler);
        FaxThread::shutdown();
        PhoneBookModel::setDefaultModel(nullptr);
        TestDb::tearDown();
    }
    void init()
    {
        QVERIFY(exec("DELETE FROM message"));
        QVERIFY(exec("DELETE FROM fax_server_job"));
        QVERIFY(exec("DELETE FROM fax_server_received"));
        QMutexLocker lock(&logMutex);
        logLines.clear();
    }
    void cleanup()
    {
        if (QTest::currentTestFailed() && rec)
            qDebug() << rec->notices;
        FaxThread::shutdown();
        rec.reset();
    }

    // A job the server tries again shows in its message's row what the server says of it, as it changes.
    void retryingJobShowsServerText()
    {
        FakeFaxServer server(FakeFaxServer::None, QByteArray());
        const QDateTime next = QDateTime::currentDateTimeUtc().addSecs(3600);
        QHash<QByteArray, QByteArray> job { { "STATE", "SLEEPING" }, { "STATUS", "Busy signal detected" },
            { "NPAGES", "0" }, { "TOTPAGES", "1" }, { "TOTDIALS", "2" }, { "MAXDIALS", "12" }, { "TOTTRIES", "0" },
            { "MAXTRIES", "3" }, { "SENDTIME", next.toString("yyyyMMddHHmm").toLatin1() } };
        server.setJob("7", job);
        QVERIFY(MessageModel::addMessage("0571-1111", fax, MessageModel::draftType()));
        const int id = lastMessage();
        QString error;
        QVERIFY2(
            FaxServerRecords(QSqlDatabase::defaultConnection, ServerFaxEngine::serverKey("127.0.0.1", server.port()))
                .addJob({ "7", "0571-1111", id, false }, fax, &error),
            qPrintable(error));
        useServer(server.port());
        startDevice(thread, rec, true);
        const QString at = next.toLocalTime().toString("MM-dd HH:mm");
        QTRY_COMPARE_WITH_TIMEOUT(
            MessageModel(id).state, QString("SLEEPING Busy signal detected, 已拨号 2/12 次, 下次 %1~0").arg(at), 30000);
        QString caption;
        int value = -1;
        QVERIFY(MessageDelegate::progressOf(MessageModel(id).state, &caption, &value));
        QCOMPARE(caption, QString("SLEEPING Busy signal detected, 已拨号 2/12 次, 下次 %1").arg(at));
        QCOMPARE(value, 0);

        job["STATUS"] = "Blocked by concurrent calls";
        job["TOTDIALS"] = "3";
        server.setJob("7", job);
        QTRY_COMPARE_WITH_TIMEOUT(MessageModel(id).state,
            QString("SLEEPING Blocked by concurrent calls, 已拨号 3/12 次, 下次 %1~0").arg(at), 30000);
        QCOMPARE(rowCount("fax_server_job"), 1);
    }

    // A server refusing a command for the moment (busy, its queue full, closing) says why in a 4xx reply: the clerk's
    // send fails at once with the server's own words, not after the wait for an answer with "did not answer".
    void refusalForTheMomentTellsWhy_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("busy at the submission") << QByteArray("JSUBM") << QByteArray("450 Server busy, try later.");
        QTest::newRow("queue full at the upload")
            << QByteArray("STOT") << QByteArray("452 Insufficient storage space in queue.");
        QTest::newRow("parameter refused") << QByteArray("JPARM") << QByteArray("451 Job table locked.");
        QTest::newRow("closing at the new job")
            << QByteArray("JNEW") << QByteArray("421 Service shutting down, closing control connection.");
    }
    void refusalForTheMomentTellsWhy()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, reply);
        FakeFaxServer server(FakeFaxServer::None, QByteArray());
        server.refuse(verb, reply);
        useServer(server.port());
        startDevice(thread, rec, true);
        QList<QPair<int, QString>> failed;
        connect(thread, &FaxThread::faxSendFailed, rec.get(), [&](int id, const QString& reason) {
            failed.append({ id, reason });
        });
        thread->requestSend("0571-1111", fax, 42);
        // A refusal thrown away would end the send only at the command limit, with the limit's text.
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 60000);
        QCOMPARE(failed.first().first, 42);
        const QString why = QString::fromLatin1(reply.mid(4));
        QVERIFY2(failed.first().second.contains(why), qPrintable(failed.first().second));
        QVERIFY2(!failed.first().second.contains("没有在"), qPrintable(failed.first().second));
    }

    // A received fax larger than the program fetches is refused once, with the reason, and neither rings nor is
    // fetched again: not at the later looks, not after a new start.
    void oversizedFaxRingsOnce()
    {
        FakeFaxServer server(FakeFaxServer::EndlessFile);
        useServer(server.port());
        startDevice(thread, rec, true);
        QTRY_COMPARE_WITH_TIMEOUT(rec->rings, QStringList({ "", "0579-1234" }), 30000);
        thread->requestReceive();
        QTRY_COMPARE_WITH_TIMEOUT(rec->errors.size(), 1, 60000);
        const QString reason = "传真服务器上的 fax00001.tif 超过 64 MB,不取,这份传真须在服务器上处理";
        QTRY_VERIFY_WITH_TIMEOUT(rec->notices.contains(reason), 30000);
        // The server is looked at again and again after the refusal.
        const int looked = server.receivedLists();
        QTRY_VERIFY_WITH_TIMEOUT(server.receivedLists() >= looked + 3, 30000);
        QCOMPARE(rec->rings, QStringList({ "", "0579-1234" }));
        QCOMPARE(rec->notices.count(reason), 1);
        QCOMPARE(rowCount("message"), 0);
        QSqlQuery q("SELECT file_name, taken FROM fax_server_received");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("fax00001.tif"));
        QCOMPARE(q.value(1).toString(), QString("refused"));
        QCOMPARE(server.retrievals(), 1);

        startDevice(thread, rec, true);
        const int started = server.receivedLists();
        QTRY_VERIFY_WITH_TIMEOUT(server.receivedLists() >= started + 3, 30000);
        QCOMPARE(rec->rings, QStringList());
        QCOMPARE(server.retrievals(), 1);
        QVERIFY(!rec->notices.contains(reason));
    }

    // A server that fails at every look shows its fault in the fax status, once, and every device label says
    // what the status says until the server answers again.
    void failingServerShownInStatus()
    {
        FakeFaxServer server(FakeFaxServer::DropAtPoll, QByteArray());
        useServer(server.port());
        // The button starts the device.
        rec = std::make_unique<Recorder>(thread);
        FaxMessageBox button;
        QTRY_COMPARE_WITH_TIMEOUT(rec->found, QList<bool>({ true }), 30000);
        FaxWindow window;
        window.setupFax();
        const auto status = [&] { return button.findChild<QLabel*>("lMessage")->text(); };
        const auto buttonLabel = [&] { return button.findChild<QLabel*>("lDeviceState")->text(); };
        const auto windowLabel = [&] { return window.naviPanel()->lDeviceStateInfo->text(); };
        const QString fault = "传真服务器断开了连接";
        QTRY_COMPARE_WITH_TIMEOUT(status(), fault, 30000);
        const int looked = server.receivedLists();
        QTRY_VERIFY_WITH_TIMEOUT(server.receivedLists() >= looked + 2, 30000);
        QCOMPARE(rec->notices.count(fault), 1);
        QCOMPARE(status(), fault);
        QTRY_COMPARE(buttonLabel(), fault);
        QTRY_COMPARE(windowLabel(), fault);
        QCOMPARE(button.findChild<QLabel*>("lDeviceState")->styleSheet(), QString("color: rgb(255, 0, 0);"));

        server.setMisbehaviour(FakeFaxServer::None);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QString("传真服务器已恢复"), 60000);
        QTRY_COMPARE(buttonLabel(), QString("设备可用"));
        QTRY_COMPARE(windowLabel(), QString("设备可用"));
    }

    // A fax server that is down when the program starts is looked for again, as a running server's faults are
    // looked at, and served once it answers; the labels say why there is no device meanwhile.
    void serverDownAtStart()
    {
        quint16 port = 0;
        {
            QTcpServer taken;
            QVERIFY(taken.listen(QHostAddress::LocalHost));
            port = taken.serverPort();
        }
        useServer(port);
        rec = std::make_unique<Recorder>(thread);
        FaxMessageBox button;
        QTRY_COMPARE_WITH_TIMEOUT(rec->found, QList<bool>({ false }), 30000);
        const auto buttonLabel = [&] { return button.findChild<QLabel*>("lDeviceState")->text(); };
        QTRY_VERIFY2(buttonLabel().startsWith("无法连接传真服务器"), qPrintable(buttonLabel()));
        QCOMPARE(buttonLabel(), button.findChild<QLabel*>("lMessage")->text());

        FakeFaxServer server(FakeFaxServer::None, QByteArray(), port);
        QTRY_COMPARE_WITH_TIMEOUT(rec->found, QList<bool>({ false, true }), 60000);
        QVERIFY(thread->modemFound());
        QTRY_COMPARE(buttonLabel(), QString("设备可用"));
        QTRY_VERIFY_WITH_TIMEOUT(rec->ready > 0, 30000);
        QVERIFY(rec->notices.contains("传真服务器已恢复"));
    }

    // Probing a server that is down waits longer after each failed probe, as the looks at a failing server do,
    // and a probe that finds it tells it answering again.
    void probeBacksOff()
    {
        quint16 port = 0;
        {
            QTcpServer taken;
            QVERIFY(taken.listen(QHostAddress::LocalHost));
            port = taken.serverPort();
        }
        ServerFaxEngine::Settings settings;
        settings.host = "127.0.0.1";
        settings.port = port;
        settings.user = "clerk";
        settings.password = "secret";
        settings.pollMs = 20;
        settings.maxPollMs = 160;
        ServerFaxEngine engine(settings);
        QList<FaxEngineEvent> events;
        const auto sink = [&](const FaxEngineEvent& e) { events << e; };
        for (int delay : { 40, 80, 160, 160 }) {
            events.clear();
            engine.probe(sink);
            QCOMPARE(events.size(), 2);
            QCOMPARE(events.first().code, int(FaxEngineEvent::Fault));
            QVERIFY2(events.first().text.startsWith("无法连接传真服务器"), qPrintable(events.first().text));
            QCOMPARE(events.first().retryMs, delay);
        }
        FakeFaxServer server(FakeFaxServer::None, QByteArray(), port);
        events.clear();
        engine.probe(sink);
        QCOMPARE(events.size(), 3);
        QCOMPARE(events.at(0).code, int(FaxEngineEvent::Fault));
        QCOMPARE(events.at(0).text, QString());
        QCOMPARE(events.at(1).code, int(FaxEngineEvent::ModemFound));
    }

    // The looks at a failing server come less and less often, up to the longest wait, and the log tells the
    // fault and its first repeat only; when the server answers again that is told, and the looks come as before.
    void failingServerBacksOff()
    {
        FakeFaxServer server(FakeFaxServer::DropAtPoll, QByteArray());
        ServerFaxEngine::Settings settings;
        settings.host = "127.0.0.1";
        settings.port = server.port();
        settings.user = "clerk";
        settings.password = "secret";
        settings.pollMs = 20;
        settings.maxPollMs = 160;
        ServerFaxEngine engine(settings);
        TimedEvents events;
        QVERIFY(engine.open([&](const FaxEngineEvent& e) { events.add(e); }, false));
        QTRY_VERIFY_WITH_TIMEOUT(events.of(FaxEngineEvent::Fault).size() >= 8, 30000);
        const auto faults = events.of(FaxEngineEvent::Fault);
        const auto looks = events.of(FaxEngineEvent::Polling);
        const QList<int> schedule { 40, 80, 160, 160, 160, 160, 160 };
        for (int i = 0; i < schedule.size(); ++i) {
            QCOMPARE(faults.at(i).second.text, QString("传真服务器断开了连接"));
            QCOMPARE(faults.at(i).second.retryMs, schedule.at(i));
            // The next look waited at least that long.
            QVERIFY(looks.size() > i + 1);
            QVERIFY(looks.at(i + 1).first - looks.at(i).first >= std::chrono::milliseconds(schedule.at(i)));
        }
        QCOMPARE(logged("fax server:"),
            QStringList({ "fax server: 传真服务器断开了连接",
                "fax server: 传真服务器断开了连接 (again; looked at every 0.16 s at most while it lasts)" }));

        server.setMisbehaviour(FakeFaxServer::None);
        QTRY_VERIFY_WITH_TIMEOUT(events.of(FaxEngineEvent::Fault).last().second.text.isEmpty(), 30000);
        QCOMPARE(events.of(FaxEngineEvent::Fault).last().second.retryMs, 20);
        QCOMPARE(logged("fax server:").size(), 3);
        QCOMPARE(logged("fax server:").last(), QString("fax server: answering again"));
        engine.close();
    }

    // Two workstations meet one job at the same moment: the first records its end in its message, the second,
    // ending it too or writing its news, waits for the job's lock and then finds the job ended.
    void jobEndRecordedOnce_data()
    {
        QTest::addColumn<bool>("secondEnds");
        QTest::newRow("second ends it too") << true;
        QTest::newRow("second writes its news") << false;
    }
    void jobEndRecordedOnce()
    {
        QFETCH(bool, secondEnds);
        QVERIFY(MessageModel::addMessage("0571-2222", fax, MessageModel::draftType()));
        const int id = lastMessage();
        const QString server = ServerFaxEngine::serverKey("127.0.0.1", 1);
        QString error;
        QVERIFY2(FaxServerRecords(QSqlDatabase::defaultConnection, server)
                     .addJob({ "99", "0571-2222", id, false }, fax, &error),
            qPrintable(error));
        std::atomic<int> recorded { 0 };
        std::atomic<bool> inside { false }, release { false };
        std::atomic<qlonglong> secondConnection { -1 };
        std::atomic<int> first { -1 }, second { -1 };
        auto workstation = [&](const QString& name, bool hold, std::atomic<int>* outcome) {
            {
                QSqlDatabase db = QSqlDatabase::cloneDatabase(QLatin1String(QSqlDatabase::defaultConnection), name);
                if (db.open()) {
                    QSqlQuery q(db);
                    if (!hold && q.exec("SELECT CONNECTION_ID()") && q.next())
                        secondConnection = q.value(0).toLongLong();
                    QString why;
                    FaxServerRecords records(name, server);
                    if (hold || secondEnds)
                        *outcome = int(records.finishJob(
                            "99",
                            [&](const FaxServerRecords::Job& job, const QString&, QString* e) {
                                ++recorded;
                                inside = true;
                                while (hold && !release)
                                    QThread::yieldCurrentThread();
                                return MessageModel::setState(
                                    job.messageId, MessageModel::failedState("Job aborted by request"), e, name);
                            },
                            &why));
                    else
                        *outcome = int(records.updateJob(
                            "99",
                            [&](const FaxServerRecords::Job& job, QString* e) {
                                ++recorded;
                                return MessageModel::setState(
                                    job.messageId, "SLEEPING Busy signal detected~0", e, name);
                            },
                            &why));
                }
            }
            QSqlDatabase::removeDatabase(name);
        };
        std::thread a([&] { workstation("ws_a", true, &first); });
        QTRY_VERIFY_WITH_TIMEOUT(inside, 30000);
        std::thread b([&] { workstation("ws_b", false, &second); });
        // The second waits for the first's lock on the job.
        const QDeadlineTimer deadline(60000);
        bool waiting = false;
        while (!waiting && !deadline.hasExpired()) {
            waiting = secondConnection >= 0
                && TestSupport::waitingStatement(QSqlDatabase::database(), secondConnection.load()) >= 0;
            if (!waiting)
                QThread::msleep(50);
        }
        release = true;
        a.join();
        b.join();
        QVERIFY(waiting);
        QCOMPARE(first.load(), int(FaxServerRecords::Outcome::Done));
        QCOMPARE(second.load(), int(FaxServerRecords::Outcome::Gone));
        QCOMPARE(recorded.load(), 1);
        QCOMPARE(MessageModel(id).state, QString("发送失败: Job aborted by request"));
        QCOMPARE(rowCount("fax_server_job"), 0);
    }

    // The wait between looks at a failing server doubles with each failure, up to a minute.
    void pollDelay_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("delay");
        QTest::newRow("answering") << 0 << 1000;
        QTest::newRow("one failure") << 1 << 2000;
        QTest::newRow("five failures") << 5 << 32000;
        QTest::newRow("six failures") << 6 << 60000;
        QTest::newRow("a day of failures") << 1440 << 60000;
    }
    void pollDelay()
    {
        QFETCH(int, failures);
        QFETCH(int, delay);
        QCOMPARE(ServerFaxEngine::pollDelayMs(1000, 60000, failures), delay);
    }
};

QTEST_MAIN(TestFaxServerFaults)
#include "tst_faxserverfaults.moc"
