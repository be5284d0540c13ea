#pragma once

#include "ui_aboutdlg.h"

#include <QDialog>

// The about box: icon, title, version and build date.
class AboutDlg : public QDialog, public Ui::AboutDlg {
    Q_OBJECT
public:
    explicit AboutDlg(QWidget* parent = nullptr);
};
