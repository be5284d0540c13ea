#pragma once

#include "ui_newdatabasedlg.h"

#include <QDialog>

// Creates an empty database, named with the prefix "tavek_", on the server of the connection settings.
class NewDatabaseDlg : public QDialog, private Ui::NewDatabaseDlg {
    Q_OBJECT
public:
    explicit NewDatabaseDlg(QWidget* parent = nullptr);
    ~NewDatabaseDlg() override;

    // Whether name can be a database name here: letters, digits and underscores only.
    static bool isPlainName(const QString& name);

private slots:
    void doOk();
};
