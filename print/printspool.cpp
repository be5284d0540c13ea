#include "printspool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryFile>

bool PrintSpool::writePrivate(QTemporaryFile& file, const QByteArray& bytes)
{
    return file.open() && file.write(bytes) == bytes.size() && file.flush();
}

bool PrintSpool::spool(const QString& printer, int copies, const QString& path, QString* error)
{
    QProcess lp;
    QStringList args;
    if (!printer.isEmpty())
        args << QStringLiteral("-d") << printer;
    args << QStringLiteral("-n") << QString::number(qMax(1, copies)) << path;
    lp.start(QStringLiteral("lp"), args);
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
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        QFile file(printer->outputFileName());
        if (file.fileName().isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(pdf) != pdf.size() || !file.flush()) {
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
    return spool(printer->printerName(), printer->copyCount(), job.fileName(), error);
}
