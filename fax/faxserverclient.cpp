/*
 * Talks to a fax server over an FTP-like line protocol: a control connection in m_socket carries
 * commands and replies, and a short-lived data connection carries listings and files. connectTo
 * logs in and must succeed before the other requests. Those go through command, query or transfer,
 * which send lines and read until a reply fits. A true result from these means that an answer
 * came, not that the server agreed, so callers check the code. Waits are cut into slices to notice
 * cancellation, and m_error holds the latest reason for failure.
 */
#include "faxserverclient.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

#include <algorithm>

namespace {
QString trClient(const char* text)
{
    return QCoreApplication::translate("FaxServerClient", text);
}

// How long one wait lasts before the caller's wish to give up is asked again.
constexpr int kWaitSliceMs = 100;

// The form of a reply that names the text as a word of its own: job 7's reply is not job 17's.
QString wordOf(const QString& text)
{
    // The lookarounds refuse a neighbouring letter or digit: for 7, "job 7:" matches while "17"
    // and "7a" do not. Escaping keeps the text from acting as a pattern.
    return QStringLiteral("(?<![0-9A-Za-z])%1(?![0-9A-Za-z])").arg(QRegularExpression::escape(text));
}
}

FaxServerClient::FaxServerClient() = default;

FaxServerClient::~FaxServerClient()
{
    disconnect();
}

// Returns false so that a caller can record the reason and leave in one statement. The connection
// is kept; drop is the variant for when the reply stream can no longer be relied on.
bool FaxServerClient::fail(const QString& text)
{
    m_error = text;
    return false;
}

// Commands end with CR LF, so a line break inside an argument would end its command early and
// start another. Tabs and the other ASCII control characters are refused as well.
bool FaxServerClient::safeArgument(const QString& text)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    return !text.contains(unsafe);
}

// The first character is a letter, digit or underscore, so names such as ".." fail, and a slash is
// not accepted anywhere. This keeps the RETR path built from the name inside recvq.
bool FaxServerClient::fetchableName(const QString& file)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,127}$"));
    return plainName.match(file).hasMatch();
}

bool FaxServerClient::isConnected()
{
    if (!m_socket)
        return false;
    // Between two commands the server has nothing to say. A line waiting now answers no command of ours: it is
    // thrown away, unless it says the server closes the connection (as a server closing an idle one does).
    if (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0)
        m_socket->waitForReadyRead(0);
    // discardWaiting destroys the socket when it finds a 421, so its false has to end this call
    // before m_socket is used again.
    if (!discardWaiting())
        return false;
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        disconnect();
        return false;
    }
    return true;
}

// Reads complete lines without waiting for more. It needs a socket, and after a false result
// m_socket is null.
bool FaxServerClient::discardWaiting()
{
    static const QRegularExpression closing(QStringLiteral("^421( |$)"));
    while (m_socket->canReadLine()) {
        const QString line = QString::fromUtf8(m_socket->readLine(64 * 1024)).trimmed();
        if (closing.match(line).hasMatch()) {
            disconnect();
            return false;
        }
    }
    return true;
}

// Some callers pass m_error itself as the text, which works because disconnect does not write to
// m_error.
bool FaxServerClient::drop(const QString& text)
{
    disconnect();
    return fail(text);
}

// Can be called at any time, also twice: without a socket it does nothing. The null m_socket it
// leaves is what isConnected takes as not connected.
void FaxServerClient::disconnect()
{
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        // A goodbye, not waited for long: the server may be the reason the client leaves.
        m_socket->write("QUIT\r\n");
        // A cancelled caller does not wait at all; otherwise the goodbye gets up to 200 ms. Its
        // reply is not read.
        m_socket->waitForBytesWritten(cancelled() ? 0 : 200);
        m_socket->abort();
    }
    m_socket.reset();
}

