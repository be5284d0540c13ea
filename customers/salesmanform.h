#pragma once

#include "ui_salesmanform.h"

#include <QDialog>

class EditGuard;

// A salesman, added or changed; accepted only once the row is stored.
class SalesmanForm : public QDialog, public Ui::SalesmanForm {
    Q_OBJECT
public:
    explicit SalesmanForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

    void load(int id);

public slots:
    void save();

private:
    int m_id = -1;
    EditGuard* m_edits = nullptr;
};
