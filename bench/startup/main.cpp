// Measures the start of the main program up to a usable login: the login dialog shown and the
// workstation's own database server accepting connections.
//
//   bench_startup [later-starts]     (default 5)
//
// With BENCH_KEEP set, the program folder copy (with the server's error log) is kept.
//
// Each start is a fresh process that runs the program's start-up steps in a temporary copy of
// the staged program folder; the first start finds no server folder and makes it.

#include "appstyle.h"
#include "benchsupport.h"
#include "dbconfig.h"
#include "dbserverprocess.h"
#include "logindlg.h"
#include "programdir.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
qint64 monotonicUs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// One start, as the program's entry point does it, in the program folder dir.
int runChild(int argc, char** argv, const QString& dir)
{
    QApplication app(argc, argv);
    setProgramDir(dir);
    installFontSubstitutions();
    applySavedStyle();
    QTranslator qtTranslator;
    if (qtTranslator.load(programDir() + QStringLiteral("/qt_zh_CN.qm")))
        app.installTranslator(&qtTranslator);
    auto* login = new LoginDlg;
    login->move(400, 150);
    login->show();
    QApplication::processEvents();
    const qint64 shown = monotonicUs();
    const bool ready = login->server()->waitForReady(120000);
    const qint64 usable = monotonicUs();
    QElapsedTimer stopping;
    stopping.start();
    delete login;
    std::printf("%lld %lld %d %lld\n", shown, usable, ready ? 1 : 0, stopping.elapsed());
    return ready ? 0 : 1;
}

struct Run {
    double shownMs;
    double usableMs;
    qint64 stopMs;
};

bool runOnce(const QString& self, const QString& dir, const QString& home, Run* run)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 started = monotonicUs();
    child.start(self, { QStringLiteral("--child"), dir });
    if (!child.waitForFinished(300000))
        return false;
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 4 || f.at(2) != "1") {
        std::fprintf(stderr, "start failed: %s\n", child.readAllStandardError().constData());
        return false;
    }
    run->shownMs = (f.at(0).toLongLong() - started) / 1000.0;
    run->usableMs = (f.at(1).toLongLong() - started) / 1000.0;
    run->stopMs = f.at(3).toLongLong();
    return true;
}
}

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const int laterStarts = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QString stage = qEnvironmentVariable("QUARN_STAGE", QStringLiteral(QUARN_STAGE_DIR));
    QTemporaryDir dir;
    QTemporaryDir home;
    if (!dir.isValid() || !home.isValid())
        return 1;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("BENCH_KEEP"));
    QDirIterator it(stage, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = QDir(stage).relativeFilePath(file);
        if (rel.startsWith(QLatin1String("server")) || rel == QLatin1String("server.cfg.dll"))
            continue;
        QDir().mkpath(QFileInfo(dir.path() + QLatin1Char('/') + rel).absolutePath());
        QFile::copy(file, dir.path() + QLatin1Char('/') + rel);
    }
    // Only the listen port is chosen, so that the benchmark does not meet a server already on 3306: the one
    // the environment gives, else a free one.
    int port = Bench::portFromEnvironment();
    if (port == 0) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    setProgramDir(dir.path());
    DbConfig config;
    config.setupPort = port;
    config.save();

    const QString self = QCoreApplication::applicationFilePath();
    std::printf("program folder copy: %s, port %d\n", qPrintable(dir.path()), port);
    std::printf("%-14s %12s %22s %10s\n", "start", "dialog (ms)", "dialog + server (ms)", "stop (ms)");
    QList<double> later;
    for (int i = 0; i <= laterStarts; ++i) {
        Run run;
        if (!runOnce(self, dir.path(), home.path(), &run))
            return 1;
        std::printf("%-14s %12.0f %22.0f %10lld\n", i == 0 ? "first" : qPrintable(QStringLiteral("later %1").arg(i)),
            run.shownMs, run.usableMs, run.stopMs);
        if (i > 0)
            later << run.usableMs;
    }
    std::sort(later.begin(), later.end());
    std::printf("later starts: median %.0f ms, worst %.0f ms\n", later.at(later.size() / 2), later.last());
    return 0;
}
