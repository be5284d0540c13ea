#pragma once

#include "ui_stepdefineform.h"

#include <QDialog>

// Adds one production step definition, or edits the one given to load().
class StepDefineForm : public QDialog, protected Ui::StepDefineForm {
    Q_OBJECT
public:
    explicit StepDefineForm(QWidget* parent = nullptr);

    void load(int id);

public slots:
    void save();
    void browseWorker();

private:
    int id = -1;
    bool editing = false;
};
