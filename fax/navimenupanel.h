#pragma once

#include "ui_navimenupanel.h"

#include <QDockWidget>

class QMovie;

// The box buttons of the fax window (received, sent, drafts, trash) with their counts, and the state of the fax
// device below them.
class NaviMenuPanel : public QDockWidget, public Ui::NaviMenuPanel {
    Q_OBJECT
public:
    explicit NaviMenuPanel(QWidget* parent = nullptr);

    void showDeviceState(bool found);
    // The device at hand fails: what it says, as a device not found.
    void showDeviceFault(const QString& text);
    void showScanning();
    QMovie* animation() const { return m_movie; }

signals:
    void buttonInboxClicked();
    void buttonOutboxClicked();
    void buttonDraftClicked();
    void buttonTrashClicked();

public slots:
    void refreshMessageInfo();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QMovie* m_movie = nullptr;
};