// Waits for new data, not for data already buffered, so callers look into the buffer first.
// Cancellation is asked before the deadline, and after each slice both are asked again.
bool FaxServerClient::waitRead(QTcpSocket* socket, const QDeadlineTimer& deadline)
{
    for (;;) {
        if (cancelled())
            return fail(trClient("已停止与传真服务器的通信"));
        if (deadline.hasExpired())
            return fail(trClient("传真服务器没有在 %1 秒内应答").arg(m_timeout / 1000.0));
        // With 40 ms left, the slice is min(100, 40) = 40 ms; with nothing left, it is raised to 1
        // ms so that the wait does not get a zero or negative time.
        const int slice = int(std::min<qint64>(kWaitSliceMs, std::max<qint64>(1, deadline.remainingTime())));
        if (socket->waitForReadyRead(slice))
            return true;
        if (socket->state() != QAbstractSocket::ConnectedState)
            return fail(trClient("传真服务器断开了连接"));
    }
}

bool FaxServerClient::waitWritten(QTcpSocket* socket, const QDeadlineTimer& deadline)
{
    while (socket->bytesToWrite() > 0) {
        if (cancelled())
            return fail(trClient("已停止与传真服务器的通信"));
        if (deadline.hasExpired())
            return fail(trClient("传真服务器没有在 %1 秒内接收数据").arg(m_timeout / 1000.0));
        const int slice = int(std::min<qint64>(kWaitSliceMs, std::max<qint64>(1, deadline.remainingTime())));
        // A false wait alone may just mean that the slice ran out, and the loop goes on; it is a
        // failure when the connection is gone too.
        if (!socket->waitForBytesWritten(slice) && socket->state() != QAbstractSocket::ConnectedState)
            return fail(trClient("传真服务器断开了连接"));
    }
    return true;
}

// Ends any earlier session first, so a rejected argument leaves the client disconnected. The
// arguments are checked before a socket is opened, because user and password become parts of
// command lines.
bool FaxServerClient::connectTo(const QString& host, int port, const QString& user, const QString& password)
{
    disconnect();
    m_error.clear();
    if (host.isEmpty() || !safeArgument(host))
        return fail(trClient("传真服务器的地址无效"));
    if (user.isEmpty() || !safeArgument(user))
        return fail(trClient("传真服务器的用户名无效"));
    if (!safeArgument(password))
        return fail(trClient("传真服务器的密码含有换行或控制字符"));
    m_host = host;
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(host, quint16(port));
    // Covers the connecting and the greeting together; the login commands after it each start a
    // deadline of their own.
    const QDeadlineTimer deadline(m_timeout);
    while (m_socket->state() != QAbstractSocket::ConnectedState) {
        const int slice = int(std::min<qint64>(kWaitSliceMs, std::max<qint64>(1, deadline.remainingTime())));
        if (m_socket->waitForConnected(slice))
            break;
        if (cancelled() || deadline.hasExpired() || m_socket->state() == QAbstractSocket::UnconnectedState) {
            // The reason is built before the socket is reset, since errorString belongs to the
            // socket.
            const QString reason = cancelled()                           ? trClient("已停止")
                : m_socket->state() == QAbstractSocket::UnconnectedState ? m_socket->errorString()
                                                                         : trClient("超时");
            m_socket.reset();
            return fail(trClient("无法连接传真服务器 %1:%2 (%3)").arg(host, QString::number(port), reason));
        }
    }
    Reply reply;
    // A preliminary greeting such as 120 is read past, so a server may first announce a delay, as
    // long as 220 follows within the deadline.
    if (!readAnswer({ { 220 } }, &reply, deadline))
        return false;
    if (reply.code != 220)
        return drop(trClient("传真服务器不接受连接: %1").arg(reply.text));
    if (!command(QStringLiteral("USER ") + user, { { 331, 230 } }, &reply))
        return false;
    // A 230 to USER means that the server wants no password, and PASS is skipped. After PASS, 230
    // alone counts as logged in; another code closes the connection with the server's text as the
    // reason.
    if (reply.code == 331 && !command(QStringLiteral("PASS ") + password, { { 230, 202 } }, &reply))
        return false;
    if (reply.code != 230)
        return drop(trClient("传真服务器拒绝登录: %1").arg(reply.text));
    // Binary mode: in text mode line ends could be converted, which would damage the TIFF data.
    if (!command(QStringLiteral("TYPE I"), { { 200 } }, &reply))
        return false;
    if (reply.code != 200)
        return drop(trClient("传真服务器拒绝传输方式: %1").arg(reply.text));
    return true;
}

