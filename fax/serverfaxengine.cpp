/*
 * Drives a network fax server like a modem, telling everything as events through a sink. probe()
 * and open() log in with short-lived clients on the caller's thread; run() keeps one client for
 * the engine thread, where lookAtLine() reads the received list and follows queued jobs. A fax
 * that may ring is held in m_callFile until it is fetched, rejected or timed out, and no other
 * rings meanwhile. Requests from outside wait behind a mutex until the next look. Failures pass
 * through noteFault(), which stretches the wait, and a look that goes through resets it.
 */
#include "serverfaxengine.h"

#include "faxfile.h"

#include <QCoreApplication>
#include <QDateTime>

#include <chrono>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("ServerFaxEngine", text);
}
}

ServerFaxEngine::ServerFaxEngine(const Settings& settings)
    : m_settings(settings)
{
}

ServerFaxEngine::~ServerFaxEngine()
{
    // Closed here, while the members and overrides the engine thread uses still exist; by the time
    // a base destructor runs they are gone.
    close();
}

QString ServerFaxEngine::serverKey(const QString& host, int port)
{
    return QStringLiteral("%1:%2").arg(host, QString::number(port));
}

QString ServerFaxEngine::serverKey() const
{
    return serverKey(m_settings.host, m_settings.port);
}

QString ServerFaxEngine::lastError() const
{
    std::lock_guard<std::mutex> lock(m_errorMutex);
    return m_error;
}

void ServerFaxEngine::setError(const QString& text)
{
    std::lock_guard<std::mutex> lock(m_errorMutex);
    m_error = text;
}

int ServerFaxEngine::pollDelayMs(int pollMs, int maxPollMs, int failures)
{
    // Doubling stops once the longest wait is reached, so a long outage cannot overflow the value,
    // and the last step is cut to the limit. With 1000 and 60000, three failures give 8000; six
    // reach 64000 and return 60000.
    qint64 delay = pollMs;
    for (int i = 0; i < failures && delay < maxPollMs; ++i)
        delay *= 2;
    return int(qMin<qint64>(delay, maxPollMs));
}

QString ServerFaxEngine::jobText(const FaxServerClient::Job& job)
{
    // Counts still at zero are left out, so a job not yet dialled shows its state alone, and one
    // dial of three adds "已拨号 1/3 次". A next try is shown only while it lies ahead.
    QStringList parts;
    parts << (job.status.isEmpty() ? job.state : job.state + QLatin1Char(' ') + job.status);
    if (job.dials > 0)
        parts << tr("已拨号 %1/%2 次").arg(QString::number(job.dials), QString::number(job.maxDials));
    if (job.tries > 0)
        parts << tr("已尝试 %1/%2 次").arg(QString::number(job.tries), QString::number(job.maxTries));
    if (job.nextTry.isValid() && job.nextTry > QDateTime::currentDateTime())
        parts << tr("下次 %1").arg(job.nextTry.toString(QStringLiteral("MM-dd HH:mm")));
    return parts.join(QStringLiteral(", "));
}

void ServerFaxEngine::fault(const QString& text)
{
    FaxEngineEvent e;
    e.code = FaxEngineEvent::Fault;
    e.text = text;
    e.retryMs = noteFault(text);
    m_sink(e);
}

int ServerFaxEngine::noteFault(const QString& text)
{
    setError(text);
    // Counted before the wait is worked out, so even the first failure doubles it: with a 1000 ms
    // poll the first wait is 2000 ms.
    ++m_failures;
    const int delay = pollDelayMs(m_settings.pollMs, m_settings.maxPollMs, m_failures);
    // Only the last text is remembered, so two faults that alternate are logged each time, while
    // one that repeats goes quiet after its second line.
    if (text != m_fault) {
        qWarning("fax server: %s", qPrintable(text));
        m_fault = text;
        m_repeatLogged = false;
    } else if (!m_repeatLogged) {
        qWarning("fax server: %s (again; looked at every %s s at most while it lasts)", qPrintable(text),
            qPrintable(QString::number(m_settings.maxPollMs / 1000.0)));
        m_repeatLogged = true;
    }
    return delay;
}

