#pragma once

#include "ui_faxconfirmdlg.h"

#include <QDialog>

// Confirms a fax before the status button acts: sending a printout (send now or keep as a draft) or answering
// an incoming call. The number can be typed or taken from the phone book; the customer's name follows it.
class FaxConfirmDlg : public QDialog, public Ui::FaxConfirmDlg {
    Q_OBJECT
public:
    enum Mode { Initial, Send, Receive };

    explicit FaxConfirmDlg(QWidget* parent = nullptr);

    void prepareSend(const QString& faxNumber);
    void prepareReceive(const QString& caller);
    static QString customerName(const QString& faxNumber);

    Mode mode() const { return m_mode; }
    // True when the OK button accepted the dialog, false when the left button did.
    bool okPressed() const { return m_okPressed; }

private slots:
    void doOk();
    void doButtonLeft();
    void showCustomer();

private:
    Mode m_mode = Initial;
    bool m_okPressed = false;
};
