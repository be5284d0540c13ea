#pragma once

#include "ui_forwardfaxform.h"

#include <QDialog>

// The forwarded-fax form: its fields only; forwarding itself is not offered.
class ForwardFaxForm : public QDialog, public Ui::ForwardFaxForm {
    Q_OBJECT
public:
    explicit ForwardFaxForm(QWidget* parent = nullptr);
};
