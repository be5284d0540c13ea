#pragma once

#include "ui_dbsqlrepairdlg.h"

#include <QDialog>

// Runs one SQL statement typed by a support engineer on the default connection.
class DbSqlRepairDlg : public QDialog, public Ui::DbSqlRepairDlg {
    Q_OBJECT
public:
    explicit DbSqlRepairDlg(QWidget* parent = nullptr);

public slots:
    void repair();
};
