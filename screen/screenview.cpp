#include "screenview.h"

#include "datawatcher.h"
#include "mysplashscreen.h"
#include "screendelegate.h"
#include "screenmodel.h"

#include <QTimer>

namespace workshop {

ScreenView::ScreenView(QWidget* parent)
    : XTableView(parent)
    , pageModel(new ScreenModel(this))
    , watcher(nullptr)
    , timer(new QTimer)
    , flash(nullptr)
{
    setItemDelegate(new ScreenDelegate(this));
    setModel(pageModel);
    hideColumn(ScreenModel::ColId);
    hideColumn(ScreenModel::ColOrderItemId);
    for (int column = ScreenModel::ColExt1; column <= ScreenModel::ColExt9; ++column)
        setColumnWidth(column, 50);
    watcher = new DataWatcher(this);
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
}

ScreenView::~ScreenView()
{
    delete timer;
}

void ScreenView::restartPlayTimer()
{
    timer->start(int(60.0 * interval * 1000.0));
}

void ScreenView::showCurrentPage()
{
    updatePageInfo(watcher->scanData());
}

void ScreenView::renderScreen()
{
    updatePageInfo(watcher->toNextPage());
}

void ScreenView::nextPage()
{
    updatePageInfo(watcher->toNextPage());
}

void ScreenView::prevPage()
{
    updatePageInfo(watcher->toPrevPage());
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
