// How much memory an opening of the order entry form leaves behind: the form is opened, shown until
// exposed and closed, CYCLES times, and the heap in use (glibc's count of allocated bytes) is printed
// after each tenth cycle, relative to the heap after a few warm-up cycles.
//
// Two passes: first with the toolkit's pixmap cache at its default, then with it switched off. The
// cache keeps what styles and icons drew under keys that hold a palette's or a picture's serial number;
// a form that brings new palettes adds entries that are never asked for again, until the cache's limit
// (QPixmapCache::cacheLimit, 10 MB) makes it drop the oldest, and the cache keeps the name of every
// entry it dropped (the program's own pictures are decoded once, so they repeat their names). The
// second pass shows what the form itself and everything else keeps.
//
// Usage: bench_formcycle [CYCLES]   (default 300; the server of $QUARN_TESTSERVER or a private one).
// For the allocation sites: run it under heaptrack with two cycle counts and compare
// (heaptrack_print -f LONG -d SHORT).

#include "benchsupport.h"
#include "orderform.h"
#include "programdir.h"
#include "shippedschema.h"
#include "usermodel.h"

#include <QApplication>
#include <QMainWindow>
#include <QPixmapCache>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

using namespace Bench;

namespace {

long heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return long(m.uordblks + m.hblkhd);
}

// One opening: the form made as the order list makes it, shown until the window system exposed it,
// closed and destroyed.
bool cycle(QWidget* parent)
{
    OrderForm form(parent);
    form.show();
    const bool exposed = QTest::qWaitForWindowExposed(&form);
    QCoreApplication::processEvents();
    form.close();
    QCoreApplication::processEvents();
    return exposed;
}

bool pass(const char* what, int cycles, QWidget* parent)
{
    for (int i = 0; i < 5; ++i)
        if (!cycle(parent))
            return false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const long start = heapInUse();
    std::printf("%s\n", what);
    for (int i = 1; i <= cycles; ++i) {
        if (!cycle(parent))
            return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (i % 10 == 0)
            std::printf("  cycle %4d  heap %+10ld bytes\n", i, heapInUse() - start);
    }
    std::printf("  per cycle: %.0f bytes\n", double(heapInUse() - start) / cycles);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    setProgramDir(QStringLiteral(QUARN_STAGE_DIR));
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 300;
    if (cycles <= 0) {
        std::fprintf(stderr, "usage: bench_formcycle [CYCLES]\n");
        return 2;
    }

    Server server;
    if (!server.start(home.path()) || !openFreshDatabase(server.port(), QStringLiteral("quarn_bench_formcycle")))
        return 1;
    QString error;
    if (!ShippedSchema::create(QSqlDatabase::database(), QStringLiteral("bench"), &error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return 1;
    }
    UserModel::currentUser()->loginWithoutAccount(QStringLiteral("bench"));

    // The order list the form is opened from.
    QMainWindow host;
    host.show();
    if (!QTest::qWaitForWindowExposed(&host)) {
        std::fprintf(stderr, "no window system exposed the window\n");
        return 1;
    }
    std::printf("%d openings of the order entry form\n", cycles);
    bool ok = pass("toolkit pixmap cache at its default (10 MB):", cycles, &host);
    QPixmapCache::clear();
    QPixmapCache::setCacheLimit(0);
    ok = ok && pass("toolkit pixmap cache off:", cycles, &host);
    exec(QStringLiteral("DROP DATABASE quarn_bench_formcycle"));
    return ok ? 0 : 1;
}
