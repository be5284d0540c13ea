#pragma once

#include "ui_modemsetdlg.h"

#include <QDialog>

class EditGuard;

// Edits the fax modem settings: port, initialisation string and modem class, or the office fax server (its
// address, account and modem), whose connection can be tried here. OK saves first and closes only when the
// settings were written.
class ModemSetDlg : public QDialog, public Ui::ModemSetDlg {
    Q_OBJECT
public:
    explicit ModemSetDlg(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

    void showConfig();

    // Tries the fax server of the fields off the window's thread; the answer lands in lbServerState and the
    // modem list, and serverTested() is emitted.
    void testServer();

signals:
    void serverTested(bool ok);

private slots:
    void saveConfig();
    void showParam(bool show);

private:
    QList<QPair<QRadioButton*, QString>> classButtons() const;
    EditGuard* m_edits = nullptr;
};
