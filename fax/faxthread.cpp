/*
 * Runs the fax device on a thread of its own. Requests from callers and events from the engine go
 * into one queue under m_lock, and run() handles them one at a time. Each pass of run() creates an
 * engine, scans for a device, opens it and serves the queue until a stop or a restart. A send or
 * call ends at the HangUp event, which files the result and opens the device again. A job queued
 * on a fax server outlives that hang-up and is ended later by a JobState event. Database work goes
 * through openConnection() first.
 */
#include "faxthread.h"

#include "dbconnection.h"
#include "faxconfig.h"
#include "faxfile.h"
#include "faxserverrecords.h"
#include "messagemodel.h"
#include "ownconnection.h"
#include "programdir.h"
#include "serverwaitlimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>

#include <cstdio>

namespace {
QAtomicPointer<FaxThread> singleton;
}

// Needs no lock: two callers may both build an object, but testAndSetOrdered() lets one pointer
// in, and the loser deletes its own and returns the winner's. The thread is not started here.
FaxThread* FaxThread::instance()
{
    if (FaxThread* t = singleton.loadAcquire())
        return t;
    auto* t = new FaxThread(nullptr);
    if (!singleton.testAndSetOrdered(nullptr, t)) {
        delete t;
        return singleton.loadAcquire();
    }
    return t;
}

void FaxThread::shutdown()
{
    FaxThread* t = singleton.loadAcquire();
    if (!t || !t->isRunning())
        return;
    // The engine holds the address of m_quit, so the flag reaches it at once. The Stop input wakes
    // take() and ends the loops, but during a scan it is set aside until the probe hangs up.
    t->m_quit = true;
    t->post({ Input::Stop, {}, {}, {}, 0 });
    t->wait();
    // What was asked after the stop is dropped with the thread.
    QMutexLocker lock(&t->m_lock);
    t->m_inputs.clear();
}

FaxThread::FaxThread(QObject* parent)
    : QThread(parent)
    , m_config(std::make_unique<FaxConfig>())
{
}

FaxThread::~FaxThread() = default;

void FaxThread::release()
{
    QMutexLocker lock(&m_lock);
    m_config.reset();
}

// Returns a copy, so the caller can go on using the settings without the lock after m_config has
// been replaced or released.
FaxConfig FaxThread::reloadSettings()
{
    QMutexLocker lock(&m_lock);
    m_config = std::make_unique<FaxConfig>();
    return *m_config;
}

QString FaxThread::deviceFault() const
{
    QMutexLocker lock(&m_lock);
    return m_deviceFault;
}

QString FaxThread::modemInfo() const
{
    QMutexLocker lock(&m_lock);
    return m_modemInfo;
}

void FaxThread::post(Input input)
{
    QMutexLocker lock(&m_lock);
    m_inputs.push_back(std::move(input));
    m_inputArrived.wakeAll();
}

// Waits in a loop because a wake-up may find the queue empty. An input already queued is returned
// even when the deadline has passed, so an empty result means a timeout with nothing to do. With a
// Forever deadline there is a value on return, which scanModem() relies on when it dereferences
// the result.
std::optional<FaxThread::Input> FaxThread::take(const QDeadlineTimer& deadline)
{
    QMutexLocker lock(&m_lock);
    while (m_inputs.empty())
        if (!m_inputArrived.wait(&m_lock, deadline))
            return std::nullopt;
    Input input = std::move(m_inputs.front());
    m_inputs.pop_front();
    return input;
}

// Refuses at once when there is no device. handleRequest() checks again, since the device can be
// disconnected while the request waits in the queue.
void FaxThread::requestSend(const QString& number, const QString& file, int messageId)
{
    if (!m_modemFound) {
        emit notify(tr("设备无效,发送失败"), -1);
        return;
    }
    post({ Input::Send, {}, number, file, 0, messageId });
}

void FaxThread::requestReceive()
{
    post({ Input::Receive, {}, {}, {}, 0 });
}

void FaxThread::rejectReceive()
{
    post({ Input::Reject, {}, {}, {}, 0 });
}

void FaxThread::clearRequests()
{
    post({ Input::Clear, {}, {}, {}, 0 });
}

void FaxThread::disconnectModem()
{
    post({ Input::Disconnect, {}, {}, {}, 0 });
}

// The conversion runs on the fax thread, not in the caller. Mode 1 sends the result; any other
// mode files it as a draft.
void FaxThread::sendFaxFile(const QString& number, const QString& pdfPath, int mode)
{
    ensureStarted();
    post({ Input::Convert, {}, number, pdfPath, mode });
}

// A running thread leaves its event loop, drops the engine and begins another pass of run() with
// settings read anew. Faxes still in m_sendQueue are carried over.
void FaxThread::restart()
{
    if (!isRunning()) {
        ensureStarted();
        return;
    }
    post({ Input::Restart, {}, {}, {}, 0 });
}

void FaxThread::ensureStarted()
{
    if (isRunning())
        return;
    // Reset before start(), so that the finished scan of an earlier run is not taken for this
    // one's.
    m_scanFinished = false;
    start();
}

// A Qt SQL connection may be used only in the thread that created it, so this thread has its own,
// told apart by the object's address.
QString FaxThread::connectionName() const
{
    return QStringLiteral("fax_device_%1").arg(quintptr(this));
}

// Gets the thread's connection ready and is called before each use of it. The first call clones
// the default connection, which must exist by then; later calls reuse the clone and open it again
// when needed. A fresh open counts only when settled comes back true as well.
bool FaxThread::openConnection()
{
    if (!QSqlDatabase::contains(connectionName())) {
        if (!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)))
            return false;
        QSqlDatabase::cloneDatabase(QLatin1String(QSqlDatabase::defaultConnection), connectionName());
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
    // Kept between jobs: one the server ended while it waited (its idle limit overnight, a restart) is opened
    // again before anything is sent on it.
    if (db.isOpen() && sessionEndedWhileIdle(db))
        db.close();
    bool settled = false;
    return db.isOpen() || (ServerWaitLimit::open(db, DbConnection::ConnectSeconds, nullptr, &settled) && settled);
}

