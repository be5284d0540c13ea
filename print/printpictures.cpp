#include "printpictures.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

namespace {
constexpr int printScale = 2;
// The engine puts a JPEG picture into the PDF as it is, where it compresses every pixel of any other kind anew.
constexpr int jpegQuality = 92;

QRegularExpression attributeRe(const char* name)
{
    return QRegularExpression(
        QStringLiteral("\\s%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))").arg(QLatin1String(name)),
        QRegularExpression::CaseInsensitiveOption);
}

// The value of one attribute of a tag, quoted or not; empty when the tag lacks it.
QString attribute(
    const QString& tag, const QRegularExpression& re, qsizetype* from = nullptr, qsizetype* length = nullptr)
{
    const QRegularExpressionMatch m = re.match(tag);
    if (!m.hasMatch())
        return QString();
    for (int group = 1; group <= 3; ++group) {
        if (m.capturedStart(group) >= 0) {
            if (from)
                *from = m.capturedStart(group);
            if (length)
                *length = m.capturedLength(group);
            return m.captured(group);
        }
    }
    return QString();
}

// Only pictures of the page's own folder are copied: no scheme, no absolute path, no way up.
bool isLocalRelative(const QString& src)
{
    if (src.isEmpty() || src.startsWith(QLatin1Char('/')) || src.contains(QLatin1Char(':'))
        || src.contains(QLatin1Char('?')) || src.contains(QLatin1Char('#')))
        return false;
    return !QDir::cleanPath(src).startsWith(QLatin1String(".."));
}

// Makes the copy of the picture for that shown size, when the picture gains by one; returns whether the copy is
// there to use.
bool makeCopy(const QString& source, const QString& copy, int width, int height)
{
    const QFileInfo from(source);
    const QFileInfo to(copy);
    if (!from.isFile())
        return false;
    if (to.isFile() && to.lastModified() >= from.lastModified())
        return true;
    QImageReader reader(source);
    const QSize size = reader.size();
    const QSize limit(width * printScale, height * printScale);
    const bool larger = size.isValid() && (size.width() > limit.width() || size.height() > limit.height());
    QImage image = reader.read();
    if (image.isNull() || (!larger && !image.hasAlphaChannel()))
        return false;
    if (larger)
        image = image.scaled(qMin(image.width(), limit.width()), qMin(image.height(), limit.height()),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage paper(image.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, image);
    painter.end();
    if (!QDir().mkpath(to.path()))
        return false;
    // Written under another name first, so a page loading meanwhile never sees half a picture.
    const QString part = copy + QStringLiteral(".part");
    if (!paper.save(part, "JPG", jpegQuality))
        return false;
    QFile::remove(copy);
    return QFile::rename(part, copy);
}
}

QString PrintPictures::copyName(const QString& src, int width, int height)
{
    const QString path = QDir::cleanPath(src);
    const QString suffix = QFileInfo(path).suffix();
    return QStringLiteral("print/%1x%2/").arg(width).arg(height) + path.left(path.size() - suffix.size())
        + (suffix.isEmpty() ? QStringLiteral(".jpg") : QStringLiteral("jpg"));
}

QString PrintPictures::fitted(const QString& html, const QString& baseDir)
{
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression srcRe = attributeRe("src");
    static const QRegularExpression widthRe = attributeRe("width");
    static const QRegularExpression heightRe = attributeRe("height");
    const QDir base(baseDir);
    QHash<QString, bool> usable;
    QString out;
    out.reserve(html.size());
    qsizetype done = 0;
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString tag = m.captured();
        qsizetype at = 0, length = 0;
        const QString src = attribute(tag, srcRe, &at, &length);
        bool wOk = false, hOk = false;
        const int width = attribute(tag, widthRe).toInt(&wOk);
        const int height = attribute(tag, heightRe).toInt(&hOk);
        const QString path = QUrl::fromPercentEncoding(src.toUtf8());
        if (!wOk || !hOk || width <= 0 || height <= 0 || !isLocalRelative(path))
            continue;
        const QString copy = copyName(path, width, height);
        auto known = usable.constFind(copy);
        if (known == usable.constEnd())
            known = usable.insert(copy, makeCopy(base.filePath(path), base.filePath(copy), width, height));
        if (!known.value())
            continue;
        out += QStringView(html).mid(done, m.capturedStart() - done);
        out += QStringView(tag).left(at);
        out += QString::fromLatin1(QUrl::toPercentEncoding(copy, "/"));
        out += QStringView(tag).mid(at + length);
        done = m.capturedEnd();
    }
    if (done == 0)
        return html;
    out += QStringView(html).mid(done);
    return out;
}
