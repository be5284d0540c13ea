#include "serverfaxengine.h"

#include "faxfile.h"
#include "faxserverclient.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <chrono>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("ServerFaxEngine", text);
}

// The server's job states that end a job.
bool finalState(const QString& state)
{
    return state == QLatin1String("DONE") || state == QLatin1String("FAILED");
}
}

ServerFaxEngine::ServerFaxEngine(const Settings& settings)
    : m_settings(settings)
{
}

ServerFaxEngine::~ServerFaxEngine()
{
    close();
}

QString ServerFaxEngine::lastError() const
{
    std::lock_guard<std::mutex> lock(m_errorMutex);
    return m_error;
}

void ServerFaxEngine::setError(const QString& text)
{
    {
        std::lock_guard<std::mutex> lock(m_errorMutex);
        m_error = text;
    }
    qWarning("fax server: %s", qPrintable(text));
}

bool ServerFaxEngine::login(FaxServerClient& client)
{
    if (client.connectTo(m_settings.host, m_settings.port, m_settings.user, m_settings.password))
        return true;
    setError(client.error());
    return false;
}

void ServerFaxEngine::probe(const FaxEventSink& sink)
{
    FaxServerClient client;
    QStringList modems;
    if (login(client) && !client.modems(&modems))
        setError(client.error());
    // The modem the settings name, or any the server runs.
    QString chosen;
    for (const QString& m : modems) {
        const QString name = m.section(QLatin1Char(':'), 0, 0);
        if (m_settings.modem.isEmpty() || name == m_settings.modem) {
            chosen = name;
            break;
        }
    }
    if (client.isConnected() && chosen.isEmpty())
        setError(modems.isEmpty() ? tr("传真服务器 %1 没有可用的调制解调器").arg(m_settings.host)
                                  : tr("传真服务器 %1 没有调制解调器 %2").arg(m_settings.host, m_settings.modem));
    if (!chosen.isEmpty()) {
        FaxEngineEvent found;
        found.code = FaxEngineEvent::ModemFound;
        found.class2 = true;
        found.class2Fine = true;
        found.classList = QStringLiteral("server");
        found.manufacturer = tr("传真服务器 %1:%2").arg(m_settings.host, QString::number(m_settings.port));
        found.model = modems.join(QStringLiteral("; "));
        found.productCode = QStringLiteral("1");
        found.identifier = m_settings.modem.isEmpty() ? QStringLiteral("any") : chosen;
        sink(found);
    } else {
        FaxEngineEvent log;
        log.code = FaxEngineEvent::Log;
        log.text = lastError();
        sink(log);
    }
    FaxEngineEvent end;
    end.code = FaxEngineEvent::HangUp;
    sink(end);
}

bool ServerFaxEngine::open(const FaxEventSink& sink, bool)
{
    close();
    {
        // A socket serves the thread that made it, so the engine thread logs in again with its own client.
        FaxServerClient client;
        if (!login(client))
            return false;
    }
    m_callFile.clear();
    loadSeen();
    start(sink, [this] { run(); });
    return true;
}

void ServerFaxEngine::run()
{
    FaxServerClient client;
    m_client = &client;
    login(client);
    post(FaxEngineEvent::Idle);
    m_lastPoll = std::chrono::steady_clock::now() - std::chrono::hours(1);
    serve();
    client.disconnect();
    m_client = nullptr;
}

std::chrono::steady_clock::time_point ServerFaxEngine::lookDue()
{
    return m_lastPoll + std::chrono::milliseconds(m_settings.pollMs);
}

void ServerFaxEngine::lookAtLine()
{
    m_lastPoll = std::chrono::steady_clock::now();
    if (m_callFile.isEmpty()) {
        checkReceived();
    } else if (m_lastPoll - m_callStart >= std::chrono::milliseconds(m_settings.ringMs)) {
        m_missed.insert(m_callFile, m_lastPoll + std::chrono::milliseconds(m_settings.offerAgainMs));
        m_callFile.clear();
        hangUp();
    }
}

void ServerFaxEngine::rejectCall()
{
    // A rejected fax stays on the server; it is not offered here again.
    if (!m_callFile.isEmpty()) {
        markSeen(m_callFile);
        m_callFile.clear();
        hangUp();
    }
}

