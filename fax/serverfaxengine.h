#pragma once

#include "faxserverclient.h"
#include "queuedfaxengine.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <mutex>

// The fax modems of an office fax server, reached over the network through FaxServerClient. The server owns
// the lines: it dials, retries and receives on its own. So a send is queued on the server and the instance ends
// at once; every queued job is then followed beside the received list at each look at the line, until the
// server reports it sent, failed or removed (with the server's reason). The jobs live on the server: closing the
// engine leaves them queued. A fax the server received shows here as a call (ringing, with its caller ID) that
// answering fetches and rejecting leaves on the server unfiled; what the office filed or refused already is
// told by the device thread and never rings. A fax nobody answers stops ringing after a while, so that sends
// waiting behind it go out, and rings again later. A server that fails is told to the device thread and looked
// at less and less often (up to once a minute) until it answers again; its log tells a fault and its first
// repeat, not every look.
class ServerFaxEngine : public QueuedFaxEngine {
public:
    struct Settings {
        QString host;
        int port = 4559;
        QString user;
        QString password;
        QString modem; // empty: any modem of the server
        int pollMs = 1000;
        // The longest wait between two looks at a server that keeps failing.
        int maxPollMs = 60000;
        // The time one command to the server may take.
        int commandMs = 20000;
        // A fax nobody takes stops ringing after this, as a caller gives up, and is offered again later.
        int ringMs = 35000;
        int offerAgainMs = 5 * 60 * 1000;
        // Set when the program quits: a wait for the server on the device thread gives up at once.
        const std::atomic<bool>* quit = nullptr;
    };

    explicit ServerFaxEngine(const Settings& settings);
    ~ServerFaxEngine() override;

    void probe(const FaxEventSink& sink) override;
    bool open(const FaxEventSink& sink, bool voiceAnswer) override;
    void followJob(const QString& job) override;
    void setTaken(const QStringList& files) override;
    QString serverKey() const override;
    static QString serverKey(const QString& host, int port);

    // The reason of the last failed connection, probe or open.
    QString lastError() const;
    // The wait before the next look after that many looks in a row failed: the poll interval, doubled with
    // each failure up to the longest wait.
    static int pollDelayMs(int pollMs, int maxPollMs, int failures);
    // What the row of a job on its way shows: the server's state and reason, the calls and tries made and the
    // next try.
    static QString jobText(const FaxServerClient::Job& job);

private:
    void run();
    std::chrono::steady_clock::time_point lookDue() override;
    void lookAtLine() override;
    void doSend(const QString& number, const QString& file) override;
    void doReceive(const QString& file) override;
    void rejectCall() override;
    bool login(FaxServerClient& client);
    void prepare(FaxServerClient& client, bool engineThread);
    void takeRequests();
    bool checkReceived();
    bool followJobs();
    // A look at the server failed, or succeeded after failures.
    void fault(const QString& text);
    // Counts and logs a failed look or probe; the wait before the next one.
    int noteFault(const QString& text);
    void recovered();
    void postJob(const QString& job, int result, int percent, const QString& text);
    void hangUp();
    void setError(const QString& text);

    struct Followed {
        QString text;
        int percent = -1;
        // Not found at the last look: the server moves a job it ends from one queue to the other, and a look
        // in between finds it in neither.
        bool missing = false;
    };

    Settings m_settings;
    mutable std::mutex m_errorMutex;
    QString m_error;
    // Handed over by the device thread, taken by the engine thread at its next look.
    std::mutex m_requestMutex;
    QStringList m_newJobs;
    QStringList m_newTaken;
    // Engine thread only; kept while the engine lives, across opens.
    FaxServerClient* m_client = nullptr;
    std::chrono::steady_clock::time_point m_lastPoll;
    // Looks in a row that failed, the fault last told and whether its repeat was logged.
    int m_failures = 0;
    QString m_fault;
    bool m_repeatLogged = false;
    QString m_callFile;
    std::chrono::steady_clock::time_point m_callStart;
    QSet<QString> m_seen;
    QHash<QString, Followed> m_jobs;
    // Faxes that rang unanswered and when they may ring again.
    QHash<QString, std::chrono::steady_clock::time_point> m_missed;
};
