#pragma once

#include "faxhandover.h"

#include <QPushButton>

class FaxConfirmDlg;
class FaxThread;
class QLabel;
class QMovie;
class QProgressBar;

// The fax status button: the state of the fax device, the counts of the fax boxes, the progress of a fax and the
// latest notice, shared by every window that shows one (main window, print console, report window). A printout
// handed to it is confirmed by the user and given to the fax device thread; an incoming call is confirmed here
// too. A click opens the fax window through the owner's connection.
class FaxMessageBox : public QPushButton, public FaxHandOver {
    Q_OBJECT
public:
    explicit FaxMessageBox(QWidget* parent = nullptr);

    // Keeps the file and asks to send it to the number; returns at once.
    void sendFaxFile(const QString& faxNumber, const QString& fileName, std::function<void()> taken) override;
    QPushButton* button() override { return this; }
    FaxConfirmDlg* confirmDialog() const { return m_confirm; }
    QString fileToSend() const { return m_file; }

    // The product title shown after "未找到设备".
    static QString productTitle();

public slots:
    void showExtMessage(const QString& text) override;

private slots:
    void refreshFaxMessageInfo();
    void doFaxRing(const QString& caller);
    void doFaxRecv();
    void doFaxSend(int percent);
    void doFaxReady();
    void doCallEnded();
    void showDeviceState(bool found);
    void faxConfirmed();

private:
    void showMessageCounts(bool show);
    void showSendProgress(bool show);
    void showReceivingAnimation(bool show);

    FaxThread* m_thread;
    FaxConfirmDlg* m_confirm;
    QString m_file;
    std::function<void()> m_taken;
    QLabel* m_message;
    QLabel* m_loading;
    QLabel* m_deviceIcon;
    QLabel* m_deviceState;
    QLabel* m_received;
    QLabel* m_trash;
    QLabel* m_sent;
    QLabel* m_drafts;
    QLabel* m_progressCaption;
    QProgressBar* m_progress;
    QLabel* m_receiving;
};
