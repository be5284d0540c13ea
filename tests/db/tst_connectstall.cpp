#include "dbconfig.h"
#include "dbconnection.h"
#include "ownconnection.h"
#include "stallproxy.h"
#include "testsupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

// A server that stops answering right after any exchange of a login: the greeting, the login itself, what the
// database driver sends while it opens the connection (its character set, the database, its probe of prepared
// statements) and the session settings after it. Every such opening ends within the connection's limit with the
// sentence that the server did not answer, and the connection that opens keeps no read limit of its opening.
class TstConnectStall : public QObject {
    Q_OBJECT

    // One opening through a proxy that keeps back the server's answers from the client's given request on, on a
    // thread of its own (an opening that never ends holds only that thread, until its proxy goes).
    struct Opening {
        std::unique_ptr<StallProxy> proxy;
        std::thread thread;
        std::atomic<bool> done { false };
        bool opened = false;
        QString text;
        // Whether the proxy kept an answer of the opening back.
        bool keptBack = false;
        // For an opening that went through: whether a statement longer than the opening's limit came back whole.
        bool longStatementRead = false;
    };

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void stallAfterEachExchange_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("a login") << "login";
        // The road of every connection a thread opens like the program's (a list's reader, a long job).
        QTest::newRow("a thread's own connection") << "own";
    }
    void stallAfterEachExchange()
    {
        QFETCH(QString, road);
        // More requests than an opening sends: the last ones are never reached and go through.
        constexpr int kRequests = 12;
        std::vector<std::unique_ptr<Opening>> openings;
        for (int requests = 0; requests < kRequests; ++requests) {
            auto opening = std::make_unique<Opening>();
            opening->proxy = std::make_unique<StallProxy>(TestDb::host(), TestDb::port());
            QVERIFY(opening->proxy->port() > 0);
            opening->proxy->stallAfterRequests(requests);
            Opening* o = opening.get();
            o->thread = std::thread([o, requests, road] {
                // A statement longer than the opening's limit, once the proxy passes everything again: it meets no
                // stall, only a read limit if one stayed.
                const auto readLong = [o](const QSqlDatabase& db) {
                    o->proxy->stallAfterRequests(-1);
                    QSqlQuery q(db);
                    o->longStatementRead
                        = q.exec(QStringLiteral("SELECT SLEEP(%1), 7").arg(DbConnection::ConnectSeconds + 1))
                        && q.next() && q.value(1).toInt() == 7;
                    if (!o->longStatementRead)
                        o->text = q.lastError().text();
                };
                const QString name = QStringLiteral("stall_%1").arg(requests);
                if (road == "login") {
                    DbConfig config;
                    config.ip = QStringLiteral("127.0.0.1");
                    config.port = o->proxy->port();
                    config.database = TestDb::database();
                    config.dbuser = TestDb::user();
                    config.dbpwd = TestDb::password();
                    {
                        DbConnection connection(&config);
                        o->opened = connection.connect(name);
                        o->keptBack = o->proxy->stalled();
                        o->text = connection.errorText();
                    }
                    if (o->opened)
                        readLong(QSqlDatabase::database(name, false));
                } else {
                    {
                        QSqlDatabase program = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
                        program.setHostName(QStringLiteral("127.0.0.1"));
                        program.setPort(o->proxy->port());
                        program.setDatabaseName(TestDb::database());
                        program.setUserName(TestDb::user());
                        program.setPassword(TestDb::password());
                    }
                    {
                        OwnConnection own(name);
                        o->opened = own.isOpen();
                        o->keptBack = o->proxy->stalled();
                        if (o->opened)
                            readLong(own.database());
                    }
                }
                QSqlDatabase::removeDatabase(name);
                o->done = true;
            });
            openings.push_back(std::move(opening));
        }
        // A bound for a hang, far past the limit: an opening that waits without one never ends by itself.
        const bool allEnded = QTest::qWaitFor(
            [&] {
                for (const auto& o : openings) {
                    if (!o->done)
                        return false;
                }
                return true;
            },
            (DbConnection::ConnectSeconds * 2 + 10) * 1000 * 4);
        QStringList hung;
        for (int i = 0; i < kRequests; ++i) {
            if (!openings[size_t(i)]->done)
                hung << QString::number(i);
        }
        // The proxies' links close first: the openings still waiting end.
        for (auto& o : openings)
            o->proxy->shutDown();
        for (auto& o : openings)
            o->thread.join();
        QVERIFY2(allEnded, qPrintable("openings that never ended, kept back from request " + hung.join(", ")));
        int stalls = 0;
        bool wentThrough = false;
        for (int i = 0; i < kRequests; ++i) {
            const Opening& o = *openings[size_t(i)];
            const QString which = QStringLiteral("kept back from request %1: ").arg(i);
            QVERIFY2(o.opened != o.keptBack, qPrintable(which + (o.opened ? "opened" : "failed: ") + o.text));
            if (o.opened) {
                QVERIFY2(o.longStatementRead, qPrintable(which + "the opened connection kept a read limit: " + o.text));
                wentThrough = true;
                continue;
            }
            ++stalls;
            QVERIFY2(!wentThrough, qPrintable(which + "failed after a later stall went through"));
            // A login tells the user; a thread's own connection is not open, its caller says what that means.
            if (road == "login")
                QVERIFY2(o.text.contains(QStringLiteral("没有回答")), qPrintable(which + o.text));
        }
        // The greeting, the login, the driver's three statements and the session settings each stalled once.
        QVERIFY2(stalls >= 6, qPrintable(QString::number(stalls)));
        QVERIFY(wentThrough);
    }
};

QTEST_GUILESS_MAIN(TstConnectStall)
#include "tst_connectstall.moc"
