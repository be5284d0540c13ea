#include "screenview.h"

#include "datawatcher.h"
#include "mysplashscreen.h"
#include "runningstatement.h"
#include "screendelegate.h"
#include "screenmodel.h"

#include <QSqlDatabase>
#include <QThread>
#include <QTimer>

namespace workshop {

ScreenView::ScreenView(QWidget* parent)
    : XTableView(parent)
    , pageModel(new ScreenModel(this))
    , watcher(nullptr)
    , timer(new QTimer)
    , flash(nullptr)
    , turns(new QThread)
    , turner(new DataWatcher)
    , running(std::make_shared<RunningStatement>())
{
    setItemDelegate(new ScreenDelegate(this));
    setModel(pageModel);
    hideColumn(ScreenModel::ColId);
    hideColumn(ScreenModel::ColOrderItemId);
    for (int column = ScreenModel::ColExt1; column <= ScreenModel::ColExt9; ++column)
        setColumnWidth(column, 50);
    watcher = new DataWatcher(this);
    turner->setConnectionName(workerConnectionName(QStringLiteral("screen-turns")));
    turner->setRunning(running);
    // The turns' connection is opened by the first turn, as after a failure.
    DataWatcher::State start;
    start.failed = true;
    turner->setState(start);
    turner->moveToThread(turns);
    turns->start();
    flash = new MySplashScreen(this);
    initWatchStepList();
    connect(timer, &QTimer::timeout, this, &ScreenView::renderScreen);
    connect(this, &XTableView::renamed, this, &ScreenView::initWatchStepList);
}

void ScreenView::initWatchStepList()
{
    QStringList names;
    for (int column = ScreenModel::ColExt1; column <= ScreenModel::ColExt9; ++column)
        names << pageModel->headerData(column, Qt::Horizontal).toString();
    watcher->setWatchStepList(names);
    DataWatcher* const w = turner;
    QMetaObject::invokeMethod(turner, [w, names] { w->setWatchStepList(names); });
}

ScreenView::~ScreenView()
{
    delete timer;
    // A turn under way may wait for a table another session holds, or for a server that stopped answering: its
    // link is cut on the screen's side, the turns still queued are skipped, and the thread ends on its own, closing
    // the connection there, so that the screen goes at once.
    running->cut();
    const QString name = turner->connectionName();
    endWithoutWaiting(turns, turner, [name] {
        if (QSqlDatabase::contains(name))
            QSqlDatabase::removeDatabase(name);
    });
}

void ScreenView::restartPlayTimer()
{
    timer->start(int(60.0 * interval * 1000.0));
}

void ScreenView::showCurrentPage()
{
    turn(Turn::Stay);
}

void ScreenView::renderScreen()
{
    turn(Turn::Forward);
}

void ScreenView::nextPage()
{
    turn(Turn::Forward);
}

void ScreenView::prevPage()
{
    turn(Turn::Back);
}

void ScreenView::turn(Turn move)
{
    const quint64 number = ++asked;
    const int size = watcher->pageSize();
    DataWatcher* const w = turner;
    const auto run = running;
    QMetaObject::invokeMethod(turner, [this, w, run, number, size, move] {
        if (run->gone())
            return;
        // Every turn runs, in the order asked: each moves on from where the one before left.
        w->setPageSize(size);
        const bool built = move == Turn::Stay ? w->scanData()
            : move == Turn::Forward           ? w->toNextPage()
                                              : w->toPrevPage();
        const DataWatcher::State state = w->state();
        run->whileOwnerLives([&] {
            QMetaObject::invokeMethod(this, [this, number, built, state] {
                if (number != asked)
                    return;
                handed = number;
                watcher->setState(state);
                updatePageInfo(built);
            });
        });
    });
}

void ScreenView::stopPlay(bool)
{
    timer->stop();
}

void ScreenView::startPlay(bool)
{
    restartPlayTimer();
}

void ScreenView::updatePageInfo(bool built)
{
    if (!built) {
        emit pageFailed(watcher->errorText());
        return;
    }
    pageModel->setPage(watcher->captions(), watcher->rows());
    refresh();
    emit pageInfoChanged(watcher->pageCount(), watcher->currentPage());
}

} // namespace workshop
