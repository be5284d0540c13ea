#pragma once

#include "faxfile.h"
#include "faxthread.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <memory>

// Small fixture files and the device thread's watcher for the fax tests.
namespace FaxTest {
// A PDF of that many A4 pages, each with its number written large.
inline bool makePdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        QFont font = painter.font();
        font.setPointSize(72);
        painter.setFont(font);
        painter.drawText(painter.viewport(), Qt::AlignCenter, QString::number(i + 1));
        painter.drawRect(painter.viewport().adjusted(50, 50, -50, -50));
    }
    return painter.end();
}

inline bool makePicture(const QString& path)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(50, 50, 300, 200, Qt::black);
    p.end();
    return image.save(path);
}

// A valid fax file of that many pages.
inline bool makeFaxTiff(const QString& path, int pages = 1)
{
    const QString pdf = path + QStringLiteral(".pdf");
    const bool ok = makePdf(pdf, pages) && convertPdfForFax(pdf, path);
    QFile::remove(pdf);
    return ok;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// What the device thread reports, received on the test's thread as the windows receive it.
class Recorder : public QObject {
public:
    QStringList notices;
    QStringList rings;
    QStringList errors;
    QList<int> sending;
    QList<bool> found;
    QStringList ended;
    int sendDone = 0, recvDone = 0, ready = 0, recving = 0, drafts = 0;

    explicit Recorder(FaxThread* t)
    {
        connect(t, &FaxThread::notify, this, [this](const QString& s, int) { notices << s; });
        connect(t, &FaxThread::faxRing, this, [this](const QString& s) { rings << s; });
        connect(t, &FaxThread::sError, this, [this](const QString& s) { errors << s; });
        connect(t, &FaxThread::faxSending, this, [this](int p) { sending << p; });
        connect(t, &FaxThread::findModem, this, [this](bool f) { found << f; });
        connect(t, &FaxThread::faxSendDone, this, [this] { ++sendDone; });
        connect(t, &FaxThread::faxRecvDone, this, [this] { ++recvDone; });
        connect(t, &FaxThread::faxReady, this, [this] { ++ready; });
        connect(t, &FaxThread::faxRecving, this, [this] { ++recving; });
        connect(t, &FaxThread::sFaxMessageChanged, this, [this] { ++drafts; });
        connect(t, &FaxThread::faxSendEnded, this, [this](int, bool, const QString& s) { ended << s; });
    }
};

// Starts (or restarts) the thread with a new recorder and waits for its probe.
inline void startDevice(FaxThread* thread, std::unique_ptr<Recorder>& rec, bool expectFound)
{
    rec = std::make_unique<Recorder>(thread);
    thread->restart();
    QTRY_VERIFY_WITH_TIMEOUT(!rec->found.isEmpty(), 30000);
    QCOMPARE(rec->found.last(), expectFound);
    if (expectFound)
        QTRY_VERIFY_WITH_TIMEOUT(rec->ready > 0, 30000);
}
}
