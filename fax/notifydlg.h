#pragma once

#include "ui_notifydlg.h"

#include <QDialog>

class PhoneBookModel;

// The notice of an incoming fax call in the fax window: the caller's number and the customer the phone book
// names for it; accepting answers the call, refusing drops it.
class NotifyDlg : public QDialog, public Ui::NotifyDlg {
    Q_OBJECT
public:
    explicit NotifyDlg(QWidget* parent = nullptr);

    void setCaller(const QString& number);

signals:
    void answered();
    void refused();

private slots:
    void browseCustomer();

private:
    PhoneBookModel* m_model;
};
