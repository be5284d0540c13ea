#pragma once

#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTcpSocket;

// A client of a fax server that speaks the fax client protocol (an FTP-like dialogue of command lines and
// numbered replies, data over a passive connection), as the office fax server on Linux answers it: logging in,
// listing modems, queueing a fax file for a number, following and removing a job, listing and fetching received
// faxes. Every call blocks until the server answered, its time ran out or the caller gave up; one client serves
// one thread. What a server sends is bounded: the time of each command, the lines of a reply, the size of a
// listing and of a fetched file; past a bound the call fails with the reason.
class FaxServerClient {
public:
    struct Job {
        QString state; // the server's job state: PENDING, SLEEPING, BLOCKED, READY, ACTIVE, DONE, FAILED, …
        QString status; // the server's reason of the last failure, empty while nothing failed
        int pagesSent = 0;
        int pagesTotal = 0;
        // The calls placed and the tries made with a carrier, each beside the server's limit for the job.
        int dials = 0;
        int maxDials = 0;
        int tries = 0;
        int maxTries = 0;
        QDateTime nextTry; // when a job waiting to try again is due; invalid when the server gives none
        bool found = false; // false when the server knows no such job
    };
    struct Received {
        QString file; // the name in the server's received folder
        int pages = 0;
        QString callerNumber;
        bool inProgress = false; // still being received
    };
    // How the document of a job is to be sent.
    struct Page {
        int linesPerInch = 196;
        int widthMm = 209;
        int lengthMm = 297;
    };

    // The most lines one reply may have, and the most bytes of a listing and of a fetched file.
    static constexpr int kMaxReplyLines = 500;
    static constexpr qint64 kMaxListingBytes = 8 * 1024 * 1024;
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    FaxServerClient();
    ~FaxServerClient();

    // Connects and logs in; false with the reason in error().
    bool connectTo(const QString& host, int port, const QString& user, const QString& password);
    // Whether the connection is up: a connection the server closed, or said it closes, is dropped here. Lines
    // waiting now answer no command of ours and are thrown away.
    bool isConnected();
    void disconnect();
    QString error() const { return m_error; }
    // The time one command may take, from sending it to the end of its reply or data, in milliseconds.
    void setTimeout(int ms) { m_timeout = ms; }
    // Asked while waiting for the server; when it says true the call gives up at once.
    void setCancel(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

    // The modems the server runs, each as "name: status".
    bool modems(QStringList* out);
    // Queues the fax file (fax-ready TIFF) for the number on the given modem ("" or "any" for any), to be sent
    // at the page's resolution and size (by default the program's own: fine resolution, A4); the server's job id,
    // or an empty text on failure.
    QString submit(const QString& number, const QString& file, const QString& modem, const Page& page);
    QString submit(const QString& number, const QString& file, const QString& modem);
    bool job(const QString& id, Job* out);
    // Removes a queued or running job from the server's queue.
    bool removeJob(const QString& id);
    bool received(QList<Received>* out);
    bool retrieve(const QString& file, const QString& localPath);
    // The last transfer was cut at its size bound: fetching that file again would fail the same way.
    bool exceededSize() const { return m_exceeded; }
    // Whether the server's file name is one retrieve() may fetch.
    static bool fetchableName(const QString& file);

    // Whether a text can go into a command line: a line break or control character would start a command of
    // its own on the server.
    static bool safeArgument(const QString& text);

private:
    struct Reply {
        int code = 0;
        QString text; // the last line without its code
        QStringList lines;
    };
    // What answers a command: a final reply of one of the codes whose text holds the form (when one is given),
    // or a refusal (a code of class 4 or 5). For a command that starts a transfer a preliminary reply (1yz)
    // answers too.
    struct Answer {
        Answer(const QList<int>& codes, const QString& form = QString(), bool startsTransfer = false)
            : codes(codes)
            , form(form)
            , startsTransfer(startsTransfer)
        {
        }
        QList<int> codes;
        QString form;
        bool startsTransfer;
    };
    // One exchange: sends the line and reads the reply that answers it, past any preliminary reply, or, for a
    // command that starts a transfer, up to its first reply. A reply that answers nothing the client asked (a
    // line left over, or sent by the server of its own) is thrown away; it never stands for the next command's
    // reply. Whatever fails once the line is sent drops the connection.
    bool command(const QString& line, const Answer& answer, Reply* reply);
    // Asks a job parameter. Its reply ("213 value") has no form that tells it from another line, so a NOOP goes
    // with it, whose reply marks the end of the query's: the query's reply is the one that comes right before.
    bool query(const QString& name, Reply* reply);
    // Sends the command lines at once, when the connection is up and every line is safe; false with the reason
    // when not, the connection dropped when the sending failed.
    bool send(const QStringList& lines, const QDeadlineTimer& deadline);
    // Reads replies until one answers; the others are thrown away.
    bool readAnswer(const Answer& answer, Reply* reply, const QDeadlineTimer& deadline);
    static bool answers(const Reply& reply, const Answer& answer);
    // One reply of one or several lines; a reply of the server closing the connection fails.
    bool readReply(Reply* reply, const QDeadlineTimer& deadline);
    bool readFinalReply(Reply* reply, const QDeadlineTimer& deadline);
    // Throws away the whole lines the server sent since the last reply that answered; false, the connection
    // dropped, when one of them says the server closes it.
    bool discardWaiting();
    // Waits for bytes to read (or, when writing, for bytes written) until the deadline; false with the reason
    // when the time ran out, the caller gave up or the connection closed.
    bool waitRead(QTcpSocket* socket, const QDeadlineTimer& deadline);
    bool waitWritten(QTcpSocket* socket, const QDeadlineTimer& deadline);
    bool cancelled() const { return m_cancelled && m_cancelled(); }
    // Opens the passive data connection for the next transfer.
    std::unique_ptr<QTcpSocket> openData();
    // Opens the data connection, sends the line and, when the server starts the transfer, lets move carry the
    // data, then reads the final reply into reply. A refusal leaves the connection in step; a failure between
    // the start and the final reply drops it.
    bool transfer(const QString& line, const Answer& start,
        const std::function<bool(QTcpSocket* data, const QDeadlineTimer& deadline)>& move, Reply* reply);
    // Reads a transfer's data connection to its end into sink, at most limit bytes.
    bool readData(QTcpSocket* data, qint64 limit, const QString& tooLarge,
        const std::function<bool(const QByteArray&)>& sink, const QDeadlineTimer& deadline);
    bool listing(const QString& formatCommand, const QString& folder, QStringList* lines);
    bool fail(const QString& text);
    // Fails and drops the connection.
    bool drop(const QString& text);

    std::unique_ptr<QTcpSocket> m_socket;
    QString m_host;
    QString m_error;
    int m_timeout = 20000;
    bool m_exceeded = false;
    std::function<bool()> m_cancelled;
};
