#include "customermodelfax.h"
#include "faxconfig.h"
#include "faxendnotice.h"
#include "faxfile.h"
#include "faxserverclient.h"
#include "faxserverrecords.h"
#include "faxtest.h"
#include "faxthread.h"
#include "messagemodel.h"
#include "modemsetdlg.h"
#include "phonebookmodel.h"
#include "serverfaxengine.h"
#include "testsupport.h"

#include <QDir>
#include <QMessageBox>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace FaxTest;
using namespace TestSupport;

namespace {
// The rows of each page of a fax file, as the TIFF tools read them.
QList<int> pageRows(const QString& path)
{
    QProcess info;
    info.start("tiffinfo", { path });
    info.waitForFinished(30000);
    QList<int> rows;
    static const QRegularExpression length("Image Length: (\\d+)");
    auto it = length.globalMatch(QString::fromLatin1(info.readAllStandardOutput()));
    while (it.hasNext())
        rows << it.next().captured(1).toInt();
    return rows;
}

// A field of the server's job file.
QString jobField(const QString& jobFile, const QString& name)
{
    for (const QString& line : jobFile.split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1);
    return QString();
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}
}

// The fax engine on a real office fax server, started by the test set-up with a spool of its own and one
// configured line without a modem: the protocol client (queueing, status, removal, received faxes, refused
// logins) and the device thread on the fax server engine.
class TestFaxServer : public QObject {
    Q_OBJECT

private:
    QTemporaryDir work;
    QString serverDir;
    QString spool;
    int port = 0;
    QString user, password;
    QString fax;
    int received = 0;
    FaxThread* thread = nullptr;
    std::unique_ptr<Recorder> rec;

