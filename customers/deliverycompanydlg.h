#pragma once

#include "ui_deliverycompanydlg.h"

#include <QDialog>

// The delivery companies to maintain, and to pick from with a double-click: the picked
// company's name, telephone and note are handed over in the public fields.
class DeliveryCompanyDlg : public QDialog, public Ui::DeliveryCompanyDlg {
    Q_OBJECT
public:
    explicit DeliveryCompanyDlg(QWidget* parent = nullptr);

    QString name;
    QString telephone;
    QString note;

private slots:
    void fillInfo();
};
