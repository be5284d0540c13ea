#pragma once

#include "ui_shopdlg.h"

#include <QDialog>

// The shops to maintain, and to pick from with a double-click (the dialog then ends accepted).
class ShopDlg : public QDialog, public Ui::ShopDlg {
    Q_OBJECT
public:
    explicit ShopDlg(QWidget* parent = nullptr);

    // The name of the list's current row; empty without one.
    QString getCurrentName() const;
};