// Collects one reply, which may span lines: from "200-a", "b", "200 ok" it returns code 200, text
// "ok" and all three lines. Failures in here drop the connection, because after half a reply
// nobody knows where the next one starts.
bool FaxServerClient::readReply(Reply* reply, const QDeadlineTimer& deadline)
{
    *reply = Reply();
    static const QRegularExpression firstLine(QStringLiteral("^(\\d{3})([ -]|$)"));
    QString code;
    int thrown = 0;
    for (;;) {
        while (!m_socket->canReadLine()) {
            // A line without its end grows no further than a reply could be long.
            if (m_socket->bytesAvailable() > 64 * 1024)
                return drop(trClient("传真服务器的应答行过长"));
            if (!waitRead(m_socket.get(), deadline))
                return drop(m_error);
        }
        // Trimming turns a last line of just the code and a space into three characters, which is
        // why the test for the end also accepts a length of 3.
        const QString line = QString::fromUtf8(m_socket->readLine(64 * 1024)).trimmed();
        reply->lines << line;
        if (reply->lines.size() > kMaxReplyLines)
            return drop(trClient("传真服务器的应答超过 %1 行").arg(kMaxReplyLines));
        if (code.isEmpty()) {
            // Every reply starts with its code: a line before one answers nothing and is thrown away.
            const auto m = firstLine.match(line);
            if (!m.hasMatch()) {
                // Removed again so that the lines searched for a reply's form hold nothing from
                // before the reply; thrown keeps its own count, so such lines cannot go on without
                // end.
                reply->lines.removeLast();
                if (++thrown > kMaxReplyLines)
                    return drop(trClient("传真服务器的应答超过 %1 行").arg(kMaxReplyLines));
                continue;
            }
            code = m.captured(1);
        }
        // A reply of several lines starts "nnn-" and ends with the line "nnn "; the lines between are free text.
        if (line.startsWith(code) && (line.size() == 3 || line.at(3) == QLatin1Char(' '))) {
            reply->code = code.toInt();
            reply->text = line.mid(4);
            // The server closes the connection after this reply, whatever command it answers.
            if (reply->code == 421)
                return drop(trClient("传真服务器关闭了连接: %1").arg(reply->text));
            return true;
        }
    }
}

// For 150 followed by 226 it returns the 226. All the replies share the caller's deadline, so
// preliminary ones do not extend the wait.
bool FaxServerClient::readFinalReply(Reply* reply, const QDeadlineTimer& deadline)
{
    // A preliminary reply (1yz) says the final one is still to come.
    int preliminary = 0;
    do {
        if (!readReply(reply, deadline))
            return false;
        if (++preliminary > kMaxReplyLines)
            return drop(trClient("传真服务器的应答超过 %1 行").arg(kMaxReplyLines));
    } while (reply->code / 100 == 1);
    return true;
}

// Decides whether a reply belongs to the command just sent. Errors (4yz, 5yz) are accepted
// whatever they say, since a refusal need not repeat the command's details. Otherwise the code
// must be listed and the form, if given, be found in the lines: for JSUBM of job 7, a 200 naming
// job 17 is not the answer.
bool FaxServerClient::answers(const Reply& reply, const Answer& answer)
{
    const int kind = reply.code / 100;
    // Transfers pass an empty code list, so a leftover 2yz is not mistaken for the start of the
    // data.
    if (kind == 4 || kind == 5 || (answer.startsTransfer && kind == 1))
        return true;
    if (!answer.codes.contains(reply.code))
        return false;
    return answer.form.isEmpty()
        || reply.lines.join(QLatin1Char('\n'))
               .contains(QRegularExpression(answer.form, QRegularExpression::CaseInsensitiveOption));
}

