#pragma once

#include "screenxtableview.h"

#include <memory>

class RunningStatement;

class QThread;
class QTimer;

namespace workshop {

class DataWatcher;
class MySplashScreen;
class ScreenModel;

// The table that fills the workshop screen: the page of order items in production that its data watcher
// builds, with the nine watched steps as icons, turned on a play timer and by hand. Renaming a step
// column's caption (right click on the header) changes the step it watches from the next turn on.
// A turn is built on a thread of the view's own, over a connection of that thread's own, so that the window
// never waits on the server: its page comes back to the window's thread, and dataWatcher() holds what the last
// turn handed over. Turns run in the order asked, each from where the one before left; the page of a turn
// that a later turn overtook is not shown.
class ScreenView : public XTableView {
    Q_OBJECT
public:
    explicit ScreenView(QWidget* parent = nullptr);
    ~ScreenView() override;

    ScreenModel* screenModel() const { return pageModel; }
    DataWatcher* dataWatcher() const { return watcher; }
    // Whether a turn was asked for whose page has not come yet.
    bool isTurning() const { return handed != asked; }
    QTimer* playTimer() const { return timer; }
    MySplashScreen* flashWindow() const { return flash; }

    // Minutes between two automatic turns; the timer keeps running as it is.
    void setPlayInterval(double minutes) { interval = minutes; }
    double playInterval() const { return interval; }
    // Starts the timer with the play interval.
    void restartPlayTimer();

signals:
    // After every turn that built its page: page total and current page.
    void pageInfoChanged(int total, int current);
    // A turn could not build its page; text says why. The page built last stays.
    void pageFailed(const QString& text);

public slots:
    // Builds the page at the current position: at start, the first page.
    void showCurrentPage();
    void renderScreen();
    void nextPage();
    void prevPage();
    void stopPlay(bool);
    void startPlay(bool);

private slots:
    // Gives the captions of the nine step columns to the watcher as the steps it watches.
    void initWatchStepList();

private:
    enum class Turn { Stay, Forward, Back };
    void turn(Turn move);
    void updatePageInfo(bool built);

    ScreenModel* pageModel;
    DataWatcher* watcher;
    double interval = 1.0;
    QTimer* timer;
    MySplashScreen* flash;
    // The turns' thread and the watcher that lives there; the number of the turn asked for last, and of the one
    // whose page is shown.
    QThread* turns;
    DataWatcher* turner;
    quint64 asked = 0;
    quint64 handed = 0;
    // What the turns' connection runs, cut when the view goes: the turns still queued are skipped then.
    std::shared_ptr<RunningStatement> running;
};

} // namespace workshop