// NewOnly makes open() fail on an existing file, so creating the file also reserves its name. The
// random number is padded to 16 hex digits: 255 gives fax-00000000000000ff.tif. The caller owns
// the file and has to remove it.
QString FaxThread::newWorkFile() const
{
    const QString dir = scratchDir();
    for (;;) {
        const QString path = dir
            + QStringLiteral("/fax-%1.tif").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            f.close();
            return path;
        }
    }
}

void FaxThread::run()
{
    m_stop = false;
    m_quit = false;
    // The queue and the jobs in m_unrecorded are cleared per run of the thread, not per pass of
    // the loop below, so they survive a restart of the engine.
    m_sendQueue.clear();
    m_sending.reset();
    m_unrecorded.clear();
    while (!m_stop) {
        m_restart = false;
        m_disconnected = false;
        m_receivePending = m_receiving = m_ringing = false;
        m_fault.clear();
        {
            QMutexLocker lock(&m_lock);
            m_deviceFault.clear();
        }
        emit faultChanged(QString());
        const FaxConfig config = reloadSettings();
        emit notify(tr("正在搜索传真设备"), -1);
        m_scanFinished = false;
        m_modemFound = false;
        m_engine = FaxEngine::create(config, &m_quit);
        m_server = m_engine->serverKey();
        const std::deque<Input> waiting = scanModem();
        emit findModem(m_modemFound);
        m_scanFinished = true;
        emit notify(tr("扫描完毕! "), -1);
        // Why no device was found stays on screen.
        if (!m_modemFound && !m_fault.isEmpty())
            emit notify(m_fault, -1);
        if (m_modemFound)
            serveFound();
        // Requests made during the scan are handled once its outcome is known and the device is
        // open; a send handled earlier would be refused for want of a device. A Stop or Restart
        // among them takes effect because eventLoop() tests its flags before taking an input.
        for (const Input& input : waiting)
            handleRequest(input);
        eventLoop();
        // Has to come before the engine is dropped, since it aborts and closes through it.
        closeModem();
        m_engine.reset();
    }
    // removeAfter marks a scratch file that belongs to the job; the file of a stored message is
    // left alone.
    for (const SendJob& job : m_sendQueue)
        if (job.removeAfter)
            QFile::remove(job.file);
    m_sendQueue.clear();
    for (const SendJob& job : std::as_const(m_unrecorded))
        if (job.removeAfter)
            QFile::remove(job.file);
    m_unrecorded.clear();
    emit notify(tr("线程退出 "), -1);
    // The connection is closed and removed in the thread that used it. The temporary handle is
    // gone before removeDatabase(), which must not find one in use.
    if (QSqlDatabase::contains(connectionName())) {
        QSqlDatabase::database(connectionName(), false).close();
        QSqlDatabase::removeDatabase(connectionName());
    }
}

void FaxThread::serveFound()
{
    // The jobs queued on the server before (by this start or an earlier one) are followed to their end.
    if (!m_server.isEmpty() && openConnection())
        for (const FaxServerRecords::Job& job : FaxServerRecords(connectionName(), m_server).jobs())
            m_engine->followJob(job.job);
    // These jobs have no row in the database, so the list read above misses them and an engine
    // created by a restart would not know of them.
    for (auto it = m_unrecorded.constBegin(); it != m_unrecorded.constEnd(); ++it)
        m_engine->followJob(it.key());
    openModem();
}

// Runs one probe to its HangUp event and returns the requests that arrived meanwhile, in their
// order, for the caller to handle. ModemFound on the way sets m_modemFound.
std::deque<FaxThread::Input> FaxThread::scanModem()
{
    // No new probe is due unless a fault asks for one. A fault with text and a retryMs of 30000,
    // for example, lets take() in eventLoop() time out 30 seconds later and call probeAgain().
    m_probeAgain = QDeadlineTimer(QDeadlineTimer::Forever);
    m_engine->probe([this](const FaxEngineEvent& e) { post({ Input::Event, e, {}, {}, 0 }); });
    // The probe's events first; requests that come meanwhile wait for the result.
    std::deque<Input> waiting;
    for (;;) {
        Input input = *take(QDeadlineTimer(QDeadlineTimer::Forever));
        if (input.kind != Input::Event) {
            waiting.push_back(std::move(input));
            continue;
        }
        // A fax server that is not there is probed again when it says.
        if (input.event.code == FaxEngineEvent::Fault && !input.event.text.isEmpty() && input.event.retryMs > 0)
            m_probeAgain = QDeadlineTimer(input.event.retryMs);
        if (dispatchEngineEvent(input.event) == FaxEngineEvent::HangUp) {
            if (m_modemFound)
                m_probeAgain = QDeadlineTimer(QDeadlineTimer::Forever);
            return waiting;
        }
    }
}

// Probes with the same engine and settings. findModem is emitted only on success, so repeated
// failures do not announce a missing device each time.
void FaxThread::probeAgain()
{
    const std::deque<Input> waiting = scanModem();
    if (m_modemFound) {
        emit findModem(true);
        serveFound();
    }
    for (const Input& input : waiting)
        handleRequest(input);
}

void FaxThread::eventLoop()
{
    while (!m_stop && !m_restart) {
        const std::optional<Input> input = take(m_probeAgain);
        if (!input)
            probeAgain();
        else if (input->kind == Input::Event)
            handleEvent(input->event);
        else
            handleRequest(*input);
    }
}

