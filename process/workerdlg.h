#pragma once

#include "ui_workerdlg.h"

#include <QDialog>

// The worker list. Opened plainly it is where workers are kept (with the privilege to manage them);
// in pick mode a double click chooses the row and getSelectedName() gives its name.
class WorkerDlg : public QDialog, public Ui::WorkerDlg {
    Q_OBJECT
public:
    explicit WorkerDlg(QWidget* parent = nullptr);

    void setPickMode();
    // The name in the current row; empty when no row is current.
    QString getSelectedName() const;

private slots:
    void on_pbShowAll_clicked();
    void on_pbOk_clicked();
    void on_tbDel_clicked();
    void on_tbAdd_clicked();
    void doubleClicked();

private:
    bool mayManage(const QString& what);
};
