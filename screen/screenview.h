#pragma once

#include "screenxtableview.h"

class QTimer;

namespace workshop {

class DataWatcher;
class MySplashScreen;
class ScreenModel;

// The table that fills the workshop screen: the page of order items in production that its data watcher
// builds, with the nine watched steps as icons, turned on a play timer and by hand. Renaming a step
// column's caption (right click on the header) changes the step it watches from the next turn on.
class ScreenView : public XTableView {
    Q_OBJECT
public:
    explicit ScreenView(QWidget* parent = nullptr);
    ~ScreenView() override;

    ScreenModel* screenModel() const { return pageModel; }
    DataWatcher* dataWatcher() const { return watcher; }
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
    void updatePageInfo(bool built);

    ScreenModel* pageModel;
    DataWatcher* watcher;
    double interval = 1.0;
    QTimer* timer;
    MySplashScreen* flash;
};

} // namespace workshop
