#pragma once

#include "queuedfaxengine.h"

#include <chrono>

// A simulated fax modem over a spool folder, so that sending and receiving run end to end without a modem:
// - sending writes the fax into "sent" (with the dialled number in a ".txt" of the same name), reporting
//   progress and the result; a file that is no fax TIFF fails with "Error reading TIFF file";
// - a ".tif" or ".tiff" file put into "inbox" rings, with the caller-ID line of a ".cid" file of the same name
//   when there is one; answering receives it (the inbox file goes), rejecting moves it to "rejected"; a call
//   nobody answers rings a few times and then the caller hangs up, as a real line does, and the file moves to
//   "missed";
// - while a file "hold" exists a transmission waits before its next step; a file "nodialtone" makes every send
//   fail with "NO DIALTONE".
class SpoolFaxEngine : public QueuedFaxEngine {
public:
    explicit SpoolFaxEngine(const QString& folder);
    ~SpoolFaxEngine() override;

    void probe(const FaxEventSink& sink) override;
    bool open(const FaxEventSink& sink, bool voiceAnswer) override;

    // How the line rings for a call nobody answers: a ring every interval, and the caller gives up after that
    // many (by default every 5 s, hanging up after 7 rings, within the 35 s a calling fax machine waits).
    static void setRingCadence(std::chrono::milliseconds interval, int rings);

private:
    // Transfer parameters go with the events that report them, as a modem's would.
    void post(int code, const QString& text = QString(), int result = 0, int percent = 0) override;
    std::chrono::steady_clock::time_point lookDue() override;
    void lookAtLine() override;
    void doSend(const QString& number, const QString& file) override;
    void doReceive(const QString& file) override;
    void rejectCall() override;
    // False when the transmission was aborted or the engine closes while it waited.
    bool step();
    bool checkInbox();
    // The ringing call rings once more when its time has come, or its caller gives up.
    void ringAgain();
    // Moves the ringing call's file into that subfolder; the call is over.
    void moveCall(const QString& folder);
    void hangUp();

    QString m_folder;
    QString m_callFile; // the inbox file of the ringing call; engine thread only
    std::chrono::steady_clock::time_point m_lastRing; // engine thread only
    int m_rings = 0; // engine thread only
};
