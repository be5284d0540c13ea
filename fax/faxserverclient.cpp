#include "faxserverclient.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("FaxServerClient", text);
}
}

FaxServerClient::FaxServerClient() = default;

FaxServerClient::~FaxServerClient()
{
    disconnect();
}

bool FaxServerClient::fail(const QString& text)
{
    m_error = text;
    return false;
}

bool FaxServerClient::safeArgument(const QString& text)
{
    // A line break or control character would start a command of its own on the server.
    static const QRegularExpression unsafe(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    return !text.contains(unsafe);
}

bool FaxServerClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void FaxServerClient::disconnect()
{
    if (isConnected()) {
        m_socket->write("QUIT\r\n");
        m_socket->waitForBytesWritten(1000);
        m_socket->disconnectFromHost();
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->waitForDisconnected(1000);
    }
    m_socket.reset();
}

bool FaxServerClient::connectTo(const QString& host, int port, const QString& user, const QString& password)
{
    disconnect();
    m_error.clear();
    if (host.isEmpty() || user.isEmpty() || !safeArgument(host) || !safeArgument(user) || !safeArgument(password))
        return fail(tr("传真服务器的地址或用户名无效"));
    m_host = host;
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(host, quint16(port));
    if (!m_socket->waitForConnected(m_timeout)) {
        const QString reason = m_socket->errorString();
        m_socket.reset();
        return fail(tr("无法连接传真服务器 %1:%2 (%3)").arg(host, QString::number(port), reason));
    }
    Reply reply;
    if (!readReply(&reply))
        return false;
    if (reply.code != 220) {
        disconnect();
        return fail(tr("传真服务器不接受连接: %1").arg(reply.text));
    }
    if (!command(QStringLiteral("USER ") + user, &reply))
        return false;
    if (reply.code == 331) {
        if (!command(QStringLiteral("PASS ") + password, &reply))
            return false;
    }
    if (reply.code != 230) {
        disconnect();
        return fail(tr("传真服务器拒绝登录: %1").arg(reply.text));
    }
    if (!command(QStringLiteral("TYPE I"), &reply) || reply.code != 200)
        return fail(tr("传真服务器拒绝传输方式: %1").arg(reply.text));
    return true;
}

bool FaxServerClient::readReply(Reply* reply)
{
    *reply = Reply();
    QString first;
    for (;;) {
        while (!m_socket->canReadLine()) {
            if (!m_socket->waitForReadyRead(m_timeout)) {
                disconnect();
                return fail(tr("传真服务器没有应答"));
            }
        }
        const QString line = QString::fromUtf8(m_socket->readLine()).trimmed();
        reply->lines << line;
        if (line.size() < 3 || !line.at(0).isDigit())
            continue;
        // A reply of several lines starts "nnn-" and ends with the line "nnn ".
        if (first.isEmpty())
            first = line.left(3);
        if (line.startsWith(first) && (line.size() == 3 || line.at(3) == QLatin1Char(' '))) {
            reply->code = first.toInt();
            reply->text = line.mid(4);
            return true;
        }
    }
}

bool FaxServerClient::command(const QString& line, Reply* reply)
{
    if (!isConnected())
        return fail(tr("未连接传真服务器"));
    if (!safeArgument(line))
        return fail(tr("无效的传真服务器命令"));
    m_socket->write(line.toUtf8() + "\r\n");
    return readReply(reply);
}

std::unique_ptr<QTcpSocket> FaxServerClient::openData()
{
    Reply reply;
    if (!command(QStringLiteral("PASV"), &reply))
        return nullptr;
    static const QRegularExpression address(QStringLiteral("(\\d+),(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)"));
    const auto m = address.match(reply.text);
    if (reply.code != 227 || !m.hasMatch()) {
        fail(tr("传真服务器拒绝数据连接: %1").arg(reply.text));
        return nullptr;
    }
    // The data connection goes to the server we logged in to, whatever address the reply names.
    const int port = m.captured(5).toInt() * 256 + m.captured(6).toInt();
    auto data = std::make_unique<QTcpSocket>();
    data->connectToHost(m_host, quint16(port));
    if (!data->waitForConnected(m_timeout)) {
        fail(tr("无法打开传真服务器的数据连接 (%1)").arg(data->errorString()));
        return nullptr;
    }
    return data;
}

bool FaxServerClient::listing(const QString& formatCommand, const QString& folder, QStringList* lines)
{
    Reply reply;
    if (!command(formatCommand, &reply))
        return false;
    if (reply.code != 200)
        return fail(tr("传真服务器拒绝列表格式: %1").arg(reply.text));
    auto data = openData();
    if (!data)
        return false;
    if (!command(QStringLiteral("LIST ") + folder, &reply))
        return false;
    if (reply.code != 150 && reply.code != 125)
        return fail(tr("传真服务器拒绝列出 %1: %2").arg(folder, reply.text));
    QByteArray bytes;
    while (data->state() == QAbstractSocket::ConnectedState || data->bytesAvailable() > 0) {
        bytes += data->readAll();
        if (data->state() != QAbstractSocket::ConnectedState)
            break;
        if (!data->waitForReadyRead(m_timeout) && data->state() == QAbstractSocket::ConnectedState)
            return fail(tr("传真服务器没有应答"));
    }
    bytes += data->readAll();
    if (!readReply(&reply))
        return false;
    if (reply.code != 226)
        return fail(tr("传真服务器列表失败: %1").arg(reply.text));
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
        if (bar > 0)
            *out << line.left(bar) + QStringLiteral(": ") + line.mid(bar + 1);
    }
    return true;
}

