#include "customermodelfax.h"
#include "faxconfig.h"
#include "faxengine.h"
#include "faxfile.h"
#include "faxtest.h"
#include "faxthread.h"
#include "messagemodel.h"
#include "phonebookmodel.h"
#include "programdir.h"
#include "spoolfaxengine.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace FaxTest;
using namespace TestSupport;

namespace {
int count(const QString& sql)
{
    QSqlQuery q(sql);
    return q.next() ? q.value(0).toInt() : -1;
}
}

// The fax device thread on the simulated modem: sending, receiving, drafts, no device, restart and stop, and
// what the dispatcher makes of the engine's events.
class TestFaxDevice : public QObject {
    Q_OBJECT

private:
    QTemporaryDir work;
    QString fax;
    QString spool;
    FaxThread* thread = nullptr;
    std::unique_ptr<Recorder> rec;

    void usePort(const QString& port)
    {
        FaxConfig c;
        c.port = port;
        QVERIFY(c.save());
    }
    QStringList spoolFiles(const QString& sub, const QString& pattern = "*")
    {
        return QDir(spool + "/" + sub).entryList({ pattern }, QDir::Files, QDir::Name);
    }
    // A call: the fax file in the inbox, with its caller-ID line when given.
    void ring(const QString& name, const QByteArray& callerId = QByteArray())
    {
        if (!callerId.isNull())
            QVERIFY(writeFile(spool + "/inbox/" + name + ".cid", callerId));
        // Copied under another name first, so the modem never sees half a file.
        QVERIFY(QFile::copy(fax, spool + "/" + name + ".part"));
        QVERIFY(QFile::rename(spool + "/" + name + ".part", spool + "/inbox/" + name + ".tiff"));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!makeProgramDir().isEmpty());
        fax = work.filePath("fax.tiff");
        QVERIFY(makeFaxTiff(fax, 2));
        QVERIFY(exec("INSERT INTO customer (name, fax) VALUES ('金华门业', '0579-1234'), ('百分店', '0571_55')"));
        PhoneBookModel::setDefaultModel(new CustomerModelFax(this));
        spool = FaxEngine::spoolFolder("COM1");
        QVERIFY(QDir().mkpath(spool));
        thread = FaxThread::instance();
    }
    void cleanupTestCase()
    {
        FaxThread::shutdown();
        PhoneBookModel::setDefaultModel(nullptr);
        TestDb::tearDown();
    }
    void init()
    {
        QVERIFY(exec("DELETE FROM message"));
        QVERIFY(exec("DELETE FROM fax_share"));
        for (const char* sub : { "inbox", "sent", "rejected", "missed" })
            QDir(spool + "/" + sub).removeRecursively();
        QFile::remove(spool + "/hold");
        QFile::remove(spool + "/nodialtone");
        usePort("COM1");
    }
    void cleanup()
    {
        FaxThread::shutdown();
        QVERIFY(!thread->isRunning());
        rec.reset();
    }

    // A fax file sent end to end: dialled, progress, written by the modem, filed in the sent box with its copy.
    void sendEndToEnd()
    {
        startDevice(thread, rec, true);
        QVERIFY(thread->modemInfo().contains("spool modem"));
        thread->requestSend("0579-1234", fax);
        QTRY_COMPARE_WITH_TIMEOUT(rec->sendDone, 1, 30000);
        QVERIFY(rec->notices.contains("开始发送到 0579-1234 ..."));
        QVERIFY(rec->notices.contains("发送成功!"));
        QVERIFY(rec->notices.contains("存入发件箱"));
        QCOMPARE(rec->sending.first(), 0);
        QCOMPARE(rec->sending.last(), 100);
        const QStringList sent = spoolFiles("sent", "*.tiff");
        QCOMPARE(sent.size(), 1);
        QFile number(spool + "/sent/" + QFileInfo(sent.first()).completeBaseName() + ".txt");
        QVERIFY(number.open(QIODevice::ReadOnly));
        QCOMPARE(number.readAll(), QByteArray("0579-1234"));
        QSqlQuery q("SELECT fax_num, customer, message_type, fax_file FROM message");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("0579-1234"));
        QCOMPARE(q.value(1).toString(), QString("金华门业"));
        QCOMPARE(q.value(2).toString(), QString("发件"));
        QVERIFY(inspectFaxTiff(faxFilePath(q.value(3).toString())).valid);
        QCOMPARE(count("SELECT count(*) FROM fax_share"), 1);
        QVERIFY(QFileInfo::exists(fax)); // a file handed in by its path stays
    }

    // The device thread keeps its connection from fax to fax. The server ended that session while it waited (its
    // idle limit overnight, a restart): the next fax is filed all the same, on the connection opened again.
    void sendAfterIdleSessionEnded()
    {
        const TestSupport::NewConnections opened;
        startDevice(thread, rec, true);
        thread->requestSend("0579-1234", fax);
        QTRY_COMPARE_WITH_TIMEOUT(rec->sendDone, 1, 30000);
        QCOMPARE(count("SELECT count(*) FROM message"), 1);
        const QList<qlonglong> kept = opened.ids();
        QVERIFY(!kept.isEmpty() && kept.first() > 0);
        for (qlonglong session : kept)
            QVERIFY(exec(QString("KILL CONNECTION %1").arg(session)));
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 0, 30000);
        thread->requestSend("0571_55", fax);
        QTRY_COMPARE_WITH_TIMEOUT(rec->sendDone, 2, 30000);
        QCOMPARE(count("SELECT count(*) FROM message WHERE fax_num = '0571_55'"), 1);
    }

    // Two faxes queued at once are both sent, each with its own number.
    void twoSendsQueued()
    {
        startDevice(thread, rec, true);
        thread->requestSend("111", fax);
        thread->requestSend("222", fax);
        QTRY_COMPARE_WITH_TIMEOUT(rec->sendDone, 2, 30000);
        QCOMPARE(count("SELECT count(*) FROM message WHERE fax_num IN ('111', '222') AND message_type = '发件'"), 2);
        QCOMPARE(spoolFiles("sent", "*.tiff").size(), 2);
    }

    // A printout converted on the device thread: sent now, or only kept as a draft.
    void printoutSentAndDrafted()
    {
        startDevice(thread, rec, true);
        const QString pdf = work.filePath("printout.pdf");
        QVERIFY(makePdf(pdf, 2));
        thread->sendFaxFile("0579-1234", pdf, 1);
        QTRY_COMPARE_WITH_TIMEOUT(rec->sendDone, 1, 60000);
        QVERIFY(rec->notices.contains("正在进行格式转换..."));
        thread->sendFaxFile("0571_55", pdf, 2);
        QTRY_COMPARE_WITH_TIMEOUT(rec->drafts, 1, 60000);
        QVERIFY(rec->notices.contains("存入草稿"));
        QCOMPARE(count("SELECT count(*) FROM message WHERE message_type = '发件' AND fax_num = '0579-1234'"), 1);
        QCOMPARE(count("SELECT count(*) FROM message WHERE message_type = '草稿' AND customer = '百分店'"), 1);
        QCOMPARE(spoolFiles("sent", "*.tiff").size(), 1);
        QCOMPARE(QDir(programDir() + "/tmp").entryList({ "fax-*" }, QDir::Files), QStringList());
    }

    // A printout that does not convert is reported and neither sent nor filed.
    void failedConversion()
    {
        startDevice(thread, rec, true);
        const QString pdf = work.filePath("broken.pdf");
        QVERIFY(writeFile(pdf, "%PDF-1.4 broken"));
        for (int mode : { 1, 2 })
            thread->sendFaxFile("0579-1234", pdf, mode);
        QTRY_COMPARE_WITH_TIMEOUT(rec->errors.size(), 2, 60000);
        QCOMPARE(rowCount("message"), 0);
        QCOMPARE(spoolFiles("sent").size(), 0);
        QCOMPARE(rec->sendDone + rec->drafts, 0);
    }

    void failedSend_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no dial tone") << "nodialtone"
                                      << "NO DIALTONE";
        QTest::newRow("not a fax file") << "garbage"
                                        << "Error reading TIFF file";
    }
    // A send the modem fails is reported with its reason and not filed.
    void failedSend()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString file = fax;
        if (kind == "nodialtone")
            QVERIFY(writeFile(spool + "/nodialtone", ""));
        else
            QVERIFY(writeFile(file = work.filePath("garbage.tif"), "garbage"));
        startDevice(thread, rec, true);
        const int readyBefore = rec->ready;
        thread->requestSend("0579-1234", file);
        QTRY_COMPARE_WITH_TIMEOUT(rec->errors, QStringList({ reason }), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(rec->ready > readyBefore + 1, 30000); // reopened after the hang-up
        QVERIFY(rec->notices.contains("发送失败!" + reason + "\n"));
        QCOMPARE(rowCount("message"), 0);
        QCOMPARE(rec->sendDone, 0);
    }

    void receive_data()
    {
        QTest::addColumn<QByteArray>("callerId");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QVariant>("customer");
        QTest::newRow("known caller") << QByteArray("NMBR = 0571_55") << "0571_55" << QVariant("百分店");
        QTest::newRow("unknown caller") << QByteArray("NMBR = 12345") << "12345" << QVariant();
        QTest::newRow("empty number") << QByteArray("NMBR = ") << "" << QVariant();
        QTest::newRow("injection") << QByteArray("NMBR = ' OR '1'='1") << "' OR '1'" << QVariant();
        QTest::newRow("too long") << QByteArray("NMBR = " + QByteArray(80, '7')) << QString(32, '7') << QVariant();
        QTest::newRow("control characters") << QByteArray("NMBR = 12\x01\x1b"
                                                          "34\r\n")
                                            << "1234" << QVariant();
    }
    // A call rings with its caller, is answered and filed in the inbox with its copy.
    void receive()
    {
        QFETCH(QByteArray, callerId);
        QFETCH(QString, number);
        QFETCH(QVariant, customer);
        startDevice(thread, rec, true);
        ring("call", callerId);
        QTRY_COMPARE_WITH_TIMEOUT(rec->rings.size(), 2, 30000);
        QCOMPARE(rec->rings.first(), QString()); // the ring itself
        QCOMPARE(rec->rings.last(), number); // the caller ID
        QVERIFY(rec->notices.contains("来电响铃"));
        thread->requestReceive();
        QTRY_COMPARE_WITH_TIMEOUT(rec->recvDone, 1, 30000);
        QVERIFY(rec->notices.contains("接收成功!"));
        QVERIFY(rec->notices.contains("存入收件箱"));
        QCOMPARE(rec->recving, 1);
        QSqlQuery q("SELECT fax_num, customer, message_type FROM message");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), number);
        QCOMPARE(q.value(1).isNull(), customer.isNull());
        if (!customer.isNull())
            QCOMPARE(q.value(1).toString(), customer.toString());
        QCOMPARE(q.value(2).toString(), QString("收件"));
        QCOMPARE(spoolFiles("inbox"), QStringList());
        QCOMPARE(count("SELECT count(*) FROM fax_share"), 1);
    }

    // A call without caller ID after one with it is filed without a number, not under the last caller.
    void callWithoutCallerId()
    {
        startDevice(thread, rec, true);
        ring("first", "NMBR = 0579-1234");
        QTRY_COMPARE_WITH_TIMEOUT(rec->rings.size(), 2, 30000);
        thread->requestReceive();
        QTRY_COMPARE_WITH_TIMEOUT(rec->recvDone, 1, 30000);
        ring("second");
        QTRY_COMPARE_WITH_TIMEOUT(rec->rings.size(), 3, 30000);
        QCOMPARE(rec->rings.last(), QString());
        thread->requestReceive();
        QTRY_COMPARE_WITH_TIMEOUT(rec->recvDone, 2, 30000);
        QCOMPARE(count("SELECT count(*) FROM message WHERE fax_num = '0579-1234'"), 1);
        QCOMPARE(count("SELECT count(*) FROM message WHERE fax_num IS NULL OR fax_num = ''"), 1);
    }

    // A rejected call is dropped: nothing filed, the modem ready again.
    void rejectCall()
    {
        startDevice(thread, rec, true);
        ring("call", "NMBR = 0579-1234");
        QTRY_COMPARE_WITH_TIMEOUT(rec->rings.size(), 2, 30000);
        const int readyBefore = rec->ready;
        thread->rejectReceive();
        QTRY_COMPARE_WITH_TIMEOUT(spoolFiles("rejected", "*.tiff").size(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(rec->ready > readyBefore, 30000);
        QVERIFY(rec->notices.contains("拒绝接收"));
        QCOMPARE(spoolFiles("inbox"), QStringList());
        QCOMPARE(rowCount("message"), 0);
        QCOMPARE(rec->recvDone, 0);
    }

    // Without a device the probe ends at once; sends are refused, drafts still filed.
    void noDevice()
    {
        usePort("COM9");
        startDevice(thread, rec, false);
        QVERIFY(thread->scanFinished());
        QVERIFY(!thread->modemFound());
        QVERIFY(rec->notices.contains("正在搜索传真设备"));
        QVERIFY(rec->notices.contains("扫描完毕! "));
        thread->requestSend("1", fax);
        QTRY_VERIFY_WITH_TIMEOUT(rec->notices.contains("设备无效,发送失败"), 30000);
        const QString pdf = work.filePath("draft.pdf");
        QVERIFY(makePdf(pdf, 1));
        thread->sendFaxFile("1", pdf, 2);
        QTRY_COMPARE_WITH_TIMEOUT(rec->drafts, 1, 60000);
        QCOMPARE(count("SELECT count(*) FROM message WHERE message_type = '草稿'"), 1);
        // A printout to send now is not lost without a device: it is kept as a draft with the reason.
        thread->sendFaxFile("2", pdf, 1);
        QTRY_COMPARE_WITH_TIMEOUT(rec->drafts, 2, 60000);
        QCOMPARE(count("SELECT count(*) FROM message WHERE message_type = '草稿' AND fax_num = '2' AND state = "
                       "'设备无效,发送失败'"),
            1);
        QVERIFY(rec->notices.contains("设备无效,发送失败,已存入草稿"));
    }

    // A printout the modem fails to send is kept as a draft with the engine's reason; a fax sent from a stored
    // message tells which message failed.
    void failedPrintoutKeptAsDraft()
    {
        QVERIFY(writeFile(spool + "/nodialtone", ""));
        startDevice(thread, rec, true);
        QList<QPair<int, QString>> failed;
        connect(thread, &FaxThread::faxSendFailed, rec.get(), [&](int id, const QString& reason) {
            failed.append({ id, reason });
        });
        const QString pdf = work.filePath("printout.pdf");
        QVERIFY(makePdf(pdf, 1));
        thread->sendFaxFile("0579-1234", pdf, 1);
        QTRY_COMPARE_WITH_TIMEOUT(rec->drafts, 1, 60000);
        QCOMPARE(count("SELECT count(*) FROM message WHERE message_type = '草稿' AND fax_num = '0579-1234' AND "
                       "state = 'NO DIALTONE'"),
            1);
        thread->requestSend("0571_55", fax, 42);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 2, 30000);
        QCOMPARE(failed.first(), qMakePair(-1, QString("NO DIALTONE")));
        QCOMPARE(failed.last(), qMakePair(42, QString("NO DIALTONE")));
        // The stored message is not filed a second time.
        QCOMPARE(rowCount("message"), 1);
    }

    // A call nobody answers ends after a few rings, as on a real line; a send asked for while it rings says it
    // waits for the call, and goes out when the caller has hung up.
    void unansweredCallEnds()
    {
        SpoolFaxEngine::setRingCadence(std::chrono::milliseconds(50), 4);
        auto cadence = qScopeGuard([] { SpoolFaxEngine::setRingCadence(std::chrono::seconds(5), 7); });
        startDevice(thread, rec, true);
        int ended = 0;
        connect(thread, &FaxThread::faxCallEnded, rec.get(), [&] { ++ended; });
        ring("call", "NMBR = 0579-1234");
        QTRY_COMPARE_WITH_TIMEOUT(rec->rings.size(), 2, 30000);
        thread->requestSend("0571_55", fax);
        QTRY_VERIFY_WITH_TIMEOUT(rec->notices.contains("来电响铃中,1 份传真等来电结束后发送"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(ended, 1, 30000);
        QVERIFY(rec->notices.contains("来电无人接听,对方已挂断"));
        QCOMPARE(spoolFiles("missed", "*.tiff"), QStringList({ "call.tiff" }));
        QCOMPARE(spoolFiles("inbox"), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(rec->sendDone, 1, 30000);
        QCOMPARE(count("SELECT count(*) FROM message WHERE message_type = '发件' AND fax_num = '0571_55'"), 1);
        QCOMPARE(count("SELECT count(*) FROM message WHERE message_type = '收件'"), 0);
        // The call was announced once, however often the line rang.
        QCOMPARE(rec->rings.size(), 2);
    }

    // Requests withdrawn while a call rings: the waiting send of a stored message is marked failed in it, the
    // waiting printout is kept as a draft, and neither goes out once the call has ended; a later send does.
    void clearRequests()
    {
        // The call rings until it is refused, however long the printout takes to convert.
        SpoolFaxEngine::setRingCadence(std::chrono::seconds(5), 1000);
        auto cadence = qScopeGuard([] { SpoolFaxEngine::setRingCadence(std::chrono::seconds(5), 7); });
        startDevice(thread, rec, true);
        QVERIFY(MessageModel::addMessage("0571_55", fax, MessageModel::draftType()));
        const int stored = count("SELECT MAX(id) FROM message");
        ring("call", "NMBR = 0579-1234");
        QTRY_COMPARE_WITH_TIMEOUT(rec->rings.size(), 2, 30000);
        thread->requestSend("0571_55", fax, stored);
        const QString pdf = work.filePath("printout.pdf");
        QVERIFY(makePdf(pdf, 1));
        thread->sendFaxFile("0579-1234", pdf, 1);
        QTRY_VERIFY_WITH_TIMEOUT(rec->notices.contains("来电响铃中,2 份传真等来电结束后发送"), 60000);
        thread->clearRequests();
        QTRY_COMPARE_WITH_TIMEOUT(rec->drafts, 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(rec->ended.size(), 1, 30000);
        QVERIFY(rec->ended.first().contains("发送请求已取消"));
        QCOMPARE(count(QString("SELECT count(*) FROM message WHERE id = %1 AND state = '发送失败: 发送请求已取消'")
                           .arg(stored)),
            1);
        QCOMPARE(count("SELECT count(*) FROM message WHERE message_type = '草稿' AND fax_num = '0579-1234' AND "
                       "state = '发送请求已取消'"),
            1);
        const int readyBefore = rec->ready;
        thread->rejectReceive();
        QTRY_VERIFY_WITH_TIMEOUT(rec->ready > readyBefore, 30000);
        // The queue is served in order: had a withdrawn send stayed, it would go out before this one.
        thread->requestSend("333", fax);
        QTRY_COMPARE_WITH_TIMEOUT(rec->sendDone, 1, 30000);
        QCOMPARE(spoolFiles("sent", "*.tiff").size(), 1);
        QCOMPARE(count("SELECT count(*) FROM message WHERE message_type = '发件'"), 1);
        QCOMPARE(count("SELECT count(*) FROM message WHERE message_type = '发件' AND fax_num = '333'"), 1);
    }

    // A disconnected modem counts as no device until the next restart: sends are refused, printouts drafted.
    void disconnectModem()
    {
        startDevice(thread, rec, true);
        thread->disconnectModem();
        QTRY_COMPARE_WITH_TIMEOUT(rec->found, QList<bool>({ true, false }), 30000);
        QVERIFY(!thread->modemFound());
        QVERIFY(rec->notices.contains("传真设备已断开"));
        thread->requestSend("1", fax);
        QTRY_VERIFY_WITH_TIMEOUT(rec->notices.contains("设备无效,发送失败"), 30000);
        QCOMPARE(spoolFiles("sent", "*.tiff").size(), 0);
        startDevice(thread, rec, true);
        thread->requestSend("2", fax);
        QTRY_COMPARE_WITH_TIMEOUT(rec->sendDone, 1, 30000);
    }

    // A restart closes the modem and probes again with the new settings, off the caller's thread.
    void restartWithNewSettings()
    {
        startDevice(thread, rec, true);
        usePort("COM9");
        rec->found.clear();
        thread->restart();
        QTRY_COMPARE_WITH_TIMEOUT(rec->found, QList<bool>({ false }), 30000);
        QVERIFY(!thread->modemFound());
        usePort("COM1");
        thread->restart();
        QTRY_COMPARE_WITH_TIMEOUT(rec->found, QList<bool>({ false, true }), 30000);
    }

    // Stopping mid-fax aborts it, closes the modem and ends the thread; nothing is filed.
    void stopMidFax()
    {
        QVERIFY(writeFile(spool + "/hold", ""));
        startDevice(thread, rec, true);
        thread->requestSend("0579-1234", fax);
        QTRY_VERIFY_WITH_TIMEOUT(!rec->sending.isEmpty(), 30000);
        FaxThread::shutdown();
        QVERIFY(!thread->isRunning());
        QCOMPARE(spoolFiles("sent"), QStringList());
        QCOMPARE(rowCount("message"), 0);
    }

    void callerIdTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("counts");
        QTest::addColumn<QString>("number");
        QTest::newRow("number") << "NMBR = 0571123" << true << "0571123";
        QTest::newRow("blank") << "NMBR = " << true << "";
        QTest::newRow("date line") << "DATE = 1214" << false << "";
        QTest::newRow("no blanks") << "NMBR=123" << false << "";
        QTest::newRow("padded") << "NMBR =   88 99  " << true << "88 99";
    }
    void callerIdTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, counts);
        QFETCH(QString, number);
        QString got = "untouched";
        QCOMPARE(FaxThread::callerIdNumber(text, &got), counts);
        if (counts)
            QCOMPARE(got, number);
    }

    void capabilities()
    {
        FaxEngineEvent e;
        e.classList = "1,2";
        e.manufacturer = "M";
        e.model = "X";
        e.productCode = "P";
        e.identifier = "I";
        e.class2 = true;
        e.class2Fine = true;
        e.class2TwoD = true;
        e.class8 = true;
        QStringList notices;
        const QString info = FaxThread::capabilityText(e, &notices);
        QCOMPARE(info, QString("Modem支持级别:1,2 \n制造商:M \nModel:X \n产品号:P \nID:I \n"));
        QCOMPARE(notices.value(0), QString("找到传真设备"));
        QCOMPARE(notices.value(2), info + "Class 2 capabilities: Fine,2D Group 3,no ECM\n");
        QCOMPARE(notices.last(), QString("Voice mode (Class 8) supported.\n"));
        e.class2 = false;
        e.class21 = true;
        e.class2xG4 = true;
        e.class2xEcm = true;
        FaxThread::capabilityText(e, &notices);
        QCOMPARE(notices.value(2), info + "Class 2.x capabilities: Normal,2D Group 4,ECM\n");
    }

    void parameterLines_data()
    {
        QTest::addColumn<int>("vr");
        QTest::addColumn<int>("br");
        QTest::addColumn<int>("wd");
        QTest::addColumn<int>("ln");
        QTest::addColumn<int>("df");
        QTest::addColumn<int>("ec");
        QTest::addColumn<int>("st");
        QTest::addColumn<bool>("list");
        QTest::addColumn<QString>("line");
        QTest::newRow("list") << 3 << 13 << 0 << 0 << 3 << 1 << 2 << true
                              << "(33600 bps, w=1728, l=A4, Normal/Fine/Superfine, MH/MR/MMR, ECM=Yes, scan=5ms)\n";
        QTest::newRow("value normal") << 0 << 5 << 1 << 2 << 0 << 0 << 2 << false
                                      << "(14400 bps, w=2048, l=Unlimited, Normal, MH, ECM=No, scan=10ms)\n";
        QTest::newRow("value fine") << 1 << 3 << 4 << 1 << 1 << 2 << 7 << false
                                    << "(9600 bps, w=864, l=B4, Fine, MR, ECM=Yes, scan=40ms)\n";
    }
    void parameterLines()
    {
        FaxEngineEvent e;
        QFETCH(int, vr);
        QFETCH(int, br);
        QFETCH(int, wd);
        QFETCH(int, ln);
        QFETCH(int, df);
        QFETCH(int, ec);
        QFETCH(int, st);
        QFETCH(bool, list);
        QFETCH(QString, line);
        e.vr = vr;
        e.br = br;
        e.wd = wd;
        e.ln = ln;
        e.df = df;
        e.ec = ec;
        e.st = st;
        QCOMPARE(FaxThread::paramLine(e, list), line);
        QCOMPARE(FaxThread::bitRate(5), 14400);
        QCOMPARE(FaxThread::bitRate(14), 0);
    }
};

QTEST_MAIN(TestFaxDevice)
#include "tst_faxdevice.moc"
