#pragma once

#include "ui_customercategorydlg.h"

#include <QDialog>

// The customer categories (brands) to maintain, and to pick from with a double-click (the dialog then ends accepted).
class CustomerCategoryDlg : public QDialog, public Ui::CustomerCategoryDlg {
    Q_OBJECT
public:
    explicit CustomerCategoryDlg(QWidget* parent = nullptr);

    // The name of the list's current row; empty without one.
    QString getCurrentName() const;
};