// Replies that do not fit, such as a late one to an earlier command, are thrown away until the
// right one comes, the limit is passed or the deadline ends the wait.
bool FaxServerClient::readAnswer(const Answer& answer, Reply* reply, const QDeadlineTimer& deadline)
{
    for (int thrown = 0;; ++thrown) {
        if (thrown > kMaxReplyLines)
            return drop(trClient("传真服务器的应答超过 %1 行").arg(kMaxReplyLines));
        // A transfer's preliminary reply says its data may flow; the final reply follows the data.
        if (!(answer.startsTransfer ? readReply(reply, deadline) : readFinalReply(reply, deadline)))
            return false;
        if (answers(*reply, answer))
            return true;
    }
}

// Checks all lines before writing, so one bad line sends nothing and leaves the connection as it
// was.
bool FaxServerClient::send(const QStringList& lines, const QDeadlineTimer& deadline)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        if (!safeArgument(line))
            return fail(trClient("无效的传真服务器命令"));
        bytes += line.toUtf8() + "\r\n";
    }
    // isConnected also throws away waiting lines. That has to happen before the write, or it could
    // swallow the reply to the new command.
    if (!isConnected())
        return fail(trClient("未连接传真服务器"));
    m_socket->write(bytes);
    // Part of a command may already be with the server, so the connection cannot be used further.
    if (!waitWritten(m_socket.get(), deadline))
        return drop(m_error);
    return true;
}

// True means that a fitting reply arrived, which may be a refusal; the caller has to look at
// reply->code. Sending and answering share one deadline.
bool FaxServerClient::command(const QString& line, const Answer& answer, Reply* reply)
{
    *reply = Reply();
    const QDeadlineTimer deadline(m_timeout);
    return send({ line }, deadline) && readAnswer(answer, reply, deadline);
}

// Asks for a job parameter whose reply carries nothing but the value, and so cannot be recognised
// by its text. The NOOP sent along marks the end: for "213 DONE" followed by "200 NOOP ...", the
// result is the 213 with text "DONE".
bool FaxServerClient::query(const QString& name, Reply* reply)
{
    *reply = Reply();
    const QDeadlineTimer deadline(m_timeout);
    if (!send({ QStringLiteral("JPARM ") + name, QStringLiteral("NOOP") }, deadline))
        return false;
    static const QRegularExpression noop(QStringLiteral("\\bNOOP\\b"), QRegularExpression::CaseInsensitiveOption);
    for (int replies = 0;; ++replies) {
        if (replies > kMaxReplyLines)
            return drop(trClient("传真服务器的应答超过 %1 行").arg(kMaxReplyLines));
        Reply next;
        if (!readFinalReply(&next, deadline))
            return false;
        const int kind = next.code / 100;
        // A 5yz naming NOOP serves as the mark too, so a server that refuses the command still
        // ends the exchange.
        if ((next.code == 200 || kind == 5) && next.text.contains(noop)) {
            // The server answers in order: without a reply before the NOOP's the stream is not where the client
            // is.
            if (reply->code == 0)
                return drop(trClient("传真服务器的应答无效: %1").arg(next.text.left(80)));
            return true;
        }
        // A later fitting reply replaces an earlier one, so a leftover from a previous command
        // gives way to the parameter's own reply, which comes after it.
        if (next.code == 213 || kind == 4 || kind == 5)
            *reply = next;
    }
}

