#pragma once

#include "faxfile.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

// Small fixture files for the fax tests.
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
}
