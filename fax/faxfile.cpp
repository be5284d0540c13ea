#include "faxfile.h"

#include "programdir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

namespace {
constexpr int kFaxWidth = 1728;
// A4 at 196 lines per inch.
constexpr int kFaxHeight = 2292;

QMutex settingsLock;
QString gsProgram;
int conversionTimeout = 120000;

QString tr(const char* text)
{
    return QString::fromUtf8(text);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Reads the IFD chain of a TIFF: width and compression of every page.
struct TiffReader {
    QByteArray data;
    bool little = true;
    bool ok = true;

    quint32 u32(qint64 at)
    {
        if (at < 0 || at + 4 > data.size()) {
            ok = false;
            return 0;
        }
        const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    }
    quint16 u16(qint64 at)
    {
        if (at < 0 || at + 2 > data.size()) {
            ok = false;
            return 0;
        }
        const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    }
    // A SHORT or LONG tag value of one count.
    quint32 value(qint64 entry)
    {
        const quint16 type = u16(entry + 2);
        return type == 3 ? u16(entry + 8) : u32(entry + 8);
    }
};

bool runGhostscript(const QStringList& arguments, QString* error)
{
    const QString program = ghostscriptProgram();
    QProcess gs;
    gs.setProcessChannelMode(QProcess::MergedChannels);
    gs.start(program, arguments);
    if (!gs.waitForStarted(30000)) {
        setError(error, tr("无法启动格式转换程序 %1").arg(program));
        return false;
    }
    if (!gs.waitForFinished(faxConversionTimeout())) {
        gs.kill();
        gs.waitForFinished(5000);
        setError(error, tr("格式转换超时"));
        return false;
    }
    if (gs.exitStatus() != QProcess::NormalExit || gs.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(gs.readAll()).trimmed().section(QLatin1Char('\n'), 0, 2);
        setError(error, tr("格式转换失败: %1").arg(output));
        return false;
    }
    return true;
}

// Lays every page of a picture file on A4 pages of a PDF, scaled to fit and centred.
bool pictureToPdf(const QString& source, const QString& pdf, QString* error)
{
    QImageReader reader(source);
    reader.setAutoTransform(true);
    QList<QImage> pages;
    do {
        QImage page = reader.read();
        if (page.isNull())
            break;
        pages << page;
    } while (reader.jumpToNextImage() && pages.size() < 500);
    if (pages.isEmpty()) {
        setError(error, tr("无法读取图片文件 %1").arg(QFileInfo(source).fileName()));
        return false;
    }
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF());
    writer.setResolution(200);
    QPainter painter;
    if (!painter.begin(&writer)) {
        setError(error, tr("无法写入临时文件"));
        return false;
    }
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        const QRect area = painter.viewport();
        QSize size = pages.at(i).size();
        size.scale(area.size(), Qt::KeepAspectRatio);
        const QRect target(area.x() + (area.width() - size.width()) / 2, area.y(), size.width(), size.height());
        painter.fillRect(area, Qt::white);
        painter.drawImage(target, pages.at(i));
    }
    painter.end();
    return true;
}

bool isPdf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}
}

QString faxFolder()
{
    const QString folder = programDir() + QStringLiteral("/fax");
    QDir().mkpath(folder);
    return folder;
}

bool isFaxBaseName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Za-z_-]{1,200}$"));
    return pattern.match(name).hasMatch();
}

QString newFaxTiffPath()
{
    const QString folder = faxFolder();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QDateTime::currentDateTime().toString(QStringLiteral("yyyyddMMHHmmss")) + QLatin1Char('-')
            + QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
        QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".tiff"));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
        if (!QFileInfo(folder).isWritable())
            break;
    }
    return QString();
}

QString faxFilePath(const QString& name)
{
    if (!isFaxBaseName(name))
        return QString();
    return faxFolder() + QLatin1Char('/') + name + QStringLiteral(".tiff");
}