QString FaxServerClient::submit(const QString& number, const QString& file, const QString& modem)
{
    static const QRegularExpression dialable(QStringLiteral("^[0-9+*#,() -]{1,40}$"));
    if (!dialable.match(number).hasMatch()) {
        fail(tr("传真号码无效: %1").arg(number));
        return QString();
    }
    static const QRegularExpression modemName(QStringLiteral("^[A-Za-z0-9_.-]{1,32}$"));
    if (!modem.isEmpty() && !modemName.match(modem).hasMatch()) {
        fail(tr("传真服务器的调制解调器名称无效: %1").arg(modem));
        return QString();
    }
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        fail(tr("无法读取传真文件: %1").arg(file));
        return QString();
    }
    auto data = openData();
    if (!data)
        return QString();
    Reply reply;
    if (!command(QStringLiteral("STOT"), &reply))
        return QString();
    if (reply.code != 150 && reply.code != 125) {
        fail(tr("传真服务器拒绝接收文件: %1").arg(reply.text));
        return QString();
    }
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(64 * 1024);
        data->write(chunk);
        if (!data->waitForBytesWritten(m_timeout)) {
            fail(tr("传真文件上传失败 (%1)").arg(data->errorString()));
            return QString();
        }
    }
    data->disconnectFromHost();
    if (data->state() != QAbstractSocket::UnconnectedState)
        data->waitForDisconnected(m_timeout);
    if (!readReply(&reply))
        return QString();
    static const QRegularExpression stored(QStringLiteral("FILE: ([^ )]+)"));
    const auto name = stored.match(reply.text);
    if (reply.code != 226 || !name.hasMatch()) {
        fail(tr("传真文件上传失败: %1").arg(reply.text));
        return QString();
    }
    if (!command(QStringLiteral("JNEW"), &reply))
        return QString();
    static const QRegularExpression created(QStringLiteral("jobid: *(\\d+)"));
    const auto id = created.match(reply.text);
    if (reply.code != 200 || !id.hasMatch()) {
        fail(tr("传真服务器不能新建任务: %1").arg(reply.text));
        return QString();
    }
    const QStringList parameters { QStringLiteral("JPARM DIALSTRING \"%1\"").arg(number),
        QStringLiteral("JPARM SENDTIME NOW"), QStringLiteral("JPARM LASTTIME 000300"),
        QStringLiteral("JPARM MODEM %1").arg(modem.isEmpty() ? QStringLiteral("any") : modem),
        QStringLiteral("JPARM DOCUMENT %1").arg(name.captured(1)) };
    for (const QString& parameter : parameters) {
        if (!command(parameter, &reply))
            return QString();
        if (reply.code / 100 != 2) {
            fail(tr("传真服务器拒绝任务参数: %1").arg(reply.text));
            return QString();
        }
    }
    if (!command(QStringLiteral("JSUBM"), &reply))
        return QString();
    if (reply.code / 100 != 2) {
        fail(tr("传真服务器拒绝发送任务: %1").arg(reply.text));
        return QString();
    }
    return id.captured(1);
}