// Prepares for one call or send and is called again after each hang-up. The state of the previous
// one is cleared before open(), and the list of taken faxes is read anew each time because other
// workstations add to it.
void FaxThread::openModem()
{
    m_sending.reset();
    m_queued = false;
    m_receiving = m_ringing = m_rejected = false;
    m_callFile.clear();
    // What the office took from the fax server meanwhile, on any workstation, does not ring here.
    if (!m_server.isEmpty() && openConnection())
        m_engine->setTaken(FaxServerRecords(connectionName(), m_server).takenFaxes());
    // The callback only queues the event, so it is handled from eventLoop() after open() has
    // returned and not in the middle of it.
    m_modemOpen = m_engine->open(
        [this](const FaxEngineEvent& e) {
            post({ Input::Event, e, {}, {}, 0 });
        },
        m_voiceAnswer);
    if (!m_modemOpen)
        emit notify(tr("打开传真设备失败"), 20);
}

// Aborts before closing, and only while the device is open. The send in hand and a partly received
// fax are dropped with their scratch files, while m_sendQueue is left as it is.
void FaxThread::closeModem()
{
    if (!m_engine)
        return;
    if (m_modemOpen)
        m_engine->abortFax();
    m_engine->close();
    m_modemOpen = false;
    if (m_sending && m_sending->removeAfter)
        QFile::remove(m_sending->file);
    m_sending.reset();
    if (!m_receiveFile.isEmpty())
        QFile::remove(m_receiveFile);
    m_receiveFile.clear();
}

void FaxThread::handleRequest(const Input& input)
{
    switch (input.kind) {
    case Input::Send:
        if (!m_modemFound) {
            emit notify(tr("设备无效,发送失败"), -1);
            return;
        }
        // The send is not started here but at an Idle event in handleEvent(). While a call rings
        // it stays queued until the hang-up, and while the device is closed until it is open
        // again.
        m_sendQueue.push_back({ input.number, input.file, false, input.messageId });
        if (m_ringing)
            noteWaitingForCall();
        else if (m_modemOpen)
            m_engine->signalIdle();
        return;
    case Input::Receive:
        if (!m_modemOpen || !m_ringing)
            return;
        // Only remembered here; handleEvent() starts receiving at the next Idle event if the call
        // is still ringing then.
        m_receivePending = true;
        m_engine->signalIdle();
        return;
    case Input::Reject:
        m_receivePending = false;
        emit notify(tr("拒绝接收"), -1);
        if (m_modemOpen && m_ringing) {
            // Keeps the hang-up from reporting the call as unanswered. When the ring named no
            // file, m_callFile is empty and keepRefusal() does nothing.
            m_rejected = true;
            keepRefusal(m_callFile);
            m_engine->abortFax();
        }
        return;
    case Input::Clear:
        withdrawRequests(tr("发送请求已取消"));
        return;
    case Input::Disconnect:
        // The queued faxes are turned into drafts or marked as failed before the device is closed.
        // m_disconnected then makes handleEvent() drop later engine events until the next pass of
        // run().
        withdrawRequests(tr("传真设备已断开"));
        closeModem();
        m_disconnected = true;
        m_modemFound = false;
        emit findModem(false);
        emit notify(tr("传真设备已断开"), -1);
        return;
    case Input::Convert:
        convertAndHandOver(input);
        return;
    case Input::Restart:
        m_restart = true;
        return;
    case Input::Stop:
        m_stop = true;
        return;
    case Input::Event:
        return;
    }
}

// Turns a PDF into a scratch TIFF and either queues it or files it as a draft. The printout is
// handed to removeScratchPrintout() whether the conversion worked or not, and each way out either
// deletes the TIFF or passes it to a queued job.
void FaxThread::convertAndHandOver(const Input& input)
{
    emit notify(tr("正在进行格式转换..."), -1);
    const QString file = newWorkFile();
    QString error;
    const bool converted = convertPdfForFax(input.file, file, &error);
    removeScratchPrintout(input.file);
    if (!converted) {
        QFile::remove(file);
        emit notify(error, -1);
        emit sError(error);
        return;
    }
    if (input.mode == 1) {
        if (!m_modemFound) {
            keepAsDraft(input.number, file, tr("设备无效,发送失败"));
            QFile::remove(file);
            return;
        }
        // The job now owns the scratch file, and true has it removed when the job ends.
        m_sendQueue.push_back({ input.number, file, true });
        if (m_ringing)
            noteWaitingForCall();
        else if (m_modemOpen)
            m_engine->signalIdle();
        return;
    }
    const bool stored = openConnection()
        && MessageModel::addMessage(input.number, file, MessageModel::draftType(), &error, connectionName());
    QFile::remove(file);
    if (!stored) {
        emit notify(tr("存入草稿失败: %1").arg(error), -1);
        emit sError(error);
        return;
    }
    emit notify(tr("存入草稿"), -1);
    emit sFaxMessageChanged();
}

// Empties the queue but leaves the send in hand alone. Each job is copied and popped before it is
// dealt with, because front() gives a reference that ends with the pop.
void FaxThread::withdrawRequests(const QString& reason)
{
    m_receivePending = false;
    while (!m_sendQueue.empty()) {
        const SendJob job = m_sendQueue.front();
        m_sendQueue.pop_front();
        // Nothing the user asked to send is lost: a printout becomes a draft, a stored message says why.
        if (job.removeAfter) {
            keepAsDraft(job.number, job.file, reason);
            QFile::remove(job.file);
            continue;
        }
        noteProgress(job.messageId, MessageModel::failedState(reason));
        tellEnd(job, false, reason);
    }
}

