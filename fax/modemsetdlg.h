#pragma once

#include "ui_modemsetdlg.h"

#include <QDialog>

// Edits the fax modem settings: port, initialisation string and modem class. OK saves first and closes only
// when the settings were written.
class ModemSetDlg : public QDialog, public Ui::ModemSetDlg {
    Q_OBJECT
public:
    explicit ModemSetDlg(QWidget* parent = nullptr);

    void showConfig();

private slots:
    void saveConfig();
    void showParam(bool show);

private:
    QList<QPair<QRadioButton*, QString>> classButtons() const;
};