QString faxBaseName(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

FaxTiffInfo inspectFaxTiff(const QString& path)
{
    FaxTiffInfo info;
    QFile file(path);
    // A fax of many pages stays well below this; a larger file is not a fax.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 256 * 1024 * 1024)
        return info;
    TiffReader r;
    r.data = file.readAll();
    if (r.data.startsWith("II*\0"))
        r.little = true;
    else if (r.data.startsWith(QByteArray("MM\0*", 4)))
        r.little = false;
    else
        return info;
    qint64 ifd = r.u32(4);
    bool allG3 = true;
    // Pages may follow in any order in the file (a tool that adds a tag writes the page's directory anew at the
    // end); only a directory met twice is a loop.
    QSet<qint64> seen;
    while (ifd != 0 && r.ok && info.pages < 1000) {
        if (seen.contains(ifd))
            return FaxTiffInfo();
        seen.insert(ifd);
        const int entries = r.u16(ifd);
        int width = 0, compression = 1;
        for (int i = 0; i < entries && r.ok; ++i) {
            const qint64 entry = ifd + 2 + 12 * i;
            const quint16 tag = r.u16(entry);
            if (tag == 256)
                width = int(r.value(entry));
            else if (tag == 259)
                compression = int(r.value(entry));
        }
        if (!r.ok)
            return FaxTiffInfo();
        if (info.pages == 0) {
            info.width = width;
            info.compression = compression;
        }
        allG3 = allG3 && compression == 3 && width == kFaxWidth;
        ++info.pages;
        ifd = r.u32(ifd + 2 + 12 * entries);
    }
    info.valid = r.ok && info.pages > 0 && allG3;
    return info;
}

bool convertPdfForFax(const QString& pdfPath, const QString& destination, QString* error)
{
    if (!QFileInfo(pdfPath).isFile()) {
        setError(error, tr("文件不存在: %1").arg(pdfPath));
        return false;
    }
    // Ghostscript works on copies under fixed names in a folder of this call's own, so no file name reaches its
    // command line and no two conversions share a file.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/quarn-fax-XXXXXX"));
    if (!work.isValid() || !QFile::copy(pdfPath, work.filePath(QStringLiteral("in.pdf")))) {
        setError(error, tr("无法写入临时文件"));
        return false;
    }
    const QString out = work.filePath(QStringLiteral("out.tif"));
    const QStringList arguments { QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
        QStringLiteral("-dQUIET"), QStringLiteral("-sDEVICE=tiffg3"), QStringLiteral("-r204x196"),
        QStringLiteral("-g%1x%2").arg(kFaxWidth).arg(kFaxHeight), QStringLiteral("-dFIXEDMEDIA"),
        QStringLiteral("-dPDFFitPage"), QStringLiteral("-sOutputFile=") + out, QStringLiteral("--"),
        work.filePath(QStringLiteral("in.pdf")) };
    if (!runGhostscript(arguments, error))
        return false;
    if (!inspectFaxTiff(out).valid) {
        setError(error, tr("格式转换失败: 没有得到有效的传真文件"));
        return false;
    }
    QFile::remove(destination);
    if (!QFile::copy(out, destination)) {
        setError(error, tr("无法写入文件 %1").arg(destination));
        return false;
    }
    return true;
}

bool makeFaxFile(const QString& source, const QString& destination, QString* error)
{
    if (!QFileInfo(source).isFile()) {
        setError(error, tr("文件不存在: %1").arg(source));
        return false;
    }
    if (inspectFaxTiff(source).valid) {
        QFile::remove(destination);
        if (QFile::copy(source, destination))
            return true;
        setError(error, tr("无法写入文件 %1").arg(destination));
        return false;
    }
    if (isPdf(source))
        return convertPdfForFax(source, destination, error);
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/quarn-fax-XXXXXX"));
    if (!work.isValid()) {
        setError(error, tr("无法写入临时文件"));
        return false;
    }
    const QString pdf = work.filePath(QStringLiteral("picture.pdf"));
    return pictureToPdf(source, pdf, error) && convertPdfForFax(pdf, destination, error);
}

QString convertToFaxTiff(const QString& source, QString* error)
{
    const QString path = newFaxTiffPath();
    if (path.isEmpty()) {
        setError(error, tr("无法在传真目录中建立文件"));
        return QString();
    }
    if (!makeFaxFile(source, path, error)) {
        QFile::remove(path);
        return QString();
    }
    return faxBaseName(path);
}

QString FaxJob::baseName() const
{
    return faxBaseName(filePath);
}

QString makeFaxFile(const FaxJob& job, QString* error)
{
    return convertToFaxTiff(job.filePath, error);
}

QString ghostscriptProgram()
{
    QMutexLocker lock(&settingsLock);
    if (!gsProgram.isEmpty())
        return gsProgram;
    const QString found = QStandardPaths::findExecutable(QStringLiteral("gs"));
    return found.isEmpty() ? QStringLiteral("gs") : found;
}

void setGhostscriptProgram(const QString& program)
{
    QMutexLocker lock(&settingsLock);
    gsProgram = program;
}

int faxConversionTimeout()
{
    QMutexLocker lock(&settingsLock);
    return conversionTimeout;
}

void setFaxConversionTimeout(int ms)
{
    QMutexLocker lock(&settingsLock);
    conversionTimeout = ms;
}

void removeScratchPrintout(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    const QString scratch = QFileInfo(scratchDir()).canonicalFilePath();
    if (!scratch.isEmpty() && file.isFile() && QFileInfo(file.canonicalPath()).canonicalFilePath() == scratch)
        QFile::remove(file.canonicalFilePath());
}
