#pragma once

#include "ui_newdatabasedlg.h"

#include <QDialog>

// Creates an empty database, named with the prefix "tavek_", on the server of the connection settings.
class NewDatabaseDlg : public QDialog, private Ui::NewDatabaseDlg {
    Q_OBJECT
public:
    explicit NewDatabaseDlg(QWidget* parent = nullptr);
    ~NewDatabaseDlg() override;

private slots:
    void doOk();
};
