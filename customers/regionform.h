#pragma once

#include "ui_regionform.h"

#include <QDialog>

class EditGuard;

// A region, added or changed; accepted only once the row is stored.
class RegionForm : public QDialog, public Ui::RegionForm {
    Q_OBJECT
public:
    explicit RegionForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

    void load(int id);

public slots:
    void save();

private:
    int m_id = -1;
    EditGuard* m_edits = nullptr;
};
