#include "imageeditorlauncher.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The image editor starts a program with an argument list and reports its end.
class TestImageEditor : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;

    // A stand-in editor: appends its arguments to the file named last, one per line.
    QString standIn()
    {
        const QString path = dir.filePath("editor.sh");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write("#!/bin/sh\nfor last; do :; done\nfor a; do printf '%s\\n' \"$a\" >> \"$last\"; done\n");
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    }

private slots:
    void init() { ImageEditorLauncher::setEditorCommand({}); }

    void defaultIsMtpaint() { QCOMPARE(ImageEditorLauncher::editorCommand(), QStringList { "mtpaint" }); }

    // The file path is one argument, whatever it holds; nothing passes through a shell.
    void fileIsOneArgument()
    {
        const QString editor = standIn();
        QVERIFY(!editor.isEmpty());
        ImageEditorLauncher::setEditorCommand({ editor, "--flag with blank" });
        const QString file = dir.filePath("a b; rm -rf x $(touch y) 'q'.png");
        ImageEditorLauncher launcher;
        QSignalSpy finished(&launcher, &ImageEditorLauncher::finished);
        QVERIFY2(launcher.start(file), qPrintable(launcher.errorText()));
        QVERIFY(finished.wait(10000));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QString("--flag with blank\n") + file + "\n");
        QVERIFY(!QFile::exists(dir.filePath("y")));
    }

    void missingProgramIsReported()
    {
        ImageEditorLauncher::setEditorCommand({ dir.filePath("no-such-editor") });
        ImageEditorLauncher launcher;
        QVERIFY(!launcher.start(dir.filePath("p.png")));
        QVERIFY(!launcher.errorText().isEmpty());
        QVERIFY(!launcher.isRunning());
    }

    // A second start while the editor runs starts nothing; stop ends it without a finished report.
    void oneEditorAtATime()
    {
        ImageEditorLauncher::setEditorCommand({ "sh", "-c", "sleep 30", "editor" });
        ImageEditorLauncher launcher;
        QSignalSpy finished(&launcher, &ImageEditorLauncher::finished);
        QVERIFY(launcher.start(dir.filePath("p.png")));
        QVERIFY(launcher.isRunning());
        QVERIFY(launcher.start(dir.filePath("p.png")));
        launcher.stop();
        QVERIFY(!launcher.isRunning());
        QCOMPARE(finished.count(), 0);
    }
};

QTEST_MAIN(TestImageEditor)
#include "tst_imageeditor.moc"
