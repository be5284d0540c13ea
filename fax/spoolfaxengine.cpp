/*
 * Plays a fax modem out of a folder on disk, so that sending, ringing and receiving run through
 * events without a telephone line. Pictures put into inbox ring as calls, and answering copies
 * them out; sent faxes are copied into sent with the number in a text file beside them.
 * m_callFile, the path of the ringing picture, decides what a look does: empty, the inbox is read;
 * set, the call rings on or ends as missed. Files named hold and nodialtone pause a sending or
 * make it fail.
 */
#include "spoolfaxengine.h"

#include "faxfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace {
constexpr auto kPoll = std::chrono::milliseconds(20);
std::atomic<long long> ringIntervalMs { 5000 };
std::atomic<int> ringsBeforeHangUp { 7 };
}

void SpoolFaxEngine::setRingCadence(std::chrono::milliseconds interval, int rings)
{
    // Shared by all engines in the process, and atomic because engine threads read them while a
    // caller may change them. At least one ring is kept, as the first is already counted when the
    // call is found.
    ringIntervalMs = interval.count();
    ringsBeforeHangUp = qMax(1, rings);
}

SpoolFaxEngine::SpoolFaxEngine(const QString& folder)
    : m_folder(folder)
{
    for (const char* sub : { "inbox", "sent", "rejected" })
        QDir().mkpath(m_folder + QLatin1Char('/') + QLatin1String(sub));
}

SpoolFaxEngine::~SpoolFaxEngine()
{
    close();
}

void SpoolFaxEngine::probe(const FaxEventSink& sink)
{
    FaxEngineEvent found;
    found.code = FaxEngineEvent::ModemFound;
    found.class2 = true;
    found.class20 = true;
    found.class2Fine = true;
    found.class2TwoD = true;
    found.class2xFine = true;
    found.class2xTwoD = true;
    found.class2xEcm = true;
    found.classList = QStringLiteral("1,2,2.0");
    found.manufacturer = QStringLiteral("quarn");
    found.model = QStringLiteral("spool modem");
    found.productCode = QStringLiteral("1");
    found.identifier = QFileInfo(m_folder).fileName();
    sink(found);
    FaxEngineEvent end;
    end.code = FaxEngineEvent::HangUp;
    sink(end);
}

bool SpoolFaxEngine::open(const FaxEventSink& sink, bool)
{
    close();
    // A picture left ringing by an earlier open is still in inbox, so forgetting its path lets it
    // ring afresh from the first ring.
    m_callFile.clear();
    start(sink, [this] {
        post(FaxEngineEvent::Idle);
        serve();
    });
    return true;
}

void SpoolFaxEngine::post(int code, const QString& text, int result, int percent)
{
    FaxEngineEvent e;
    e.code = code;
    e.text = text;
    e.result = result;
    e.percent = percent;
    if (code >= FaxEngineEvent::ParamsList && code <= FaxEngineEvent::ConnectSpeed) {
        e.vr = 1; // fine
        e.br = 5; // 14400 bit/s
        e.df = 0;
        e.ec = 0;
        e.st = 0;
    }
    m_sink(e);
}

std::chrono::steady_clock::time_point SpoolFaxEngine::lookDue()
{
    return std::chrono::steady_clock::now() + kPoll;
}

void SpoolFaxEngine::lookAtLine()
{
    if (m_callFile.isEmpty())
        checkInbox();
    else
        ringAgain();
}

void SpoolFaxEngine::rejectCall()
{
    if (!m_callFile.isEmpty()) {
        moveCall(QStringLiteral("rejected"));
        hangUp();
    }
}

