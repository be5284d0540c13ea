#pragma once

#include "ui_customercategoryform.h"

#include <QDialog>

// A customer category (brand), added or changed; accepted only once the row is stored.
class CustomerCategoryForm : public QDialog, public Ui::CustomerCategoryForm {
    Q_OBJECT
public:
    explicit CustomerCategoryForm(QWidget* parent = nullptr);

    void load(int id);

public slots:
    void save();

private:
    int m_id = -1;
};
