#pragma once

#include "ui_salesmanform.h"

#include <QDialog>

// A salesman, added or changed; accepted only once the row is stored.
class SalesmanForm : public QDialog, public Ui::SalesmanForm {
    Q_OBJECT
public:
    explicit SalesmanForm(QWidget* parent = nullptr);

    void load(int id);

public slots:
    void save();

private:
    int m_id = -1;
};