// Does not delete the file, which stays the caller's to remove. The reason is stored with the
// draft, so it can still be seen after the notice is gone.
void FaxThread::keepAsDraft(const QString& number, const QString& file, const QString& reason)
{
    QString error;
    if (!openConnection()
        || !MessageModel::addMessage(number, file, MessageModel::draftType(), &error, connectionName(), reason)) {
        emit notify(tr("%1; 存入草稿失败: %2").arg(reason, error), -1);
        emit sError(error);
        return;
    }
    emit notify(tr("%1,已存入草稿").arg(reason), -1);
    emit sFaxMessageChanged();
}

void FaxThread::noteWaitingForCall()
{
    emit notify(tr("来电响铃中,%1 份传真等来电结束后发送").arg(m_sendQueue.size()), -1);
}

// The queue must not be empty and no send may be in hand; the Idle branch of handleEvent() checks
// both.
void FaxThread::startSend()
{
    m_sending = m_sendQueue.front();
    m_sendQueue.pop_front();
    // Cleared so that a hang-up without any Result event counts as a failure, with the general
    // text as its reason, and does not inherit the outcome of the previous fax.
    m_lastResultOk = false;
    m_lastError.clear();
    emit notify(tr("开始发送到 %1 ...").arg(m_sending->number), 0);
    m_engine->sendFax(m_sending->number, m_sending->file);
}

// As with a send, the result starts as failed, so a call that hangs up without a Result is not
// filed. The scratch file goes at the hang-up or in closeModem().
void FaxThread::startReceive()
{
    m_receivePending = false;
    m_receiving = true;
    m_lastResultOk = false;
    m_receiveFile = newWorkFile();
    m_engine->receiveFax(m_receiveFile);
}

// Acts on an event in three steps: what has to happen before anyone is told, then
// dispatchEngineEvent() for flags and signals, then the follow-up such as starting or filing a
// fax.
void FaxThread::handleEvent(const FaxEngineEvent& e)
{
    // What the engine still tells after a disconnect would open the modem again at its hang-up.
    if (m_disconnected)
        return;
    // Has to run before dispatchEngineEvent(), which sets m_ringing and announces the call.
    if (e.code == FaxEngineEvent::Ring && !m_ringing && !e.file.isEmpty()) {
        // Another workstation took this fax since the engine last heard of it: it does not ring here.
        if (alreadyTaken(e.file)) {
            // Holds until the hang-up, so that the caller ID of the skipped call does not ring
            // either.
            m_skipCall = true;
            m_engine->setTaken({ e.file });
            m_engine->abortFax();
            return;
        }
        m_callFile = e.file;
    }
    if (e.code == FaxEngineEvent::CallerId && m_skipCall)
        return;
    // The message shows a send's progress before anyone is told of it.
    if ((e.code == FaxEngineEvent::SendStart || e.code == FaxEngineEvent::Progress) && m_sending)
        noteProgress(
            m_sending->messageId, progressState(tr("已发送 "), e.code == FaxEngineEvent::Progress ? e.percent : 0));
    const int code = dispatchEngineEvent(e);
    if (code == FaxEngineEvent::JobQueued) {
        jobQueued(e);
    } else if (code == FaxEngineEvent::JobState) {
        jobState(e);
    } else if (code == FaxEngineEvent::Unfetchable) {
        keepRefusal(e.file);
    } else if (code == FaxEngineEvent::Polling) {
        followOfficeJobs();
    } else if (code == FaxEngineEvent::Idle) {
        // An accepted call goes before waiting faxes. With two faxes queued and a call accepted,
        // this Idle starts the receive, the first Idle after its hang-up the first fax, and the
        // one after the next hang-up the second.
        if (m_receivePending && m_ringing)
            startReceive();
        else if (!m_sending && !m_ringing && !m_sendQueue.empty())
            startSend();
    } else if (code == FaxEngineEvent::HangUp) {
        // The device is closed first and opened again by openModem() at the end, so each call or
        // send begins with a fresh open. The branches between deal with what was in hand.
        m_engine->close();
        m_modemOpen = false;
        if (m_sending && m_queued) {
            // Queued on the server: its end comes later, as news of the job.
            const SendJob job = *m_sending;
            // The fax was kept with the job's row, so the scratch file can go. When the row could
            // not be written, jobQueued() has cleared removeAfter and the file stays for endJob().
            m_sending.reset();
            m_queued = false;
            if (job.removeAfter)
                QFile::remove(job.file);
        } else if (m_sending) {
            const SendJob job = *m_sending;
            m_sending.reset();
            if (m_lastResultOk) {
                storeSent(job);
            } else {
                const QString reason = m_lastError.isEmpty() ? tr("发送失败!") : m_lastError;
                QString error;
                if (job.messageId >= 0
                    && !(openConnection()
                        && MessageModel::setState(
                            job.messageId, MessageModel::failedState(reason), &error, connectionName())))
                    emit notify(tr("无法记下传真的发送结果: %1").arg(error), -1);
                if (job.removeAfter)
                    keepAsDraft(job.number, job.file, reason);
                emit faxSendFailed(job.messageId, reason);
                tellEnd(job, false, reason);
            }
            if (job.removeAfter)
                QFile::remove(job.file);
        } else if (m_receiving) {
            // Tested before m_ringing, which is still set for a call that was answered.
            m_receiving = false;
            if (m_lastResultOk)
                storeReceived();
            QFile::remove(m_receiveFile);
            m_receiveFile.clear();
        } else if (m_ringing) {
            // A real caller gives up after some rings; what waited behind the call goes out now.
            if (!m_rejected)
                emit notify(tr("来电无人接听,对方已挂断"), -1);
            emit faxCallEnded();
        }
        m_rejected = false;
        m_ringing = false;
        m_receivePending = false;
        // Cleared only now because storeReceived() above needs the caller and the server's file
        // name.
        m_caller.clear();
        m_callFile.clear();
        m_skipCall = false;
        openModem();
    }
}

