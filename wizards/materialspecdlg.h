#pragma once

#include "ui_materialspecdlg.h"

#include <QDialog>

class MaterialSpecModel;

// The list of profile specs: add from the two fields, delete the current row.
class MaterialSpecDlg : public QDialog, protected Ui::MaterialSpecDlg {
    Q_OBJECT
public:
    explicit MaterialSpecDlg(QWidget* parent = nullptr);

    // Reads the list again, keeping the scroll position.
    void refresh();

private slots:
    void add();
    void del();

private:
    MaterialSpecModel* model;
};