bool SpoolFaxEngine::step()
{
    // A hold file keeps the sending waiting between pages until it is removed; a stop or abort is
    // still noticed within about 20 ms.
    while (QFileInfo::exists(m_folder + QStringLiteral("/hold"))) {
        if (m_stop || m_abort)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return !m_stop && !m_abort;
}

void SpoolFaxEngine::doSend(const QString& number, const QString& file)
{
    post(FaxEngineEvent::SendStart);
    if (QFileInfo::exists(m_folder + QStringLiteral("/nodialtone"))) {
        post(FaxEngineEvent::Result, QStringLiteral("NO DIALTONE"), 0);
        hangUp();
        return;
    }
    const FaxTiffInfo info = inspectFaxTiff(file);
    if (!info.valid) {
        post(FaxEngineEvent::Result, QStringLiteral("Error reading TIFF file"), 0);
        hangUp();
        return;
    }
    post(FaxEngineEvent::ParamsValue);
    post(FaxEngineEvent::ConnectSpeed);
    for (int page = 0; page < info.pages; ++page) {
        if (!step()) {
            post(FaxEngineEvent::Result, QStringLiteral("Transmission aborted"), 0);
            hangUp();
            return;
        }
        // Counts the pages done before this one, so four pages give 0, 25, 50 and 75; 100 is
        // posted only once the copy is stored.
        post(FaxEngineEvent::Progress, QString(), 0, (page * 100) / info.pages);
    }
    // Asked once more after the last page, so an abort at that point still keeps the fax out of
    // sent.
    if (!step()) {
        post(FaxEngineEvent::Result, QStringLiteral("Transmission aborted"), 0);
        hangUp();
        return;
    }
    const QString base = m_folder + QStringLiteral("/sent/")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    QString target = base + QStringLiteral(".tiff");
    // QFile::copy does not overwrite, so faxes stored in the same millisecond need different
    // names: the second ends in -1, the third in -2.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".tiff");
    if (!QFile::copy(file, target)) {
        post(FaxEngineEvent::Result, QStringLiteral("Error writing spool file"), 0);
        hangUp();
        return;
    }
    QFile numberFile(
        QFileInfo(target).path() + QLatin1Char('/') + QFileInfo(target).completeBaseName() + QStringLiteral(".txt"));
    if (numberFile.open(QIODevice::WriteOnly))
        numberFile.write(number.toUtf8());
    numberFile.close();
    post(FaxEngineEvent::Progress, QString(), 0, 100);
    post(FaxEngineEvent::Result, QStringLiteral("OK"), 1);
    hangUp();
}

void SpoolFaxEngine::doReceive(const QString& file)
{
    if (m_callFile.isEmpty()) {
        post(FaxEngineEvent::Result, QStringLiteral("No call"), 0);
        hangUp();
        return;
    }
    post(FaxEngineEvent::ReceiveStart);
    const QFileInfo call(m_callFile);
    // An existing target would make QFile::copy fail.
    QFile::remove(file);
    const bool copied = QFile::copy(m_callFile, file);
    QFile::remove(m_callFile);
    QFile::remove(call.path() + QLatin1Char('/') + call.completeBaseName() + QStringLiteral(".cid"));
    m_callFile.clear();
    if (!copied)
        post(FaxEngineEvent::Result, QStringLiteral("Error writing received file"), 0);
    else if (!inspectFaxTiff(file).valid)
        post(FaxEngineEvent::Result, QStringLiteral("Incompatible TIFF"), 0);
    else
        post(FaxEngineEvent::Result, QStringLiteral("OK"), 1);
    hangUp();
}

bool SpoolFaxEngine::checkInbox()
{
    const QFileInfoList calls
        = QDir(m_folder + QStringLiteral("/inbox"))
              .entryInfoList({ QStringLiteral("*.tif"), QStringLiteral("*.tiff") }, QDir::Files, QDir::Name);
    if (calls.isEmpty())
        return false;
    m_callFile = calls.first().absoluteFilePath();
    m_rings = 1;
    m_lastRing = std::chrono::steady_clock::now();
    post(FaxEngineEvent::Ring);
    // Read once, at the first ring, so the .cid file has to be there before the picture is; at
    // most 1024 bytes are taken, as Latin-1.
    QFile cid(calls.first().path() + QLatin1Char('/') + calls.first().completeBaseName() + QStringLiteral(".cid"));
    if (cid.open(QIODevice::ReadOnly))
        post(FaxEngineEvent::CallerId, QString::fromLatin1(cid.read(1024)));
    return true;
}

void SpoolFaxEngine::ringAgain()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastRing < std::chrono::milliseconds(ringIntervalMs.load()))
        return;
    // With 7 rings 5 s apart the first comes at 0 s and the seventh at 30 s, and the call is moved
    // to missed at about 35 s.
    if (m_rings >= ringsBeforeHangUp) {
        moveCall(QStringLiteral("missed"));
        hangUp();
        return;
    }
    ++m_rings;
    m_lastRing = now;
    post(FaxEngineEvent::Ring);
}

void SpoolFaxEngine::moveCall(const QString& folder)
{
    const QFileInfo call(m_callFile);
    QDir().mkpath(m_folder + QLatin1Char('/') + folder);
    const QString target = m_folder + QLatin1Char('/') + folder + QLatin1Char('/') + call.fileName();
    // QFile::rename does not replace an existing file, so an older one of the same name has to go
    // first.
    QFile::remove(target);
    QFile::rename(m_callFile, target);
    // Left behind, the .cid file would give this caller's number to a later picture of the same
    // name.
    QFile::remove(call.path() + QLatin1Char('/') + call.completeBaseName() + QStringLiteral(".cid"));
    m_callFile.clear();
}

void SpoolFaxEngine::hangUp()
{
    m_ended = true;
    post(FaxEngineEvent::HangUp);
}
