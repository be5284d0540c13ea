#pragma once

#include "ui_stepdefineform.h"

#include <QDialog>

class EditGuard;

// Adds one production step definition, or edits the one given to load().
class StepDefineForm : public QDialog, protected Ui::StepDefineForm {
    Q_OBJECT
public:
    explicit StepDefineForm(QWidget* parent = nullptr);
    // Typed changes are asked about before they are dropped.
    void reject() override;

    void load(int id);

public slots:
    void save();
    void browseWorker();

private:
    int id = -1;
    bool editing = false;
    EditGuard* m_edits = nullptr;
};
