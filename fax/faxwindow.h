#pragma once

#include "ui_faxwindow.h"

#include <QMainWindow>
#include <QPointer>

class FaxStatusPanel;
class FaxThread;
class FaxViewPanel;
class MessageView;
class NaviMenuPanel;
class NotifyDlg;
class QDateEdit;

// The fax window: the fax boxes by day or by search in the middle, the box buttons and device state on the left,
// the preview on the right, the device's notices at the bottom. It sends the chosen fax, answers calls through
// its notice, edits the modem settings and writes the sending progress into the row of each fax being sent.
class FaxWindow : public QMainWindow, public Ui::FaxWindow {
    Q_OBJECT
public:
    explicit FaxWindow(QWidget* parent = nullptr);
    // Releases the device thread's settings record; the main window has stopped the thread before.
    ~FaxWindow() override;

    MessageView* messageView() const { return m_view; }
    NaviMenuPanel* naviPanel() const { return m_navi; }
    FaxViewPanel* viewPanel() const { return m_preview; }
    FaxStatusPanel* statusPanel() const { return m_status; }
    QDateEdit* dateEdit() const { return m_date; }
    NotifyDlg* notifyDialog() const { return m_notify; }
    // The engine's error texts as the user reads them.
    static QString translateError(const QString& text);
    static QString productTitle();
    // Whether the window hears the device thread (it does from setupFax() on).
    bool followsDevice() const { return m_thread != nullptr; }

public slots:
    void setupFax();

private slots:
    void showInbox();
    void showOutbox();
    void showDraft();
    void showTrash();
    void showPhoneBook();
    void showDeviceSet();
    void sendFax();
    void showFaxRing(const QString& caller);
    void aboutUs();
    void showDevInfo();
    void showModemStateUi(bool found);
    void toPrev();
    void toNext();
    void today();
    void showFaxState(const QString& text, int code);
    void showFaxSendingState(int messageId, int percent);
    void showFaxSendFailed(int messageId, const QString& reason);
    void hideCallNotice();
    void showFaxError(const QString& text);
    void showFaxRecving(int percent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    MessageView* m_view;
    NaviMenuPanel* m_navi;
    FaxViewPanel* m_preview;
    FaxStatusPanel* m_status;
    QDateEdit* m_date;
    FaxThread* m_thread = nullptr;
    NotifyDlg* m_notify = nullptr;
};
