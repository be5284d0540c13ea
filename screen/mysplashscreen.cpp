/*
 * Shows a window and lets a single-shot timer hide it; the window is only hidden, so it can be
 * shown again.
 */
#include "mysplashscreen.h"

#include "ui_mysplashscreen.h"

namespace workshop {

MySplashScreen::MySplashScreen(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MySplashScreen)
{
    ui->setupUi(this);
    hideTimer.setSingleShot(true);
    connect(&hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

MySplashScreen::~MySplashScreen()
{
    delete ui;
}

void MySplashScreen::showFlash(int second)
{
    // Starting a running timer restarts it: a second call for 3 seconds, made after 2, hides the
    // window at 5.
    hideTimer.start(second * 1000);
    show();
}

void MySplashScreen::showFlash()
{
    showFlash(3);
}

} // namespace workshop
