#pragma once

#include <QSplashScreen>

class QProgressBar;

// The start-up picture with a progress bar, painted at once on every step because the main
// window builds itself before the event loop runs.
class XSplashScreen : public QSplashScreen {
    Q_OBJECT
public:
    explicit XSplashScreen(QWidget* parent = nullptr);

    void setProgress(int value, const QString& message);

    QProgressBar* progressBar;
};