    bool login(FaxServerClient& client) { return client.connectTo("127.0.0.1", port, user, password); }
    void useServer(int serverPort, const QString& pass)
    {
        FaxConfig c;
        c.engine = "server";
        c.serverHost = "127.0.0.1";
        c.serverPort = serverPort;
        c.serverUser = user;
        c.serverPassword = pass;
        QVERIFY(c.save());
    }
    // A fax the server received, with the caller ID its line reported, as the server files it.
    QString receiveOnServer(const QString& callerNumber)
    {
        QString name;
        do
            name = QStringLiteral("fax%1.tif").arg(++received, 5, 10, QLatin1Char('0'));
        while (QFile::exists(spool + "/recvq/" + name));
        const QString part = spool + "/tmp/" + name;
        if (!QFile::copy(fax, part))
            return QString();
        const QString description = "SENDER\n" + callerNumber + "\nCALLER";
        if (QProcess::execute("tiffset", { "-s", "270", description, part }) != 0)
            return QString();
        QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // The server lists only what its own user wrote.
        if (QProcess::execute("chown", { "--reference=" + spool + "/recvq", part }) != 0)
            return QString();
        return QFile::rename(part, spool + "/recvq/" + name) ? name : QString();
    }

private slots:
    void initTestCase()
    {
        serverDir = qEnvironmentVariable("QUARN_FAXSERVER");
        if (QFile::exists(serverDir + "/unavailable"))
            QSKIP(qPrintable("no fax server here: " + readText(serverDir + "/unavailable")));
        port = readText(serverDir + "/port").toInt();
        QVERIFY2(port > 0, qPrintable("no fax server in " + serverDir));
        spool = serverDir + "/spool";
        user = readText(serverDir + "/user");
        password = readText(serverDir + "/password");
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!makeProgramDir().isEmpty());
        fax = work.filePath("fax.tiff");
        QVERIFY(makeFaxTiff(fax, 2));
        QVERIFY(exec("INSERT INTO customer (name, fax) VALUES ('金华门业', '0579-1234')"));
        PhoneBookModel::setDefaultModel(new CustomerModelFax(this));
        thread = FaxThread::instance();
    }
    void cleanupTestCase()
    {
        FaxThread::shutdown();
        PhoneBookModel::setDefaultModel(nullptr);
        TestDb::tearDown();
    }
    QString serverKey() const { return QStringLiteral("127.0.0.1:%1").arg(port); }

    // The tests' fax server takes its clients on the loopback address only, as its script asks: another machine
    // of the network never reaches its account.
    void listensOnLoopbackOnly()
    {
        QStringList listening;
        for (const char* table : { "/proc/net/tcp", "/proc/net/tcp6" }) {
            QFile f(QString::fromLatin1(table));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // "sl local_address rem_address st …": the address and port in hexadecimal, state 0A listening.
            for (const QByteArray& line : f.readAll().split('\n')) {
                const QList<QByteArray> fields = line.simplified().split(' ');
                if (fields.size() < 4 || fields.at(3) != "0A")
                    continue;
                const QList<QByteArray> local = fields.at(1).split(':');
                if (local.size() == 2 && local.at(1).toInt(nullptr, 16) == port)
                    listening << QString::fromLatin1(local.at(0));
            }
        }
        // 127.0.0.1 in the kernel's byte order.
        QCOMPARE(listening, QStringList { "0100007F" });
    }
    static int lastMessage()
    {
        QSqlQuery q("SELECT MAX(id) FROM message");
        return q.next() ? q.value(0).toInt() : -1;
    }
    // The server's jobs this program queued, by id.
    QStringList queuedJobs() { return column("SELECT job_id FROM fax_server_job ORDER BY id"); }
    QStringList column(const QString& sql)
    {
        QStringList out;
        QSqlQuery q(sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    void init()
    {
        QVERIFY(exec("DELETE FROM message"));
        QVERIFY(exec("DELETE FROM fax_server_job"));
        QVERIFY(exec("DELETE FROM fax_server_received"));
        useServer(port, password);
        // What earlier cases left on the server counts as taken, so each case meets only its own faxes.
        for (const QString& f : QDir(spool + "/recvq").entryList(QDir::Files)) {
            QSqlQuery q;
            q.prepare("INSERT INTO fax_server_received (server, file_name, taken) VALUES (?, ?, 'filed')");
            q.addBindValue(serverKey());
            q.addBindValue(f);
            QVERIFY(q.exec());
        }
    }
    void cleanup()
    {
        if (QTest::currentTestFailed() && rec)
            qDebug() << rec->notices;
        FaxThread::shutdown();
        rec.reset();
    }

    // A fax file is queued on the server for the number with its pages, its state comes back, and it can be
    // removed from the queue.
    void queueFollowRemove()
    {
        FaxServerClient client;
        QVERIFY2(login(client), qPrintable(client.error()));
        QStringList modems;
        QVERIFY2(client.modems(&modems), qPrintable(client.error()));
        QCOMPARE(modems, QStringList { "ttyS0: Running and idle" });

        const QString id = client.submit("0579-1234", fax, "ttyS0");
        QVERIFY2(!id.isEmpty(), qPrintable(client.error()));
        const QString qfile = readText(spool + "/sendq/q" + id);
        QVERIFY2(qfile.contains("\nnumber:0579-1234\n"), qPrintable(qfile));
        QVERIFY(qfile.contains("\nmodem:ttyS0\n"));
        // The page goes out as it was made: fine resolution, A4.
        QVERIFY2(qfile.contains("\nresolution:196\n"), qPrintable(qfile));
        QVERIFY2(qfile.contains("\npagewidth:209\n"), qPrintable(qfile));
        QVERIFY2(qfile.contains("\npagelength:297\n"), qPrintable(qfile));
        // The document the server keeps is the fax file, all its pages.
        const QStringList docs = QDir(spool + "/docq").entryList({ "doc*." + id }, QDir::Files);
        QCOMPARE(docs.size(), 1);
        QCOMPARE(inspectFaxTiff(spool + "/docq/" + docs.first()).pages, 2);
        // Before dialling the server prepares the document for the job's resolution and page size with its own
        // program: every row of every page stays.
        const QString prepared = work.filePath("prepared.tif");
        QProcess prepare;
        prepare.setWorkingDirectory(spool);
        prepare.start("bash",
            { "bin/tiff2fax", "-o", prepared, "-r", jobField(qfile, "resolution"), "-w", "1728", "-l",
                jobField(qfile, "pagelength"), "docq/" + docs.first() });
        QVERIFY(prepare.waitForFinished(60000));
        QCOMPARE(prepare.exitCode(), 0);
        const QList<int> rows = pageRows(spool + "/docq/" + docs.first());
        QCOMPARE(rows, QList<int>({ 2292, 2292 }));
        QCOMPARE(pageRows(prepared), rows);

        FaxServerClient::Job job;
        QVERIFY(client.job(id, &job));
        QVERIFY(job.found);
        QVERIFY2(job.state != "DONE" && job.state != "FAILED", qPrintable(job.state));

        QVERIFY2(client.removeJob(id), qPrintable(client.error()));
        QTRY_VERIFY_WITH_TIMEOUT(client.job(id, &job) && job.state == "FAILED", 30000);
        QCOMPARE(job.status, QString("Job aborted by request"));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(spool + "/sendq/q" + id), 30000);
    }

    // What a client gives the server is never read as a second command.
    void unsafeArguments_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("modem");
        QTest::newRow("command in the number") << "123\r\nJKILL 1"
                                               << "";
        QTest::newRow("letters in the number") << "123abc"
                                               << "";
        QTest::newRow("number one digit too long") << QString(41, '1') << "";
        QTest::newRow("command in the modem") << "123"
                                              << "ttyS0\r\nSITE x";
    }
    void unsafeArguments()
    {
        QFETCH(QString, number);
        QFETCH(QString, modem);
        FaxServerClient client;
        QVERIFY(login(client));
        const int before = QDir(spool + "/sendq").entryList({ "q*" }, QDir::Files).size();
        QVERIFY(client.submit(number, fax, modem).isEmpty());
        QVERIFY(!client.error().isEmpty());
        QCOMPARE(QDir(spool + "/sendq").entryList({ "q*" }, QDir::Files).size(), before);
        QVERIFY(client.isConnected());
    }

    // A received file is asked for only under a plain name of the received folder: the name the server
    // lists goes into the command that fetches it.
    void unfetchableNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("blank inside") << "fax 00001.tif";
        QTest::newRow("empty") << "";
        QTest::newRow("parent folder") << "..";
        QTest::newRow("hidden") << ".fax00001.tif";
        QTest::newRow("folder") << "a/fax00001.tif";
        QTest::newRow("one character too long") << QString(129, 'f');
    }
    void unfetchableNames()
    {
        QFETCH(QString, file);
        FaxServerClient client;
        QVERIFY(login(client));
        QTemporaryDir local;
        QVERIFY(!client.retrieve(file, local.filePath("fax.tif")));
        QCOMPARE(client.error(), "无效的传真文件名: " + file);
        QVERIFY(!QFile::exists(local.filePath("fax.tif")));
        QVERIFY(client.isConnected());
    }

    // A line break in what the login sends is refused before anything goes to the server, naming the field.
    void unsafeLogin_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        QTest::newRow("host") << "127.0.0.1\r\nSITE x"
                              << "clerk"
                              << "secret"
                              << "传真服务器的地址无效";
        QTest::newRow("user") << "127.0.0.1"
                              << "clerk\r\nSITE x"
                              << "secret"
                              << "传真服务器的用户名无效";
        QTest::newRow("password") << "127.0.0.1"
                                  << "clerk"
                                  << "secret\r\nSITE x"
                                  << "传真服务器的密码含有换行或控制字符";
        QTest::newRow("password with a line feed") << "127.0.0.1"
                                                   << "clerk"
                                                   << "secret\nJKILL 1"
                                                   << "传真服务器的密码含有换行或控制字符";
    }
    void unsafeLogin()
    {
        QFETCH(QString, host);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        FaxServerClient client;
        QVERIFY(!client.connectTo(host, listener.serverPort(), user, password));
        QCOMPARE(client.error(), reason);
        QVERIFY(!listener.waitForNewConnection(0));
    }

    // A server that is not there or refuses the login is told with the reason.
    void refused_data()
    {
        QTest::addColumn<bool>("down");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong password") << false << ""
                                        << "wrong"
                                        << "传真服务器拒绝登录";
        QTest::newRow("unknown user") << false << "nobody"
                                      << "x"
                                      << "传真服务器拒绝登录";
        QTest::newRow("server down") << true << ""
                                     << ""
                                     << "无法连接传真服务器";
    }
    void refused()
    {
        QFETCH(bool, down);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        int target = port;
        if (down) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            target = closed.serverPort();
        }
        FaxServerClient client;
        client.setTimeout(20000);
        QVERIFY(!client.connectTo(
            "127.0.0.1", target, user.isEmpty() ? this->user : user, password.isEmpty() ? this->password : password));
        QVERIFY2(client.error().startsWith(reason), qPrintable(client.error()));
        QVERIFY(!client.isConnected());
    }

    // A fax the server received rings with its caller ID, is fetched into the inbox once, and a later fax rings
    // after it; a fax rejected here stays on the server and is not offered again.
    void receiveOnceAndReject()
    {
        startDevice(thread, rec, true);
        QVERIFY(thread->modemInfo().contains("ttyS0"));
        const QString first = receiveOnServer("0579-1234");
        QVERIFY(!first.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(rec->rings, QStringList({ "", "0579-1234" }), 30000);
        thread->requestReceive();
        QTRY_COMPARE_WITH_TIMEOUT(rec->recvDone, 1, 30000);
        QVERIFY(rec->notices.contains("存入收件箱"));
        QSqlQuery q("SELECT fax_num, customer, message_type FROM message");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("0579-1234"));
        QCOMPARE(q.value(1).toString(), QString("金华门业"));
        QCOMPARE(q.value(2).toString(), QString("收件"));

        // A new start of the device remembers what it took.
        startDevice(thread, rec, true);
        const QString second = receiveOnServer("12345");
        QTRY_COMPARE_WITH_TIMEOUT(rec->rings, QStringList({ "", "12345" }), 30000);
        const int readyBefore = rec->ready;
        thread->rejectReceive();
        QTRY_VERIFY_WITH_TIMEOUT(rec->ready > readyBefore, 30000);
        QVERIFY(QFile::exists(spool + "/recvq/" + second));
        QCOMPARE(rowCount("message"), 1);

        const QString third = receiveOnServer("");
        QTRY_COMPARE_WITH_TIMEOUT(rec->rings.size(), 3, 30000);
        QCOMPARE(rec->rings.last(), QString());
        thread->requestReceive();
        QTRY_COMPARE_WITH_TIMEOUT(rec->recvDone, 1, 30000);
        QCOMPARE(rowCount("message"), 2);
        QCOMPARE(rec->rings.size(), 3);
    }

    // A fax nobody takes stops ringing as a caller gives up, so sends waiting behind the call go out; it is not
    // offered again at once, while a newer fax is.
    void unansweredFaxStopsRinging()
    {
        ServerFaxEngine::Settings settings;
        settings.host = "127.0.0.1";
        settings.port = port;
        settings.user = user;
        settings.password = password;
        settings.pollMs = 100;
        settings.ringMs = 300;
        ServerFaxEngine engine(settings);
        QMutex mutex;
        QList<FaxEngineEvent> events;
        auto sink = [&](const FaxEngineEvent& e) {
            QMutexLocker lock(&mutex);
            events << e;
        };
        auto seen = [&](int code, const QString& text = QString()) {
            QMutexLocker lock(&mutex);
            int n = 0;
            for (const FaxEngineEvent& e : events)
                n += e.code == code && (text.isNull() || e.text == text);
            return n;
        };
        // What the office took already never rings.
        engine.setTaken(QDir(spool + "/recvq").entryList(QDir::Files));
        QVERIFY(!receiveOnServer("111").isEmpty());
        QVERIFY(engine.open(sink, false));
        QTRY_COMPARE_WITH_TIMEOUT(seen(FaxEngineEvent::HangUp), 1, 30000);
        QCOMPARE(seen(FaxEngineEvent::Ring), 1);
        QCOMPARE(seen(FaxEngineEvent::CallerId, "NMBR = 111"), 1);
        engine.close();
        QVERIFY(!receiveOnServer("222").isEmpty());
        QVERIFY(engine.open(sink, false));
        QTRY_COMPARE_WITH_TIMEOUT(seen(FaxEngineEvent::CallerId, "NMBR = 222"), 1, 30000);
        QCOMPARE(seen(FaxEngineEvent::CallerId, "NMBR = 111"), 1);
        engine.close();
    }

    // A send is queued on the server and followed; the server's reason for its end is what the user sees.
    void sendFollowedToServerResult()
    {
        startDevice(thread, rec, true);
        QStringList before = QDir(spool + "/sendq").entryList({ "q*" }, QDir::Files);
        thread->requestSend("0571-8888", fax);
        QStringList jobs;
        QTRY_VERIFY_WITH_TIMEOUT(
            (jobs = QDir(spool + "/sendq").entryList({ "q*" }, QDir::Files)).size() > before.size(), 30000);
        for (const QString& b : before)
            jobs.removeAll(b);
        QCOMPARE(jobs.size(), 1);
        // The server creates the queue file before it has written it out.
        QTRY_VERIFY_WITH_TIMEOUT(readText(spool + "/sendq/" + jobs.first()).contains("\nnumber:0571-8888\n"), 30000);
        // The server's operator removes it.
        FaxServerClient admin;
        QVERIFY(login(admin));
        QVERIFY(admin.removeJob(jobs.first().mid(1)));
        QTRY_VERIFY_WITH_TIMEOUT(rec->notices.contains("发送失败!Job aborted by request\n"), 30000);
        QCOMPARE(rowCount("message"), 0);
    }

    // A send does not hold the line while the server's job waits for its next try: a fax the server received
    // meanwhile rings and is filed, and a later send is queued beside the first.
    void ringWhileJobWaits()
    {
        startDevice(thread, rec, true);
        thread->requestSend("0571-7777", fax);
        QTRY_COMPARE_WITH_TIMEOUT(queuedJobs().size(), 1, 30000);
        const QString first = queuedJobs().first();
        FaxServerClient admin;
        QVERIFY(login(admin));
        FaxServerClient::Job job;
        QVERIFY(admin.job(first, &job));
        QVERIFY2(job.found && job.state != "DONE" && job.state != "FAILED", qPrintable(job.state));
        QVERIFY(!receiveOnServer("0579-2222").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(rec->rings.contains("0579-2222"), 30000);
        thread->requestReceive();
        QTRY_COMPARE_WITH_TIMEOUT(rec->recvDone, 1, 30000);
        QCOMPARE(rowCount("message"), 1);
        thread->requestSend("0571-6666", fax);
        QTRY_COMPARE_WITH_TIMEOUT(queuedJobs().size(), 2, 30000);
        QVERIFY(admin.removeJob(first));
        QVERIFY(admin.removeJob(queuedJobs().at(1)));
        QTRY_VERIFY_WITH_TIMEOUT(queuedJobs().isEmpty(), 30000);
    }

    // Quitting leaves a printout's job queued on the server and kept here; the next start follows it to its end
    // and keeps the printout as a draft with the server's reason.
    void quitKeepsJob()
    {
        startDevice(thread, rec, true);
        const QString pdf = work.filePath("quit.pdf");
        QVERIFY(makePdf(pdf, 1));
        thread->sendFaxFile("0571-5555", pdf, 1);
        QTRY_COMPARE_WITH_TIMEOUT(queuedJobs().size(), 1, 60000);
        const QString id = queuedJobs().first();
        FaxThread::shutdown();
        FaxServerClient admin;
        QVERIFY(login(admin));
        FaxServerClient::Job job;
        QVERIFY(admin.job(id, &job));
        QVERIFY2(job.found && job.state != "DONE" && job.state != "FAILED", qPrintable(job.state + " " + job.status));
        QCOMPARE(queuedJobs(), QStringList { id });
        QCOMPARE(rowCount("message"), 0);

        startDevice(thread, rec, true);
        QVERIFY(admin.removeJob(id));
        QTRY_VERIFY_WITH_TIMEOUT(rec->notices.contains("发送失败!Job aborted by request\n"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(queuedJobs().isEmpty(), 30000);
        QSqlQuery q("SELECT fax_num, message_type, state FROM message");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("0571-5555"));
        QCOMPARE(q.value(1).toString(), QString("草稿"));
        QCOMPARE(q.value(2).toString(), QString("Job aborted by request"));
        QVERIFY(!q.next());
    }

    // A job that fails while the program is closed is recorded in the message it was sent from, with the server's
    // reason, at the next start: no window needs to be open, and the user is told once.
    void endWhileClosedRecordedAtStart()
    {
        FaxEndNotice::install();
        QVERIFY(MessageModel::addMessage("0571-4444", fax, MessageModel::draftType()));
        const int id = lastMessage();
        startDevice(thread, rec, true);
        thread->requestSend("0571-4444", fax, id);
        QTRY_COMPARE_WITH_TIMEOUT(queuedJobs().size(), 1, 30000);
        const QString job = queuedJobs().first();
        FaxThread::shutdown();
        FaxServerClient admin;
        QVERIFY(login(admin));
        QVERIFY(admin.removeJob(job));
        FaxServerClient::Job state;
        QTRY_VERIFY_WITH_TIMEOUT(admin.job(job, &state) && state.state == "FAILED", 30000);

        startDevice(thread, rec, true);
        QTRY_COMPARE_WITH_TIMEOUT(MessageModel(id).state, QString("发送失败: Job aborted by request"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(queuedJobs().isEmpty(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            rec->ended, QStringList { "发送到 0571-4444 的传真发送失败: Job aborted by request" }, 30000);
        QMessageBox* notice = FaxEndNotice::current();
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->text(), QString("发送到 0571-4444 的传真发送失败: Job aborted by request"));
        notice->close();
        // The fax stays the draft it was, told failed.
        QCOMPARE(MessageModel(id).message_type, MessageModel::draftType());
        QCOMPARE(rowCount("message"), 1);
    }

    // A job another workstation queued is followed here too: its news shows in that workstation's message, and
    // when it is killed on the server its end is recorded here, once, and told here.
    void otherWorkstationsJobFollowed()
    {
        startDevice(thread, rec, true);
        QVERIFY(MessageModel::addMessage("0571-3333", fax, MessageModel::draftType()));
        const int id = lastMessage();
        FaxServerClient other;
        QVERIFY(login(other));
        const QString job = other.submit("0571-3333", fax, QString());
        QVERIFY2(!job.isEmpty(), qPrintable(other.error()));
        QString error;
        QVERIFY2(FaxServerRecords(QSqlDatabase::defaultConnection, serverKey())
                     .addJob({ job, "0571-3333", id, false }, fax, &error),
            qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(MessageModel(id).state.endsWith("~0"), 30000);
        QVERIFY(other.removeJob(job));
        QTRY_COMPARE_WITH_TIMEOUT(MessageModel(id).state, QString("发送失败: Job aborted by request"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(queuedJobs().isEmpty(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            rec->ended, QStringList { "发送到 0571-3333 的传真发送失败: Job aborted by request" }, 30000);
        QCOMPARE(rowCount("message"), 1);
    }

    // Two workstations on one fax server: the one that files a received fax first takes it, the other files
    // nothing when it answers the same call, and no workstation rings for it after that.
    void twoWorkstationsFileOnce()
    {
        startDevice(thread, rec, true);
        const QString name = receiveOnServer("0579-3333");
        QVERIFY(!name.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(rec->rings.contains("0579-3333"), 30000);
        // The other workstation answers first, on a connection of its own.
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(QSqlDatabase::database(), "other");
            QVERIFY(other.open());
            QString error;
            const auto outcome = FaxServerRecords("other", serverKey())
                                     .takeReceived(
                                         name, true,
                                         [&](QString* why) {
                                             return MessageModel::addMessage(
                                                 "0579-3333", fax, MessageModel::inboxType(), why, "other");
                                         },
                                         &error);
            QVERIFY2(outcome == FaxServerRecords::Outcome::Done, qPrintable(error));
        }
        QSqlDatabase::removeDatabase("other");
        thread->requestReceive();
        QTRY_COMPARE_WITH_TIMEOUT(rec->recvDone, 1, 30000);
        QVERIFY(rec->notices.contains("这份传真已由另一台工作站存入收件箱"));
        QCOMPARE(rowCount("message"), 1);

        // A later start does not ring for it; a newer fax rings alone.
        startDevice(thread, rec, true);
        QVERIFY(!receiveOnServer("0579-4444").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(rec->rings.contains("0579-4444"), 30000);
        QVERIFY(!rec->rings.contains("0579-3333"));
    }

    // Two workstations take one received fax at the same moment: exactly one files it.
    void takeReceivedAtOnce()
    {
        const QString key = serverKey();
        std::atomic<int> done { 0 }, gone { 0 };
        auto workstation = [&](const QString& name) {
            {
                QSqlDatabase db = QSqlDatabase::cloneDatabase(QLatin1String(QSqlDatabase::defaultConnection), name);
                if (!db.open())
                    return;
                QString error;
                const auto outcome = FaxServerRecords(name, key).takeReceived(
                    "fax99999.tif", true,
                    [&](QString* why) {
                        return MessageModel::addMessage("0579-5555", fax, MessageModel::inboxType(), why, name);
                    },
                    &error);
                done += outcome == FaxServerRecords::Outcome::Done;
                gone += outcome == FaxServerRecords::Outcome::Gone;
            }
            QSqlDatabase::removeDatabase(name);
        };
        std::thread a([&] { workstation("ws_a"); });
        std::thread b([&] { workstation("ws_b"); });
        a.join();
        b.join();
        QCOMPARE(done.load(), 1);
        QCOMPARE(gone.load(), 1);
        QCOMPARE(rowCount("message"), 1);
    }

    // A received entry whose name no answer could fetch is told once and never rings.
    void unfetchableNameToldOnce()
    {
        startDevice(thread, rec, true);
        // A fax under a name that is not a plain file name.
        const QString bad = "fax 00001.tif";
        QFile::remove(spool + "/recvq/" + bad);
        QFile::remove(spool + "/tmp/bad");
        QVERIFY(QFile::copy(fax, spool + "/tmp/bad"));
        QFile::setPermissions(
            spool + "/tmp/bad", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QVERIFY(QProcess::execute("chown", { "--reference=" + spool + "/recvq", spool + "/tmp/bad" }) == 0);
        QVERIFY(QFile::rename(spool + "/tmp/bad", spool + "/recvq/" + bad));
        const QString told = QString("传真服务器上的文件名 \"%1\" 无法取出,这份传真须在服务器上处理").arg(bad);
        QTRY_VERIFY_WITH_TIMEOUT(rec->notices.contains(told), 30000);
        QVERIFY(!receiveOnServer("0579-6666").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(rec->rings.contains("0579-6666"), 30000);
        thread->requestReceive();
        QTRY_COMPARE_WITH_TIMEOUT(rec->recvDone, 1, 30000);
        // Looked at again after the call: still told once, and no other call.
        QVERIFY(!receiveOnServer("0579-7777").isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(rec->rings.contains("0579-7777"), 30000);
        QCOMPARE(rec->notices.count(told), 1);
        QCOMPARE(rec->rings, QStringList({ "", "0579-6666", "", "0579-7777" }));
        QSqlQuery q;
        q.prepare("SELECT taken FROM fax_server_received WHERE file_name = ?");
        q.addBindValue(bad);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toString(), QString("refused"));
        QVERIFY(QFile::remove(spool + "/recvq/" + bad));
    }

    // The settings dialog chooses the fax server, tries it and lists its modems; a refused login is told there.
    void settingsDialog()
    {
        QFile::remove(FaxConfig::filePath());
        ModemSetDlg dlg;
        QVERIFY(!dlg.gbServer->isChecked());
        dlg.show();
        dlg.gbServer->setChecked(true);
        dlg.leServerHost->setText("127.0.0.1");
        dlg.leServerPort->setText(QString::number(port));
        dlg.leServerUser->setText(user);
        dlg.leServerPassword->setText("wrong");
        QSignalSpy tested(&dlg, &ModemSetDlg::serverTested);
        QTest::mouseClick(dlg.pbTestServer, Qt::LeftButton);
        QVERIFY(tested.wait(30000));
        QCOMPARE(tested.last().at(0).toBool(), false);
        QVERIFY2(dlg.lbServerState->text().startsWith("传真服务器拒绝登录"), qPrintable(dlg.lbServerState->text()));
        dlg.leServerPassword->setText(password);
        QTest::mouseClick(dlg.pbTestServer, Qt::LeftButton);
        QVERIFY(tested.wait(30000));
        QCOMPARE(tested.last().at(0).toBool(), true);
        QVERIFY2(dlg.lbServerState->text().contains("ttyS0"), qPrintable(dlg.lbServerState->text()));
        QCOMPARE(dlg.cbServerModem->findText("ttyS0"), 0);
        dlg.cbServerModem->setCurrentIndex(0);
        QTest::mouseClick(dlg.pbOk, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const FaxConfig stored;
        QVERIFY(stored.useServer());
        QCOMPARE(stored.serverHost, QString("127.0.0.1"));
        QCOMPARE(stored.serverPort, port);
        QCOMPARE(stored.serverModem, QString("ttyS0"));
        QCOMPARE(stored.serverPassword, password);
        // The file holds the password: its owner alone reads it.
        QCOMPARE(
            QFile::permissions(FaxConfig::filePath()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        startDevice(thread, rec, true);
        QVERIFY(thread->modemInfo().contains("ttyS0"));
    }

    // A port typed as no port is refused by the field's name, both when saved and when tried; nothing is stored.
    void settingsDialogPortAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("tried");
        QTest::addColumn<QString>("refusal");
        // The port's range is said, in the words the connection options use for theirs.
        QTest::newRow("a letter, saved") << "45x9" << false << "“端口”只能是1到65535之间的整数:45x9";
        QTest::newRow("beyond the range, tried") << "70000" << true << "“端口”只能是1到65535之间的整数:70000";
        QTest::newRow("none, saved") << "0" << false << "“端口”只能是1到65535之间的整数:0";
        QTest::newRow("nothing, saved") << "" << false << "请填写传真服务器的地址、端口和用户名";
    }
    void settingsDialogPortAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, tried);
        QFETCH(QString, refusal);
        QFile::remove(FaxConfig::filePath());
        ModemSetDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.gbServer->setChecked(true);
        dlg.leServerHost->setText("127.0.0.1");
        dlg.leServerUser->setText(user);
        dlg.leServerPort->selectAll();
        QTest::keyClick(dlg.leServerPort, Qt::Key_Delete);
        QTest::keyClicks(dlg.leServerPort, typed);
        QCOMPARE(dlg.leServerPort->text(), typed);
        DialogScript dialogs;
        dialogs.pressDefault();
        QTest::mouseClick(tried ? dlg.pbTestServer : dlg.pbOk, Qt::LeftButton);
        QVERIFY(dialogs.finish());
        QVERIFY2(dialogs.lastText().contains(refusal), qPrintable(dialogs.lastText()));
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.pbTestServer->isEnabled());
        QVERIFY(!QFile::exists(FaxConfig::filePath()));
    }

    // A server that is down or refuses the login leaves the program without a device, as a missing modem does.
    void noServer_data()
    {
        QTest::addColumn<bool>("down");
        QTest::newRow("server down") << true;
        QTest::newRow("login refused") << false;
    }
    void noServer()
    {
        QFETCH(bool, down);
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const int target = closed.serverPort();
        closed.close();
        useServer(down ? target : port, down ? password : QString("wrong"));
        startDevice(thread, rec, false);
        // Why no device was found stays on screen.
        QTRY_VERIFY_WITH_TIMEOUT(!rec->notices.isEmpty()
                && rec->notices.last().startsWith(down ? "无法连接传真服务器" : "传真服务器拒绝登录"),
            30000);
        thread->requestSend("1", fax);
        QTRY_VERIFY_WITH_TIMEOUT(rec->notices.contains("设备无效,发送失败"), 30000);
    }
};

QTEST_MAIN(TestFaxServer)
#include "tst_faxserver.moc"
