#pragma once

#include "ui_customercategoryform.h"

#include <QDialog>

class EditGuard;

// A customer category (brand), added or changed; accepted only once the row is stored.
class CustomerCategoryForm : public QDialog, public Ui::CustomerCategoryForm {
    Q_OBJECT
public:
    explicit CustomerCategoryForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

    void load(int id);

public slots:
    void save();

private:
    int m_id = -1;
    EditGuard* m_edits = nullptr;
};
