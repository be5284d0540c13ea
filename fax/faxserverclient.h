#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QTcpSocket;

// A client of a fax server that speaks the fax client protocol (an FTP-like dialogue of command lines and
// numbered replies, data over a passive connection), as the office fax server on Linux answers it: logging in,
// listing modems, queueing a fax file for a number, following and removing a job, listing and fetching received
// faxes. Every call blocks until the server answered or the time limit passed; one client serves one thread.
class FaxServerClient {
public:
    struct Job {
        QString state; // the server's job state: PENDING, SLEEPING, BLOCKED, READY, ACTIVE, DONE, FAILED, …
        QString status; // the server's reason of the last failure, empty while nothing failed
        int pagesSent = 0;
        int pagesTotal = 0;
        bool found = false; // false when the server knows no such job
    };
    struct Received {
        QString file; // the name in the server's received folder
        int pages = 0;
        QString callerNumber;
        QString callerName;
        QString sender; // the sending fax's own identification
        bool inProgress = false; // still being received
    };

    FaxServerClient();
    ~FaxServerClient();

    // Connects and logs in; false with the reason in error().
    bool connectTo(const QString& host, int port, const QString& user, const QString& password);
    bool isConnected() const;
    void disconnect();
    QString error() const { return m_error; }
    // The time limit of every answer, in milliseconds.
    void setTimeout(int ms) { m_timeout = ms; }

    // The modems the server runs, each as "name: status".
    bool modems(QStringList* out);
    // Queues the fax file (fax-ready TIFF) for the number on the given modem ("" or "any" for any);
    // the server's job id, or an empty text on failure.
    QString submit(const QString& number, const QString& file, const QString& modem);
    bool job(const QString& id, Job* out);
    // Removes a queued or running job from the server's queue.
    bool removeJob(const QString& id);
    bool received(QList<Received>* out);
    bool retrieve(const QString& file, const QString& localPath);

private:
    struct Reply {
        int code = 0;
        QString text; // the last line without its code
        QStringList lines;
    };
    bool command(const QString& line, Reply* reply);
    bool readReply(Reply* reply);
    // Opens the passive data connection for the next transfer.
    std::unique_ptr<QTcpSocket> openData();
    bool listing(const QString& formatCommand, const QString& folder, QStringList* lines);
    bool fail(const QString& text);
    static bool safeArgument(const QString& text);

    std::unique_ptr<QTcpSocket> m_socket;
    QString m_host;
    QString m_error;
    int m_timeout = 10000;
};
