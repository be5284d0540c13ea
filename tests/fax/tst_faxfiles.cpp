#include "faxfile.h"
#include "faxtest.h"
#include "programdir.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace FaxTest;

// Fax files: names, paths and the conversions into fax-ready TIFF files.
class TestFaxFiles : public QObject {
    Q_OBJECT

private:
    QTemporaryDir work;

private slots:
    void initTestCase()
    {
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        QVERIFY(work.isValid());
        if (QStandardPaths::findExecutable("gs").isEmpty())
            QFAIL("Ghostscript (gs) is not installed");
    }
    void cleanup()
    {
        setGhostscriptProgram(QString());
        setFaxConversionTimeout(120000);
    }

    // Names are the local time, day before month, plus a random part, and two names never meet.
    void newNames()
    {
        const QString before = QDateTime::currentDateTime().toString("yyyyddMMHHmm");
        QSet<QString> names;
        for (int i = 0; i < 50; ++i) {
            const QString path = newFaxTiffPath();
            QVERIFY(QFileInfo(path).isFile());
            QCOMPARE(QFileInfo(path).absolutePath(), faxFolder());
            const QString name = faxBaseName(path);
            QVERIFY2(QRegularExpression("^\\d{14}-[0-9a-f]{8}$").match(name).hasMatch(), qPrintable(name));
            QVERIFY(isFaxBaseName(name));
            names << name;
        }
        QCOMPARE(names.size(), 50);
        const QString first = *names.begin();
        QVERIFY(first.startsWith(before) || first.left(12) > before);
    }

