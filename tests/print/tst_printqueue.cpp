#include "orderitemservice.h"
#include "printforms.h"
#include "printtest.h"
#include "printwizard.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace PrintTest;

namespace {
const QString kQueue = QStringLiteral("Office_Laser");

QString pdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", { "-enc", "UTF-8", path, "-" });
    return p.waitForFinished(60000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// A stand-in for the spooler `lp` first on the PATH for as long as it lives, keeping the arguments of its calls.
class RecordingLp {
public:
    RecordingLp()
        : path(qgetenv("PATH"))
    {
        QFile lp(bin.filePath("lp"));
        if (lp.open(QIODevice::WriteOnly)) {
            lp.write(QString("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(bin.filePath("args")).toUtf8());
            lp.close();
            lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    }
    ~RecordingLp() { qputenv("PATH", path); }
    QStringList given() const
    {
        QFile args(bin.filePath("args"));
        if (!args.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir bin;
    QByteArray path;
};
}

// Printing on the printer of a real print queue (a private print server's, which the print system's own printer
// support lists as the machine's printers): told by the print dialog to print into a file, it writes that file,
// with the copies asked for, and sends nothing to the queue.
class TestPrintQueue : public QObject {
    Q_OBJECT

    EntryLines lines;

private slots:
    void initTestCase()
    {
        const QString server = qEnvironmentVariable("QUARN_CUPSSERVER");
        QFile unavailable(server + "/unavailable");
        if (unavailable.open(QIODevice::ReadOnly))
            QSKIP(qPrintable("no print server here: " + QString::fromUtf8(unavailable.readAll())));
        QVERIFY2(QPrinterInfo::availablePrinterNames().contains(kQueue),
            qPrintable(QPrinterInfo::availablePrinterNames().join(", ")));
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        OrderItemService::install(&lines);
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void queuePrinterGivenAFileWritesIt_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<bool>("somePages");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("one copy") << 1 << false << false << QStringList { "Q1", "Q2" };
        QTest::newRow("two collated copies") << 2 << true << false << QStringList { "Q1", "Q2", "Q1", "Q2" };
        // A file holds every page: the pages chosen are the spooler's to print.
        QTest::newRow("pages chosen") << 1 << false << true << QStringList { "Q1", "Q2" };
    }
    void queuePrinterGivenAFileWritesIt()
    {
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(bool, somePages);
        QFETCH(QStringList, codes);
        clearAll();
        RecordingLp lp;
        addCustomer("甲", "1");
        QList<int> orders;
        for (const QString code : { "Q1", "Q2" }) {
            orders << addOrder(code, "甲");
            addLine(orders.last(), "木门");
        }
        PrintWizard console;
        console.setOrderIds(orders);
        console.showReport(PrintForms::OrderConfirmForm);

        QTemporaryDir out;
        // A name that does not end in ".pdf" leaves the printer on its queue, as the print dialog does.
        const QString path = out.filePath("confirmation.prn");
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(kQueue);
        printer.setOutputFileName(path);
        QCOMPARE(printer.printerName(), kQueue);
        QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        if (somePages) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setPageRanges(QPageRanges::fromString("2"));
        }
        QVERIFY(console.print(&printer));
        QCOMPARE(lp.given(), QStringList());
        QStringList printed;
        for (const QString& page : pdfText(path).split('\f', Qt::SkipEmptyParts))
            printed << QRegularExpression("\\bQ[12]\\b").match(page).captured(0);
        QCOMPARE(printed, codes);
    }
};

int main(int argc, char** argv)
{
    // The browser engine refuses to run as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestPrintQueue test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_printqueue.moc"
