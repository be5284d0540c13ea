#pragma once

#include "faxengine.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

class FaxConfig;

#include <atomic>
#include <deque>
#include <memory>
#include <optional>

// The one fax device thread of the program. When started it reads the modem settings, probes the configured
// port through the modem engine the settings choose, and, when a modem answers, opens it and serves: it waits
// for the engine's events and the requests of the windows, sends queued faxes when the modem is idle, answers a
// call the user accepted, files every finished fax in the message store (on a database connection of its own)
// and opens the modem again after each hang-up. Without a modem it still converts printouts and files drafts.
// Requests may come from any thread and return at once; what happens comes back through the signals.
class FaxThread : public QThread {
    Q_OBJECT
public:
    // The singleton; made on the first call and kept until the program ends.
    static FaxThread* instance();
    // Asks the running thread to stop (a fax in progress is aborted, the modem closed) and waits for it.
    static void shutdown();

    // Queues a fax file (fax-ready TIFF) for sending; refused ("设备无效,发送失败") without a modem. The progress
    // of the send is reported under the id of the message it was sent from (-1: none).
    void requestSend(const QString& number, const QString& file, int messageId = -1);
    // Answers the ringing call at the modem's next idle.
    void requestReceive();
    // Drops the ringing call.
    void rejectReceive();
    // Withdraws the requests not yet begun: the sends waiting for the modem and an answer asked for. A send of a
    // stored message is marked failed in it, a printout is kept as a draft; a fax in progress goes on.
    void clearRequests();
    // Closes the modem: a fax in progress is aborted and the waiting requests are withdrawn as above. Until the
    // next restart the device counts as not found: sends are refused and printouts kept as drafts.
    void disconnectModem();
    // Converts a PDF printout on the device thread, then sends it (mode 1) or files it as a draft (mode 2).
    // A failed conversion is reported and neither sent nor filed; a printout that cannot be sent (no modem, or
    // the send failed) is filed as a draft with the reason in its state.
    void sendFaxFile(const QString& number, const QString& pdfPath, int mode);
    // Runs the start sequence again with the current settings: the running thread closes its modem first;
    // a thread that is not running is started.
    void restart();
    // Starts the thread when it is not running.
    void ensureStarted();
    // Frees the modem settings record; a second call does nothing. The next start reads the settings again.
    void release();

    bool modemFound() const { return m_modemFound; }
    bool scanFinished() const { return m_scanFinished; }
    QString modemInfo() const;
    // What the fax server's last fault says while it lasts; empty while it answers.
    QString deviceFault() const;

    // What the dispatcher makes of the engine's texts and records.
    // The number of a caller-ID line ("NMBR = <number>"), cut to what the message store holds; false when the
    // line carries no number field.
    static bool callerIdNumber(const QString& text, QString* number);
    // The modem information text of a capability report and the texts notified while it is built.
    static QString capabilityText(const FaxEngineEvent& e, QStringList* notices = nullptr);
    // The transmission parameter line, in list or value form.
    static QString paramLine(const FaxEngineEvent& e, bool listForm);
    // Bits per second of a T.32 bit-rate code; 0 for a code outside 0 … 13.
    static int bitRate(int code);

signals:
    void notify(const QString& text, int code);
    void faxRing(const QString& caller);
    void findModem(bool found);
    void faxRecvDone();
    void faxSendDone();
    void faxReady();
    void faxSending(int percent);
    // The progress of the send of that message; -1 for a printout that has no message yet.
    void faxSendProgress(int messageId, int percent);
    // The send of that message failed, with the engine's reason.
    void faxSendFailed(int messageId, const QString& reason);
    // A send's end, recorded by this workstation in its message (and told by no other): done, or failed or
    // removed with the reason; text says it to the user.
    void faxSendEnded(int messageId, bool done, const QString& text);
    // The incoming call ended without being received: the caller hung up or the user refused it.
    void faxCallEnded();
    void faxRecving(int percent);
    void sFaxMessageChanged();
    void sError(const QString& reason);
    // The fax server failed (with what it said) or answers again (empty text).
    void faultChanged(const QString& text);

protected:
    void run() override;

private:
    explicit FaxThread(QObject* parent = nullptr);
    ~FaxThread() override;
    // Reads the modem settings into the settings record (made again when it was released) for a start.
    FaxConfig reloadSettings();