void ServerFaxEngine::recovered()
{
    // With no fault told, only the count is reset. Otherwise a Fault event with empty text goes
    // out, which is how the receiver learns that the trouble is over.
    m_failures = 0;
    if (m_fault.isEmpty())
        return;
    qWarning("fax server: answering again");
    m_fault.clear();
    m_repeatLogged = false;
    FaxEngineEvent e;
    e.code = FaxEngineEvent::Fault;
    e.retryMs = m_settings.pollMs;
    m_sink(e);
}

void ServerFaxEngine::prepare(FaxServerClient& client, bool engineThread)
{
    // Must come before login(), so that the time limit and the cancel check cover connecting too.
    // m_stop is watched only for the engine thread's client; the others give up on the quit flag
    // alone, and not at all when that pointer is null.
    client.setTimeout(m_settings.commandMs);
    const std::atomic<bool>* quit = m_settings.quit;
    if (engineThread)
        client.setCancel([this, quit] { return m_stop.load() || (quit && quit->load()); });
    else
        client.setCancel([quit] { return quit && quit->load(); });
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
    prepare(client, false);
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
    // Only while connected: after a failed login the client's own reason has to stay, as it says
    // more than a missing modem would.
    if (client.isConnected() && chosen.isEmpty())
        setError(modems.isEmpty() ? tr("传真服务器 %1 没有可用的调制解调器").arg(m_settings.host)
                                  : tr("传真服务器 %1 没有调制解调器 %2").arg(m_settings.host, m_settings.modem));
    if (!chosen.isEmpty()) {
        if (m_failures > 0) {
            // Found after probes that failed: told answering again, as a running server is.
            m_failures = 0;
            m_fault.clear();
            m_repeatLogged = false;
            qWarning("fax server: answering again");
            FaxEngineEvent again;
            again.code = FaxEngineEvent::Fault;
            again.retryMs = m_settings.pollMs;
            sink(again);
        }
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
        // Why nothing was found is the device's state to the user; the server is probed again later, less and
        // less often while it stays away, as a running server's faults are looked at.
        FaxEngineEvent why;
        why.code = FaxEngineEvent::Fault;
        why.text = lastError();
        why.retryMs = noteFault(why.text);
        sink(why);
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
        prepare(client, false);
        // Tried here first so that a wrong host or password fails open() at once, instead of
        // showing up later as a fault on the engine thread.
        if (!login(client)) {
            qWarning("fax server: %s", qPrintable(lastError()));
            return false;
        }
    }
    // A call left from an earlier open would block new ones, since the received list is read only
    // when no call is held. Its name is not in m_seen, so it can ring again.
    m_callFile.clear();
    start(sink, [this] { run(); });
    return true;
}

void ServerFaxEngine::followJob(const QString& job)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_newJobs << job;
}

void ServerFaxEngine::setTaken(const QStringList& files)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_newTaken << files;
}

void ServerFaxEngine::takeRequests()
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    // A job already followed keeps its entry; inserting it again would reset its last percent and
    // text and tell the same state twice.
    for (const QString& job : std::as_const(m_newJobs))
        if (!m_jobs.contains(job))
            m_jobs.insert(job, Followed());
    for (const QString& file : std::as_const(m_newTaken))
        m_seen.insert(file);
    m_newJobs.clear();
    m_newTaken.clear();
}

void ServerFaxEngine::run()
{
    FaxServerClient client;
    prepare(client, true);
    m_client = &client;
    // A failure is not told here: the first look finds the client unconnected, tries again and
    // reports the fault.
    login(client);
    post(FaxEngineEvent::Idle);
    m_lastPoll = std::chrono::steady_clock::now() - std::chrono::hours(1);
    serve();
    client.disconnect();
    m_client = nullptr;
}

std::chrono::steady_clock::time_point ServerFaxEngine::lookDue()
{
    return m_lastPoll + std::chrono::milliseconds(pollDelayMs(m_settings.pollMs, m_settings.maxPollMs, m_failures));
}

