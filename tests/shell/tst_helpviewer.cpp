#include "aboutdlg.h"
#include "assistant.h"
#include "dbconfig.h"
#include "programdir.h"
#include "serverstuffdlg.h"
#include "systemparam.h"
#include "testsupport.h"
#include "version.h"

#include <algorithm>

#include <QFile>
#include <QFontInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

class TestHelpViewer : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;

    // A stand-in viewer that logs each start and copies its standard input to a file.
    QString fakeViewer()
    {
        const QString script = dir.filePath("viewer.sh");
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(QString("#!/bin/sh\necho \"$@\" >> '%1'\nexec cat >> '%2'\n")
                    .arg(dir.filePath("starts"), dir.filePath("commands"))
                    .toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }

    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase() { QVERIFY(!TestSupport::makeProgramDir().isEmpty()); }

    void collectionIsStagedBesideTheProgram()
    {
        QVERIFY(QFile::exists(programDir() + "/doc/manual.qhc"));
        QVERIFY(QFile::exists(programDir() + "/doc/manual.qch"));
    }

    void twoPagesOneViewer()
    {
        const QString viewer = fakeViewer();
        QVERIFY(!viewer.isEmpty());
        Assistant::setProgram(viewer);
        Assistant* assistant = Assistant::instance();
        assistant->showPage("index.html");
        assistant->showPage("backup.html");
        QVERIFY(assistant->process->waitForBytesWritten(3000));
        const QByteArray expected = "SetSource qthelp://com.korvel.quarn/doc/index.html" + QByteArray(1, '\0')
            + "\nSetSource qthelp://com.korvel.quarn/doc/backup.html" + QByteArray(1, '\0') + "\n";
        QTRY_COMPARE(read(dir.filePath("commands")), expected);
        const QList<QByteArray> starts = read(dir.filePath("starts")).trimmed().split('\n');
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first(),
            QByteArray("-collectionFile ") + (programDir() + "/doc/manual.qhc").toUtf8() + " -enableRemoteControl");

        // A viewer the user closed is started again.
        assistant->process->kill();
        QVERIFY(assistant->process->waitForFinished(3000));
        assistant->showPage("index.html");
        QTRY_COMPARE(read(dir.filePath("starts")).trimmed().split('\n').size(), 2);
        assistant->process->kill();
        assistant->process->waitForFinished(3000);
    }

    void missingViewerIsReported()
    {
        Assistant::setProgram(dir.filePath("no-such-viewer"));
        DialogAnswer::press("OK");
        QVERIFY(!Assistant::instance()->startAssistant());
        QVERIFY(DialogAnswer::lastText().contains("无法启动Vantrel文档助手"));
    }

    void realViewerOpensTheCollection()
    {
        Assistant::setProgram(QString());
        if (!QFile::exists(Assistant::program()))
            QSKIP("Qt Assistant is not installed");
        // The viewer copies a collection it could open into its data folder.
        const QString cached
            = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/QtProject/Assistant/manual.qhc";
        QFile::remove(cached);
        Assistant* assistant = Assistant::instance();
        assistant->showPage("index.html");
        QVERIFY(assistant->process->state() == QProcess::Running);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cached), 30000);
        QCOMPARE(assistant->process->state(), QProcess::Running);
        assistant->process->terminate();
        assistant->process->waitForFinished(3000);
    }

    // The page on joining a second workstation ships in the collection and names what the
    // connection options ask: the port a new workstation's server takes, the database and account.
    void secondWorkstationPage()
    {
        QByteArray page;
        {
            QSqlDatabase qch = QSqlDatabase::addDatabase("QSQLITE", "qch");
            qch.setDatabaseName(programDir() + "/doc/manual.qch");
            QVERIFY(qch.open());
            QSqlQuery q(qch);
            QVERIFY(q.exec("SELECT d.Data FROM FileNameTable n JOIN FileDataTable d ON d.Id = n.FileId "
                           "WHERE n.Name = 'lan.html'"));
            QVERIFY2(q.next(), "lan.html is not in the help collection");
            page = qUncompress(q.value(0).toByteArray());
        }
        QSqlDatabase::removeDatabase("qch");
        const QString text = QString::fromUtf8(page);
        DbConfig fresh;
        fresh.fillLocalDefaults();
        for (const QString& part : { QString::number(DbConfig::preferredPort), fresh.dbuser, fresh.database,
                 QStringLiteral("允许局域网内其他电脑连接本机数据库"),
                 QStringLiteral("其他电脑连接本机数据库时需要填写"), QStringLiteral("复制连接信息"),
                 QStringLiteral("显示"), QStringLiteral("本机"), QStringLiteral("测试连接(T)"),
                 QStringLiteral("服务器IP地址") })
            QVERIFY2(text.contains(part), qPrintable(part));
        QVERIFY(text.contains("数据库用户名</b>：默认是 <b>" + fresh.dbuser));
        QVERIFY(text.contains("默认是 <b>" + QString::number(DbConfig::preferredPort)));
    }

    // Every page of the help shows its Chinese text in a Chinese font of the program: the viewer measures
    // a line by the font the page names, and by a Latin one cut the bottom off every Chinese character.
    void pagesNameTheChineseFont()
    {
        QMap<QString, QString> pages;
        {
            QSqlDatabase qch = QSqlDatabase::addDatabase("QSQLITE", "qchpages");
            qch.setDatabaseName(programDir() + "/doc/manual.qch");
            QVERIFY(qch.open());
            QSqlQuery q(qch);
            QVERIFY(q.exec("SELECT n.Name, d.Data FROM FileNameTable n JOIN FileDataTable d ON d.Id = n.FileId"));
            while (q.next())
                if (q.value(0).toString().endsWith(".html"))
                    pages.insert(q.value(0).toString(), QString::fromUtf8(qUncompress(q.value(1).toByteArray())));
        }
        QSqlDatabase::removeDatabase("qchpages");
        QVERIFY(pages.size() >= 8);
        for (auto page = pages.constBegin(); page != pages.constEnd(); ++page) {
            QTextDocument document;
            document.setHtml(page.value());
            int chinese = 0;
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    const QString text = fragment.text();
                    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00; }))
                        continue;
                    ++chinese;
                    const QString family = QFontInfo(fragment.charFormat().font()).family();
                    QVERIFY2(family.contains("CJK SC"),
                        qPrintable(QString("%1: \"%2\" shown in %3").arg(page.key(), text.left(20), family)));
                }
            }
            QVERIFY2(chinese > 0, qPrintable(page.key()));
        }
    }

    void aboutBox()
    {
        AboutDlg about;
        QCOMPARE(about.lVersion->text(), QString("2.6.0"));
        QCOMPARE(about.lBuildTime->text(), QString("2011-3-4"));
        QCOMPARE(about.label_2->text(), QString("版本号"));
        QCOMPARE(about.label_5->text(), QString("编译时间"));
        // One product title and version in the about box and the main window's title.
        const QString product = QString::fromUtf8(Version::productTitle);
        QCOMPARE(about.windowTitle(), "关于 " + product);
        QCOMPARE(about.lTitle->text(), SystemParam::appTitle());
        QCOMPARE(SystemParam::appTitle(), product + " 2.6.0  --" + QString::fromLatin1(Version::webAddress));
        about.show();
        about.pushButton->click();
        QVERIFY(!about.isVisible());
    }

    void serverOptionsButtonsDoNothing()
    {
        ServerStuffDlg dlg;
        dlg.show();
        dlg.pbOk->click();
        dlg.pbCancel->click();
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.windowTitle(), QString("服务器设置"));
    }
};

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
