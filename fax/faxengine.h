#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

#include <functional>
#include <memory>

class FaxConfig;

// One event of a fax modem engine, as the device thread's dispatcher reads it.
struct FaxEngineEvent {
    enum Code {
        Log = 0,
        Idle = 1,
        Ring = 2,
        ReceiveStart = 3,
        SendStart = 4,
        ParamsList = 5,
        ParamsListRemote = 6,
        ParamsValue = 7,
        ParamsValueRemote = 8,
        ConnectSpeed = 10,
        Progress = 11,
        LogLine = 12,
        Result = 13,
        HangUp = 14,
        CallerId = 15,
        ModemFound = 17,
        // Of an engine whose faxes wait in a server's queue: a send was queued there as job (the instance then
        // hangs up, the line is free); a queued job moved on (percent; result 1 done, -1 failed or removed, 0
        // still on its way, with the server's state and reason in text); a received fax that can never be
        // fetched (file, with the reason in text); the engine is about to look at the office's jobs (the
        // device thread hands it those queued meanwhile); the server failed (text, retryMs till the next
        // look) or answers again (empty text).
        JobQueued = 20,
        JobState = 21,
        Unfetchable = 22,
        Polling = 23,
        Fault = 24,
    };
    int code = Log;
    QString text;
    int result = 0; // Result: 1 = success
    int percent = 0; // Progress, JobState
    QString job; // JobQueued, JobState: the server's job id
    QString file; // Ring, Unfetchable: the received fax's name on the server (empty for a modem's own call)
    int retryMs = 0; // Fault: when the server is looked at again
    // Transmission parameters (ITU-T T.32 codes).
    int vr = 0, br = 0, wd = 0, ln = 0, df = 0, ec = 0, st = 0;
    // Capabilities of a found modem.
    bool class2 = false, class20 = false, class21 = false, class8 = false;
    bool class2Fine = false, class2TwoD = false, class2G4 = false, class2Ecm = false;
    bool class2xFine = false, class2xTwoD = false, class2xG4 = false, class2xEcm = false;
    QString classList, productCode, identifier, manufacturer, model;
};

// Where an engine posts its events; called on the engine's own thread, so it must be thread-safe.
using FaxEventSink = std::function<void(const FaxEngineEvent&)>;

// The fax modem engine behind the device thread. Only the device thread calls it. Every operation returns at
// once; what happens is told through events: a probe ends with ModemFound (a modem answered) and HangUp; an open
// instance reports Idle, a send SendStart, progress, Result and HangUp, an incoming call Ring and CallerId, a
// receive ReceiveStart, Result and HangUp; every HangUp ends the instance.
class FaxEngine {
public:
    virtual ~FaxEngine() = default;

    virtual void probe(const FaxEventSink& sink) = 0;
    // False when no instance can be made.
    virtual bool open(const FaxEventSink& sink, bool voiceAnswer) = 0;
    virtual void signalIdle() = 0;
    virtual void sendFax(const QString& number, const QString& file) = 0;
    virtual void receiveFax(const QString& file) = 0;
    // Drops an incoming call or a fax in progress; the instance hangs up.
    virtual void abortFax() = 0;
    // Ends the open instance and waits for its thread.
    virtual void close() = 0;
    // An engine with a server queue: follow that job (queued by an earlier instance or start) until it ends,
    // and the received faxes the office has already filed or refused, which never ring. Others ignore both.
    virtual void followJob(const QString& job) { Q_UNUSED(job); }
    virtual void setTaken(const QStringList& files) { Q_UNUSED(files); }
    // Where the engine's faxes are kept for the office's records: "host:port" of a fax server, empty for a
    // modem of this workstation.
    virtual QString serverKey() const { return QString(); }

    // The engine the settings choose: the office fax server, or the simulated modem of the port's spool folder
    // when it exists, otherwise no device.
    // Waits for a server end at once when quit says so.
    static std::unique_ptr<FaxEngine> create(const FaxConfig& config, const std::atomic<bool>* quit = nullptr);
    // The spool folder of a port (empty for an unusable port).
    static QString spoolFolder(const QString& port);
    // Makes what the engine needs to serve the port (the simulated modem's spool folder), so that a port chosen
    // in the settings works without a hand-made folder. False with the reason when it cannot be made.
    static bool preparePort(const QString& port, QString* error);
};

// No fax device: a probe finds nothing at once and no instance opens.
class NoFaxEngine : public FaxEngine {
public:
    void probe(const FaxEventSink& sink) override;
    bool open(const FaxEventSink&, bool) override { return false; }
    void signalIdle() override { }
    void sendFax(const QString&, const QString&) override { }
    void receiveFax(const QString&) override { }
    void abortFax() override { }
    void close() override { }
};