void ServerFaxEngine::lookAtLine()
{
    const auto started = std::chrono::steady_clock::now();
    m_lastPoll = started;
    // Taken before the received list is read, so a fax the office has already filed is in m_seen
    // by then and does not ring.
    takeRequests();
    // With the defaults a call held for 35 s is dropped and may ring again 300 s later. The look
    // ends here, so the hang-up does not wait for a slow server.
    if (!m_callFile.isEmpty() && started - m_callStart >= std::chrono::milliseconds(m_settings.ringMs)) {
        m_missed.insert(m_callFile, started + std::chrono::milliseconds(m_settings.offerAgainMs));
        m_callFile.clear();
        hangUp();
        return;
    }
    // The jobs other workstations queued meanwhile come with the next look.
    post(FaxEngineEvent::Polling);
    // The wait before the next look counts from the look as announced: taking the requests can be slow on a
    // busy machine, and counted from before it two announced looks could stand closer than the wait.
    m_lastPoll = std::chrono::steady_clock::now();
    if (!m_client->isConnected() && !login(*m_client)) {
        fault(lastError());
        return;
    }
    // The list is not read while a call is held, so a second fax cannot replace the one ringing;
    // jobs are followed all the same.
    if (m_callFile.isEmpty() && !checkReceived()) {
        fault(m_client->error());
        return;
    }
    if (m_stop)
        return;
    if (!followJobs()) {
        fault(m_client->error());
        return;
    }
    recovered();
}

void ServerFaxEngine::rejectCall()
{
    // A rejected fax stays on the server; the device thread keeps the refusal for the office.
    if (!m_callFile.isEmpty()) {
        // The server still lists the fax, so without this entry the next look would ring it again.
        m_seen.insert(m_callFile);
        m_callFile.clear();
        hangUp();
    }
}

void ServerFaxEngine::postJob(const QString& job, int result, int percent, const QString& text)
{
    FaxEngineEvent e;
    e.code = FaxEngineEvent::JobState;
    e.job = job;
    e.result = result;
    e.percent = percent;
    e.text = text;
    m_sink(e);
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
        qWarning("fax server: %s", qPrintable(lastError()));
        post(FaxEngineEvent::Result, lastError(), 0);
        hangUp();
        return;
    }
    // The program's own fax pages are fine resolution A4 (see convertPdfForFax).
    const QString id = m_client->submit(number, file, m_settings.modem, FaxServerClient::Page());
    if (id.isEmpty()) {
        setError(m_client->error());
        qWarning("fax server: %s", qPrintable(m_client->error()));
        post(FaxEngineEvent::Result, m_client->error(), 0);
        hangUp();
        return;
    }
    m_jobs.insert(id, Followed());
    FaxEngineEvent queued;
    queued.code = FaxEngineEvent::JobQueued;
    queued.job = id;
    queued.text = tr("传真服务器任务 %1 已排队").arg(id);
    m_sink(queued);
    // The server dials and retries on its own; the line is free for the next fax meanwhile.
    hangUp();
}

