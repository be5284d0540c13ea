#pragma once

#include "ui_faxstatuspanel.h"

#include <QDockWidget>

class QMovie;

// The status strip along the bottom of the fax window: the latest notice of the fax device, or a busy animation.
class FaxStatusPanel : public QDockWidget, public Ui::FaxStatusPanel {
    Q_OBJECT
public:
    explicit FaxStatusPanel(QWidget* parent = nullptr);

    void showMessage(const QString& text);
    void showScanning();
    QMovie* animation() const { return m_movie; }

private:
    QMovie* m_movie = nullptr;
};
