#pragma once

#include <QMainWindow>
#include <QTimer>

namespace workshop {

namespace Ui {
    class MySplashScreen;
}

// A small window of its own that shows itself for some seconds and then hides again.
class MySplashScreen : public QMainWindow {
    Q_OBJECT
public:
    explicit MySplashScreen(QWidget* parent = nullptr);
    ~MySplashScreen() override;

public slots:
    // Shows the window and hides it second seconds after the last call.
    void showFlash(int second);
    void showFlash();

private:
    Ui::MySplashScreen* ui;
    QTimer hideTimer;
};

} // namespace workshop
