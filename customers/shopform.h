#pragma once

#include "ui_shopform.h"

#include <QDialog>

class EditGuard;

// A shop, added or changed; accepted only once the row is stored.
class ShopForm : public QDialog, public Ui::ShopForm {
    Q_OBJECT
public:
    explicit ShopForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

    void load(int id);

public slots:
    void save();

private:
    int m_id = -1;
    EditGuard* m_edits = nullptr;
};
