/*
 * Brings a finished PDF to a print queue or into a file. printPdf is the entry: for a printer with
 * an output file name, withCopies repeats the pages with poppler's tools and the result is written
 * there; otherwise the PDF goes into a temporary file that spool hands to `lp`, with the arguments
 * lpArguments builds from what choicesOf reads off the printer. Copies are therefore made here
 * only for a file. On failure *error receives the reason, so the pointer must be valid.
 */
#include "printspool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPageRanges>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

bool PrintSpool::writePrivate(QTemporaryFile& file, const QByteArray& bytes)
{
    // The flush is part of success: `lp` opens the file by name in its own process and would miss
    // bytes still waiting in the buffer.
    return file.open() && file.write(bytes) == bytes.size() && file.flush();
}

bool PrintSpool::printsToFile(const QPrinter& printer)
{
    // A print queue's printer given a file name writes that file too (the toolkit keeps the queue's printer when
    // the name does not end in ".pdf").
    return !printer.outputFileName().isEmpty();
}

QString PrintSpool::sidesOf(int duplexMode)
{
    // DuplexAuto is taken as long edge. DuplexNone and any unknown number end in one-sided, so the
    // result is never empty.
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

namespace {
// Where the print dialog's printer properties keep the job options they set for the print system (the
// property key of the toolkit's print engine for it).
const auto jobOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Options the spooler is given from the printer's own settings; the dialog's copy of them is not passed
// twice.
bool setElsewhere(const QString& name)
{
    // The match is exact and case-sensitive. An option that gets an argument of its own in
    // lpArguments belongs here too.
    static const QStringList names { QStringLiteral("sides"), QStringLiteral("print-color-mode"),
        QStringLiteral("collate"), QStringLiteral("copies"), QStringLiteral("page-ranges") };
    return names.contains(name);
}

// A value as the spooler's option parser reads it back: in quotes, with backslashes before quotes and
// backslashes, when it holds blanks or characters the parser treats specially.
QString optionValue(const QString& value)
{
    bool plain = true;
    for (const QChar c : value) {
        if (c.isSpace() || c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('\\')
            || c == QLatin1Char('{')) {
            plain = false;
            break;
        }
    }
    if (plain)
        return value;
    // `a b` becomes `'a b'` and `it's` becomes `'it\'s'`. A double quote or brace calls for the
    // surrounding quotes but gets no backslash.
    QString quoted = QStringLiteral("'");
    for (const QChar c : value) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('\'');
}
}

PrintSpool::Choices PrintSpool::choicesOf(const QPrinter& printer)
{
    Choices c;
    c.printer = printer.printerName();
    c.title = printer.docName();
    // An invalid QVariant turns into an empty list, so an engine that does not know the key simply
    // adds no options.
    if (QPrintEngine* engine = printer.printEngine())
        c.options = engine->property(jobOptionsKey).toStringList();
    c.copies = qMax(1, printer.copyCount());
    // For the whole document, or a mode such as the current page, pages stays empty and
    // lpArguments leaves out `-P`.
    if (printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty())
        c.pages = printer.pageRanges().toString();
    c.sides = sidesOf(printer.duplex());
    c.color = printer.colorMode() == QPrinter::Color;
    c.collate = printer.collateCopies();
    return c;
}

QStringList PrintSpool::lpArguments(const Choices& c, const QString& path)
{
    // QProcess passes the list without a shell, so a title with blanks stays one argument
    // unquoted; only the job options' values go through optionValue.
    QStringList args;
    if (!c.printer.isEmpty())
        args << QStringLiteral("-d") << c.printer;
    if (!c.title.isEmpty())
        args << QStringLiteral("-t") << c.title;
    args << QStringLiteral("-n") << QString::number(qMax(1, c.copies));
    if (!c.pages.isEmpty())
        args << QStringLiteral("-P") << c.pages;
    if (!c.sides.isEmpty())
        args << QStringLiteral("-o") << QStringLiteral("sides=") + c.sides;
    args << QStringLiteral("-o")
         << QStringLiteral("print-color-mode=") + (c.color ? QStringLiteral("color") : QStringLiteral("monochrome"));
    args << QStringLiteral("-o")
         << QStringLiteral("collate=") + (c.collate ? QStringLiteral("true") : QStringLiteral("false"));
    // Steps over whole pairs only: with five entries i takes 0 and 2, and the fifth, having no
    // value, is ignored.
    for (qsizetype i = 0; i + 1 < c.options.size(); i += 2) {
        const QString& name = c.options.at(i);
        const QString& value = c.options.at(i + 1);
        // An option left empty in the dialog asks for nothing.
        if (name.isEmpty() || value.isEmpty() || setElsewhere(name))
            continue;
        args << QStringLiteral("-o") << name + QLatin1Char('=') + optionValue(value);
    }
    args << path;
    return args;
}

bool PrintSpool::spool(const QPrinter& printer, const QString& path, QString* error)
{
    QProcess lp;
    lp.start(QStringLiteral("lp"), lpArguments(choicesOf(printer), path));
    // Blocks until `lp` ends. A zero exit code means that `lp` took the job, not that it is on
    // paper; a timeout counts as failure.
    if (!lp.waitForStarted(30000) || !lp.waitForFinished(60000) || lp.exitStatus() != QProcess::NormalExit
        || lp.exitCode() != 0) {
        *error = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        // When `lp` cannot be started there is nothing on its error output, and QProcess has to
        // give the reason.
        if (error->isEmpty())
            *error = lp.errorString();
        return false;
    }
    return true;
}

namespace {
// Runs a poppler tool; false with what it said when it did not end well.
bool poppler(const QString& tool, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.start(tool, arguments);
    // waitForFinished is false as well when the tool could not be started, so that needs no check
    // of its own.
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    *error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (error->isEmpty())
        *error = tool + QStringLiteral(": ") + process.errorString();
    return false;
}
}

QByteArray PrintSpool::withCopies(const QByteArray& pdf, int copies, bool collate, QString* error)
{
    if (copies <= 1)
        return pdf;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quarn_copies_XXXXXX"));
    const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
    QFile wholeFile(whole);
    if (!dir.isValid() || !wholeFile.open(QIODevice::WriteOnly) || wholeFile.write(pdf) != pdf.size()
        || !wholeFile.flush()) {
        *error = QCoreApplication::translate("PrintSpool", "无法写入临时文件");
        return {};
    }
    wholeFile.close();
    QStringList parts;
    // Two copies of three pages come out as 1 2 3 1 2 3 when collated, else as 1 1 2 2 3 3.
    // Collated copies need no splitting: the same path is listed once per copy.
    if (collate) {
        for (int copy = 0; copy < copies; ++copy)
            parts << whole;
    } else {
        if (!poppler(QStringLiteral("pdfseparate"), { whole, dir.filePath(QStringLiteral("page-%d.pdf")) }, error))
            return {};
        // pdfseparate numbers its files from 1, so the first number without a file ends the
        // document.
        for (int page = 1; QFile::exists(dir.filePath(QStringLiteral("page-%1.pdf").arg(page))); ++page)
            for (int copy = 0; copy < copies; ++copy)
                parts << dir.filePath(QStringLiteral("page-%1.pdf").arg(page));
    }
    const QString joined = dir.filePath(QStringLiteral("copies.pdf"));
    // pdfunite takes its output as the last argument, after all the inputs.
    if (!poppler(QStringLiteral("pdfunite"), parts << joined, error))
        return {};
    QFile result(joined);
    if (!result.open(QIODevice::ReadOnly)) {
        *error = result.errorString();
        return {};
    }
    // The bytes have to be read here, as the directory and its files are removed when dir goes out
    // of scope.
    return result.readAll();
}

bool PrintSpool::printPdf(QPrinter* printer, const QByteArray& pdf, QString* error)
{
    if (pdf.isEmpty()) {
        *error = QCoreApplication::translate("PrintSpool", "无法生成打印页面");
        return false;
    }
    if (printsToFile(*printer)) {
        // Made before the target is opened, so that a failure here does not truncate a file
        // already standing there.
        const QByteArray copies = withCopies(pdf, printer->copyCount(), printer->collateCopies(), error);
        if (copies.isEmpty())
            return false;
        QFile file(printer->outputFileName());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(copies) != copies.size()
            || !file.flush()) {
            *error = QCoreApplication::translate("PrintSpool", "无法写入文件 %1").arg(file.fileName());
            return false;
        }
        return true;
    }
    // The file is deleted with job, which therefore has to outlive the call of spool.
    QTemporaryFile job(QDir::tempPath() + QStringLiteral("/quarn_print_XXXXXX.pdf"));
    if (!writePrivate(job, pdf)) {
        *error = job.errorString();
        return false;
    }
    return spool(*printer, job.fileName(), error);
}
