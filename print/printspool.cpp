#include "printspool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPageRanges>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryFile>

bool PrintSpool::writePrivate(QTemporaryFile& file, const QByteArray& bytes)
{
    return file.open() && file.write(bytes) == bytes.size() && file.flush();
}

bool PrintSpool::printsToFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

QString PrintSpool::sidesOf(int duplexMode)
{
    switch (duplexMode) {
    case QPrinter::DuplexShortSide:
        return QStringLiteral("two-sided-short-edge");
    case QPrinter::DuplexLongSide:
    case QPrinter::DuplexAuto:
        return QStringLiteral("two-sided-long-edge");
    default:
        return QStringLiteral("one-sided");
    }
}

PrintSpool::Choices PrintSpool::choicesOf(const QPrinter& printer)
{
    Choices c;
    c.printer = printer.printerName();
    c.copies = qMax(1, printer.copyCount());
    if (printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty())
        c.pages = printer.pageRanges().toString();
    c.sides = sidesOf(printer.duplex());
    c.color = printer.colorMode() == QPrinter::Color;
    c.collate = printer.collateCopies();
    return c;
}

QStringList PrintSpool::lpArguments(const Choices& c, const QString& path)
{
    QStringList args;
    if (!c.printer.isEmpty())
        args << QStringLiteral("-d") << c.printer;
    args << QStringLiteral("-n") << QString::number(qMax(1, c.copies));
    if (!c.pages.isEmpty())
        args << QStringLiteral("-P") << c.pages;
    if (!c.sides.isEmpty())
        args << QStringLiteral("-o") << QStringLiteral("sides=") + c.sides;
    args << QStringLiteral("-o")
         << QStringLiteral("print-color-mode=") + (c.color ? QStringLiteral("color") : QStringLiteral("monochrome"));
    args << QStringLiteral("-o")
         << QStringLiteral("collate=") + (c.collate ? QStringLiteral("true") : QStringLiteral("false"));
    args << path;
    return args;
}

bool PrintSpool::spool(const QPrinter& printer, const QString& path, QString* error)
{
    QProcess lp;
    lp.start(QStringLiteral("lp"), lpArguments(choicesOf(printer), path));
    if (!lp.waitForStarted(30000) || !lp.waitForFinished(60000) || lp.exitStatus() != QProcess::NormalExit
        || lp.exitCode() != 0) {
        *error = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        if (error->isEmpty())
            *error = lp.errorString();
        return false;
    }
    return true;
}

bool PrintSpool::printPdf(QPrinter* printer, const QByteArray& pdf, QString* error)
{
    if (pdf.isEmpty()) {
        *error = QCoreApplication::translate("PrintSpool", "无法生成打印页面");
        return false;
    }
    if (printsToFile(*printer)) {
        QFile file(printer->outputFileName());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(pdf) != pdf.size() || !file.flush()) {
            *error = QCoreApplication::translate("PrintSpool", "无法写入文件 %1").arg(file.fileName());
            return false;
        }
        return true;
    }
    QTemporaryFile job(QDir::tempPath() + QStringLiteral("/quarn_print_XXXXXX.pdf"));
    if (!writePrivate(job, pdf)) {
        *error = job.errorString();
        return false;
    }
    return spool(*printer, job.fileName(), error);
}
