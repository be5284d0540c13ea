#pragma once

#include "ui_costdetaildlg.h"

#include <QDialog>

// The cost detail window of the order line list: two trees for the line's cost and its detail. It
// holds no data and its buttons are not connected; it closes through the window.
class CostDetailDlg : public QDialog, public Ui::CostDetailDlg {
    Q_OBJECT
public:
    explicit CostDetailDlg(QWidget* parent = nullptr);
    ~CostDetailDlg() override;
};
