#pragma once

#include "ui_deliverycompayform.h"

#include <QDialog>

class EditGuard;

// A delivery company, added or changed; accepted only once the row is stored.
class DeliveryCompayForm : public QDialog, public Ui::DeliveryCompayForm {
    Q_OBJECT
public:
    explicit DeliveryCompayForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

    void load(int id);

public slots:
    void save();

private:
    int m_id = -1;
    EditGuard* m_edits = nullptr;
};
