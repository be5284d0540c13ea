#pragma once

#include "ui_phonebookdlg.h"

#include <QDialog>

// Chooses a phone book entry: search, pick a row, confirm (or double-click); hands over its fax number and name.
class PhoneBookDlg : public QDialog, public Ui::PhoneBookDlg {
    Q_OBJECT
public:
    explicit PhoneBookDlg(QWidget* parent = nullptr);

signals:
    void faxSelected(const QString& fax, const QString& name);

private slots:
    void doOk();
};