bool ServerFaxEngine::followJobs()
{
    // The step forward is made in the body because erase() already returns the next entry; a ++it
    // up here would skip a job after each one removed.
    for (auto it = m_jobs.begin(); it != m_jobs.end() && !m_stop;) {
        const QString id = it.key();
        FaxServerClient::Job job;
        // The connection broke; the next look logs in again, the jobs live on the server meanwhile.
        if (!m_client->job(id, &job))
            return false;
        // A job is told removed when two looks in a row do not find it; one that has just ended is found
        // again, with the server's reason.
        if (!job.found && !it->missing) {
            it->missing = true;
            ++it;
            continue;
        }
        if (!job.found) {
            postJob(id, -1, it->percent < 0 ? 0 : it->percent, tr("传真服务器上的任务 %1 已被删除").arg(id));
            it = m_jobs.erase(it);
            continue;
        }
        it->missing = false;
        // Three of four pages give 75. An unknown total of zero gives 0 instead of a division by
        // zero, and DONE counts as 100 whatever the page counts say.
        const int percent = job.state == QLatin1String("DONE") ? 100
            : job.pagesTotal > 0                               ? qMin(100, job.pagesSent * 100 / job.pagesTotal)
                                                               : 0;
        if (job.state == QLatin1String("DONE") || job.state == QLatin1String("FAILED")) {
            const bool done = job.state == QLatin1String("DONE");
            postJob(id, done ? 1 : -1, percent,
                done                       ? QStringLiteral("OK")
                    : job.status.isEmpty() ? job.state
                                           : job.status);
            it = m_jobs.erase(it);
            continue;
        }
        const QString text = jobText(job);
        // Only a change is told, not every look. A new entry starts at percent -1, so its first
        // state is told even at 0 percent.
        if (percent != it->percent || text != it->text) {
            it->percent = percent;
            it->text = text;
            postJob(id, 0, percent, text);
        }
        ++it;
    }
    return true;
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
    // Cleared before the fetch, so the line is free whatever the outcome. When the connection
    // breaks, the name is not put into m_seen either, and a later look can ring it again.
    m_callFile.clear();
    const bool loggedIn = m_client->isConnected() || login(*m_client);
    if (!loggedIn || !m_client->retrieve(name, file)) {
        const QString reason = loggedIn ? m_client->error() : lastError();
        setError(reason);
        qWarning("fax server: %s", qPrintable(reason));
        if (m_client->exceededSize()) {
            // Fetching it again would fail the same way: told once, and it rings no more.
            m_seen.insert(name);
            FaxEngineEvent refused;
            refused.code = FaxEngineEvent::Unfetchable;
            refused.file = name;
            refused.text = tr("%1,这份传真须在服务器上处理").arg(reason);
            m_sink(refused);
        }
        post(FaxEngineEvent::Result, reason, 0);
    } else if (!inspectFaxTiff(file).valid) {
        // It will not be any better when fetched again.
        m_seen.insert(name);
        FaxEngineEvent unusable;
        unusable.code = FaxEngineEvent::Unfetchable;
        unusable.file = name;
        unusable.text = tr("传真服务器上的 %1 不是可用的传真文件").arg(name);
        m_sink(unusable);
        post(FaxEngineEvent::Result, QStringLiteral("Incompatible TIFF"), 0);
    } else {
        m_seen.insert(name);
        post(FaxEngineEvent::Progress, QString(), 0, 100);
        post(FaxEngineEvent::Result, QStringLiteral("OK"), 1);
    }
    hangUp();
}

bool ServerFaxEngine::checkReceived()
{
    QList<FaxServerClient::Received> faxes;
    // False means only that the list could not be read; true does not say that a call was found.
    // The loop leaves at the first fax that may ring, and the others wait for later looks.
    if (!m_client->received(&faxes))
        return false;
    const auto now = std::chrono::steady_clock::now();
    for (const FaxServerClient::Received& fax : faxes) {
        // A fax still coming in is passed over without being remembered, so it can ring once it is
        // complete.
        if (fax.inProgress || m_seen.contains(fax.file))
            continue;
        if (!FaxServerClient::fetchableName(fax.file)) {
            // Told once, and never rung: no answer could fetch it.
            m_seen.insert(fax.file);
            FaxEngineEvent unusable;
            unusable.code = FaxEngineEvent::Unfetchable;
            unusable.file = fax.file;
            unusable.text = tr("传真服务器上的文件名 \"%1\" 无法取出,这份传真须在服务器上处理").arg(fax.file);
            m_sink(unusable);
            continue;
        }
        const auto missed = m_missed.constFind(fax.file);
        if (missed != m_missed.constEnd() && now < missed.value())
            continue;
        m_callFile = fax.file;
        m_callStart = now;
        FaxEngineEvent ring;
        ring.code = FaxEngineEvent::Ring;
        ring.file = fax.file;
        m_sink(ring);
        // Written the way a modem reports caller ID, for example "NMBR = 5551234", and sent after
        // the ring it belongs to.
        if (!fax.callerNumber.isEmpty())
            post(FaxEngineEvent::CallerId, QStringLiteral("NMBR = ") + fax.callerNumber);
        return true;
    }
    return true;
}

void ServerFaxEngine::hangUp()
{
    m_ended = true;
    post(FaxEngineEvent::HangUp);
}