    struct Input {
        enum Kind { Event, Send, Receive, Reject, Clear, Disconnect, Convert, Restart, Stop } kind;
        FaxEngineEvent event;
        QString number;
        QString file;
        int mode = 0;
        int messageId = -1;
    };
    struct SendJob {
        QString number;
        QString file;
        // A printout: its fax file is the thread's own, and a failed send keeps it as a draft.
        bool removeAfter = false;
        int messageId = -1;
    };

    void post(Input input);
    // The next input; none when the deadline passed first.
    std::optional<Input> take(const QDeadlineTimer& deadline);
    // Returns the event code; runs on the device thread.
    int dispatchEngineEvent(const FaxEngineEvent& e);
    void handleEvent(const FaxEngineEvent& e);
    // Probes the configured port: dispatches the probe's events until it ends; the requests that came
    // meanwhile are handed back, to be served once the result is known.
    std::deque<Input> scanModem();
    // A fax server not found at the start is probed again at the time its fault gave, and served once found.
    void probeAgain();
    // A device found: the server's jobs followed, the modem opened.
    void serveFound();
    // Serves the engine's events and the windows' requests until a stop or restart is asked for.
    void eventLoop();
    // At the modem's idle: the next queued send, or the answer of the ringing call.
    void startSend();
    void startReceive();
    // A modem found: its information and what it can do.
    void reportCapabilities(const FaxEngineEvent& e);
    // The transmission parameters of the call, written to the standard output.
    void logCallParams(const FaxEngineEvent& e);
    void handleRequest(const Input& input);
    void openModem();
    void closeModem();
    void convertAndHandOver(const Input& input);
    void storeSent(const SendJob& job);
    // Withdraws the waiting sends and a pending answer, telling each send's end with the reason.
    void withdrawRequests(const QString& reason);
    // Files the fax of a printout that could not be sent as a draft with the reason.
    void keepAsDraft(const QString& number, const QString& file, const QString& reason);
    // Tells that queued faxes wait for the ringing call to end.
    void noteWaitingForCall();
    void storeReceived();
    // A fax server's jobs: one queued, news of one, the end of one.
    void jobQueued(const FaxEngineEvent& e);
    void jobState(const FaxEngineEvent& e);
    void endJob(const SendJob& job, const QString& id, bool done, const QString& reason);
    // Follows the jobs the office queued on the fax server, by any workstation.
    void followOfficeJobs();
    // A send's progress or news written into its message.
    void noteProgress(int messageId, const QString& state);
    // Tells a send's end once it is recorded.
    void tellEnd(const SendJob& job, bool done, const QString& reason);
    // The state a message shows for a send under way: a caption and a percentage.
    static QString progressState(const QString& caption, int percent);
    // Whether the fax of that ring was filed or refused by the office already.
    bool alreadyTaken(const QString& file);
    void keepRefusal(const QString& file);
    QString newWorkFile() const;
    QString connectionName() const;
    bool openConnection();

    mutable QMutex m_lock;
    QWaitCondition m_inputArrived;
    std::deque<Input> m_inputs;
    QString m_modemInfo;
    QString m_deviceFault;
    // The modem settings record, under m_lock.
    std::unique_ptr<FaxConfig> m_config;
    std::atomic<bool> m_modemFound { false };
    std::atomic<bool> m_scanFinished { false };
    // Set by shutdown(): waits for a fax server give up at once.
    std::atomic<bool> m_quit { false };

    // Device thread only.
    std::unique_ptr<FaxEngine> m_engine;
    bool m_modemOpen = false;
    bool m_voiceAnswer = false;
    std::deque<SendJob> m_sendQueue;
    std::optional<SendJob> m_sending;
    bool m_receivePending = false;
    bool m_receiving = false;
    bool m_ringing = false;
    bool m_lastResultOk = false;
    QString m_lastError;
    bool m_rejected = false;
    QString m_caller;
    QString m_receiveFile;
    // The fax server of the engine ("host:port"; empty for a modem), the received fax of the ringing call, and
    // whether the send in progress went to the server's queue.
    QString m_server;
    QString m_callFile;
    bool m_queued = false;
    // The ringing call is one the office took already: it ends unseen.
    bool m_skipCall = false;
    // The fax server's last fault as told (empty while it answers), and when a server not found is probed again.
    QString m_fault;
    QDeadlineTimer m_probeAgain { QDeadlineTimer::Forever };
    // Jobs queued on the server that could not be kept in the database: followed from memory.
    QHash<QString, SendJob> m_unrecorded;
    bool m_restart = false;
    bool m_stop = false;
    // The modem was closed by disconnectModem(): nothing opens it again before a restart.
    bool m_disconnected = false;
};