void ServerFaxEngine::doSend(const QString& number, const QString& file)
{
    post(FaxEngineEvent::SendStart);
    const FaxTiffInfo info = inspectFaxTiff(file);
    if (!info.valid) {
        post(FaxEngineEvent::Result, QStringLiteral("Error reading TIFF file"), 0);
        hangUp();
        return;
    }
    if (!m_client->isConnected() && !login(*m_client)) {
        post(FaxEngineEvent::Result, lastError(), 0);
        hangUp();
        return;
    }
    const QString id = m_client->submit(number, file, m_settings.modem);
    if (id.isEmpty()) {
        setError(m_client->error());
        post(FaxEngineEvent::Result, m_client->error(), 0);
        hangUp();
        return;
    }
    post(FaxEngineEvent::Log, tr("传真服务器任务 %1 已排队").arg(id));
    QString lastStatus;
    int lastPercent = -1;
    for (;;) {
        if (m_abort || m_stop) {
            m_abort = false;
            if (!m_client->isConnected())
                login(*m_client);
            if (!m_client->removeJob(id))
                setError(m_client->error());
            post(FaxEngineEvent::Result, QStringLiteral("Transmission aborted"), 0);
            hangUp();
            return;
        }
        FaxServerClient::Job job;
        if (!m_client->job(id, &job)) {
            // One new login when the connection broke; the job lives on the server meanwhile.
            if (!login(*m_client) || !m_client->job(id, &job)) {
                setError(m_client->error());
                post(FaxEngineEvent::Result, tr("与传真服务器的连接中断: %1").arg(m_client->error()), 0);
                hangUp();
                return;
            }
        }
        if (!job.found) {
            post(FaxEngineEvent::Result, tr("传真服务器上的任务 %1 已被删除").arg(id), 0);
            hangUp();
            return;
        }
        const int total = job.pagesTotal > 0 ? job.pagesTotal : info.pages;
        const int percent = total > 0 ? qMin(100, job.pagesSent * 100 / total) : 0;
        if (percent != lastPercent) {
            lastPercent = percent;
            post(FaxEngineEvent::Progress, QString(), 0, percent);
        }
        if (!job.status.isEmpty() && job.status != lastStatus) {
            lastStatus = job.status;
            post(FaxEngineEvent::LogLine, job.status);
        }
        if (finalState(job.state)) {
            if (job.state == QLatin1String("DONE")) {
                post(FaxEngineEvent::Progress, QString(), 0, 100);
                post(FaxEngineEvent::Result, QStringLiteral("OK"), 1);
            } else {
                post(FaxEngineEvent::Result, job.status.isEmpty() ? job.state : job.status, 0);
            }
            hangUp();
            return;
        }
        pause(std::chrono::milliseconds(m_settings.pollMs));
    }
}

void ServerFaxEngine::doReceive(const QString& file)
{
    if (m_callFile.isEmpty()) {
        post(FaxEngineEvent::Result, QStringLiteral("No call"), 0);
        hangUp();
        return;
    }
    post(FaxEngineEvent::ReceiveStart);
    const QString name = m_callFile;
    m_callFile.clear();
    if ((!m_client->isConnected() && !login(*m_client)) || !m_client->retrieve(name, file)) {
        setError(m_client->error());
        post(FaxEngineEvent::Result, m_client->error(), 0);
    } else if (!inspectFaxTiff(file).valid) {
        markSeen(name);
        post(FaxEngineEvent::Result, QStringLiteral("Incompatible TIFF"), 0);
    } else {
        markSeen(name);
        post(FaxEngineEvent::Progress, QString(), 0, 100);
        post(FaxEngineEvent::Result, QStringLiteral("OK"), 1);
    }
    hangUp();
}

void ServerFaxEngine::checkReceived()
{
    if (!m_client->isConnected() && !login(*m_client))
        return;
    QList<FaxServerClient::Received> faxes;
    if (!m_client->received(&faxes)) {
        setError(m_client->error());
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    for (const FaxServerClient::Received& fax : faxes) {
        if (fax.inProgress || m_seen.contains(seenKey(fax.file)))
            continue;
        const auto missed = m_missed.constFind(fax.file);
        if (missed != m_missed.constEnd() && now < missed.value())
            continue;
        m_callFile = fax.file;
        m_callStart = now;
        post(FaxEngineEvent::Ring);
        if (!fax.callerNumber.isEmpty())
            post(FaxEngineEvent::CallerId, QStringLiteral("NMBR = ") + fax.callerNumber);
        return;
    }
}

void ServerFaxEngine::hangUp()
{
    m_ended = true;
    post(FaxEngineEvent::HangUp);
}

QString ServerFaxEngine::seenKey(const QString& file) const
{
    return QStringLiteral("%1:%2/%3").arg(m_settings.host, QString::number(m_settings.port), file);
}

void ServerFaxEngine::loadSeen()
{
    m_seen.clear();
    QFile f(m_settings.seenFile);
    if (!f.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            m_seen.insert(QString::fromUtf8(line.trimmed()));
}

void ServerFaxEngine::markSeen(const QString& file)
{
    m_seen.insert(seenKey(file));
    if (m_settings.seenFile.isEmpty())
        return;
    QSaveFile f(m_settings.seenFile);
    QStringList keys(m_seen.begin(), m_seen.end());
    keys.sort();
    if (!f.open(QIODevice::WriteOnly) || f.write(keys.join(QLatin1Char('\n')).toUtf8() + '\n') < 0 || !f.commit())
        qWarning("fax server: cannot write %s", qPrintable(m_settings.seenFile));
}