bool FaxServerClient::job(const QString& id, Job* out)
{
    *out = Job();
    Reply reply;
    if (!command(QStringLiteral("JOB ") + id, &reply))
        return false;
    if (reply.code / 100 != 2)
        return true;
    auto parameter = [&](const char* name, QString* value) {
        if (!command(QStringLiteral("JPARM ") + QLatin1String(name), &reply))
            return false;
        if (reply.code == 213)
            *value = reply.text.trimmed();
        return true;
    };
    QString sent, total;
    if (!parameter("STATE", &out->state) || !parameter("STATUS", &out->status) || !parameter("NPAGES", &sent)
        || !parameter("TOTPAGES", &total))
        return false;
    out->found = !out->state.isEmpty() && out->state != QLatin1String("UNDEFINED");
    out->pagesSent = sent.toInt();
    out->pagesTotal = total.toInt();
    return true;
}

bool FaxServerClient::removeJob(const QString& id)
{
    Reply reply;
    if (!command(QStringLiteral("JKILL ") + id, &reply))
        return false;
    if (reply.code / 100 != 2)
        return fail(tr("传真服务器不能删除任务 %1: %2").arg(id, reply.text));
    return true;
}

bool FaxServerClient::received(QList<Received>* out)
{
    QStringList lines;
    if (!listing(QStringLiteral("RCVFMT %f|%p|%j|%i|%s|%z"), QStringLiteral("recvq"), &lines))
        return false;
    out->clear();
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() < 6)
            continue;
        Received r;
        r.file = f.at(0).trimmed();
        r.pages = f.at(1).trimmed().toInt();
        r.callerNumber = f.at(2).trimmed();
        r.callerName = f.at(3).trimmed();
        r.sender = f.at(4).trimmed();
        r.inProgress = f.at(5).trimmed() == QLatin1String("*");
        *out << r;
    }
    return true;
}

bool FaxServerClient::retrieve(const QString& file, const QString& localPath)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    if (!plainName.match(file).hasMatch())
        return fail(tr("无效的传真文件名: %1").arg(file));
    auto data = openData();
    if (!data)
        return false;
    Reply reply;
    if (!command(QStringLiteral("RETR recvq/") + file, &reply))
        return false;
    if (reply.code != 150 && reply.code != 125)
        return fail(tr("传真服务器不能取出 %1: %2").arg(file, reply.text));
    QFile target(localPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(tr("无法写入传真文件: %1").arg(localPath));
    for (;;) {
        target.write(data->readAll());
        if (data->state() != QAbstractSocket::ConnectedState)
            break;
        if (!data->waitForReadyRead(m_timeout) && data->state() == QAbstractSocket::ConnectedState)
            return fail(tr("传真服务器没有应答"));
    }
    target.write(data->readAll());
    target.close();
    if (!readReply(&reply))
        return false;
    if (reply.code != 226)
        return fail(tr("传真服务器不能取出 %1: %2").arg(file, reply.text));
    return true;
}
