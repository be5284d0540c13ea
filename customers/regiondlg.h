#pragma once

#include "ui_regiondlg.h"

#include <QDialog>

// The regions to maintain, and to pick from with a double-click (the dialog then ends accepted).
class RegionDlg : public QDialog, public Ui::RegionDlg {
    Q_OBJECT
public:
    explicit RegionDlg(QWidget* parent = nullptr);

    // The name of the list's current row; empty without one.
    QString getCurrentName() const;
};
