#include "mainwindow.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPixmapCache>
#include <QtTest>

#include <malloc.h>

#include <memory>

namespace {

// The bytes the program holds on the heap (every arena), as glibc counts them.
long heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return long(m.uordblks + m.hblkhd);
}

// The program's pictures a window shows, by the name of the action or button that shows them. The toolkit's own
// buttons (a dock's close and float buttons, named "qt_…") take their pictures from the style.
QMap<QString, QIcon> iconsOf(QWidget* window)
{
    QMap<QString, QIcon> icons;
    const auto ours = [](const QObject* o) { return !o->objectName().isEmpty() && !o->objectName().startsWith("qt_"); };
    for (QAction* action : window->findChildren<QAction*>())
        if (!action->icon().isNull() && ours(action))
            icons.insert(QStringLiteral("action ") + action->objectName(), action->icon());
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (!button->icon().isNull() && ours(button))
            icons.insert(QStringLiteral("button ") + button->objectName(), button->icon());
    return icons;
}

// One round as a clerk's day has many: the main window opened with every list window that stays open beside it
// and the list windows that open as dialogs, shown, then closed and destroyed.
void windowRound()
{
    auto window = std::make_unique<MainWindow>();
    window->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->actionStatistic->trigger();
    window->actionInventory->trigger();
    window->actionSale->trigger();
    window->actionPay->trigger();
    window->showFax();
    for (QAction* modal : { window->actionCustomer, window->actionDesign }) {
        DialogAnswer::handleNext<QDialog>([](QDialog* d) {
            QVERIFY(QTest::qWaitForWindowExposed(d));
            d->reject();
        });
        modal->trigger();
        QVERIFY2(DialogAnswer::settled(), qPrintable(modal->text()));
    }
    QCoreApplication::processEvents();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The least heap in use after each of a few rounds: what a round leaves behind, without what is on its way out.
long heapAfterRounds(int rounds)
{
    long least = LONG_MAX;
    for (int i = 0; i < rounds; ++i) {
        windowRound();
        if (QTest::currentTestFailed())
            return 0;
        least = qMin(least, heapInUse());
    }
    return least;
}

} // namespace

class TestWindowHeap : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loadByName("tramb");
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    // A window opened again draws the same pictures as the one before it: its icons are the same decoded
    // pictures, so the toolkit's pixmap cache finds what it drew last time instead of storing them anew.
    void windowsShareTheirDecodedIcons()
    {
        MainWindow first;
        first.showFax();
        MainWindow second;
        second.showFax();
        const QMap<QString, QIcon> before = iconsOf(&first);
        const QMap<QString, QIcon> again = iconsOf(&second);
        QVERIFY(before.size() > 20);
        QCOMPARE(again.keys(), before.keys());
        QStringList fresh;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (it.value().pixmap(QSize(16, 16)).cacheKey() != again.value(it.key()).pixmap(QSize(16, 16)).cacheKey())
                fresh << it.key();
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh.join(", ")));
    }

    // A picture of the user's (a design's picture) is read afresh each time: a kept copy would show the old
    // picture after the file changed, and would keep every picture ever shown.
    void userPicturesAreReadAfresh()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("design.png");
        for (const QColor colour : { QColor(Qt::red), QColor(Qt::blue) }) {
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(colour);
            QVERIFY(image.save(path));
            QCOMPARE(QIcon(path).pixmap(QSize(8, 8)).toImage().pixelColor(4, 4), colour);
        }
    }

    // Opening and closing windows leaves nothing behind that grows with each round. The pixmap cache is held
    // small, so that what it keeps is bounded well inside the measure and what it forgets shows: the toolkit
    // keeps the name of every entry it ever dropped, so pictures drawn under new names at each opening grow
    // the heap past the cache's limit.
    void windowRoundsLeaveNoGrowingHeap()
    {
        if (heapInUse() == 0)
            QSKIP("the allocator in use does not count the heap");
        const int limit = QPixmapCache::cacheLimit();
        QPixmapCache::setCacheLimit(256);
        const auto restore = qScopeGuard([limit] { QPixmapCache::setCacheLimit(limit); });
        heapAfterRounds(6);
        const long early = heapAfterRounds(3);
        const int rounds = 30;
        heapAfterRounds(rounds - 3);
        const long late = heapAfterRounds(3);
        const long perRound = (late - early) / rounds;
        qInfo("heap after %d more rounds: %+ld bytes, %ld bytes a round", rounds, late - early, perRound);
        // A window's round left 20 KB when its pictures were drawn under new names; what is left is the
        // allocator's noise and a little growth of the toolkit's own that levels off.
        QVERIFY2(perRound < 8 * 1024, qPrintable(QString::number(perRound)));
    }
};

QTEST_MAIN(TestWindowHeap)
#include "tst_windowheap.moc"
