#pragma once

#include "ui_salesmandlg.h"

#include <QDialog>

// The salesmen to maintain, and to pick from with a double-click (the dialog then ends accepted).
class SalesmanDlg : public QDialog, public Ui::SalesmanDlg {
    Q_OBJECT
public:
    explicit SalesmanDlg(QWidget* parent = nullptr);

    // The name of the list's current row; empty without one.
    QString getCurrentName() const;
};
