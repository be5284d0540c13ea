#pragma once

#include "ui_backreasondlg.h"

#include <QDialog>

// The rework reason window of the order line list: an empty window, closed through its frame.
class BackReasonDlg : public QDialog, public Ui::BackReasonDlg {
    Q_OBJECT
public:
    explicit BackReasonDlg(QWidget* parent = nullptr);
};