// Reports the send as done even when filing fails, because the fax did reach the other side; the
// filing error is told separately.
void FaxThread::storeSent(const SendJob& job)
{
    QString error;
    // A fax sent from a message is that message, filed once.
    const bool stored = openConnection()
        && (job.messageId >= 0
                ? MessageModel::fileSent(job.messageId, job.number, job.file, &error, connectionName())
                : MessageModel::addMessage(job.number, job.file, MessageModel::outboxType(), &error, connectionName()));
    if (!stored) {
        emit notify(tr("存入发件箱失败: %1").arg(error), -1);
        emit sError(error);
    } else {
        emit notify(tr("存入发件箱"), -1);
    }
    emit faxSendDone();
    tellEnd(job, true, QString());
}

void FaxThread::tellEnd(const SendJob& job, bool done, const QString& reason)
{
    emit faxSendEnded(job.messageId, done,
        done ? tr("发送到 %1 的传真已发送成功").arg(job.number)
             : tr("发送到 %1 的传真发送失败: %2").arg(job.number, MessageModel::readableError(reason)));
}

// For example, the caption "A~B" with 40 percent gives "A-B~40", which leaves a single "~" to
// split at.
QString FaxThread::progressState(const QString& caption, int percent)
{
    // "~" parts the caption from the percentage in a stored state.
    QString text = caption;
    text.replace(QLatin1Char('~'), QLatin1Char('-'));
    return text + QLatin1Char('~') + QString::number(percent);
}

// A negative id means there is no message to update. A failure is only logged, since the send
// itself goes on.
void FaxThread::noteProgress(int messageId, const QString& state)
{
    QString error;
    if (messageId >= 0 && !(openConnection() && MessageModel::setState(messageId, state, &error, connectionName())))
        qWarning("fax: cannot note the progress of message %d: %s", messageId, qPrintable(error));
}

// Called at each Polling event, so that jobs queued by other workstations since the last look are
// followed too. The whole list is handed over each time, including jobs followed already.
void FaxThread::followOfficeJobs()
{
    if (m_server.isEmpty() || !openConnection())
        return;
    for (const FaxServerRecords::Job& job : FaxServerRecords(connectionName(), m_server).jobs())
        m_engine->followJob(job.job);
}

// Files the received fax in the inbox, for a server's fax together with the mark that it is taken.
// addMessage() runs on the same connection and so inside that transaction: if it fails, the fax is
// not marked as taken. faxRecvDone is emitted whatever the outcome, as it tells the end of the
// call and not the success of the filing.
void FaxThread::storeReceived()
{
    QString error;
    if (!m_server.isEmpty() && !m_callFile.isEmpty()) {
        // The fax server's fax is taken for the office in the transaction that files it.
        const auto outcome = openConnection() ? FaxServerRecords(connectionName(), m_server)
                                                    .takeReceived(
                                                        m_callFile, true,
                                                        [&](QString* why) {
                                                            return MessageModel::addMessage(m_caller, m_receiveFile,
                                                                MessageModel::inboxType(), why, connectionName());
                                                        },
                                                        &error)
                                              : FaxServerRecords::Outcome::Failed;
        if (outcome == FaxServerRecords::Outcome::Gone) {
            emit notify(tr("这份传真已由另一台工作站存入收件箱"), -1);
            emit faxRecvDone();
            return;
        }
        if (outcome == FaxServerRecords::Outcome::Failed) {
            // A connection that could not be opened leaves error empty, so the reason is read from
            // the connection itself.
            if (error.isEmpty())
                error = QSqlDatabase::database(connectionName(), false).lastError().text();
            emit notify(tr("存入收件箱失败: %1").arg(error), -1);
            emit sError(error);
        } else {
            emit notify(tr("存入收件箱"), -1);
        }
        emit faxRecvDone();
        return;
    }
    if (!openConnection()
        || !MessageModel::addMessage(m_caller, m_receiveFile, MessageModel::inboxType(), &error, connectionName())) {
        emit notify(tr("存入收件箱失败: %1").arg(error), -1);
        emit sError(error);
    } else {
        emit notify(tr("存入收件箱"), -1);
    }
    emit faxRecvDone();
}

// Answers false when the database cannot be reached, so the fax rings here. It is still not filed
// twice, because storeReceived() takes it in a transaction that reports Gone if another
// workstation was first.
bool FaxThread::alreadyTaken(const QString& file)
{
    return openConnection() && FaxServerRecords(connectionName(), m_server).isTaken(file);
}

// Marks a server's fax as taken without filing anything, hence false and the empty function.
// Besides refused calls it serves faxes the engine reports as Unfetchable. Gone is no failure
// here: the fax is settled already.
void FaxThread::keepRefusal(const QString& file)
{
    if (m_server.isEmpty() || file.isEmpty())
        return;
    QString error;
    if (!openConnection()
        || FaxServerRecords(connectionName(), m_server).takeReceived(file, false, {}, &error)
            == FaxServerRecords::Outcome::Failed)
        qWarning("fax: cannot keep the refusal of %s: %s", qPrintable(file), qPrintable(error));
}