    void resolving_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("resolves");
        QTest::newRow("base name") << "20261412093000-0a1b2c3d" << true;
        QTest::newRow("digits") << "20260302090507" << true;
        QTest::newRow("longest") << QString(200, 'a') << true;
        QTest::newRow("one character too long") << QString(201, 'a') << false;
        QTest::newRow("parent") << "../server.cfg" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("folder") << "a/b" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("quote") << "x' OR '1'='1" << false;
    }
    // A stored name resolves into the fax folder only.
    void resolving()
    {
        QFETCH(QString, name);
        QFETCH(bool, resolves);
        const QString path = faxFilePath(name);
        if (!resolves) {
            QVERIFY(path.isEmpty());
            return;
        }
        QCOMPARE(path, faxFolder() + "/" + name + ".tiff");
    }

    // A multi-page PDF becomes a G3 TIFF of fax width with one page per PDF page.
    void pdfToFax()
    {
        const QString pdf = work.filePath("three pages -x.pdf");
        QVERIFY(makePdf(pdf, 3));
        const QString out = work.filePath("out.tiff");
        QString error;
        QVERIFY2(convertPdfForFax(pdf, out, &error), qPrintable(error));
        const FaxTiffInfo info = inspectFaxTiff(out);
        QVERIFY(info.valid);
        QCOMPARE(info.pages, 3);
        QCOMPARE(info.width, 1728);
        QCOMPARE(info.compression, 3);
        QImageReader reader(out);
        QCOMPARE(reader.imageCount(), 3);
        QVERIFY(!reader.read().isNull());
    }

    void pdfFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no ghostscript") << "nogs";
        QTest::newRow("bad pdf") << "bad";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("time-out") << "timeout";
    }
    // Every failure is reported and leaves no destination file.
    void pdfFailures()
    {
        QFETCH(QString, kind);
        QString pdf = work.filePath("in.pdf");
        QVERIFY(makePdf(pdf, 1));
        if (kind == "nogs") {
            setGhostscriptProgram(work.filePath("no-such-gs"));
        } else if (kind == "bad") {
            pdf = work.filePath("bad.pdf");
            QVERIFY(writeFile(pdf, "%PDF-1.4\nthis is no pdf at all\n"));
        } else if (kind == "missing") {
            pdf = work.filePath("gone.pdf");
        } else {
            const QString slow = work.filePath("slow-gs.sh");
            QVERIFY(writeFile(slow, "#!/bin/sh\nexec sleep 30\n"));
            QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            setGhostscriptProgram(slow);
            setFaxConversionTimeout(300);
        }
        const QString out = work.filePath("failed.tiff");
        QFile::remove(out);
        QString error;
        QVERIFY(!convertPdfForFax(pdf, out, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(out));
    }

    // A picture and a plain TIFF become fax-ready through the same road, as new files in the fax folder.
    void picturesToFax_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("png") << "picture.png";
        QTest::newRow("jpg") << "picture.jpg";
        QTest::newRow("plain tiff") << "picture.tif";
    }
    void picturesToFax()
    {
        QFETCH(QString, file);
        const QString source = work.filePath(file);
        QVERIFY(makePicture(source));
        QVERIFY(!inspectFaxTiff(source).valid);
        const QByteArray original = [&] {
            QFile f(source);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QString error;
        const QString name = convertToFaxTiff(source, &error);
        QVERIFY2(!name.isEmpty(), qPrintable(error));
        QVERIFY(inspectFaxTiff(faxFilePath(name)).valid);
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), original); // the chosen file is never changed
    }

    // A fax job's picture: its base name, and the picture made fax-ready as a new file of the fax folder; a job
    // whose file is no picture leaves nothing behind.
    void faxJob()
    {
        FaxJob job;
        job.filePath = work.filePath("scan.page1.png");
        QCOMPARE(job.baseName(), QString("scan.page1"));
        QVERIFY(makePicture(job.filePath));
        QString error;
        const QString name = makeFaxFile(job, &error);
        QVERIFY2(!name.isEmpty(), qPrintable(error));
        QVERIFY(inspectFaxTiff(faxFilePath(name)).valid);
        const int before = QDir(faxFolder()).entryList(QDir::Files).size();
        job.filePath = work.filePath("notes.txt");
        QVERIFY(writeFile(job.filePath, "not a picture"));
        QVERIFY(makeFaxFile(job, &error).isEmpty());
        QCOMPARE(QDir(faxFolder()).entryList(QDir::Files).size(), before);
    }

    // A file that is no picture leaves nothing behind in the fax folder.
    void unreadablePicture()
    {
        const QString source = work.filePath("notes.png");
        QVERIFY(writeFile(source, "not a picture"));
        const int before = QDir(faxFolder()).entryList(QDir::Files).size();
        QString error;
        QVERIFY(convertToFaxTiff(source, &error).isEmpty());
        QVERIFY(!error.isEmpty());
        QCOMPARE(QDir(faxFolder()).entryList(QDir::Files).size(), before);
    }

    void inspectRejects_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("hello");
        QTest::newRow("header only") << QByteArray("II*\0\x08\0\0\0", 8);
        QTest::newRow("ifd out of file") << QByteArray("II*\0\xff\xff\0\0", 8);
        // One fax page whose directory names itself as the next page.
        QTest::newRow("loop") << QByteArray("II*\0\x08\0\0\0"
                                            "\x02\0"
                                            "\x00\x01\x03\0\x01\0\0\0\xc0\x06\0\0"
                                            "\x03\x01\x03\0\x01\0\0\0\x03\0\0\0"
                                            "\x08\0\0\0",
            38);
    }
    void inspectRejects()
    {
        QFETCH(QByteArray, bytes);
        const QString path = work.filePath("broken.tif");
        QVERIFY(writeFile(path, bytes));
        QVERIFY(!inspectFaxTiff(path).valid);
    }

    // A fax whose first page's directory was written anew at the end of the file (as tools that add a tag do,
    // and as a fax server's received faxes may be) is still a fax of all its pages.
    void pagesInAnyOrder()
    {
        const QString path = work.filePath("tagged.tif");
        QVERIFY(makeFaxTiff(path, 3));
        QCOMPARE(QProcess::execute("tiffset", { "-s", "270", "SENDER\n0579-1234\nCALLER", path }), 0);
        const FaxTiffInfo info = inspectFaxTiff(path);
        QVERIFY(info.valid);
        QCOMPARE(info.pages, 3);
    }
};

QTEST_MAIN(TestFaxFiles)
#include "tst_faxfiles.moc"
