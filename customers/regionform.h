#pragma once

#include "ui_regionform.h"

#include <QDialog>

// A region, added or changed; accepted only once the row is stored.
class RegionForm : public QDialog, public Ui::RegionForm {
    Q_OBJECT
public:
    explicit RegionForm(QWidget* parent = nullptr);

    void load(int id);

public slots:
    void save();

private:
    int m_id = -1;
};