// Returns a connected data socket, or null with the reason in m_error. A refused PASV keeps the
// control connection, while a data connection that cannot be opened drops it.
std::unique_ptr<QTcpSocket> FaxServerClient::openData()
{
    Reply reply;
    if (!command(QStringLiteral("PASV"), { { 227 }, QStringLiteral("\\d+,\\d+,\\d+,\\d+,\\d+,\\d+") }, &reply))
        return nullptr;
    static const QRegularExpression address(QStringLiteral("(\\d+),(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)"));
    const auto m = address.match(reply.text);
    if (reply.code != 227 || !m.hasMatch()) {
        fail(trClient("传真服务器拒绝数据连接: %1").arg(reply.text));
        return nullptr;
    }
    // The data connection goes to the server we logged in to, whatever address the reply names.
    const int port = m.captured(5).toInt() * 256 + m.captured(6).toInt();
    auto data = std::make_unique<QTcpSocket>();
    data->connectToHost(m_host, quint16(port));
    const QDeadlineTimer deadline(m_timeout);
    while (data->state() != QAbstractSocket::ConnectedState) {
        if (data->waitForConnected(kWaitSliceMs))
            break;
        if (cancelled() || deadline.hasExpired() || data->state() == QAbstractSocket::UnconnectedState) {
            drop(trClient("无法打开传真服务器的数据连接 (%1)")
                     .arg(cancelled() ? trClient("已停止") : data->errorString()));
            return nullptr;
        }
    }
    return data;
}

// Opens the data connection, sends the command, lets move carry the data and reads the final
// reply. A true result can still be a refusal, either at once or after the data, so callers test
// for 226. A move that returns false must have set m_error, which becomes the reason for the drop.
bool FaxServerClient::transfer(const QString& line, const Answer& start,
    const std::function<bool(QTcpSocket* data, const QDeadlineTimer& deadline)>& move, Reply* reply)
{
    auto data = openData();
    if (!data)
        return false;
    if (!command(line, start, reply))
        return false;
    // Refused at once: the reply was the whole answer.
    if (reply->code / 100 != 1)
        return true;
    // One deadline covers the whole movement of the data and the final reply after it.
    const QDeadlineTimer deadline(m_timeout);
    if (!move(data.get(), deadline)) {
        // The server's final reply to the transfer is still to come; no later command may take it for its own.
        data->abort();
        return drop(m_error);
    }
    data->abort();
    return readAnswer({ { 226 } }, reply, deadline);
}

// Passes data to sink until the server closes the connection, which is how the end of the data is
// told. The limit is tested before the sink is called, so the sink gets no more than limit bytes;
// exactly limit is still allowed. m_exceeded lets a caller tell this refusal from other failures.
bool FaxServerClient::readData(QTcpSocket* data, qint64 limit, const QString& tooLarge,
    const std::function<bool(const QByteArray&)>& sink, const QDeadlineTimer& deadline)
{
    qint64 total = 0;
    m_exceeded = false;
    for (;;) {
        const QByteArray chunk = data->read(64 * 1024);
        total += chunk.size();
        if (total > limit) {
            m_exceeded = true;
            return fail(tooLarge);
        }
        if (!chunk.isEmpty() && !sink(chunk))
            return false;
        // Waiting starts once the buffer is empty, since waitRead would not report bytes that are
        // already there.
        if (data->bytesAvailable() > 0)
            continue;
        if (data->state() != QAbstractSocket::ConnectedState)
            return true;
        // waitRead reports a closed connection as an error, though here it is the normal end. The
        // error is then cleared and the loop runs again to read any last bytes; a cancelled or
        // expired wait stays a failure.
        if (!waitRead(data, deadline)) {
            // The server closed the data connection: what it sent last is read above.
            if (data->state() != QAbstractSocket::ConnectedState && !cancelled() && !deadline.hasExpired()) {
                m_error.clear();
                continue;
            }
            return false;
        }
    }
}

