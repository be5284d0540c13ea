#pragma once

#include "ui_outhelpmultiselect.h"

#include <QDialog>

// Writes a choice among options, with one block per option for the user to fill.
class OutHelpMultiSelect : public QDialog, protected Ui::OutHelpMultiSelect {
    Q_OBJECT
public:
    explicit OutHelpMultiSelect(QWidget* parent = nullptr);

    QString command() const;

private slots:
    void addItem();
    void delItem();
    void doOk();
    void updateItems();
};