// Hands the fax in hand over to the server's job. m_queued tells the coming hang-up not to judge
// the send by its last result, and removeAfter is kept as draftOnFailure, since a printout has no
// message to carry the reason.
void FaxThread::jobQueued(const FaxEngineEvent& e)
{
    if (!m_sending)
        return;
    m_queued = true;
    FaxServerRecords::Job job { e.job, m_sending->number, m_sending->messageId, m_sending->removeAfter };
    QString error;
    // On failure the copy goes into the map before removeAfter is cleared on m_sending. The copy
    // keeps the flag, so the hang-up spares the file and endJob() deletes it later.
    if (!openConnection() || !FaxServerRecords(connectionName(), m_server).addJob(job, m_sending->file, &error)) {
        // The job goes on on the server; this start still files it when it ends.
        m_unrecorded.insert(e.job, *m_sending);
        // Its file now belongs to the followed job.
        m_sending->removeAfter = false;
        emit notify(tr("传真已在服务器排队,但无法记入数据库: %1").arg(error), -1);
    }
}

// Handles news of a server job, whose details come from m_unrecorded or else from its database
// row. Here kept means that the job has a row.
void FaxThread::jobState(const FaxEngineEvent& e)
{
    SendJob job;
    const auto unrecorded = m_unrecorded.constFind(e.job);
    const bool kept = unrecorded == m_unrecorded.constEnd();
    if (!kept) {
        job = unrecorded.value();
    } else {
        FaxServerRecords::Job row;
        // A job that is not kept here was ended by another workstation: its end is in the boxes now.
        if (!openConnection() || !FaxServerRecords(connectionName(), m_server).job(e.job, &row)) {
            emit sFaxMessageChanged();
            return;
        }
        // The path stays empty because the fax is still in the database; finishJob() writes it out
        // when the job ends.
        job = { row.number, QString(), row.draftOnFailure, row.messageId };
    }
    // 0 means the job is still under way, 1 that it was sent, and any other value that it failed.
    if (e.result != 0) {
        endJob(job, e.job, e.result == 1, e.text);
        return;
    }
    const QString state = progressState(e.text, e.percent);
    if (!kept) {
        noteProgress(job.messageId, state);
    } else {
        // Written under the job's lock, so that news never overwrites an end another workstation recorded.
        QString error;
        const auto outcome = FaxServerRecords(connectionName(), m_server)
                                 .updateJob(
                                     e.job,
                                     [&](const FaxServerRecords::Job& row, QString* why) {
                                         // A job without a message has nothing to write and counts
                                         // as done, so it is not logged as a failure.
                                         return row.messageId < 0
                                             || MessageModel::setState(row.messageId, state, why, connectionName());
                                     },
                                     &error);
        if (outcome == FaxServerRecords::Outcome::Gone) {
            emit sFaxMessageChanged();
            return;
        }
        if (outcome == FaxServerRecords::Outcome::Failed)
            qWarning("fax: cannot note the state of job %s: %s", qPrintable(e.job), qPrintable(error));
    }
    emit faxSendProgress(job.messageId, e.percent);
    if (!e.text.isEmpty())
        emit notify(tr("传真服务器任务 %1: %2").arg(e.job, e.text), -1);
}

// Files the end of a server job and then tells it. A job with a row goes through finishJob(), so
// that one workstation files it; a job in m_unrecorded is known to this thread alone and is filed
// directly. The job passed in must be a copy, as jobState() makes one, because the map entry is
// removed before the signals use it.
void FaxThread::endJob(const SendJob& job, const QString& id, bool done, const QString& reason)
{
    QString error;
    // Set when a fax went into a box, which is not the same as success. A failed send from a
    // message stores only the reason, so stored is true and filed false, and no draft is
    // announced.
    bool filed = false;
    // What the job leaves, in the transaction that ends it: a sent fax in the outbox (the message it was sent
    // from, when there is one), the reason in the message it was sent from, a failed printout as a draft.
    auto file = [&](const QString& number, const QString& path, int messageId, bool draftOnFailure, QString* why) {
        if (done)
            return filed = messageId >= 0
                ? MessageModel::fileSent(messageId, number, path, why, connectionName())
                : MessageModel::addMessage(number, path, MessageModel::outboxType(), why, connectionName());
        if (messageId >= 0
            && !MessageModel::setState(messageId, MessageModel::failedState(reason), why, connectionName()))
            return false;
        if (draftOnFailure)
            return filed
                = MessageModel::addMessage(number, path, MessageModel::draftType(), why, connectionName(), reason);
        return true;
    };
    bool stored = false;
    if (m_unrecorded.contains(id)) {
        // The scratch file is used here and deleted right after, whether the filing worked or not.
        stored = openConnection() && file(job.number, job.file, job.messageId, job.removeAfter, &error);
        if (job.removeAfter)
            QFile::remove(job.file);
        m_unrecorded.remove(id);
    } else {
        // The lambda takes number, message and draft flag from the row that finishJob() has
        // locked, and the path from the file it wrote, because job.file is empty for a kept job.
        const auto outcome = openConnection()
            ? FaxServerRecords(connectionName(), m_server)
                  .finishJob(
                      id,
                      [&](const FaxServerRecords::Job& kept, const QString& path, QString* why) {
                          return file(kept.number, path, kept.messageId, kept.draftOnFailure, why);
                      },
                      &error)
            : FaxServerRecords::Outcome::Failed;
        if (outcome == FaxServerRecords::Outcome::Gone) {
            // Another workstation recorded it first; the boxes show what it filed.
            emit sFaxMessageChanged();
            return;
        }
        stored = outcome == FaxServerRecords::Outcome::Done;
    }
    if (done) {
        emit notify(tr("发送成功!"), 100);
        emit faxSendProgress(job.messageId, 100);
        if (stored) {
            emit notify(tr("存入发件箱"), -1);
        } else {
            emit notify(tr("存入发件箱失败: %1").arg(error), -1);
            emit sError(error);
        }
        emit faxSendDone();
        // The end is told only once it is stored. A kept job whose transaction failed still has
        // its row and can be ended again later, so telling it now could announce the same end
        // twice.
        if (stored)
            tellEnd(job, true, QString());
        return;
    }
    emit notify(tr("发送失败!") + reason + QLatin1Char('\n'), -1);
    emit sError(reason);
    if (!stored) {
        emit notify(tr("%1; 存入草稿失败: %2").arg(reason, error), -1);
    } else {
        if (filed)
            emit notify(tr("%1,已存入草稿").arg(reason), -1);
        emit sFaxMessageChanged();
    }
    emit faxSendFailed(job.messageId, reason);
    if (stored)
        tellEnd(job, false, reason);
}