// Sets the line format, then lists the folder in it. The caller's list is replaced after the final
// 226, so a failure leaves it unchanged.
bool FaxServerClient::listing(const QString& formatCommand, const QString& folder, QStringList* lines)
{
    Reply reply;
    if (!command(formatCommand, { { 200 } }, &reply))
        return false;
    if (reply.code != 200)
        return fail(trClient("传真服务器拒绝列表格式: %1").arg(reply.text));
    QByteArray bytes;
    const auto receive = [&](QTcpSocket* data, const QDeadlineTimer& deadline) {
        return readData(
            data, kMaxListingBytes,
            trClient("传真服务器的 %1 列表超过 %2 MB").arg(folder, QString::number(kMaxListingBytes / (1024 * 1024))),
            [&](const QByteArray& chunk) {
                // Gathered whole before splitting, because a chunk may end in the middle of a line
                // or of a UTF-8 character.
                bytes += chunk;
                return true;
            },
            deadline);
    };
    if (!transfer(QStringLiteral("LIST ") + folder, { {}, {}, true }, receive, &reply))
        return false;
    if (reply.code != 226)
        return fail(trClient("传真服务器拒绝列出 %1: %2").arg(folder, reply.text));
    lines->clear();
    for (const QByteArray& line : bytes.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.isEmpty())
            *lines << text;
    }
    return true;
}

bool FaxServerClient::modems(QStringList* out)
{
    QStringList lines;
    if (!listing(QStringLiteral("MDMFMT %m|%s"), QStringLiteral("status"), &lines))
        return false;
    out->clear();
    // The scheduler's own line has no separator.
    for (const QString& line : lines) {
        const int bar = line.indexOf(QLatin1Char('|'));
        // "ttyS0|Running" becomes "ttyS0: Running". A line with nothing before the bar is skipped
        // as well.
        if (bar > 0)
            *out << line.left(bar) + QStringLiteral(": ") + line.mid(bar + 1);
    }
    return true;
}

// Uploads the file, creates a job, sets its parameters and submits it, in that order, because the
// job refers to the uploaded document by the name the server gave it. Returns the job id, or an
// empty string with the reason in m_error. Number, modem and file are checked first, so bad input
// sends nothing.
QString FaxServerClient::submit(const QString& number, const QString& file, const QString& modem, const Page& page)
{
    // A quote is not among the accepted characters, since the number is later sent between quotes
    // as DIALSTRING.
    static const QRegularExpression dialable(QStringLiteral("^[0-9+*#,() -]{1,40}$"));
    if (!dialable.match(number).hasMatch()) {
        fail(trClient("传真号码无效: %1").arg(number));
        return QString();
    }
    static const QRegularExpression modemName(QStringLiteral("^[A-Za-z0-9_.-]{1,32}$"));
    if (!modem.isEmpty() && !modemName.match(modem).hasMatch()) {
        fail(trClient("传真服务器的调制解调器名称无效: %1").arg(modem));
        return QString();
    }
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        fail(trClient("无法读取传真文件: %1").arg(file));
        return QString();
    }
    const auto send = [&](QTcpSocket* data, const QDeadlineTimer& deadline) {
        while (!source.atEnd()) {
            data->write(source.read(64 * 1024));
            // Waiting after each block of 64 KB keeps the file from piling up in the socket's
            // buffer.
            if (!waitWritten(data, deadline))
                return fail(trClient("传真文件上传失败 (%1)").arg(m_error));
        }
        // The end of the file is the end of the data connection.
        data->disconnectFromHost();
        // Waits for the close to complete: transfer aborts the socket next, which would discard
        // data still unsent.
        while (data->state() != QAbstractSocket::UnconnectedState) {
            if (cancelled())
                return fail(trClient("已停止与传真服务器的通信"));
            if (deadline.hasExpired())
                return fail(trClient("传真服务器没有在 %1 秒内接收数据").arg(m_timeout / 1000.0));
            data->waitForDisconnected(kWaitSliceMs);
        }
        return true;
    };
    Reply reply;
    if (!transfer(QStringLiteral("STOT"), { {}, {}, true }, send, &reply))
        return QString();
    // STOT lets the server choose the name and tell it in the final reply: "(FILE: /tmp/doc5)"
    // gives "/tmp/doc5", as the match stops at a space or closing bracket.
    static const QRegularExpression stored(QStringLiteral("FILE: ([^ )]+)"));
    const auto name = stored.match(reply.lines.join(QLatin1Char('\n')));
    if (reply.code != 226 || !name.hasMatch()) {
        fail(trClient("传真文件上传失败: %1").arg(reply.text));
        return QString();
    }
    if (!command(QStringLiteral("JNEW"), { { 200 }, QStringLiteral("jobid:") }, &reply))
        return QString();
    static const QRegularExpression created(QStringLiteral("jobid: *(\\d+)"));
    const auto id = created.match(reply.lines.join(QLatin1Char('\n')));
    if (reply.code != 200 || !id.hasMatch()) {
        fail(trClient("传真服务器不能新建任务: %1").arg(reply.text));
        return QString();
    }
    // Without the page's own resolution and size the server makes the job at its defaults (normal resolution),
    // and prepares a fine page at half its lines.
    const QList<std::pair<QString, QString>> parameters { { QStringLiteral("DIALSTRING"),
                                                              QStringLiteral("\"%1\"").arg(number) },
        { QStringLiteral("SENDTIME"), QStringLiteral("NOW") }, { QStringLiteral("LASTTIME"), QStringLiteral("000300") },
        { QStringLiteral("MODEM"), modem.isEmpty() ? QStringLiteral("any") : modem },
        { QStringLiteral("VRES"), QString::number(page.linesPerInch) },
        { QStringLiteral("PAGEWIDTH"), QString::number(page.widthMm) },
        { QStringLiteral("PAGELENGTH"), QString::number(page.lengthMm) },
        { QStringLiteral("DOCUMENT"), name.captured(1) } };
    // The first refused parameter ends the attempt before JSUBM, so a job with incomplete settings
    // is not submitted.
    for (const auto& [parameter, value] : parameters) {
        // The server's reply names the parameter it set.
        if (!command(QStringLiteral("JPARM %1 %2").arg(parameter, value),
                { { 213, 200 }, QStringLiteral("\\b%1\\b").arg(parameter) }, &reply))
            return QString();
        if (reply.code / 100 != 2) {
            fail(trClient("传真服务器拒绝任务参数: %1").arg(reply.text));
            return QString();
        }
    }
    // JSUBM itself names no job; the id in the reply confirms that the job created above is the
    // one submitted.
    if (!command(QStringLiteral("JSUBM"), { { 200 }, wordOf(id.captured(1)) }, &reply))
        return QString();
    if (reply.code / 100 != 2) {
        fail(trClient("传真服务器拒绝发送任务: %1").arg(reply.text));
        return QString();
    }
    return id.captured(1);
}

