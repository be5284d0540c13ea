#pragma once

#include "ui_serverstuffdlg.h"

#include <QDialog>

// The server options form; its controls have no behaviour.
class ServerStuffDlg : public QDialog, public Ui::ServerStuffDlg {
    Q_OBJECT
public:
    explicit ServerStuffDlg(QWidget* parent = nullptr);
};