// Setting m_modemFound here is what makes a scan succeed. m_modemInfo is written under the lock
// because modemInfo() reads it from other threads, and m_voiceAnswer is passed to the engine at
// the next openModem().
void FaxThread::reportCapabilities(const FaxEngineEvent& e)
{
    m_modemFound = true;
    QStringList notices;
    const QString info = capabilityText(e, &notices);
    {
        QMutexLocker lock(&m_lock);
        m_modemInfo = info;
    }
    for (const QString& text : notices)
        emit notify(text, -1);
    if (e.class8)
        m_voiceAnswer = true;
}

void FaxThread::logCallParams(const FaxEngineEvent& e)
{
    const bool listForm = e.code == FaxEngineEvent::ParamsList || e.code == FaxEngineEvent::ParamsListRemote;
    std::fputs(paramLine(e, listForm).toLatin1().constData(), stdout);
}

// Sets flags and emits signals for one event, without touching the database or the engine, so
// scanModem() can use it before a device is open. The code is returned for the caller to act on.
int FaxThread::dispatchEngineEvent(const FaxEngineEvent& e)
{
    switch (e.code) {
    case FaxEngineEvent::Log:
    case FaxEngineEvent::LogLine:
        qDebug("%s", qPrintable(e.text));
        break;
    case FaxEngineEvent::Idle:
        // Faxes held back by a ringing call are not ready to go.
        if (m_ringing && !m_sendQueue.empty() && !m_receivePending) {
            noteWaitingForCall();
            break;
        }
        emit notify(tr("传真等待..."), -1);
        emit faxReady();
        break;
    case FaxEngineEvent::Ring:
        // The line rings again and again for one call: the call is announced at its first ring. Each call starts
        // without a caller: a call without caller ID is never filed under the last caller.
        if (m_ringing)
            break;
        m_caller.clear();
        m_ringing = true;
        emit notify(tr("来电响铃"), -1);
        emit faxRing(QString());
        if (!m_sendQueue.empty())
            noteWaitingForCall();
        break;
    case FaxEngineEvent::ReceiveStart:
        emit notify(tr("开始接收..."), -1);
        emit faxRecving(0);
        break;
    case FaxEngineEvent::SendStart:
        emit notify(tr("开始发送..."), -1);
        emit faxSending(0);
        emit faxSendProgress(m_sending ? m_sending->messageId : -1, 0);
        break;
    case FaxEngineEvent::ParamsList:
    case FaxEngineEvent::ParamsListRemote:
    case FaxEngineEvent::ParamsValue:
    case FaxEngineEvent::ParamsValueRemote:
        logCallParams(e);
        break;
    case FaxEngineEvent::ConnectSpeed:
        qDebug("%d", bitRate(e.br));
        break;
    case FaxEngineEvent::Progress:
        emit faxSending(e.percent);
        emit faxSendProgress(m_sending ? m_sending->messageId : -1, e.percent);
        break;
    // The outcome is only noted here; filing waits for the hang-up. The text of a failure becomes
    // the reason stored with the message or draft.
    case FaxEngineEvent::Result:
        if (e.result == 1) {
            m_lastResultOk = true;
            emit notify(m_receiving ? tr("接收成功!") : tr("发送成功!"), 100);
        } else {
            m_lastResultOk = false;
            m_lastError = e.text;
            emit notify((m_receiving ? tr("接收失败!") : tr("发送失败!")) + e.text + QLatin1Char('\n'), -1);
            emit sError(e.text);
            m_receivePending = false;
        }
        break;
    case FaxEngineEvent::HangUp:
        emit notify(tr("已挂断."), -1);
        break;
    // The first ring was announced without a number; a number that arrives later is announced by a
    // second faxRing. A text that holds none leaves m_caller as it is.
    case FaxEngineEvent::CallerId: {
        QString number;
        if (callerIdNumber(e.text, &number)) {
            m_caller = number;
            emit faxRing(number);
        }
        break;
    }
    case FaxEngineEvent::ModemFound:
        reportCapabilities(e);
        break;
    case FaxEngineEvent::JobQueued:
    case FaxEngineEvent::Unfetchable:
        emit notify(e.text, -1);
        break;
    case FaxEngineEvent::JobState:
    case FaxEngineEvent::Polling:
        break;
    // An empty text means the fault is over. m_fault is this thread's own copy to compare with,
    // m_deviceFault the one other threads read under the lock.
    case FaxEngineEvent::Fault:
        // Told when it changes: a server failing at every look says so once, and says when it answers again.
        if (e.text != m_fault) {
            m_fault = e.text;
            {
                QMutexLocker lock(&m_lock);
                m_deviceFault = m_fault;
            }
            emit notify(m_fault.isEmpty() ? tr("传真服务器已恢复") : m_fault, -1);
            emit faultChanged(m_fault);
        }
        break;
    default:
        if (e.code < 0 || e.code > FaxEngineEvent::Fault)
            qDebug("fax engine event %d", e.code);
        break;
    }
    return e.code;
}

