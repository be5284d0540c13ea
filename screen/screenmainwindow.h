#pragma once

#include <QMainWindow>

class QLabel;

namespace workshop {

namespace Ui {
    class MainWindow;
}

class DataWindow;
class ScreenView;

// The window of the workshop screen program: the screen view in its centre, turning to the next page of
// the order items in production every 6 seconds, with tool buttons for full screen, turning by hand and
// stopping and resuming. When the database cannot be read, a banner above the table says so until a
// turn reads it again.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    ScreenView* view() const { return screenView; }
    Ui::MainWindow* form() const { return ui; }
    QLabel* pageInfo() const { return pageInfoLabel; }
    DataWindow* dataView() const { return dataWindow; }

public slots:
    void setting();
    void warningColor();
    void viewData();
    void setFullScreen(bool on);
    void showPageInfo(int total, int current);
    void showSystemInfo();
    void switchState();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showPageFailure(const QString& text);

    Ui::MainWindow* ui;
    ScreenView* screenView = nullptr;
    DataWindow* dataWindow = nullptr;
    QLabel* pageInfoLabel = nullptr;
    QLabel* systemInfoLabel = nullptr;
};

} // namespace workshop
