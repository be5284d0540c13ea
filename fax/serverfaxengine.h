#pragma once

#include "queuedfaxengine.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>
#include <mutex>

class FaxServerClient;

// The fax modems of an office fax server, reached over the network through FaxServerClient. The server owns
// the lines: it dials, retries and receives on its own. So a send is queued on the server and followed until the
// server reports it sent or failed (with the server's reason); a fax the server received shows here as a call
// (ringing, with its caller ID) that answering fetches, and that rejecting leaves on the server unfiled. Received
// faxes fetched or rejected are remembered per server in a file of the program folder, so each is filed once.
// A fax nobody answers stops ringing after a while, so that sends waiting behind it go out, and rings again later.
class ServerFaxEngine : public QueuedFaxEngine {
public:
    struct Settings {
        QString host;
        int port = 4559;
        QString user;
        QString password;
        QString modem; // empty: any modem of the server
        QString seenFile; // where the received faxes already taken are remembered
        int pollMs = 1000;
        // A fax nobody takes stops ringing after this, as a caller gives up, and is offered again later.
        int ringMs = 35000;
        int offerAgainMs = 5 * 60 * 1000;
    };

    explicit ServerFaxEngine(const Settings& settings);
    ~ServerFaxEngine() override;

    void probe(const FaxEventSink& sink) override;
    bool open(const FaxEventSink& sink, bool voiceAnswer) override;

    // The reason of the last failed connection, probe or open.
    QString lastError() const;

private:
    void run();
    std::chrono::steady_clock::time_point lookDue() override;
    void lookAtLine() override;
    void doSend(const QString& number, const QString& file) override;
    void doReceive(const QString& file) override;
    void rejectCall() override;
    bool login(FaxServerClient& client);
    void checkReceived();
    void hangUp();
    void loadSeen();
    void markSeen(const QString& file);
    QString seenKey(const QString& file) const;
    void setError(const QString& text);

    Settings m_settings;
    mutable std::mutex m_errorMutex;
    QString m_error;
    // Engine thread only.
    FaxServerClient* m_client = nullptr;
    std::chrono::steady_clock::time_point m_lastPoll;
    QString m_callFile;
    std::chrono::steady_clock::time_point m_callStart;
    QSet<QString> m_seen;
    // Faxes that rang unanswered and when they may ring again; kept while the engine lives, across opens.
    QHash<QString, std::chrono::steady_clock::time_point> m_missed;
};
