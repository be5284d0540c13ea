#pragma once

#include "ui_shopform.h"

#include <QDialog>

// A shop, added or changed; accepted only once the row is stored.
class ShopForm : public QDialog, public Ui::ShopForm {
    Q_OBJECT
public:
    explicit ShopForm(QWidget* parent = nullptr);

    void load(int id);

public slots:
    void save();

private:
    int m_id = -1;
};