QString FaxServerClient::submit(const QString& number, const QString& file, const QString& modem)
{
    return submit(number, file, modem, Page());
}

// False means that the exchange failed. A job the server does not know is no failure: the result
// is true, with out->found as a fresh Job has it.
bool FaxServerClient::job(const QString& id, Job* out)
{
    *out = Job();
    Reply reply;
    if (!command(QStringLiteral("JOB ") + id, { { 200 }, QStringLiteral("current job.*") + wordOf(id) }, &reply))
        return false;
    if (reply.code / 100 != 2)
        return true;
    // A refused parameter leaves its value empty and the reading goes on; the numbers below then
    // become 0.
    auto parameter = [&](const char* name, QString* value) {
        if (!query(QLatin1String(name), &reply))
            return false;
        if (reply.code == 213)
            *value = reply.text.trimmed();
        return true;
    };
    QString sent, total, dials, maxDials, tries, maxTries, sendTime;
    if (!parameter("STATE", &out->state) || !parameter("STATUS", &out->status) || !parameter("NPAGES", &sent)
        || !parameter("TOTPAGES", &total) || !parameter("TOTDIALS", &dials) || !parameter("MAXDIALS", &maxDials)
        || !parameter("TOTTRIES", &tries) || !parameter("MAXTRIES", &maxTries) || !parameter("SENDTIME", &sendTime))
        return false;
    out->found = !out->state.isEmpty() && out->state != QLatin1String("UNDEFINED");
    out->pagesSent = sent.toInt();
    out->pagesTotal = total.toInt();
    out->dials = dials.toInt();
    out->maxDials = maxDials.toInt();
    out->tries = tries.toInt();
    out->maxTries = maxTries.toInt();
    // The server tells its times in UTC, to the minute or the second; "NOW" for a job not held back.
    for (const char* format : { "yyyyMMddHHmmss", "yyyyMMddHHmm" }) {
        QDateTime due = QDateTime::fromString(sendTime, QLatin1String(format));
        if (due.isValid()) {
            // fromString yields a local time. setTimeSpec relabels the same clock reading as UTC,
            // and toLocalTime then shifts it; without the relabelling the time would be off by the
            // local offset.
            due.setTimeSpec(Qt::UTC);
            out->nextTry = due.toLocalTime();
            break;
        }
    }
    return true;
}