// Takes the piece after the first "=", so the text should hold this one field: "NMBR = 5551234"
// splits into "NMBR " and " 5551234" and gives "5551234". With nothing but blanks after the sign
// the result is true with an empty number.
bool FaxThread::callerIdNumber(const QString& text, QString* number)
{
    if (!text.contains(QLatin1String("NMBR = ")))
        return false;
    const QStringList pieces = text.split(QLatin1Char('='), Qt::SkipEmptyParts);
    QString n = pieces.size() >= 2 ? pieces.at(1).trimmed() : QString();
    // Remote input: printable characters only, as much as the message store holds.
    n.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")));
    *number = n.left(MessageModel::kFaxNumLength);
    return true;
}

// Returns the basic description, copied before any class lines are added. The notices build on
// each other: with Class 2 and Class 2.x both present, the last of them repeats the description
// and the Class 2 line before its own.
QString FaxThread::capabilityText(const FaxEngineEvent& e, QStringList* notices)
{
    QStringList out;
    out << tr("找到传真设备");
    QString info = tr("Modem支持级别:%1 \n").arg(e.classList) + tr("制造商:%1 \n").arg(e.manufacturer)
        + QStringLiteral("Model:%1 \n").arg(e.model) + tr("产品号:%1 \n").arg(e.productCode)
        + QStringLiteral("ID:%1 \n").arg(e.identifier);
    const QString modemInfo = info;
    out << info;
    // Group 4 wins over 2D Group 3. With fine, twoD and ecm set but not g4, the head is followed
    // by "Fine,2D Group 3,ECM".
    auto line = [](const char* head, bool fine, bool twoD, bool g4, bool ecm) {
        return QLatin1String(head) + (fine ? QStringLiteral("Fine") : QStringLiteral("Normal")) + QLatin1Char(',')
            + (g4          ? QStringLiteral("2D Group 4")
                    : twoD ? QStringLiteral("2D Group 3")
                           : QStringLiteral("1D Group 3"))
            + QLatin1Char(',') + (ecm ? QStringLiteral("ECM") : QStringLiteral("no ECM")) + QLatin1Char('\n');
    };
    if (e.class2) {
        info += line("Class 2 capabilities: ", e.class2Fine, e.class2TwoD, e.class2G4, e.class2Ecm);
        out << info;
    }
    if (e.class20 || e.class21) {
        info += line("Class 2.x capabilities: ", e.class2xFine, e.class2xTwoD, e.class2xG4, e.class2xEcm);
        out << info;
    }
    if (e.class8)
        out << QStringLiteral("Voice mode (Class 8) supported.\n");
    if (notices)
        *notices = out;
    return modemInfo;
}

// The codes go up in steps of 2400: 0 gives 2400, 5 gives 14400 and 13 gives 33600. Any other code
// gives 0.
int FaxThread::bitRate(int code)
{
    return code >= 0 && code <= 13 ? 2400 * (code + 1) : 0;
}

// The list form reads vr and df as sets of abilities joined by "/", the other form as one chosen
// value. As a list, br=5, wd=0, ln=2, vr=3, df=3, ec=0 and st=0 give "(14400 bps, w=1728,
// l=Unlimited, Normal/Fine/Superfine, MH/MR/MMR, ECM=No, scan=0ms)". Width, length and ECM codes
// out of range show as "?".
QString FaxThread::paramLine(const FaxEngineEvent& e, bool listForm)
{
    static const int widths[] = { 1728, 2048, 2432, 1216, 864 };
    static const char* lengths[] = { "A4", "B4", "Unlimited" };
    const QString width = e.wd >= 0 && e.wd <= 4 ? QString::number(widths[e.wd]) : QStringLiteral("?");
    const QString length = e.ln >= 0 && e.ln <= 2 ? QLatin1String(lengths[e.ln]) : QStringLiteral("?");
    QString s = QStringLiteral("(%1 bps, w=%2, l=%3, ").arg(bitRate(e.br)).arg(width, length);
    const QString sep = listForm ? QStringLiteral("/") : QString();
    if (listForm || e.vr == 0)
        s += QStringLiteral("Normal");
    static const char* resolutions[] = { "Fine", "Superfine", "Hyperfine", "100dpi", "200dpi", "400dpi", "300dpi" };
    for (int bit = 0; bit < 7; ++bit)
        if (e.vr & (1 << bit))
            s += sep + QLatin1String(resolutions[bit]);
    s += QStringLiteral(", ");
    // Bit 0 adds MR in the list form. In the other form only 0 and 1 are named here; 2, 4 and 8
    // leave the text empty, and the loop below adds MMR, JBIG or JBIG-L0.
    if (listForm)
        s += (e.df & 1) ? QStringLiteral("MH/MR") : QStringLiteral("MH");
    else
        s += e.df == 0 ? QStringLiteral("MH") : e.df == 1 ? QStringLiteral("MR") : QString();
    static const char* codings[] = { "MMR", "JBIG", "JBIG-L0" };
    for (int bit = 1; bit <= 3; ++bit)
        if (e.df & (1 << bit))
            s += sep + QLatin1String(codings[bit - 1]);
    const QString ecm = e.ec == 0  ? QStringLiteral("No")
        : (e.ec == 1 || e.ec == 2) ? QStringLiteral("Yes")
                                   : QStringLiteral("?");
    static const int normalScan[] = { 0, 5, 10, 10, 20, 20, 40, 40 };
    static const int fineScan[] = { 0, 5, 5, 10, 10, 20, 20, 40 };
    // The same code can mean a different time depending on the resolution: st=2 is 10 ms when vr
    // is 0 and 5 ms otherwise. A code outside 0 to 7 shows as 0.
    const int scan = e.st >= 0 && e.st <= 7 ? (e.vr == 0 ? normalScan[e.st] : fineScan[e.st]) : 0;
    s += QStringLiteral(", ECM=%1, scan=%2ms)\n").arg(ecm, QString::number(scan));
    return s;
}