// A refusal by the server gives false but keeps the connection, so the caller can go on with other
// jobs.
bool FaxServerClient::removeJob(const QString& id)
{
    Reply reply;
    if (!command(QStringLiteral("JKILL ") + id, { { 200 }, wordOf(id) }, &reply))
        return false;
    if (reply.code / 100 != 2)
        return fail(trClient("传真服务器不能删除任务 %1: %2").arg(id, reply.text));
    return true;
}

// Replaces the caller's list once the listing has arrived whole; on failure the old entries stay.
bool FaxServerClient::received(QList<Received>* out)
{
    // The fields the server fills from what the caller's machine sent (its station id, the caller name) are not
    // asked for, and the caller's number comes last: no text of the caller can shift the other fields.
    QStringList lines;
    if (!listing(QStringLiteral("RCVFMT %f|%z|%p|%j"), QStringLiteral("recvq"), &lines))
        return false;
    out->clear();
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() < 4)
            continue;
        Received r;
        r.file = f.at(0).trimmed();
        r.inProgress = f.at(1).trimmed() == QLatin1String("*");
        r.pages = f.at(2).trimmed().toInt();
        // A number containing the separator was split too and is joined again: "f1.tif|*|2|5|6"
        // gives file "f1.tif", in progress, 2 pages and number "5|6".
        r.callerNumber = f.mid(3).join(QLatin1Char('|')).trimmed();
        *out << r;
    }
    return true;
}

// Fetches one received fax into localPath. Opening empties a file already there, and a later
// failure removes it, so a partial fax is not left behind.
bool FaxServerClient::retrieve(const QString& file, const QString& localPath)
{
    // Reset here as well as in readData, because a call that fails before the data flows would
    // otherwise keep the value of an earlier one.
    m_exceeded = false;
    if (!fetchableName(file))
        return fail(trClient("无效的传真文件名: %1").arg(file));
    // Unbuffered: a write that fails is told by the write itself, not lost in a close nobody checks.
    QFile target(localPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail(trClient("无法写入传真文件: %1").arg(localPath));
    const auto receive = [&](QTcpSocket* data, const QDeadlineTimer& deadline) {
        return readData(
            data, kMaxFileBytes,
            trClient("传真服务器上的 %1 超过 %2 MB,不取").arg(file, QString::number(kMaxFileBytes / (1024 * 1024))),
            [&](const QByteArray& chunk) {
                // A short write counts as a failure, as when the disk is full, and the transfer is
                // then broken off.
                if (target.write(chunk) == chunk.size())
                    return true;
                return fail(trClient("无法写入传真文件: %1").arg(localPath));
            },
            deadline);
    };
    Reply reply;
    const bool moved = transfer(QStringLiteral("RETR recvq/") + file, { {}, {}, true }, receive, &reply);
    // Closed before target.error() is asked, so an error in closing counts too.
    target.close();
    if (!moved) {
        target.remove();
        return false;
    }
    if (reply.code != 226) {
        target.remove();
        return fail(trClient("传真服务器不能取出 %1: %2").arg(file, reply.text));
    }
    if (target.error() != QFileDevice::NoError) {
        target.remove();
        return fail(trClient("无法写入传真文件: %1").arg(localPath));
    }
    return true;
}
